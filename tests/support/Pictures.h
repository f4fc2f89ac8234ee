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

// A cover as the gallery has them: a notebook of one colour on a black ground, the ground
// being what the cover window cuts away (the colour of its bottom-left pixel).
inline void writeCover(const std::filesystem::path &path, const QColor &color)
{
    QImage image(150, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            image.setPixel(x, y, color.rgb());
        }
    }
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
}

} // namespace testsupport
