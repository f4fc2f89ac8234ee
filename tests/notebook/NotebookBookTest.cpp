#include "notebook/NotebookBook.h"

#include "platform/QtText.h"
#include "richtext/Jpeg.h"
#include "store/TReceitas.h"
#include "support/NotebookBuilder.h"
#include "support/PdfPages.h"
#include "support/Pictures.h"
#include "support/QtPath.h"
#include "support/ReadOnlyFolder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <set>

namespace {

using testsupport::cp1252;
using testsupport::NotebookBuilder;

using testsupport::qtPath;

using notebook::NotebookBook;
using testsupport::TempDir;
using testsupport::writeBytes;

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
        NotebookBuilder index;
        index.recipeBlock(cp1252("Bolo de Fubá"), {"Doces"}, "bolo", "bolo.jpg")
            .recipeBlock("Pudim", {"Doces", "Festas"}, "pudim", "quebrada.jpg")
            .recipeBlock("Sopa de Legumes", {"Salgados"}, "sopa", "")
            .recipeBlock("Torta Salgada", {"Salgados", "Festas"}, "torta", "sumiu.jpg")
            .recipeBlock("Suco de Laranja", {"Bebidas"}, "suco", "");
        testsupport::makeInstallation(install.path(), index.text());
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

// The book's outline and links as a PDF reader finds them, read back with libqpdf.
struct Navigation
{
    struct Item
    {
        QString title;
        int page = 0; // from 1; 0 when the destination is no page of the document
        std::vector<Item> children;
    };
    struct Link
    {
        int page = 0;
        QRectF rect; // in points, y down from the page's top, as pdftotext -bbox gives it
        int target = 0;
    };
    std::vector<Item> outline;
    std::vector<Link> links;
    std::string pageMode;
};

int pageOfDestination(QPDFObjectHandle destination, const std::map<QPDFObjGen, int> &pageNumbers)
{
    if (!destination.isArray() || destination.getArrayNItems() < 2) {
        return 0;
    }
    const auto found = pageNumbers.find(destination.getArrayItem(0).getObjGen());
    return found == pageNumbers.end() ? 0 : found->second;
}

// Walks the items under parent, checking the links between them as a reader follows them
// either way (/First /Next, /Last /Prev, /Parent) and each /Count.
std::vector<Navigation::Item> outlineItems(QPDFObjectHandle parent,
                                           const std::map<QPDFObjGen, int> &pageNumbers)
{
    std::vector<Navigation::Item> items;
    QPDFObjectHandle previous;
    for (QPDFObjectHandle node = parent.getKey("/First"); node.isDictionary();
         node = node.getKey("/Next")) {
        EXPECT_EQ(node.getKey("/Parent").getObjGen(), parent.getObjGen());
        if (previous.isInitialized()) {
            EXPECT_EQ(node.getKey("/Prev").getObjGen(), previous.getObjGen());
        } else {
            EXPECT_FALSE(node.hasKey("/Prev"));
        }
        Navigation::Item item;
        item.title = QString::fromStdString(node.getKey("/Title").getUTF8Value());
        item.page = pageOfDestination(node.getKey("/Dest"), pageNumbers);
        item.children = outlineItems(node, pageNumbers);
        if (!item.children.empty()) { // closed: minus the number of its items
            EXPECT_EQ(node.getKey("/Count").getIntValue(),
                      -static_cast<long long>(item.children.size()));
        }
        items.push_back(std::move(item));
        previous = node;
    }
    if (previous.isInitialized()) {
        EXPECT_EQ(parent.getKey("/Last").getObjGen(), previous.getObjGen());
    }
    return items;
}

Navigation navigationOf(const std::filesystem::path &pdf)
{
    QPDF document;
    document.processFile(pdf.string().c_str());
    std::map<QPDFObjGen, int> pageNumbers;
    const std::vector<QPDFObjectHandle> &pages = document.getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pageNumbers[pages[i].getObjGen()] = static_cast<int>(i) + 1;
    }
    Navigation navigation;
    QPDFObjectHandle root = document.getRoot();
    if (root.getKey("/PageMode").isName()) {
        navigation.pageMode = root.getKey("/PageMode").getName();
    }
    QPDFObjectHandle outlines = root.getKey("/Outlines");
    if (outlines.isDictionary()) {
        navigation.outline = outlineItems(outlines, pageNumbers);
        // Every category closed: a reader shows the top items only.
        EXPECT_EQ(outlines.getKey("/Count").getIntValue(),
                  static_cast<long long>(navigation.outline.size()));
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QPDFObjectHandle page = pages[i];
        QPDFObjectHandle annotations = page.getKey("/Annots");
        const double high = page.getKey("/MediaBox").getArrayAsRectangle().ury;
        for (int a = 0; annotations.isArray() && a < annotations.getArrayNItems(); ++a) {
            QPDFObjectHandle annotation = annotations.getArrayItem(a);
            if (annotation.getKey("/Subtype").getName() != "/Link") {
                continue;
            }
            const auto r = annotation.getKey("/Rect").getArrayAsRectangle();
            navigation.links.push_back(
                {static_cast<int>(i) + 1,
                 QRectF(QPointF(r.llx, high - r.ury), QPointF(r.urx, high - r.lly)),
                 pageOfDestination(annotation.getKey("/Dest"), pageNumbers)});
        }
    }
    return navigation;
}

