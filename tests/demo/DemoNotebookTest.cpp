// The demo notebook as the generator lays it out: complete for `pnlm check` except the one
// picture left out on purpose, documents that read back with their formatting, pictures
// with the shapes the windows rely on, and an installation step that never replaces a
// user's file.

#include "generator/DemoGenerator.h"

#include "richtext/Jpeg.h"
#include "richtext/RtfReader.h"
#include "store/TReceitas.h"
#include "support/TempDir.h"
#include "text/Files.h"

#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

void generate(const fs::path &installDir)
{
    generator::DemoGenerator demo(DEMO_SOURCE_DIR, installDir);
    std::string error;
    ASSERT_TRUE(demo.run(&error)) << error;
}

struct CheckResult
{
    int exitCode = -1;
    std::vector<std::string> missing; // the "falta:" lines
};

CheckResult runCheck(const fs::path &installDir)
{
    QProcess pnlm;
    pnlm.start(QStringLiteral(PANELUME_BIN_DIR "/pnlm"),
               {"--data", QString::fromStdString(installDir.string()), "check"});
    CheckResult result;
    if (!pnlm.waitForFinished(60000)) {
        return result;
    }
    result.exitCode = pnlm.exitCode();
    for (const QString &line : QString::fromUtf8(pnlm.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("falta: ")) {
            result.missing.push_back(line.mid(7).section(' ', 0, 0).toStdString());
        }
    }
    return result;
}

std::vector<fs::path> filesIn(const fs::path &dir)
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(dir)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One generated notebook shared by the tests that only read it.
class DemoNotebook : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The build's own generator output, copied so that nothing touches it.
        s_dir = new TempDir;
        fs::copy(DEMO_STAGING_DIR, s_dir->path(), fs::copy_options::recursive);
        // The self-executing recipe is the Folheto program's copy, not generated data.
        testsupport::writeBytes(s_dir->path() / "dados/bin/Folheto.bin", "program");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static fs::path root() { return s_dir->path(); }
    static fs::path data() { return s_dir->path() / "dados"; }

    static TempDir *s_dir;
};
TempDir *DemoNotebook::s_dir = nullptr;

TEST_F(DemoNotebook, CheckListsOnlyTheDeliberatelyMissingPicture)
{
    const CheckResult result = runCheck(root());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.missing, std::vector<std::string>{"dados/rdg/img/canjica.jpg"});
}

TEST_F(DemoNotebook, NotebookHasManyRecipesInManyCategoriesAsTheWriterWritesThem)
{
    store::StderrMessages messages;
    store::TReceitas recipes(root(), messages);
    ASSERT_TRUE(recipes.load());
    ASSERT_GE(recipes.getCount(), 40u);
    EXPECT_GE(recipes.getCategories().size(), 8u);
    int inSeveral = 0;
    int placeholders = 0;
    for (unsigned n = 0; n < recipes.getCount(); ++n) {
        const store::TReceita &recipe = recipes.getRecipe(static_cast<int>(n));
        inSeveral += recipe.countCategories() > 1;
        ASSERT_EQ(recipe.countImages(), 1) << recipe.getName();
        ASSERT_EQ(recipe.countRichTexts(), 1) << recipe.getName();
        placeholders += recipe.getImage(0).find(";semilustracao.jpg;") != std::string::npos;
    }
    EXPECT_GE(inSeveral, 5);
    EXPECT_GE(placeholders, 2);
    // Names keep their accents as Windows-1252 bytes.
    EXPECT_TRUE(recipes.existsName("P\xe3o de Queijo Mineiro"));
}

void expectFormattedDocument(const fs::path &file, bool recipe)
{
    SCOPED_TRACE(file.string());
    text::Status read;
    const auto bytes = text::readFile(file, read);
    ASSERT_TRUE(bytes) << read.message();
    QTextDocument document;
    ASSERT_TRUE(richtext::readRtf(*bytes, document));

    const QTextBlock title = document.begin();
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    EXPECT_GE(titleFormat.fontWeight(), QFont::Bold);
    EXPECT_EQ(titleFormat.fontFamilies().toStringList().value(0), "Comic Sans MS");
    EXPECT_NE(titleFormat.foreground().color(), QColor(Qt::black));

    bool italic = false, bodyFont = false, bullet = false;
    for (QTextBlock block = title.next(); block.isValid(); block = block.next()) {
        bullet |= block.textList() != nullptr
                  && block.textList()->format().style() == QTextListFormat::ListDisc;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            italic |= format.fontItalic();
            bodyFont |= format.fontFamilies().toStringList().value(0) == "Arial";
        }
    }
    EXPECT_TRUE(italic);
    EXPECT_TRUE(bodyFont);
    if (recipe) {
        const QString plain = document.toPlainText();
        EXPECT_TRUE(bullet);
        EXPECT_TRUE(plain.contains("Ingredientes"));
        EXPECT_TRUE(plain.contains("Modo de preparo"));
        EXPECT_TRUE(plain.contains("\n1. "));
        EXPECT_TRUE(plain.contains("Rendimento: "));
    }
}

