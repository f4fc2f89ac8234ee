#include "notebook/RecipeExport.h"

#include "platform/InstallPaths.h"
#include "richtext/FlatText.h"
#include "richtext/Jpeg.h"
#include "store/TReceitas.h"
#include "support/QtPath.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "text/Strings.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using testsupport::qtPath;

using testsupport::TempDir;

// Blanks of every kind collapsed into one space, as a browser lays text out.
QString collapsed(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text.simplified();
}

// The text a browser shows of a serialised page body: tags dropped, line breaks kept as
// blanks, the entities it writes decoded.
QString visibleText(QString dom)
{
    dom.remove(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                  QRegularExpression::CaseInsensitiveOption
                                      | QRegularExpression::DotMatchesEverythingOption));
    dom.replace(
        QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral(" "));
    dom.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    dom.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    dom.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    dom.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    dom.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    dom.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return collapsed(dom);
}

// Debian's chromium, when the test machine has it installed.
TEST(HtmlInBrowser, ShowsThePictureAndTheAccentedText)
{
    const char *chromium = "/usr/bin/chromium";
    if (::access(chromium, X_OK) != 0) {
        GTEST_SKIP() << "needs Debian's chromium";
    }
    const std::filesystem::path bin = PANELUME_BIN_DIR;
    TempDir out;
    TempDir profile;
    testsupport::TestServices ts(bin, qtPath(out.path()) + QLatin1Char('/'));
    store::TReceitas recipes(bin, ts.messages);
    ASSERT_TRUE(recipes.load().ok());
    const std::string name = "Bolo de Fub\xE1";
    ASSERT_TRUE(recipes.existsName(name));
    const store::TReceita &recipe = recipes.getRecipe(recipes.indexOfName(name));
    notebook::RecipeExport exporter(ts.services());
    const int width = notebook::RecipeExport::designTextWidth(recipe);
    const std::unique_ptr<QTextDocument> page = exporter.loadStoredDocument(recipe, width);
    ASSERT_NE(page, nullptr);
    const auto result = exporter.writeTo(notebook::ExportKind::Html, {recipe, *page, width},
                                         qtPath(out / "bolo.html"));
    ASSERT_TRUE(result.written) << result.message.toStdString();

    const std::vector<std::string> browser = {"120",
                                              chromium,
                                              "--headless",
                                              "--no-sandbox",
                                              "--disable-gpu",
                                              "--hide-scrollbars",
                                              "--user-data-dir=" + profile.path().string(),
                                              "--window-size=900,1400"};
    const std::string url = "file://" + (out / "bolo.html").string();

    auto dump = browser;
    dump.push_back("--dump-dom");
    dump.push_back(url);
    const auto dom = testsupport::runProgram("/usr/bin/timeout", dump);
    ASSERT_EQ(dom.exitCode, 0) << dom.err;
    const QString shown = visibleText(QString::fromUtf8(dom.out));
    const QString text = collapsed(richtext::plainTextCrLf(*page));
    ASSERT_TRUE(text.contains(QStringLiteral("Fubá")));
    EXPECT_TRUE(shown.contains(text)) << shown.toStdString() << "\n---\n" << text.toStdString();

    auto shot = browser;
    shot.push_back("--screenshot=" + (out / "shot.png").string());
    shot.push_back(url);
    const auto screenshot = testsupport::runProgram("/usr/bin/timeout", shot);
    ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err;
    const QImage rendered(qtPath(out / "shot.png"));
    ASSERT_FALSE(rendered.isNull());
    // The picture at the top of the page, inside the body's margin of 8 pixels.
    const QImage picture = richtext::loadPicture(
        platform::toQString(bin / "dados/rdg/img" / text::getField(2, recipe.getImage(0), ';')));
    ASSERT_FALSE(picture.isNull());
    int same = 0;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            const QPoint at(picture.width() * i / 5, picture.height() * j / 5);
            const QColor expected = picture.pixelColor(at);
            const QColor seen = rendered.pixelColor(at + QPoint(8, 8));
            same += std::abs(expected.red() - seen.red()) < 40
                            && std::abs(expected.green() - seen.green()) < 40
                            && std::abs(expected.blue() - seen.blue()) < 40
                        ? 1
                        : 0;
        }
    }
    EXPECT_GE(same, 14);
}

} // namespace