struct Word
{
    QRectF box;
    QString text;
};

// Every word of every page with its box in points, y down from the page's top.
std::vector<std::vector<Word>> wordsOf(const std::filesystem::path &pdf)
{
    const QString xhtml =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), qtPath(pdf), QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<std::vector<Word>> pages;
    for (const QString &page : xhtml.split(QStringLiteral("<page ")).mid(1)) {
        pages.emplace_back();
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const auto match = it.next();
            pages.back().push_back(
                {QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                        QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                 match.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&"))});
        }
    }
    return pages;
}

// The outline holds the contents, each category at its first recipe with its recipes under
// it, and the index; each link lies on one line of the contents or the index and opens the
// page that line names, which is where that recipe starts. All read from the PDF itself.
void expectNavigationAgrees(const std::filesystem::path &pdf)
{
    const QStringList pages = pagesOf(pdf);
    int contentsFirst = 0;
    int indexFirst = 0;
    std::vector<Navigation::Item> groups;
    static const QRegularExpression entry(QStringLiteral("^\\s*(\\S.*?)\\s{2,}(\\d+)\\s*$"));
    static const QRegularExpression folio(QStringLiteral("^\\s*\\d+\\s*$"));
    std::vector<QString> names;
    for (int p = 0; p < pages.size(); ++p) {
        const QString head = firstLine(pages[p]).trimmed();
        if (head.startsWith(QStringLiteral("Índice")) && indexFirst == 0) {
            indexFirst = p + 1;
        }
        if (!head.startsWith(QStringLiteral("Sumário"))) {
            continue;
        }
        contentsFirst = contentsFirst == 0 ? p + 1 : contentsFirst;
        const QStringList lines = pages[p].split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line == QStringLiteral("Sumário")
                || folio.match(line).hasMatch()) {
                continue;
            }
            const auto match = entry.match(lines[i]);
            if (!match.hasMatch()) {
                groups.push_back({line, 0, {}});
            } else if (!groups.empty()) {
                groups.back().children.push_back({match.captured(1), 0, {}});
                names.push_back(match.captured(1));
            }
        }
    }
    ASSERT_GT(contentsFirst, 0);
    ASSERT_GT(indexFirst, 0);
    ASSERT_FALSE(groups.empty());
    const std::map<QString, int> starts = startsIn(pages, names);

    const Navigation navigation = navigationOf(pdf);
    EXPECT_EQ(navigation.pageMode, "/UseOutlines");
    ASSERT_EQ(navigation.outline.size(), groups.size() + 2);
    EXPECT_EQ(navigation.outline.front().title, QStringLiteral("Sumário"));
    EXPECT_EQ(navigation.outline.front().page, contentsFirst);
    EXPECT_EQ(navigation.outline.back().title, QStringLiteral("Índice"));
    EXPECT_EQ(navigation.outline.back().page, indexFirst);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Navigation::Item &item = navigation.outline[g + 1];
        SCOPED_TRACE(item.title.toStdString());
        EXPECT_EQ(item.title, groups[g].title);
        ASSERT_EQ(item.children.size(), groups[g].children.size());
        EXPECT_EQ(item.page, starts.at(groups[g].children.front().title));
        for (std::size_t c = 0; c < item.children.size(); ++c) {
            EXPECT_EQ(item.children[c].title, groups[g].children[c].title);
            EXPECT_EQ(item.children[c].page, starts.at(item.children[c].title));
        }
    }

    // One link per line of the contents and of the index, each on its own line.
    EXPECT_EQ(navigation.links.size(), listed(pages, QStringLiteral("Sumário")).size()
                                           + listed(pages, QStringLiteral("Índice")).size());
    const std::vector<std::vector<Word>> words = wordsOf(pdf);
    std::set<std::pair<int, int>> lines;
    for (const Navigation::Link &link : navigation.links) {
        ASSERT_LE(link.page, static_cast<int>(words.size()));
        QStringList covered;
        for (const Word &word : words[static_cast<std::size_t>(link.page - 1)]) {
            if (link.rect.contains(word.box.center())) {
                covered.push_back(word.text);
            }
        }
        SCOPED_TRACE(
            QStringLiteral("page %1: %2").arg(link.page).arg(covered.join(u' ')).toStdString());
        ASSERT_GE(covered.size(), 2);
        EXPECT_LT(link.rect.height(), 20.0) << "a link covers one line";
        const QString name = covered.mid(0, covered.size() - 1).join(u' ');
        ASSERT_TRUE(starts.count(name));
        EXPECT_EQ(covered.last().toInt(), starts.at(name));
        EXPECT_EQ(link.target, starts.at(name));
        EXPECT_TRUE(lines.insert({link.page, qRound(link.rect.top())}).second)
            << "two links on one line";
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
    expectNavigationAgrees(notebook.pdf());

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
    expectNavigationAgrees(notebook.pdf());
    const QString all = pagesOf(notebook.pdf()).join(QLatin1Char('\f'));
    EXPECT_FALSE(all.contains(QStringLiteral("Pudim")));
    EXPECT_FALSE(all.contains(QStringLiteral("Festas")));
}