TEST_F(DemoNotebook, DocumentsReadBackWithTheirFormatting)
{
    const auto recipes = filesIn(data() / "rdg/rtf");
    ASSERT_GE(recipes.size(), 40u);
    for (const fs::path &file : recipes) {
        expectFormattedDocument(file, true);
    }
    for (const fs::path &file : filesIn(data() / "recursos/rtf")) {
        expectFormattedDocument(file, false);
    }
    expectFormattedDocument(root() / "leiame.doc", false);
}

TEST_F(DemoNotebook, PicturesHaveTheSizesAndShapesTheWindowsExpect)
{
    const QImage skin =
        richtext::readJpeg(QString::fromStdString((data() / "cfg/opened.jpg").string()));
    EXPECT_EQ(skin.size(), QSize(1000, 700));

    std::set<std::string> illustrations;
    int count = 0;
    for (const fs::path &file : filesIn(data() / "rdg/img")) {
        if (file.filename() == "semilustracao.jpg") {
            continue;
        }
        const QImage image = richtext::readJpeg(QString::fromStdString(file.string()));
        EXPECT_EQ(image.size(), QSize(320, 240)) << file;
        text::Status read;
        const std::optional<std::string> bytes = text::readFile(file, read);
        ASSERT_TRUE(bytes) << read.message();
        illustrations.insert(*bytes);
        ++count;
    }
    EXPECT_GE(count, 35);
    EXPECT_EQ(illustrations.size(), static_cast<std::size_t>(count)) << "two equal pictures";

    // Outside the book outline every pixel has the bottom-left pixel's colour, exactly,
    // JPEG covers included; inside it has not.
    int jpeg = 0, bmp = 0;
    for (const fs::path &file : filesIn(data() / "img_gallery/covers")) {
        SCOPED_TRACE(file.string());
        (file.extension() == ".bmp" ? bmp : jpeg) += 1;
        const QImage cover = richtext::loadPicture(QString::fromStdString(file.string()));
        ASSERT_FALSE(cover.isNull());
        const QRgb key = cover.pixel(0, cover.height() - 1);
        int off = 0;
        for (int y = 0; y < cover.height(); ++y) {
            for (int x = 0; x < 32; ++x) { // left margin, beside the spine
                off += cover.pixel(x, y) != key;
            }
            for (int x = cover.width() - 32; x < cover.width(); ++x) {
                off += cover.pixel(x, y) != key;
            }
        }
        EXPECT_EQ(off, 0);
        EXPECT_NE(cover.pixel(cover.width() / 2, cover.height() / 2), key);
    }
    EXPECT_GE(jpeg, 1);
    EXPECT_GE(bmp, 1);
    EXPECT_GE(jpeg + bmp, 4);
    EXPECT_GE(filesIn(data() / "img_gallery/wallpaper").size(), 4u);
}

TEST_F(DemoNotebook, SoundsAreShortPcmWaves)
{
    for (const char *name : {"snd/theetone.wav", "snd/ave.wav"}) {
        SCOPED_TRACE(name);
        text::Status read;
        const std::optional<std::string> bytes = text::readFile(data() / name, read);
        ASSERT_TRUE(bytes) << read.message();
        const std::string &wave = *bytes;
        ASSERT_GT(wave.size(), 44u);
        EXPECT_EQ(wave.substr(0, 4), "RIFF");
        EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(wave.substr(36, 4), "data");
        const auto le32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(wave[at]))
                   | static_cast<std::uint32_t>(static_cast<unsigned char>(wave[at + 1])) << 8
                   | static_cast<std::uint32_t>(static_cast<unsigned char>(wave[at + 2])) << 16
                   | static_cast<std::uint32_t>(static_cast<unsigned char>(wave[at + 3])) << 24;
        };
        EXPECT_EQ(le32(4), wave.size() - 8);
        EXPECT_EQ(le32(40), wave.size() - 44);
        const double seconds = double(le32(40)) / le32(28);
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 2.0);
    }
}

TEST_F(DemoNotebook, GenerationIsReproducible)
{
    TempDir again;
    generate(again.path());
    for (const auto &entry : fs::recursive_directory_iterator(data())) {
        if (!entry.is_regular_file() || entry.path().filename() == "Folheto.bin") {
            continue;
        }
        const fs::path other = again.path() / fs::relative(entry.path(), root());
        text::Status read;
        EXPECT_EQ(text::readFile(entry.path(), read), text::readFile(other, read)) << other;
    }
}

