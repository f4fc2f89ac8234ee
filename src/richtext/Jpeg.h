#pragma once

// JPEG reading and writing through libjpeg-turbo; Qt's image classes hold the pixels.

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace richtext {

// Decodes JPEG bytes; a null image when they are no JPEG the library can read.
QImage decodeJpeg(std::string_view bytes);
// Encodes in colour, baseline, at the given quality; empty when encoding failed.
std::string encodeJpeg(const QImage &image, int quality = 90);

QImage readJpeg(const QString &path);
// Writes atomically (temporary file and rename); false when encoding or writing failed.
bool writeJpeg(const QImage &image, const QString &path, int quality = 90);

// A picture of any supported kind: JPEG through libjpeg-turbo, the rest through Qt.
QImage loadPicture(const QString &path);

} // namespace richtext
