// pnlm's rich-text subcommands, run as the real program.

#include "richtext/Jpeg.h"
#include "support/JpegHeader.h"
#include "support/QtPath.h"
#include "support/TempDir.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

using testsupport::qtPath;

struct Result
{
    int code = -1;
    QByteArray out;
};

Result pnlm(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(PANELUME_BIN_DIR "/pnlm"), args);
    if (!p.waitForFinished(60000)) {
        return {};
    }
    return {p.exitCode(), p.readAllStandardOutput()};
}

const std::string kDoc =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Arroz & Feij\\'e3o\\par\\b 1 < 2\\par}";

} // namespace

TEST(PnlmRichText, TextHtmlAndRewrite)
{
    TempDir dir;
    testsupport::writeBytes(dir / "r.rtf", kDoc);
    const Result text = pnlm({"rtf2txt", qtPath(dir / "r.rtf")});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.out, QByteArray("Arroz & Feijão\n1 < 2\n"));

    const Result html = pnlm({"rtf2html", qtPath(dir / "r.rtf")});
    EXPECT_EQ(html.code, 0);
    EXPECT_TRUE(html.out.contains("Arroz &amp; Feijão\r<BR>\n")) << html.out.toStdString();
    EXPECT_TRUE(html.out.contains("<B>1 &lt; 2</FONT>")) << html.out.toStdString();

    EXPECT_EQ(pnlm({"rtf2rtf", qtPath(dir / "r.rtf"), qtPath(dir / "again.rtf")}).code, 0);
    const Result again = pnlm({"rtf2txt", qtPath(dir / "again.rtf")});
    EXPECT_EQ(again.out, text.out);
}

TEST(PnlmRichText, RenderStacksThePictureOnTheText)
{
    TempDir dir;
    testsupport::writeBytes(dir / "r.rtf", kDoc);
    QImage illustration(300, 50, QImage::Format_RGB32);
    illustration.fill(Qt::red);
    ASSERT_TRUE(illustration.save(qtPath(dir / "pic.png")));
    ASSERT_EQ(pnlm({"render", qtPath(dir / "r.rtf"), "500", qtPath(dir / "out.jpg"), "--image",
                    qtPath(dir / "pic.png")})
                  .code,
              0);
    const QImage out = richtext::readJpeg(qtPath(dir / "out.jpg"));
    EXPECT_EQ(out.size(), QSize(500, 250));
}

struct ErrorCase
{
    const char *name;
    std::vector<const char *> args; // "@" is replaced by the temporary folder
    int code;
};

const ErrorCase errorCases[] = {
    {"robust_missing_file", {"rtf2txt", "@/missing.rtf"}, 1},
    {"robust_not_rtf", {"rtf2html", "@/plain.txt"}, 1},
    {"robust_no_argument", {"rtf2txt"}, 2},
    {"robust_bad_width", {"render", "@/r.rtf", "-5", "@/o.jpg"}, 2},
    {"robust_unreadable_picture",
     {"render", "@/r.rtf", "100", "@/o.jpg", "--image", "@/plain.txt"},
     1},
    {"robust_output_folder_missing", {"rtf2rtf", "@/r.rtf", "@/no/such/out.rtf"}, 1},
    {"robust_picture_of_too_many_pixels",
     {"render", "@/r.rtf", "100", "@/o.jpg", "--image", "@/huge.jpg"},
     1},
    {"robust_text_taller_than_a_jpeg", {"render", "@/long.rtf", "800", "@/o.jpg"}, 1},
};

class PnlmRichTextErrors : public ::testing::TestWithParam<ErrorCase>
{
};
INSTANTIATE_TEST_SUITE_P(Richtext, PnlmRichTextErrors, ::testing::ValuesIn(errorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(PnlmRichTextErrors, FailWithAnExitCode)
{
    TempDir dir;
    testsupport::writeBytes(dir / "r.rtf", kDoc);
    testsupport::writeBytes(dir / "plain.txt", "no rtf here");
    testsupport::writeBytes(dir / "huge.jpg", testsupport::jpegDeclaring(20000, 20000));
    std::string lines = "{\\rtf1\\fs20 ";
    for (int i = 0; i < 4000; ++i) {
        lines += "linha\\par ";
    }
    testsupport::writeBytes(dir / "long.rtf", lines + "}");
    QStringList args;
    for (const char *a : GetParam().args) {
        args << QString::fromUtf8(a).replace("@", qtPath(dir.path()));
    }
    EXPECT_EQ(pnlm(args).code, GetParam().code);
}
