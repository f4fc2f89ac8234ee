// Reading JPEG: pictures too large to hold are refused from their header, with the reason.

#include "richtext/Jpeg.h"
#include "richtext/RtfReader.h"
#include "support/JpegHeader.h"
#include "support/NamedCase.h"
#include "support/TempDir.h"

#include <QTextDocument>

#include <gtest/gtest.h>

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
    QString error = QStringLiteral("sentinel");
    const qint64 before = imagesMadeSoFar();
    const QImage image = richtext::decodeJpeg(bytes, &error);
    const qint64 made = imagesMadeSoFar() - before - 1;
    if (c.refused) {
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(made, 0);
        EXPECT_EQ(error, QStringLiteral("A imagem tem %1 x %2 pixels, mais do que os 100 milhões "
                                        "de pixels que o Panelume abre. Reduza a imagem e tente "
                                        "de novo.")
                             .arg(c.width)
                             .arg(c.height));
    } else {
        // The declared size is believed; the rows the data lack come out grey.
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(error, QStringLiteral("sentinel"));
    }
}

TEST(Jpeg, EveryReaderPassesTheReasonOn)
{
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "huge.jpg", testsupport::jpegDeclaring(20000, 20000));
    testsupport::writeBytes(dir / "broken.jpg", "\xFF\xD8 not a picture");
    testsupport::writeBytes(dir / "broken.png", "no picture at all");
    const auto q = [&](const char *name) { return QString::fromStdString((dir / name).string()); };

    QString error;
    EXPECT_TRUE(richtext::loadPicture(q("huge.jpg"), &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("20000 x 20000"))) << error.toStdString();
    EXPECT_TRUE(richtext::readJpeg(q("huge.jpg"), &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("20000 x 20000"))) << error.toStdString();
    EXPECT_TRUE(richtext::loadPicture(q("broken.jpg"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("A imagem não é um JPEG válido ou está danificada."));
    EXPECT_TRUE(richtext::loadPicture(q("broken.png"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(richtext::loadPicture(q("missing.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());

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