TEST(NotebookBook, ContentsAndIndexOverSeveralPagesLinkEachLineToItsRecipe)
{
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    // Long enough that the contents and the index each take several pages: a line's link
    // must land on the page the line is drawn on.
    TempDir install;
    NotebookBuilder index;
    for (const char *category : {"Doces", "Salgados", "Bebidas"}) {
        for (int i = 1; i <= 45; ++i) {
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            index.recipeBlock(std::string(category) + " n\xBA " + number, {category}, "curta", "");
        }
    }
    testsupport::makeInstallation(install.path(), index.text());
    writeBytes(install / "dados/rdg/rtf/curta.rtf", rtf("Misture tudo.\\par"));
    testsupport::TestServices ts{install.path()};
    store::TReceitas recipes(install.path(), ts.messages);
    ASSERT_TRUE(recipes.load());
    TempDir out;
    const NotebookBook::Result result =
        NotebookBook(ts.services()).write(recipes, {}, qtPath(out / "livro.pdf"));
    ASSERT_TRUE(result.written) << result.message.toStdString();
    ASSERT_GE(result.starts.front().page, 7) << "the contents take several pages";
    expectNumbersAgree(out / "livro.pdf", result);
    expectNavigationAgrees(out / "livro.pdf");
}

TEST(NotebookBook, InformationAndXmpNameTheOwnerAsAuthor)
{
    Notebook notebook;
    struct Case
    {
        const char *owner;  // Windows-1252 line of the owner's file; null: no file
        std::string author; // the /Author string's bytes; empty: none
        const char *title;
    };
    // A name beyond ASCII is a text string in UTF-16BE after its byte order mark.
    std::string accented = "\xFE\xFF";
    for (const QChar c : QStringLiteral("Maria Antônia")) {
        accented += {static_cast<char>(c.unicode() >> 8), static_cast<char>(c.unicode() & 0xFF)};
    }
    for (const Case &c :
         {Case{"Maria Ant\xF4nia", accented, "Caderno de receitas de Maria Antônia"},
          Case{"Joe Smith", "Joe Smith", "Caderno de receitas de Joe Smith"},
          Case{nullptr, "", "Caderno de receitas"}}) {
        SCOPED_TRACE(c.title);
        const auto ownerFile = notebook.install / "dados/cfg/pertencea.rdg";
        if (c.owner != nullptr) {
            writeBytes(ownerFile, std::string(c.owner) + "\r\n");
        } else {
            std::filesystem::remove(ownerFile);
        }
        const NotebookBook::Result result = notebook.write({});
        ASSERT_TRUE(result.written) << result.message.toStdString();

        QPDF document;
        document.processFile(notebook.pdf().string().c_str());
        QPDFObjectHandle info = document.getTrailer().getKey("/Info");
        ASSERT_TRUE(info.isDictionary());
        EXPECT_EQ(QString::fromStdString(info.getKey("/Title").getUTF8Value()),
                  QString::fromUtf8(c.title));
        if (c.author.empty()) {
            EXPECT_FALSE(info.hasKey("/Author"));
        } else {
            EXPECT_EQ(info.getKey("/Author").getStringValue(), c.author);
        }
        // The XMP says the same, for readers that show it instead.
        QPDFObjectHandle metadata = document.getRoot().getKey("/Metadata");
        ASSERT_TRUE(metadata.isStream());
        const auto data = metadata.getStreamData(qpdf_dl_all);
        const QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(data->getBuffer()),
                                              static_cast<qsizetype>(data->getSize()));
        EXPECT_TRUE(xmp.contains(QStringLiteral("<rdf:li xml:lang='x-default'>%1</rdf:li>")
                                     .arg(QString::fromUtf8(c.title))))
            << xmp.toStdString();
        EXPECT_EQ(xmp.contains(QStringLiteral("<dc:creator>")), !c.author.empty());
        if (c.owner != nullptr) {
            const QString owner = QString::fromStdString(text::cp1252ToUtf8(c.owner));
            EXPECT_TRUE(xmp.contains(QStringLiteral("<rdf:li>%1</rdf:li>").arg(owner)));
        }
    }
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
        expectNavigationAgrees(notebook.pdf());
    }
}

