#pragma once

// A small real JPEG whose header claims another size: what a crafted file of a few hundred
// bytes does to a reader that believes it.

#include "richtext/Jpeg.h"

#include <QImage>

#include <string>

namespace testsupport {

inline std::string jpegDeclaring(int width, int height)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    std::string bytes = richtext::encodeJpeg(image);
    // The baseline frame header: FF C0, length, precision, height, width (big-endian).
    const std::size_t frame = bytes.find("\xFF\xC0");
    if (frame == std::string::npos || frame + 9 > bytes.size()) {
        return {};
    }
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

} // namespace testsupport
