// TFuncLib's rich-text operations over the programs' control, and the files they write as
// independent programs read them.

#include "funclib/TFuncLib.h"
#include "platform/widgets/RichEdit.h"
#include "support/QtPath.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using funclib::TFuncLib;
using platform::RichEdit;
using testsupport::TempDir;

namespace {

using testsupport::qtPath;

// Runs a program; its standard output, or nothing when it is not installed or failed.
std::optional<QByteArray> run(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return std::nullopt;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

} // namespace

TEST(FuncLibRichText, HtmlOfTheWorkedExampleInWindows1252)
{
    RichEdit edit;
    edit.setRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                "\\f0\\fs20\\cf1\\b Oi}");
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    const TFuncLib f{ts.services()};
    EXPECT_EQ(f.richTextToHtml(edit),
              "<HTML><HEAD><TITLE></TITLE></HEAD><BODY>"
              "<FONT style=\"font-size:10px;font-family:MS Sans Serif;color:#080000\">"
              "</FONT></B></I></U></STRIKEOUT> "
              "<FONT style=\"font-size:12px;font-family:Arial;color:#000000\"><B>Oi"
              "</FONT></B></I></U></STRIKEOUT></BODY></HTML>");
    edit.setRtf("{\\rtf1 Arroz & Feij\\'e3o < 2\\par}");
    const std::string html = f.richTextToHtml(edit);
    EXPECT_NE(html.find("Arroz &amp; Feij\xe3o &lt; 2"), std::string::npos) << html;
}

TEST(FuncLibRichText, TextHeightFromTheControl)
{
    RichEdit edit;
    edit.setRtf("{\\rtf1\\fs20 a\\par b\\par c}");
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    const TFuncLib f{ts.services()};
    EXPECT_EQ(f.estimateTextHeight(edit), 40);
}

TEST(FuncLibRichText, JpegIsBaselineQuality90ForIndependentDecoders)
{
    TempDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    testsupport::TestServices ts{std::filesystem::temp_directory_path()};
    const TFuncLib f{ts.services()};
    const auto path = dir / "receita.jpg";
    ASSERT_TRUE(f.saveBitmapAsJpeg(image, qtPath(path)));
    EXPECT_FALSE(f.saveBitmapAsJpeg(image, qtPath(dir / "missing" / "x.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    const std::optional<QByteArray> ppm = run("djpeg", {qtPath(path)});
    const std::optional<QByteArray> quality =
        run("identify", {"-format", "%Q %[interlace] %[colorspace] %w %h", qtPath(path)});
    if (!ppm && !quality) {
        GTEST_SKIP() << "neither djpeg nor ImageMagick is installed";
    }
    if (ppm) {
        EXPECT_TRUE(ppm->startsWith("P6\n64 48\n255\n")) << ppm->left(20).toStdString();
    }
    if (quality) {
        EXPECT_EQ(quality->trimmed().toStdString(), "90 None sRGB 64 48");
    }
}