// A printer is a paged device of its own paper and resolution: the book takes the paper from
// it, and lays out the same pages on it as in its own PDF, whatever the resolution.
TEST(NotebookBook, DrawsOnADeviceOfAnyResolutionTheSamePagesAsItsPdf)
{
    if (!testsupport::havePoppler()) {
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    }
    Notebook notebook;
    NotebookBook::Options options;
    options.paper = NotebookBook::Paper::A5;
    const NotebookBook::Result written = notebook.write(options);
    ASSERT_TRUE(written.written) << written.message.toStdString();
    const QStringList expected = testsupport::pdfPageTexts(notebook.pdf());
    ASSERT_EQ(expected.size(), written.pages);

    store::TReceitas recipes(notebook.install.path(), notebook.ts.messages);
    ASSERT_TRUE(recipes.load());
    options.paper = NotebookBook::Paper::A4; // the device's own paper wins
    for (const int dpi : {72, 600}) {
        SCOPED_TRACE(dpi);
        const std::filesystem::path drawn = notebook.out / "desenhado.pdf";
        NotebookBook::Result result;
        {
            QPdfWriter device(qtPath(drawn));
            device.setResolution(dpi);
            device.setPageLayout(QPageLayout(NotebookBook::pageSizeOf(NotebookBook::Paper::A5),
                                             QPageLayout::Portrait, QMarginsF()));
            result = NotebookBook(notebook.ts.services()).draw(recipes, options, device);
        }
        ASSERT_TRUE(result.written) << result.message.toStdString();
        const QString info = run(QStringLiteral("pdfinfo"), {qtPath(drawn)});
        EXPECT_TRUE(info.contains(QStringLiteral("420 x 595 pts (A5)"))) << info.toStdString();
        const QStringList pages = testsupport::pdfPageTexts(drawn);
        ASSERT_EQ(pages.size(), expected.size());
        for (qsizetype p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].toStdString(), expected[p].toStdString()) << "page " << p + 1;
        }
    }
}

