#pragma once

// JPEG reading and writing through libjpeg-turbo; Qt's image classes hold the pixels.

#include "text/Status.h"

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace richtext {

// The most pixels a picture may have. Decoded, a pixel takes 4 bytes, so the largest
// picture takes 400 MB: room for what cameras and phones make in everyday use (12 to 61
// megapixels), while a header of a few bytes claiming 20,000 x 20,000 pixels cannot make
// a program allocate gigabytes.
inline constexpr long long kMaxPicturePixels = 100'000'000;

// Decodes JPEG bytes, turned upright as their Exif orientation says; a null image when they
// are no JPEG the library can read, or when the header declares more than
// kMaxPicturePixels (checked before anything is allocated). `why`, when given, receives the
// failure, in Portuguese.
QImage decodeJpeg(std::string_view bytes, text::Status *why = nullptr);
// The Exif orientation of JPEG bytes (1 to 8; 1, upright, when there is none).
int jpegOrientation(std::string_view bytes);
// The stored pixels turned and mirrored as an Exif orientation says.
QImage orientedUpright(const QImage &stored, int orientation);
// Encodes in colour, baseline, at the given quality; empty when encoding failed.
std::string encodeJpeg(const QImage &image, int quality = 90);

QImage readJpeg(const QString &path, text::Status *why = nullptr);
// Writes atomically (temporary file and rename); the failure when encoding or writing failed.
text::Status writeJpeg(const QImage &image, const QString &path, int quality = 90);

// A picture of any supported kind: JPEG through libjpeg-turbo, the rest through Qt.
QImage loadPicture(const QString &path, text::Status *why = nullptr);

} // namespace richtext
