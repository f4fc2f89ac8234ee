#include "notebook/NotebookBook.h"

#include "platform/QtText.h"
#include "richtext/Jpeg.h"
#include "store/TReceitas.h"
#include "support/QtPath.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::cp1252;

using testsupport::qtPath;

using notebook::NotebookBook;
using testsupport::TempDir;
using testsupport::writeBytes;

std::string block(const std::string &name, const std::vector<std::string> &categories,
                  const std::string &doc, const std::string &picture)
{
    std::string out = "[recName];" + name + ";\r\n";
    for (const std::string &category : categories) {
        out += "[catName];" + category + ";\r\n";
    }
    if (!picture.empty()) {
        out += "[OBJ];[IMAGE];" + picture + ";2;10;40;30;\r\n";
    }
    return out + "[OBJ];[RICHTEXT];" + doc + ";0;100;pagewidth;textheight;\r\n";
}

std::string rtf(const std::string &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + body + "}";
}

// A notebook of five recipes in four categories: "Pudim" is in two and its picture is no
// picture, "Sopa de Legumes" runs over several pages, "Torta Salgada" names a picture that
// is not there and "Suco de Laranja" has a document that is no longer there.
struct Notebook
{
    Notebook()
    {
        std::string index;
        index += block(cp1252("Bolo de Fubá"), {"Doces"}, "bolo", "bolo.jpg");
        index += block("Pudim", {"Doces", "Festas"}, "pudim", "quebrada.jpg");
        index += block("Sopa de Legumes", {"Salgados"}, "sopa", "");
        index += block("Torta Salgada", {"Salgados", "Festas"}, "torta", "sumiu.jpg");
        index += block("Suco de Laranja", {"Bebidas"}, "suco", "");
        testsupport::makeInstallation(install.path(), index);
        writeBytes(install / "dados/rdg/rtf/bolo.rtf",
                   rtf("{\\b Bolo de Fub\\'e1}\\par 3 ovos, 2 x\\'edcaras de fub\\'e1.\\par"));
        writeBytes(install / "dados/rdg/rtf/pudim.rtf", rtf("Leite condensado e ovos.\\par"));
        writeBytes(install / "dados/rdg/img/quebrada.jpg", "isto n\xE3o \xE9 uma figura");
        std::string longText;
        for (int i = 0; i < 220; ++i) {
            longText += "Passo " + std::to_string(i) + ": mexa os legumes devagar.\\par ";
        }
        writeBytes(install / "dados/rdg/rtf/sopa.rtf", rtf(longText));
        writeBytes(install / "dados/rdg/rtf/torta.rtf", rtf("Massa e recheio.\\par"));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        EXPECT_TRUE(richtext::writeJpeg(picture, qtPath(install / "dados/rdg/img/bolo.jpg")));
        writeBytes(install / "dados/cfg/pertencea.rdg", cp1252("Maria Ant\xC3\xB4nia") + "\r\n");
    }

    NotebookBook::Result write(const NotebookBook::Options &options,
                               const NotebookBook::Progress &progress = {})
    {
        store::TReceitas recipes(install.path(), ts.messages);
        EXPECT_TRUE(recipes.load());
        return NotebookBook(ts.services()).write(recipes, options, qtPath(pdf()), progress);
    }
    std::filesystem::path pdf() const { return out / "livro.pdf"; }

