#pragma once

// Writes a plain picture of one colour for a test: a JPEG through the project's own writer
// (the one the programs read back), any other kind by its extension through Qt.

#include "richtext/Jpeg.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

namespace testsupport {

inline void writePicture(const std::filesystem::path &path, int width, int height,
                         const QColor &color = Qt::darkGreen)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString name = QString::fromStdString(path.string());
    const std::string extension = path.extension().string();
    const bool jpeg = extension == ".jpg" || extension == ".jpeg" || extension == ".JPG";
    ASSERT_TRUE(jpeg ? richtext::writeJpeg(image, name).ok() : image.save(name)) << path;
}

} // namespace testsupport