// The cover is the one the viewer shows, else the one chosen on the desk, over the whole
// page; a notebook whose user chose none gets a cover of its title, not a picture of the
// gallery nobody chose.
TEST(NotebookBook, TheCoverIsTheChosenOneOverTheWholePage)
{
    if (!testsupport::havePoppler()) {
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    }
    const QColor orange(200, 120, 40), blue(30, 60, 150), green(40, 140, 60), red(180, 30, 30);
    struct Case
    {
        const char *name;
        const char *chosen; // the picture the setting names, below the install folder
        QColor shown;       // the viewer's cover; invalid: none given
        QColor expected;    // invalid: no picture, the title instead
    };
    const Case cases[] = {
        {"nominal_chosen", "capas/azul.bmp", {}, blue},
        {"nominal_another_choice", "capas/verde.bmp", {}, green},
        {"nominal_the_viewers_cover_first", "capas/azul.bmp", red, red},
        {"nominal_one_colour_kept_whole", "capas/lisa.bmp", {}, blue},
        {"robust_none_chosen", nullptr, {}, {}},
        {"robust_chosen_file_gone", "capas/sumiu.bmp", {}, {}},
    };
    Notebook notebook;
    std::filesystem::create_directories(notebook.install / "dados/img_gallery/covers");
    testsupport::writePicture(notebook.install / "dados/img_gallery/covers/galeria.jpg", 150, 200,
                              orange);
    // Wider than the page, so a cover only fitted into it would leave most of it white.
    auto wide = [](const std::filesystem::path &path, const QColor &colour) {
        QImage picture(300, 100, QImage::Format_RGB32);
        picture.fill(Qt::black);
        for (int y = 2; y < 98; ++y) {
            for (int x = 2; x < 298; ++x) {
                picture.setPixel(x, y, colour.rgb());
            }
        }
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(picture.save(qtPath(path)));
    };
    wide(notebook.install / "capas/azul.bmp", blue);
    wide(notebook.install / "capas/verde.bmp", green);
    testsupport::writePicture(notebook.install / "capas/lisa.bmp", 300, 100, blue);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto setting = notebook.install / "dados/cfg/imgcoverpnlm.var";
        if (c.chosen != nullptr) {
            writeBytes(setting, (notebook.install / c.chosen).string() + "\r\n");
        } else {
            std::filesystem::remove(setting);
        }
        NotebookBook::Options options;
        options.recipes = {"Pudim"}; // a book of a few pages is enough for its cover
        if (c.shown.isValid()) {
            options.cover = QImage(150, 200, QImage::Format_RGB32);
            options.cover.fill(c.shown);
        }
        const NotebookBook::Result result = notebook.write(options);
        ASSERT_TRUE(result.written) << result.message.toStdString();
        const QStringList pages = testsupport::pdfPageTexts(notebook.pdf());
        ASSERT_FALSE(pages.isEmpty());
        for (const QColor &colour : {orange, blue, green, red}) {
            const double share = testsupport::shareOfColour(notebook.pdf(), 1, colour);
            if (colour == c.expected) {
                EXPECT_GT(share, 0.9) << colour.name().toStdString();
            } else {
                EXPECT_EQ(share, 0.0) << colour.name().toStdString();
            }
        }
        EXPECT_EQ(pages.front().trimmed(),
                  c.expected.isValid() ? QString() : QStringLiteral("Caderno de receitas"));
    }
}