    TempDir install;
    TempDir out;
    testsupport::TestServices ts{install.path()};
};

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page, as a reader of the PDF gets it.
QStringList pagesOf(const std::filesystem::path &pdf)
{
    QStringList pages = run(QStringLiteral("pdftotext"),
                            {QStringLiteral("-layout"), qtPath(pdf), QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

QString firstLine(const QString &page)
{
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            return line;
        }
    }
    return {};
}

// "Name ..... 12" lines of the pages whose first line is that heading, in order.
std::vector<std::pair<QString, int>> listed(const QStringList &pages, const QString &heading)
{
    static const QRegularExpression entry(QStringLiteral("^\\s*(\\S.*?)\\s{2,}(\\d+)\\s*$"));
    std::vector<std::pair<QString, int>> lines;
    for (const QString &page : pages) {
        if (!firstLine(page).trimmed().startsWith(heading)) {
            continue;
        }
        const QStringList pageLines = page.split(QLatin1Char('\n'));
        // The folio's own line (head, and the page number alone) are not entries.
        for (int i = 1; i < pageLines.size(); ++i) {
            const auto match = entry.match(pageLines[i]);
            if (match.hasMatch()) {
                lines.emplace_back(match.captured(1), match.captured(2).toInt());
            }
        }
    }
    return lines;
}

// Where each recipe starts in the PDF: the first page whose running head names it.
std::map<QString, int> startsIn(const QStringList &pages, const std::vector<QString> &names)
{
    std::map<QString, int> starts;
    for (int p = 0; p < pages.size(); ++p) {
        const QString head = firstLine(pages[p]);
        for (const QString &name : names) {
            if (head.trimmed().endsWith(name) && !starts.count(name)) {
                starts[name] = p + 1;
            }
        }
    }
    return starts;
}

// The contents and the index point to the pages where the recipes start, as the PDF shows.
void expectNumbersAgree(const std::filesystem::path &pdf, const NotebookBook::Result &result)
{
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), result.pages);
    std::vector<QString> names;
    for (const auto &start : result.starts) {
        names.push_back(start.name);
    }
    const std::map<QString, int> starts = startsIn(pages, names);
    ASSERT_EQ(starts.size(), names.size());
    for (const auto &start : result.starts) {
        EXPECT_EQ(starts.at(start.name), start.page) << start.name.toStdString();
    }
    const auto contents = listed(pages, QStringLiteral("Sumário"));
    const auto index = listed(pages, QStringLiteral("Índice"));
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(result.starts.front().page % 2, 1) << "the first recipe opens on a right-hand page";
    EXPECT_EQ(index.size(), names.size());
    for (const auto &lines : {contents, index}) {
        for (const auto &[name, page] : lines) {
            ASSERT_TRUE(starts.count(name)) << name.toStdString();
            EXPECT_EQ(page, starts.at(name)) << name.toStdString();
        }
    }
}

TEST(NotebookBook, LaysOutTheWholeNotebookWithContentsAndIndexPointingToTheRecipes)
{
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    Notebook notebook;
    const NotebookBook::Result result = notebook.write({});
    ASSERT_TRUE(result.written) << result.message.toStdString();
    expectNumbersAgree(notebook.pdf(), result);

    const QStringList pages = pagesOf(notebook.pdf());
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Pertence a")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Maria Antônia")));
    EXPECT_TRUE(firstLine(pages[2]).contains(QStringLiteral("Sumário")));
    EXPECT_TRUE(firstLine(pages.last()).contains(QStringLiteral("Índice")));

    // By category in the notebook's order; a recipe of two categories under both, with
    // one page; the long recipe takes several.
    std::vector<QString> contentsNames;
    std::map<QString, std::vector<int>> pagesOfName;
    for (const auto &[name, page] : listed(pages, QStringLiteral("Sumário"))) {
        contentsNames.push_back(name);
        pagesOfName[name].push_back(page);
    }
    EXPECT_EQ(contentsNames,
              (std::vector<QString>{
                  QStringLiteral("Bolo de Fubá"), QStringLiteral("Pudim"), QStringLiteral("Pudim"),
                  QStringLiteral("Torta Salgada"), QStringLiteral("Sopa de Legumes"),
                  QStringLiteral("Torta Salgada"), QStringLiteral("Suco de Laranja")}));
    EXPECT_EQ(pagesOfName[QStringLiteral("Pudim")].size(), 2u);
    const QString contentsText = pages[2];
    EXPECT_LT(contentsText.indexOf(QStringLiteral("Doces")),
              contentsText.indexOf(QStringLiteral("Festas")));
    std::map<QString, int> startOf;
    for (const auto &start : result.starts) {
        startOf[start.name] = start.page;
    }
    EXPECT_GE(
        startOf[QStringLiteral("Suco de Laranja")] - startOf[QStringLiteral("Sopa de Legumes")], 3);

    // The damaged recipes still have their pages, and the summary names them.
    EXPECT_EQ(result.damaged,
              (std::vector<QString>{QStringLiteral("Pudim"), QStringLiteral("Torta Salgada"),
                                    QStringLiteral("Suco de Laranja")}));
    EXPECT_TRUE(pages[startOf[QStringLiteral("Torta Salgada")] - 1].contains(
        QStringLiteral("Massa e recheio.")));

    const QString info = run(QStringLiteral("pdfinfo"), {qtPath(notebook.pdf())});
    EXPECT_TRUE(info.contains(QStringLiteral("Caderno de receitas de Maria Antônia")))
        << info.toStdString();
}