TEST(DemoInstall, CopiesOnlyWhatTheInstallationLacks)
{
    TempDir staging, target;
    generate(staging.path());
    // A notebook the user has worked in: own recipes, a changed setting, no skin.
    testsupport::writeBytes(target / "dados/rdg/index.rdg", "[recName];Minha;\r\n");
    testsupport::writeBytes(target / "dados/cfg/som.var", "0\r\n");

    std::string error;
    EXPECT_GT(generator::installMissing(staging.path(), target.path(), &error), 0) << error;
    EXPECT_EQ(testsupport::readBytes(target / "dados/rdg/index.rdg"), "[recName];Minha;\r\n");
    EXPECT_EQ(testsupport::readBytes(target / "dados/cfg/som.var"), "0\r\n");
    EXPECT_FALSE(fs::exists(target / "dados/rdg/rtf")) << "recipes go only as a whole set";
    EXPECT_TRUE(fs::exists(target / "dados/cfg/opened.jpg"));
    EXPECT_TRUE(fs::exists(target / "leiame.doc"));
    EXPECT_EQ(generator::installMissing(staging.path(), target.path(), &error), 0);

    // A fresh installation gets the whole notebook.
    TempDir fresh;
    EXPECT_GT(generator::installMissing(staging.path(), fresh.path(), &error), 0);
    EXPECT_EQ(testsupport::readBytes(fresh / "dados/rdg/index.rdg"),
              testsupport::readBytes(staging / "dados/rdg/index.rdg"));
}

TEST(DemoCheck, ReportsWhatIsMissingAndAcceptsOtherLetterCase)
{
    TempDir dir;
    generate(dir.path());
    const fs::path data = dir.path() / "dados";
    fs::remove(data / "snd/ave.wav");
    fs::remove(data / "rdg/rtf/feijoada.rtf");
    fs::remove(data / "recursos/html/forno.html");
    fs::remove(data / "recursos/rtf/glossario.rtf");
    for (const auto &file : filesIn(data / "img_gallery/covers")) {
        if (file.extension() == ".bmp") {
            fs::remove(file);
        }
    }
    // Notebooks from a case-insensitive file system: a name in other letters still counts.
    fs::rename(data / "rdg/img/feijoada.jpg", data / "rdg/img/FEIJOADA.JPG");

    const CheckResult result = runCheck(dir.path());
    EXPECT_EQ(result.exitCode, 1);
    const std::set<std::string> listed(result.missing.begin(), result.missing.end());
    const std::set<std::string> expected{"dados/snd/ave.wav",
                                         "dados/bin/Folheto.bin",
                                         "dados/img_gallery/covers/*.bmp",
                                         "dados/rdg/rtf/feijoada.rtf",
                                         "dados/rdg/img/canjica.jpg",
                                         "dados/recursos/html/forno.html",
                                         "dados/recursos/rtf/glossario.rtf"};
    EXPECT_EQ(listed, expected);

    TempDir empty;
    const CheckResult none = runCheck(empty.path());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_GE(none.missing.size(), 10u);
}

} // namespace

#include <QStandardPaths>

namespace {

// The words of a text, one blank between them, so that line wrapping, kinds of blanks and
// list markers do not decide the comparison.
std::string wordsOf(const QString &text)
{
    QString spaced = text;
    for (QChar &c : spaced) {
        if (c.isSpace() || c == QChar(0x2022)) {
            c = QLatin1Char(' ');
        }
    }
    return spaced.simplified().toStdString();
}

TEST_F(DemoNotebook, LibreOfficeOpensTheDocumentsWithTheSameText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempDir work;
    const auto documents = filesIn(data() / "rdg/rtf");
    QStringList arguments{QStringLiteral("-env:UserInstallation=file://")
                              + QString::fromStdString((work / "profile").string()),
                          QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("txt:Text (encoded):UTF8"),
                          QStringLiteral("--outdir"),
                          QString::fromStdString((work / "out").string())};
    for (const fs::path &document : documents) {
        arguments.push_back(QString::fromStdString(document.string()));
    }
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString((work / "home").string()));
    soffice.setProcessEnvironment(environment);
    soffice.start(QStringLiteral("soffice"), arguments);
    ASSERT_TRUE(soffice.waitForFinished(300000));
    for (const fs::path &document : documents) {
        const fs::path text = work / "out" / document.filename().replace_extension(".txt");
        ASSERT_TRUE(fs::exists(text)) << text;
        QString converted = QString::fromUtf8(testsupport::readBytes(text));
        converted.remove(QChar(0xFEFF));
        const QString ours = richtext::rtfToPlainText(testsupport::readBytes(document));
        EXPECT_EQ(wordsOf(converted), wordsOf(ours)) << document.filename();
    }
}

} // namespace
