#include "richtext/Jpeg.h"

#include "text/Files.h"

#include <QImageReader>
#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <optional>

namespace richtext {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; we jump back
// to the call that started the work. No object with a destructor lives between the
// setjmp and a jump, so nothing is skipped.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;

    // Fatal errors jump back; warnings and messages are not printed.
    jpeg_error_mgr *install()
    {
        jpeg_std_error(&base);
        base.error_exit = [](j_common_ptr info) {
            std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
        };
        base.emit_message = [](j_common_ptr, int) {};
        base.output_message = [](j_common_ptr) {};
        return &base;
    }
};

// What a decode that failed tells the user.
QString invalidJpeg()
{
    return QStringLiteral("A imagem não é um JPEG válido ou está danificada.");
}

QString tooManyPixels(long long width, long long height)
{
    return QStringLiteral("A imagem tem %1 x %2 pixels, mais do que os %3 milhões de pixels "
                          "que o Panelume abre. Reduza a imagem e tente de novo.")
        .arg(width)
        .arg(height)
        .arg(kMaxPicturePixels / 1'000'000);
}

text::Status failure(text::Status::Kind kind, const QString &message)
{
    return text::Status::failure(kind, message.toStdString());
}

bool decodeInto(std::string_view bytes, QImage &image, text::Status &why)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = errors.install();
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        why = failure(text::Status::Kind::Damaged, invalidJpeg());
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        why = failure(text::Status::Kind::Damaged, invalidJpeg());
        return false;
    }
    // Before the decoder sets up its buffers (a progressive picture's are as large as the
    // picture) and before the picture is allocated.
    const long long declaredWidth = info.image_width;
    const long long declaredHeight = info.image_height;
    if (declaredWidth * declaredHeight > kMaxPicturePixels) {
        jpeg_destroy_decompress(&info);
        why = failure(text::Status::Kind::TooLarge, tooManyPixels(declaredWidth, declaredHeight));
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    const auto width = static_cast<int>(info.output_width);
    const auto height = static_cast<int>(info.output_height);
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPicturePixels) {
        jpeg_destroy_decompress(&info);
        why = failure(text::Status::Kind::Damaged, invalidJpeg());
        return false;
    }
    image = QImage(width, height, QImage::Format_RGBX8888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        why = failure(text::Status::Kind::TooLarge,
                      QStringLiteral("Não há memória para abrir a imagem de %1 x %2 pixels.")
                          .arg(width)
                          .arg(height));
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (cmyk) {
        // Adobe writes CMYK inverted; four bytes a pixel become RGBX in place.
        for (int y = 0; y < height; ++y) {
            uchar *p = image.scanLine(y);
            for (int x = 0; x < width; ++x, p += 4) {
                const int k = p[3];
                p[0] = static_cast<uchar>(p[0] * k / 255);
                p[1] = static_cast<uchar>(p[1] * k / 255);
                p[2] = static_cast<uchar>(p[2] * k / 255);
                p[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool encodeInto(const QImage &rgb, int quality, unsigned char **buffer, unsigned long *size)
{
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = errors.install();
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

unsigned readUnsigned(std::string_view bytes, std::size_t at, int size, bool bigEndian)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + (bigEndian ? i : size - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// The orientation tag of an Exif block ("Exif\0\0" and a TIFF header); 1 when absent.
int orientationOfExif(std::string_view exif)
{
    if (exif.size() < 14 || exif.substr(0, 6) != std::string_view("Exif\0\0", 6)) {
        return 1;
    }
    const std::string_view tiff = exif.substr(6);
    const bool bigEndian = tiff.substr(0, 2) == "MM";
    if (!bigEndian && tiff.substr(0, 2) != "II") {
        return 1;
    }
    const std::size_t firstFolder = readUnsigned(tiff, 4, 4, bigEndian);
    if (firstFolder > tiff.size() || tiff.size() - firstFolder < 2) {
        return 1;
    }
    const unsigned entries = readUnsigned(tiff, firstFolder, 2, bigEndian);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = firstFolder + 2 + std::size_t{i} * 12;
        if (entry + 12 > tiff.size()) {
            break;
        }
        constexpr unsigned orientationTag = 0x0112;
        constexpr unsigned shortType = 3;
        if (readUnsigned(tiff, entry, 2, bigEndian) == orientationTag
            && readUnsigned(tiff, entry + 2, 2, bigEndian) == shortType) {
            const unsigned value = readUnsigned(tiff, entry + 8, 2, bigEndian);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

} // namespace

int jpegOrientation(std::string_view bytes)
{
    // Segments follow the start marker until the scan starts; the Exif block is an APP1.
    std::size_t at = 2;
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF
        || static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return 1;
    }
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            break;
        }
        const std::size_t length = readUnsigned(bytes, at + 2, 2, true);
        if (length < 2 || at + 2 + length > bytes.size()) {
            break;
        }
        if (marker == 0xE1) {
            const int orientation = orientationOfExif(bytes.substr(at + 4, length - 2));
            if (orientation != 1) {
                return orientation;
            }
        }
        at += 2 + length;
    }
    return 1;
}

QImage orientedUpright(const QImage &stored, int orientation)
{
    // Cameras store the sensor's rows and name the turn that shows them upright.
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.transformed(QTransform().rotate(180));
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return stored.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6:
        return stored.transformed(QTransform().rotate(90));
    case 7:
        return stored.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

QImage decodeJpeg(std::string_view bytes, text::Status *why)
{
    QImage image;
    text::Status reason;
    if (!decodeInto(bytes, image, reason)) {
        if (why != nullptr) {
            *why = reason;
        }
        return {};
    }
    // A phone photo keeps its pixels as the sensor saw them: it is turned only when shown,
    // never in the stored file.
    return orientedUpright(image, jpegOrientation(bytes));
}

std::string encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return {};
    }
    // Transparent pixels are laid on white first, as a picture pasted on a page would be.
    QImage rgb = image.hasAlphaChannel()
                     ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     : image;
    if (rgb.hasAlphaChannel()) {
        QImage flat(rgb.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            auto *dst = reinterpret_cast<QRgb *>(flat.scanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const int a = qAlpha(src[x]);
                const int inv = 255 - a;
                dst[x] = qRgb(qRed(src[x]) + inv, qGreen(src[x]) + inv, qBlue(src[x]) + inv);
            }
        }
        rgb = flat;
    }
    rgb = rgb.convertToFormat(QImage::Format_RGBX8888);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeInto(rgb, quality, &buffer, &size);
    std::string bytes;
    if (ok && buffer != nullptr) {
        bytes.assign(reinterpret_cast<const char *>(buffer), size);
    }
    std::free(buffer);
    return bytes;
}

QImage readJpeg(const QString &path, text::Status *why)
{
    text::Status read;
    const std::optional<std::string> bytes =
        text::readFile(std::filesystem::path(path.toStdString()), read, text::readBound::picture);
    if (!bytes) {
        if (why != nullptr) {
            *why = read;
        }
        return {};
    }
    return decodeJpeg(*bytes, why);
}

text::Status writeJpeg(const QImage &image, const QString &path, int quality)
{
    const std::string bytes = encodeJpeg(image, quality);
    if (bytes.empty()) {
        return text::Status::failure(text::Status::Kind::Other,
                                     "Não foi possível codificar a imagem JPEG.");
    }
    return text::atomicWrite(std::filesystem::path(path.toStdString()), bytes);
}

QImage loadPicture(const QString &path, text::Status *why)
{
    text::Status read;
    const std::optional<std::string> bytes =
        text::readFile(std::filesystem::path(path.toStdString()), read, text::readBound::picture);
    if (!bytes) {
        if (why != nullptr) {
            *why = read;
        }
        return {};
    }
    if (bytes->size() >= 3 && static_cast<unsigned char>((*bytes)[0]) == 0xFF
        && static_cast<unsigned char>((*bytes)[1]) == 0xD8) {
        return decodeJpeg(*bytes, why);
    }
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar *>(bytes->data()),
                       static_cast<int>(bytes->size()));
    if (image.isNull() && why != nullptr) {
        *why = text::Status::failure(text::Status::Kind::Damaged,
                                     "Formato de imagem desconhecido, imagem danificada ou grande "
                                     "demais.");
    }
    return image;
}

} // namespace richtext