TEST(NotebookBook, TakesOnlyTheChosenCategoriesAndRecipes)
{
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    Notebook notebook;
    NotebookBook::Options options;
    options.categories = {"Salgados"};
    options.recipes = {"Suco de Laranja"};
    const NotebookBook::Result result = notebook.write(options);
    ASSERT_TRUE(result.written) << result.message.toStdString();
    std::vector<QString> names;
    for (const auto &start : result.starts) {
        names.push_back(start.name);
    }
    // Torta Salgada is under Festas too, but only the chosen categories are in the book.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Sopa de Legumes"),
                                           QStringLiteral("Torta Salgada"),
                                           QStringLiteral("Suco de Laranja")}));
    expectNumbersAgree(notebook.pdf(), result);
    const QString all = pagesOf(notebook.pdf()).join(QLatin1Char('\f'));
    EXPECT_FALSE(all.contains(QStringLiteral("Pudim")));
    EXPECT_FALSE(all.contains(QStringLiteral("Festas")));
}

TEST(NotebookBook, WritesEachPaperSize)
{
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    struct Case
    {
        NotebookBook::Paper paper;
        const char *size; // as pdfinfo prints it
    };
    for (const Case &c : {Case{NotebookBook::Paper::A5, "420 x 595 pts (A5)"},
                          Case{NotebookBook::Paper::Letter, "612 x 792 pts (letter)"},
                          Case{NotebookBook::Paper::A4, "595 x 842 pts (A4)"}}) {
        SCOPED_TRACE(c.size);
        Notebook notebook;
        NotebookBook::Options options;
        options.paper = c.paper;
        const NotebookBook::Result result = notebook.write(options);
        ASSERT_TRUE(result.written) << result.message.toStdString();
        const QString info = run(QStringLiteral("pdfinfo"), {qtPath(notebook.pdf())});
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.size))) << info.toStdString();
        expectNumbersAgree(notebook.pdf(), result);
    }
}

TEST(NotebookBook, CancelLeavesNoFileAndKeepsTheOldOne)
{
    Notebook notebook;
    for (const int cancelAt : {1, 7}) { // while measuring, and while drawing
        SCOPED_TRACE(cancelAt);
        writeBytes(notebook.pdf(), "o livro de antes");
        const NotebookBook::Result result =
            notebook.write({}, [cancelAt](int done, int) { return done < cancelAt; });
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(testsupport::readBytes(notebook.pdf()), "o livro de antes");
        EXPECT_EQ(QDir(qtPath(notebook.out.path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("livro.pdf")});
    }
}

TEST(NotebookBook, RefusesAnEmptySelectionAndAnUnwritableFolder)
{
    Notebook notebook;
    NotebookBook::Options none;
    none.categories = {"Nenhuma"};
    EXPECT_FALSE(notebook.write(none).written);
    EXPECT_FALSE(std::filesystem::exists(notebook.pdf()));

    store::TReceitas recipes(notebook.install.path(), notebook.ts.messages);
    ASSERT_TRUE(recipes.load());
    const NotebookBook::Result result =
        NotebookBook(notebook.ts.services())
            .write(recipes, {}, qtPath(notebook.out / "falta/livro.pdf"));
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.message.isEmpty());
}

TEST(NotebookBook, DemoNotebookBookPassesAPdfCheck)
{
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    testsupport::TestServices ts{DEMO_STAGING_DIR};
    store::TReceitas recipes(DEMO_STAGING_DIR, ts.messages);
    ASSERT_TRUE(recipes.load());
    TempDir out;
    const NotebookBook::Result result =
        NotebookBook(ts.services()).write(recipes, {}, qtPath(out / "demo.pdf"));
    ASSERT_TRUE(result.written) << result.message.toStdString();
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), qtPath(out / "demo.pdf")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

} // namespace

namespace {

TEST(PnlmBook, WritesTheChosenRecipesAndRefusesWhatItCannotFind)
{
    Notebook notebook;
    const std::string data = notebook.install.path().string();
    const std::string out = notebook.pdf().string();
    const auto written =
        testsupport::runProgram("pnlm", {"--data", data, "book", out, "--paper", "Letter",
                                         "--recipe", "Pudim", "--recipe", "Suco de Laranja"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // cover, title page, contents, a blank left-hand page, the two recipes, the index
    EXPECT_EQ(written.out, "7 páginas\n");
    EXPECT_NE(written.err.find("Suco de Laranja"), std::string::npos) << written.err;

    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char *message;
    };
    for (const Case &c : {Case{{out, "--paper", "B5"}, 2, "papel desconhecido: B5"},
                          Case{{out, "--category", "Nada"}, 1, "categoria sem receitas: Nada"},
                          Case{{out, "--recipe", "Lasanha"}, 1, "receita não encontrada: Lasanha"},
                          Case{{}, 2, "uso: pnlm book"}}) {
        std::vector<std::string> args{"--data", data, "book"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::filesystem::remove(notebook.pdf());
        const auto refused = testsupport::runProgram("pnlm", args);
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.message;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(notebook.pdf()));
    }
}

} // namespace
