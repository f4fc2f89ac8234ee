#pragma once

// JPEG reading and writing through libjpeg-turbo; Qt's image classes hold the pixels.

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace richtext {

// Decodes JPEG bytes, turned upright as their Exif orientation says; a null image when they
// are no JPEG the library can read.
QImage decodeJpeg(std::string_view bytes);
// The Exif orientation of JPEG bytes (1 to 8; 1, upright, when there is none).
int jpegOrientation(std::string_view bytes);
// The stored pixels turned and mirrored as an Exif orientation says.
QImage orientedUpright(const QImage &stored, int orientation);
// Encodes in colour, baseline, at the given quality; empty when encoding failed.
std::string encodeJpeg(const QImage &image, int quality = 90);

QImage readJpeg(const QString &path);
// Writes atomically (temporary file and rename); false when encoding or writing failed.
[[nodiscard]] bool writeJpeg(const QImage &image, const QString &path, int quality = 90);

// A picture of any supported kind: JPEG through libjpeg-turbo, the rest through Qt.
QImage loadPicture(const QString &path);

} // namespace richtext