TEST(NotebookBook, CancelLeavesNoFileAndKeepsTheOldOne)
{
    Notebook notebook;
    // while measuring, while drawing, and once all is drawn but before the book is completed
    for (const int cancelAt : {1, 7, 11}) {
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

// A book that cannot be finished, whether the disk fills while it is written or its
// publishing fails, leaves the old book as it was and nothing beside it.
TEST(NotebookBook, AFailureWhileWritingKeepsTheOldBookWhole)
{
    Notebook notebook;
    store::TReceitas recipes(notebook.install.path(), notebook.ts.messages);
    ASSERT_TRUE(recipes.load());
    const std::string before(3000, 'v');
    const auto onlyTheOldBook = [&](const std::filesystem::path &folder) {
        EXPECT_EQ(testsupport::readBytes(folder / "livro.pdf"), before);
        EXPECT_EQ(QDir(qtPath(folder)).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("livro.pdf")});
    };

    writeBytes(notebook.pdf(), before);
    NotebookBook failing(notebook.ts.services());
    failing.setCommitCheckForTesting([](const std::filesystem::path &) { return false; });
    const NotebookBook::Result refused = failing.write(recipes, {}, qtPath(notebook.pdf()));
    EXPECT_FALSE(refused.written);
    EXPECT_TRUE(refused.message.contains(qtPath(notebook.pdf()))) << refused.message.toStdString();
    onlyTheOldBook(notebook.out.path());

    // A disk with room for the old book and not for the new one (a file system of the
    // test's own, so root only).
    testsupport::ReadOnlyFolder small(notebook.out / "pequeno", 16 * 1024);
    if (!small.mounted()) {
        GTEST_SKIP() << "sem um sistema de arquivos pequeno (só como root): disco cheio não "
                        "testado";
    }
    writeBytes(small / "livro.pdf", before);
    const NotebookBook::Result full =
        NotebookBook(notebook.ts.services()).write(recipes, {}, qtPath(small / "livro.pdf"));
    EXPECT_FALSE(full.written);
    EXPECT_FALSE(full.message.isEmpty());
    onlyTheOldBook(small.path());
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

std::string out(const Notebook &notebook, const char *name)
{
    return (notebook.out / (std::string(name) + ".pdf")).string();
}

// Qt scales the lengths of text formats by the screen's resolution: a desktop that does not
// scale its windows has its own, and the book must come out the same there too.
TEST(PnlmBook, TheScreenResolutionChangesNoPage)
{
    if (!testsupport::havePoppler()) {
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    }
    Notebook notebook;
    // A text with lists, indents and pictures of its own, whose lengths Qt scales too.
    std::filesystem::copy_file(testsupport::dataPath("richtext/lo_lists_pictures.rtf"),
                               notebook.install / "dados/rdg/rtf/pudim.rtf",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string data = notebook.install.path().string();
    const auto plain =
        testsupport::runProgram("pnlm", {"--data", data, "book", out(notebook, "a")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    writeBytes(notebook.out / "tela.json",
               R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
               R"( "logicalDpi": 144, "logicalBaseDpi": 96, "dpr": 1}]})");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=") + qtPath(notebook.out / "tela.json").toUtf8());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    const auto scaled =
        testsupport::runProgram("pnlm", {"--data", data, "book", out(notebook, "b")});
    if (platform.isNull()) {
        qunsetenv("QT_QPA_PLATFORM");
    } else {
        qputenv("QT_QPA_PLATFORM", platform);
    }
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err;

    const QStringList expected = testsupport::pdfPageTexts(notebook.out / "a.pdf");
    const QStringList pages = testsupport::pdfPageTexts(notebook.out / "b.pdf");
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(pages.size(), expected.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].toStdString(), expected[p].toStdString()) << "page " << p + 1;
    }
}

TEST(PnlmBook, WritesTheChosenRecipesAndRefusesWhatItCannotFind)
{
    Notebook notebook;
    const std::string data = notebook.install.path().string();
    const std::string out = notebook.pdf().string();
    const auto written =
        testsupport::runProgram("pnlm", {"--data", data, "book", out, "--paper", "Letter",
                                         "--recipe", "Pudim", "--recipe", "suco de laranja"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // cover, title page, contents, a blank left-hand page, the two recipes, the index
    EXPECT_EQ(written.out, "7 páginas\n");
    // Found with letter case aside, and named as stored.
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
