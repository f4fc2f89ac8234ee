// JPEG decoding on any bytes, Exif orientation included.

#include "richtext/Jpeg.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QImage image = richtext::decodeJpeg(bytes);
    return image.width() < 0 ? 1 : 0;
}
