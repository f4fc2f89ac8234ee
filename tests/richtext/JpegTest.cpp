// Reading JPEG: pictures too large to hold are refused from their header, with the reason;
// phone photos are turned upright.

#include "richtext/Jpeg.h"
#include "richtext/RtfReader.h"
#include "support/JpegHeader.h"
#include "support/NamedCase.h"
#include "support/TempDir.h"

#include <QColor>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::PrintTo;

// Image data carry a serial number that counts every one made in the process.
qint64 imagesMadeSoFar()
{
    return QImage(1, 1, QImage::Format_RGB32).cacheKey() >> 32;
}

struct SizeCase
{
    const char *name;
    int width;
    int height;
    bool refused;
};

constexpr SizeCase sizeCases[] = {
    {"nominal_small", 640, 480, false},
    {"nominal_wide_strip", 65000, 100, false},
    {"robust_20000_by_20000", 20000, 20000, true},
    {"robust_one_row_over_the_limit", 10000, 10001, true},
    {"robust_largest_size_jpeg_allows", 65500, 65500, true},
};

class JpegSize : public ::testing::TestWithParam<SizeCase>
{
};
INSTANTIATE_TEST_SUITE_P(Richtext, JpegSize, ::testing::ValuesIn(sizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(JpegSize, TooManyPixelsRefusedBeforeAnythingIsAllocated)
{
    const SizeCase &c = GetParam();
    const std::string bytes = testsupport::jpegDeclaring(c.width, c.height);
    ASSERT_FALSE(bytes.empty());
    ASSERT_LT(bytes.size(), 1000u);
    text::Status error = text::Status::failure(text::Status::Kind::Other, "sentinel");
    const qint64 before = imagesMadeSoFar();
    const QImage image = richtext::decodeJpeg(bytes, &error);
    const qint64 made = imagesMadeSoFar() - before - 1;
    if (c.refused) {
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(made, 0);
        EXPECT_EQ(error.kind(), text::Status::Kind::TooLarge);
        EXPECT_EQ(QString::fromStdString(error.message()),
                  QStringLiteral("A imagem tem %1 x %2 pixels, mais do que os 100 milhões "
                                 "de pixels que o Panelume abre. Reduza a imagem e tente "
                                 "de novo.")
                      .arg(c.width)
                      .arg(c.height));
    } else {
        // The declared size is believed; the rows the data lack come out grey.
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(error.message(), "sentinel");
    }
}

TEST(Jpeg, EveryReaderPassesTheReasonOn)
{
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "huge.jpg", testsupport::jpegDeclaring(20000, 20000));
    testsupport::writeBytes(dir / "broken.jpg", "\xFF\xD8 not a picture");
    testsupport::writeBytes(dir / "broken.png", "no picture at all");
    const auto q = [&](const char *name) { return QString::fromStdString((dir / name).string()); };

    text::Status error;
    EXPECT_TRUE(richtext::loadPicture(q("huge.jpg"), &error).isNull());
    EXPECT_NE(error.message().find("20000 x 20000"), std::string::npos) << error.message();
    EXPECT_TRUE(richtext::readJpeg(q("huge.jpg"), &error).isNull());
    EXPECT_NE(error.message().find("20000 x 20000"), std::string::npos) << error.message();
    EXPECT_TRUE(richtext::loadPicture(q("broken.jpg"), &error).isNull());
    EXPECT_EQ(error.kind(), text::Status::Kind::Damaged);
    EXPECT_EQ(error.message(), "A imagem não é um JPEG válido ou está danificada.");
    EXPECT_TRUE(richtext::loadPicture(q("broken.png"), &error).isNull());
    EXPECT_EQ(error.kind(), text::Status::Kind::Damaged);
    EXPECT_TRUE(richtext::loadPicture(q("missing.jpg"), &error).isNull());
    // A file that is not there keeps the system's reason.
    EXPECT_EQ(error.kind(), text::Status::Kind::NotFound);
    EXPECT_FALSE(error.reason().empty());

    // A picture inside a document is skipped the same way, and the text stays.
    const std::string header = testsupport::jpegDeclaring(20000, 20000);
    std::string hex;
    for (const unsigned char byte : header) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    EXPECT_EQ(richtext::rtfToPlainText("{\\rtf1 a{\\pict\\jpegblip " + hex + "}b}"), "ab");
    QTextDocument document;
    ASSERT_TRUE(richtext::readRtf("{\\rtf1 a{\\pict\\jpegblip " + hex + "}b}", document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("ab"));
}

} // namespace

namespace {

// A picture whose left half is red and right half blue, as a camera held sideways stores it.
QImage sidewaysPicture()
{
    QImage image(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, x < image.width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
    }
    return image;
}

void put16(std::string &out, unsigned value, bool bigEndian)
{
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

void put32(std::string &out, unsigned value, bool bigEndian)
{
    put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// The JPEG with an Exif block naming the orientation inserted right after its start marker,
// with one unrelated tag before it, as cameras write.
std::string withOrientation(const std::string &jpeg, unsigned orientation, bool bigEndian)
{
    std::string tiff = bigEndian ? "MM" : "II";
    put16(tiff, 42, bigEndian);
    put32(tiff, 8, bigEndian);
    put16(tiff, 2, bigEndian);      // entries
    put16(tiff, 0x010F, bigEndian); // make, ASCII, 4 bytes inline
    put16(tiff, 2, bigEndian);
    put32(tiff, 4, bigEndian);
    tiff += std::string("Fon\0", 4);
    put16(tiff, 0x0112, bigEndian);
    put16(tiff, 3, bigEndian);
    put32(tiff, 1, bigEndian);
    put16(tiff, orientation, bigEndian);
    put16(tiff, 0, bigEndian);
    put32(tiff, 0, bigEndian); // no next folder
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    put16(segment, static_cast<unsigned>(exif.size() + 2), true);
    return jpeg.substr(0, 2) + segment + exif + jpeg.substr(2);
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}
bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

TEST(JpegOrientation, PhonePhotosShowUpright)
{
    const std::string plain = richtext::encodeJpeg(sidewaysPicture());
    ASSERT_FALSE(plain.empty());
    for (const bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian ? "Motorola order" : "Intel order");
        // 6: turn a quarter clockwise, the stored left side comes to the top.
        const std::string six = withOrientation(plain, 6, bigEndian);
        EXPECT_EQ(richtext::jpegOrientation(six), 6);
        const QImage upright6 = richtext::decodeJpeg(six);
        ASSERT_EQ(upright6.size(), QSize(16, 32));
        EXPECT_TRUE(isRed(upright6.pixel(8, 4)));
        EXPECT_TRUE(isBlue(upright6.pixel(8, 27)));
        // 8: a quarter counter-clockwise, the left side goes to the bottom.
        const QImage upright8 = richtext::decodeJpeg(withOrientation(plain, 8, bigEndian));
        ASSERT_EQ(upright8.size(), QSize(16, 32));
        EXPECT_TRUE(isBlue(upright8.pixel(8, 4)));
        EXPECT_TRUE(isRed(upright8.pixel(8, 27)));
    }
}

TEST(JpegOrientation, AbsentOrDamagedExifLeavesThePixelsAsStored)
{
    const std::string plain = richtext::encodeJpeg(sidewaysPicture());
    const std::string outOfRange = withOrientation(plain, 9, true);
    std::string cut = withOrientation(plain, 6, true);
    cut[16] = '\xFF'; // the first folder's offset now lies far past the block
    for (const std::string &bytes : {plain, outOfRange, cut}) {
        const QImage image = richtext::decodeJpeg(bytes);
        ASSERT_EQ(image.size(), QSize(32, 16));
        EXPECT_TRUE(isRed(image.pixel(4, 8)));
    }
    EXPECT_EQ(richtext::jpegOrientation("\xFF\xD8\xFF\xE1\xFF\xFF"), 1);
    EXPECT_EQ(richtext::jpegOrientation(""), 1);
}

} // namespace
