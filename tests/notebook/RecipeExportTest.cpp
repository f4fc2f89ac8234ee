/*
 * Exports one recipe as HTML, program, RTF, plain text and JPEG, and checks the files, the
 * questions asked and what is opened afterwards. Each test builds its own notebook in temporary
 * folders, with scripted dialogs and a desktop that records what it is told to open or start.
 * Tests of the whole conversation go through run, whose dialog answers must be queued beforehand;
 * tests of the file contents call writeTo with a path and need no dialog. Results are read back
 * from disk and compared with the installed picture and document.
 */
#include "notebook/RecipeExport.h"

#include "container/Container.h"
#include "platform/InstallPaths.h"
#include "richtext/Jpeg.h"
#include "store/TReceita.h"
#include "support/NamedCase.h"
#include "support/QtPath.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using testsupport::qtPath;

using notebook::ExportKind;
using notebook::RecipeExport;
using platform::Dialogs;
using testsupport::PrintTo;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

// Windows-1252, as the notebook stores it: "Bolo de Fubá", then a line with markup characters.
const char *recipeRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                        "\\f0\\fs24{\\b Bolo de Fub\\'e1}\\par 1 < 2 & 3, a\\'e7\\'facar e p\\'e3o."
                        "\\par}";
// What stands behind the program's code: the container's marker, as in the real program.
const std::string fakeProgram("\x7f"
                              "ELF code [FILEID]=\0 more code;",
                              31);

// A notebook with one recipe: its document, a picture 40 by 30 and the recipe program.
struct Notebook
{
    // The installed files have to be written before the document is loaded, since loading goes
    // through the recipe's text object to the stored RTF. The checks here are EXPECT because the
    // ASSERT macros return from the function, which a constructor does not allow.
    explicit Notebook(int pictureWidth = 40)
    {
        testsupport::makeInstallation(install.path(), "");
        writeBytes(install / "dados/rdg/rtf/bolo.rtf", recipeRtf);
        QImage picture(pictureWidth, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        EXPECT_TRUE(richtext::writeJpeg(picture, qtPath(install / "dados/rdg/img/bolo.jpg")));
        writeBytes(install / "dados/bin/Folheto.bin", fakeProgram);
        recipe.setName("Bolo de Fub\xE1");
        // The names in the two objects tie the recipe to the files above: bolo.jpg in the img
        // folder, and bolo, without its extension, in the rtf folder.
        recipe.addObject("[OBJ];[IMAGE];bolo.jpg;2;10;120;90;");
        recipe.addObject("[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;");
        document = RecipeExport(ts.services()).loadStoredDocument(recipe, width);
        EXPECT_NE(document, nullptr);
    }
    // Built anew from the current members at each call, so a test may change the recipe or the
    // document first and then export the changed state.
    notebook::ExportedRecipe exported() const { return {recipe, *document, width}; }

    // The three folders come before ts because members are initialised in the order of declaration
    // and ts takes two of their paths.
    TempDir install;
    TempDir temporary;
    TempDir out;
    testsupport::TestServices ts{install.path(), qtPath(temporary.path()) + QLatin1Char('/')};
    store::TReceita recipe;
    // The width designTextWidth gives for a text object marked pagewidth, as this recipe's is.
    int width = 336;
    std::unique_ptr<QTextDocument> document;
};

struct FlowCase
{
    const char *name;
    ExportKind kind;
    const char *chosen;  // typed in the save dialog
    const char *written; // the file name the export must have written
    const char *filter;
    const char *question; // before the path
    const char *ending;   // after the path
    const char *caption;
};

const FlowCase flowCases[] = {
    {"html", ExportKind::Html, "r.HTML", "r.HTML.html",
     "Arquivos de Hyper Texto (*.html,*.htm)|*.html,*.htm",
     "Receita HTML gerada com sucesso!\nEncontra-se em [", "]\n\nDESEJA VISUALIZAR?",
     "Panelume :: Fotocópia HTML concluída"},
    {"html_kept", ExportKind::Html, "r.html", "r.html",
     "Arquivos de Hyper Texto (*.html,*.htm)|*.html,*.htm",
     "Receita HTML gerada com sucesso!\nEncontra-se em [", "]\n\nDESEJA VISUALIZAR?",
     "Panelume :: Fotocópia HTML concluída"},
    {"exe", ExportKind::Program, "r", "r.exe", "Arquivos Executáveis (*.exe)|*.exe",
     "Receita EXE gerada com sucesso!\nEncontra-se em [", "]\n\nDESEJA EXECUTAR?",
     "Panelume :: Fotocópia EXE concluída"},
    {"rtf", ExportKind::RichText, "r.Rtf", "r.Rtf.rtf",
     "Arquivos Rich Text (sem Imagem) (*.rtf)|*.rtf",
     "Receita em Arquivo RTF gerada com sucesso!\nEncontra-se em [", "]\n\nDESEJA ABRÍ-LA?",
     "Panelume :: Exportação RTF concluída"},
    {"txt", ExportKind::PlainText, "r.txt", "r.txt",
     "Arquivos de Texto (Bloco de Notas) (*.txt)|*.txt",
     "Receita em Arquivo TXT gerada com sucesso!\nEncontra-se em [", "]\n\nDESEJA ABRÍ-LA?",
     "Panelume :: Exportação TXT concluída"},
    {"jpg", ExportKind::Picture, "r.jpeg", "r.jpeg.jpg", "Receita em Imagem JPG (*.jpg)|*.jpg",
     "Receita em Imagem JPG gerada com sucesso!\nEncontra-se em [", "]\n\nDESEJA VISUALIZÁ-LA?",
     "Panelume :: Exportação JPG concluída"},
};

// Three tests share these rows, one for each way the conversation can end: yes, no and a failed
// write. Six rows make eighteen tests.
class ExportFlow : public ::testing::TestWithParam<FlowCase>
{
};
INSTANTIATE_TEST_SUITE_P(RecipeExport, ExportFlow, ::testing::ValuesIn(flowCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ExportFlow, AsksWritesWithItsExtensionAndOpensOnYes)
{
    const FlowCase &c = GetParam();
    Notebook notebook;
    auto &dialogs = notebook.ts.dialogs;
    // Answers are queued in the order the export asks: first the path, then whether to open the
    // result.
    dialogs.saveFileNext(qtPath(notebook.out / c.chosen));
    dialogs.answerNext(Dialogs::Answer::Yes);
    RecipeExport exporter(notebook.ts.services());
    EXPECT_EQ(exporter.run(c.kind, notebook.exported()), RecipeExport::Outcome::Opened);

    const QString written = qtPath(notebook.out / c.written);
    ASSERT_TRUE(std::filesystem::is_regular_file(notebook.out / c.written));
    // An ASSERT, because the checks below index both prompts.
    ASSERT_EQ(dialogs.prompts().size(), 2u);
    EXPECT_EQ(dialogs.prompts()[0].file.filter, QString::fromUtf8(c.filter));
    // The question must name the file as written, with the extension that was added, and not the
    // name typed in the dialog.
    EXPECT_EQ(dialogs.prompts()[1].text,
              QString::fromUtf8(c.question) + written + QString::fromUtf8(c.ending));
    EXPECT_EQ(dialogs.prompts()[1].caption, QString::fromUtf8(c.caption));
    EXPECT_TRUE(dialogs.allAnswersUsed());
    if (c.kind == ExportKind::Program) {
        // A recipe program is run, not opened.
        EXPECT_EQ(notebook.ts.desktop.started, QStringList{written + QLatin1Char(' ')});
        EXPECT_TRUE(notebook.ts.desktop.opened.isEmpty());
    } else {
        EXPECT_EQ(notebook.ts.desktop.opened, QStringList{written});
    }
}

TEST_P(ExportFlow, NoLeavesTheFileUnopened)
{
    Notebook notebook;
    notebook.ts.dialogs.saveFileNext(qtPath(notebook.out / GetParam().chosen));
    notebook.ts.dialogs.answerNext(Dialogs::Answer::No);
    // Written differs from Opened only in what came after: the file is there in both cases, but
    // here the desktop was asked for nothing.
    EXPECT_EQ(RecipeExport(notebook.ts.services()).run(GetParam().kind, notebook.exported()),
              RecipeExport::Outcome::Written);
    EXPECT_TRUE(std::filesystem::exists(notebook.out / GetParam().written));
    EXPECT_TRUE(notebook.ts.desktop.opened.isEmpty());
    EXPECT_TRUE(notebook.ts.desktop.started.isEmpty());
}

TEST_P(ExportFlow, AFailedWriteLeavesNoFileAndSaysSo)
{
    // The chosen name is taken by a folder: nothing can be written under it, and what stood
    // there stays.
    Notebook notebook;
    // The folder stands under the final name, extension included, and holds another folder, so it
    // can't be removed like a file or an empty folder either. No answer for a second dialog is
    // queued, as the question comes only after a successful write.
    std::filesystem::create_directories(notebook.out / GetParam().written / "dentro");
    notebook.ts.dialogs.saveFileNext(qtPath(notebook.out / GetParam().chosen));
    EXPECT_EQ(RecipeExport(notebook.ts.services()).run(GetParam().kind, notebook.exported()),
              RecipeExport::Outcome::Failed);
    const QString message = notebook.ts.dialogs.lastMessage();
    // The program kind has its own failure text, which doesn't begin with the path; the other
    // kinds share one that names the file.
    if (GetParam().kind == ExportKind::Program) {
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Falha na Geração da Receita AutoeXecutável\nTente novamente")))
            << message.toStdString();
    } else {
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Falha na exportação da receita!\nO arquivo [")
            + qtPath(notebook.out / GetParam().written) + QStringLiteral("] não foi gravado.")))
            << message.toStdString();
    }
    // Nothing beside it either: no picture of a page that was not written, no temporary file.
    std::size_t entries = 0;
    // Only regular files are counted: the two folders made above are still there, so asking
    // whether the output folder is empty would not do.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(notebook.out.path())) {
        entries += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(entries, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(notebook.temporary.path()));
    EXPECT_TRUE(notebook.ts.desktop.opened.isEmpty());
}

TEST(RecipeExport, AFolderThatRefusesTheFileIsToldWithTheSystemsReason)
{
    Notebook notebook;
    testsupport::ReadOnlyFolder locked(notebook.out / "trancada");
    // Where the folder can't be made to refuse writes, the export would succeed and the checks
    // below would mean nothing.
    if (!locked.lock()) {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    // The system's reason depends on how the folder was locked: a read-only mount and missing
    // permission bits give different errors. Both must still be reported as the Permission kind.
    const char *reason =
        locked.mounted() ? "sistema de arquivos somente para leitura" : "permissão negada";
    // Plain text and the program stand for the two failure texts; the reason has to reach the user
    // through both.
    for (const ExportKind kind : {ExportKind::PlainText, ExportKind::Program}) {
        // Adds the kind's number to a failure message, as both rounds run the same checks.
        SCOPED_TRACE(static_cast<int>(kind));
        const RecipeExport::Result result =
            RecipeExport(notebook.ts.services())
                .writeTo(kind, notebook.exported(), qtPath(locked / "receita"));
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.why.kind(), text::Status::Kind::Permission);
        EXPECT_EQ(result.why.reason(), reason);
        // The box the user reads ends with what failed and why.
        EXPECT_TRUE(result.message.endsWith(QStringLiteral("\n\n")
                                            + QString::fromStdString(result.why.message())))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(reason)))
            << result.message.toStdString();
    }
}

// Dialogs under which the notebook reloads, as its ticks go on inside a modal dialog.
class ReloadingDialogs : public testsupport::CheckedDialogs
{
public:
    // Must be set before a save dialog is shown, because calling an empty std::function throws.
    std::function<void()> reload;
    std::optional<QString> chooseSaveFile(const FileRequest &request) override
    {
        // Runs before the path is returned, so the notebook has already changed when the export
        // goes on to write.
        reload();
        return ScriptedDialogs::chooseSaveFile(request);
    }
};

TEST(RecipeExport, ExportsWhatWasShownWhenAReloadHappensUnderTheDialog)
{
    Notebook notebook;
    // Narrow enough for the second paragraph to wrap, which lets the line count below show that
    // the layout was kept along with the text.
    notebook.document->setTextWidth(150);
    auto &ts = notebook.ts;
    ReloadingDialogs dialogs;
    // Replaces both things an export draws on: the document gets another text and the recipe loses
    // its objects.
    dialogs.reload = [&] {
        notebook.document->setPlainText(QStringLiteral("Outra receita"));
        notebook.recipe.clear();
    };
    dialogs.saveFileNext(qtPath(notebook.out / "r.txt"));
    dialogs.answerNext(Dialogs::Answer::No);
    // The same services as the notebook's own, except that the reloading dialogs take the place of
    // the scripted ones.
    const platform::Services services{dialogs, ts.desktop, ts.paths, ts.messages, ts.random};
    EXPECT_EQ(RecipeExport(services).run(ExportKind::PlainText, notebook.exported()),
              RecipeExport::Outcome::Written);
    const std::string textFile = readBytes(notebook.out / "r.txt");
    // The text from before the reload is expected, so the export has to take what it needs before
    // it opens the dialog.
    EXPECT_TRUE(textFile.starts_with("Bolo de Fub\xE1\r\n1 < 2 & 3")) << textFile;
    EXPECT_GE(std::count(textFile.begin(), textFile.end(), '\n'), 3); // still the page's lines

    dialogs.saveFileNext(qtPath(notebook.out / "r.exe"));
    dialogs.answerNext(Dialogs::Answer::No);
    // The first export's reload emptied the recipe, so its picture and text objects are put back.
    // They are cleared again under the second dialog, and the program must still be written from
    // what was there before.
    notebook.recipe.addObject("[OBJ];[IMAGE];bolo.jpg;2;10;120;90;");
    notebook.recipe.addObject("[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;");
    EXPECT_EQ(RecipeExport(services).run(ExportKind::Program, notebook.exported()),
              RecipeExport::Outcome::Written)
        << dialogs.lastMessage().toStdString();
}

TEST(RecipeExport, CancellingTheSaveDialogDoesNothing)
{
    Notebook notebook;
    // An empty optional is how the dialog reports that no file was chosen.
    notebook.ts.dialogs.saveFileNext(std::nullopt);
    EXPECT_EQ(RecipeExport(notebook.ts.services()).run(ExportKind::Html, notebook.exported()),
              RecipeExport::Outcome::Cancelled);
    // One prompt means the export stopped at the save dialog: no question and no failure message
    // followed.
    EXPECT_EQ(notebook.ts.dialogs.prompts().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(notebook.out.path()));
}

TEST(RecipeExport, CommandCodesNameTheKindAndThePage)
{
    // Valid codes run from 20 to 29; the neighbours on either side give no command.
    EXPECT_FALSE(RecipeExport::commandOf(19));
    EXPECT_FALSE(RecipeExport::commandOf(30));
    const struct
    {
        int code;
        ExportKind kind;
        bool right;
    } codes[] = {{20, ExportKind::Html, false},      {21, ExportKind::Html, true},
                 {22, ExportKind::Program, false},   {25, ExportKind::RichText, true},
                 {26, ExportKind::PlainText, false}, {29, ExportKind::Picture, true}};
    for (const auto &c : codes) {
        const auto command = RecipeExport::commandOf(c.code);
        // The command is an optional, so it must hold a value before the lines below look into it.
        ASSERT_TRUE(command) << c.code;
        EXPECT_EQ(command->kind, c.kind) << c.code;
        EXPECT_EQ(command->rightPage, c.right) << c.code;
    }
}

// The picture name the page refers to.
std::string pictureOf(const std::string &page)
{
    // The body tag is part of the search text, so only an image that opens the page is found. For
    // "<img src='img5.jpg'" after that tag the result is img5.jpg, and a page that starts with its
    // text gives an empty string.
    const std::string body = "<BODY OnMouseDown=receitaclick()><img src='";
    const std::size_t at = page.find(body);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + body.size();
    return page.substr(start, page.find('\'', start) - start);
}

TEST(RecipeExport, HtmlPageCarriesEscapedTextAccentsCharsetAndPicture)
{
    Notebook notebook;
    RecipeExport exporter(notebook.ts.services());
    const auto result =
        exporter.writeTo(ExportKind::Html, notebook.exported(), qtPath(notebook.out / "r"));
    ASSERT_TRUE(result.written) << result.message.toStdString();
    const std::string page = readBytes(notebook.out / "r.html");

    EXPECT_TRUE(page.starts_with("<HTML><HEAD><META http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=windows-1252\"><script "
                                 "language=\"JavaScript\">function receitaclick(){ if "
                                 "(event.button==2) { window.alert('Panelume\\n\\n"));
    // The literal is split after each accent because a hex escape takes in every hex digit that
    // follows, and the d of "digo" is one.
    EXPECT_NE(page.find("(Para Visualizar o c\xF3"
                        "digo Fonte Clique em Menu/Exibir C\xF3"
                        "digo "
                        "Fonte.)') } }</script><TITLE>Receita em HTML - Panelume V.1.0.0</TITLE>"),
              std::string::npos);
    // The text's own markup characters show as text; accents are Windows-1252 bytes.
    EXPECT_NE(page.find("Bolo de Fub\xE1"), std::string::npos);
    // Split before "car" for the same reason, since c is a hex digit. The o after \xE3 is not one
    // and can stay.
    EXPECT_NE(page.find("1 &lt; 2 &amp; 3, a\xE7\xFA"
                        "car e p\xE3o."),
              std::string::npos);
    EXPECT_TRUE(page.ends_with("Zelvaro Software</b></font></a></BODY></HTML>\r\n"));

    const std::string picture = pictureOf(page);
    EXPECT_TRUE(picture.starts_with("img") && picture.ends_with(".jpg")) << picture;
    // Equal bytes show that the stored picture was copied as it is and not encoded again.
    EXPECT_EQ(readBytes(notebook.out / picture),
              readBytes(notebook.install / "dados/rdg/img/bolo.jpg"));
}

TEST(RecipeExport, HtmlPageOfAMissingPictureShowsThePlaceholderAsItsPageDoes)
{
    Notebook notebook;
    std::filesystem::remove(notebook.install / "dados/rdg/img/bolo.jpg");
    // The content isn't a JPEG, so the comparison below shows both which file was taken and that
    // it was copied without being decoded.
    writeBytes(notebook.install / "dados/rdg/img/semilustracao.jpg", "placeholder");
    RecipeExport exporter(notebook.ts.services());
    ASSERT_TRUE(exporter.writeTo(ExportKind::Html, notebook.exported(), qtPath(notebook.out / "a"))
                    .written);
    EXPECT_EQ(readBytes(notebook.out / pictureOf(readBytes(notebook.out / "a.html"))),
              "placeholder");

    // Without the placeholder too, the page is written without a picture.
    std::filesystem::remove(notebook.install / "dados/rdg/img/semilustracao.jpg");
    ASSERT_TRUE(exporter.writeTo(ExportKind::Html, notebook.exported(), qtPath(notebook.out / "b"))
                    .written);
    const std::string page = readBytes(notebook.out / "b.html");
    // The text's FONT tag follows the body tag directly, with no empty image tag left between
    // them.
    EXPECT_NE(page.find("<BODY OnMouseDown=receitaclick()><FONT"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
}

TEST(RecipeExport, TwoHtmlExportsIntoOneFolderKeepBothPictures)
{
    // The clock stands still, so both exports draw the same first number.
    Notebook notebook;
    RecipeExport exporter(notebook.ts.services());
    ASSERT_TRUE(exporter.writeTo(ExportKind::Html, notebook.exported(), qtPath(notebook.out / "a"))
                    .written);
    ASSERT_TRUE(exporter.writeTo(ExportKind::Html, notebook.exported(), qtPath(notebook.out / "b"))
                    .written);
    const std::string first = pictureOf(readBytes(notebook.out / "a.html"));
    const std::string second = pictureOf(readBytes(notebook.out / "b.html"));
    // The first picture already holds the drawn name, so the second export has to find a free one
    // instead of writing over it.
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(notebook.out / first));
    EXPECT_TRUE(std::filesystem::exists(notebook.out / second));
    // A file of the user's under a name the draw would give is not replaced either.
    writeBytes(notebook.out / "keep", "mine");
    ASSERT_TRUE(exporter.writeTo(ExportKind::Html, notebook.exported(), qtPath(notebook.out / "c"))
                    .written);
    // Two picture names are now taken, and the third export has to get past both.
    const std::string third = pictureOf(readBytes(notebook.out / "c.html"));
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(readBytes(notebook.out / "keep"), "mine");
}

TEST(RecipeExport, ProgramCarriesTheStoredPictureAndDocument)
{
    Notebook notebook;
    const auto result =
        RecipeExport(notebook.ts.services())
            .writeTo(ExportKind::Program, notebook.exported(), qtPath(notebook.out / "r.exe"));
    ASSERT_TRUE(result.written) << result.message.toStdString();
    const auto program = notebook.out / "r.exe";
    // The shipped program must stay unchanged at the front, with the recipe's files added behind
    // it. The comparison covers all 31 bytes, including the zero byte in the middle, because
    // fakeProgram was built with an explicit length.
    EXPECT_TRUE(readBytes(program).starts_with(fakeProgram));
    // Reading the entries back with the container's own function checks their names as well as
    // their contents. ASSERT is used because the comparisons need the extracted files.
    ASSERT_TRUE(container::extractFile("pnlm_img1", program, notebook.out / "img"));
    ASSERT_TRUE(container::extractFile("pnlm_rtf1", program, notebook.out / "rtf"));
    EXPECT_EQ(readBytes(notebook.out / "img"),
              readBytes(notebook.install / "dados/rdg/img/bolo.jpg"));
    EXPECT_EQ(readBytes(notebook.out / "rtf"), recipeRtf);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    // Whoever may read the file may also run it: shifting the read bits right by two puts them on
    // the execute bits. A file of mode 0644 should become 0755, since 0444 >> 2 is 0111, and one
    // of 0600 should become 0700.
    EXPECT_EQ(st.st_mode & 0111, (st.st_mode & 0444) >> 2);
    // The check above would also hold for a file with neither read nor execute bits, so the
    // owner's execute bit is asked for by itself.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    // The copy was assembled in a private folder that went with it.
    EXPECT_TRUE(std::filesystem::is_empty(notebook.temporary.path()));
}

TEST(RecipeExport, ProgramWithoutTheShippedProgramFails)
{
    Notebook notebook;
    // The program is built on this file, so without it there is nothing to attach the recipe to.
    std::filesystem::remove(notebook.install / "dados/bin/Folheto.bin");
    const auto result =
        RecipeExport(notebook.ts.services())
            .writeTo(ExportKind::Program, notebook.exported(), qtPath(notebook.out / "r"));
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Falha na Geração da Receita AutoeXecutável\nTente novamente\n\n")));
    // After the general text comes the cause, which names the file that was not found.
    EXPECT_TRUE(result.message.contains(QStringLiteral("Folheto.bin")));
    EXPECT_TRUE(std::filesystem::is_empty(notebook.out.path()));
}

TEST(RecipeExport, RichTextHoldsTheTextAndNoPicture)
{
    Notebook notebook;
    ASSERT_TRUE(RecipeExport(notebook.ts.services())
                    .writeTo(ExportKind::RichText, notebook.exported(), qtPath(notebook.out / "r"))
                    .written);
    const std::string rtf = readBytes(notebook.out / "r.rtf");
    EXPECT_TRUE(rtf.starts_with("{\\rtf1"));
    // In RTF the accent is written as an escape of plain ASCII characters, not as the single byte
    // the text and HTML exports use.
    EXPECT_NE(rtf.find("Bolo de Fub\\'e1"), std::string::npos);
    // RTF embeds pictures under the \pict control word. The recipe has a picture, so its absence
    // shows that the export left it out.
    EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
}

TEST(RecipeExport, PlainTextKeepsThePageLines)
{
    Notebook notebook;
    notebook.document->setTextWidth(150); // a narrow page: the second paragraph wraps
    ASSERT_TRUE(RecipeExport(notebook.ts.services())
                    .writeTo(ExportKind::PlainText, notebook.exported(), qtPath(notebook.out / "r"))
                    .written);
    const std::string textFile = readBytes(notebook.out / "r.txt");
    EXPECT_TRUE(textFile.starts_with("Bolo de Fub\xE1\r\n1 < 2 & 3")) << textFile;
    EXPECT_TRUE(textFile.ends_with("p\xE3o.\r\n")) << textFile;
    // The document has two paragraphs, which alone would give two line ends; a third can only come
    // from a wrapped line.
    EXPECT_GE(std::count(textFile.begin(), textFile.end(), '\n'), 3);
    // Equal counts catch a line end written without its carriage return.
    EXPECT_EQ(std::count(textFile.begin(), textFile.end(), '\n'),
              std::count(textFile.begin(), textFile.end(), '\r'));
}

TEST(RecipeExport, PictureIsTwiceTheTextWidthOrThePicturesWidth)
{
    const struct
    {
        int pictureWidth;
        // The larger of twice the text width and the picture's own width: 40 is below 2 * 336 =
        // 672, so 672 wins, while 900 is above it and stays.
        int expectedWidth;
    } cases[] = {{40, 2 * 336}, {900, 900}};
    for (const auto &c : cases) {
        // A new notebook for each row also means a new output folder, so the r.jpg read below
        // can't be left over from the row before.
        Notebook notebook(c.pictureWidth);
        ASSERT_TRUE(
            RecipeExport(notebook.ts.services())
                .writeTo(ExportKind::Picture, notebook.exported(), qtPath(notebook.out / "r"))
                .written);
        const QImage picture = richtext::readJpeg(qtPath(notebook.out / "r.jpg"));
        EXPECT_EQ(picture.width(), c.expectedWidth) << c.pictureWidth;
        // The recipe's picture above a text of two short lines (one strip of 200 pixels).
        EXPECT_EQ(picture.height(), 30 + 200) << c.pictureWidth;
    }
}

TEST(RecipeExport, PictureTooTallForAJpegSaysSoAndWritesNothing)
{
    Notebook notebook;
    // 4001 lines in all. A JPEG stores its height in sixteen bits, at most 65535 rows, and at 17
    // rows a line the text alone would need 68017.
    notebook.document->setPlainText(QStringLiteral("linha\n").repeated(4000) + "fim");
    const RecipeExport::Result result =
        RecipeExport(notebook.ts.services())
            .writeTo(ExportKind::Picture, notebook.exported(), qtPath(notebook.out / "r"));
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.message.contains(QStringLiteral("grande demais")))
        << result.message.toStdString();
    // The height has to be refused without leaving a partly written picture behind.
    EXPECT_TRUE(std::filesystem::is_empty(notebook.out.path()));
}

TEST(RecipeExport, PagesOfTheDesignSizeAreAsWideAsTheirTextObjectSays)
{
    store::TReceita page;
    // A page without a text object falls back to the design width, the same value that pagewidth
    // stands for below.
    EXPECT_EQ(RecipeExport::designTextWidth(page), 336);
    page.addObject("[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;");
    EXPECT_EQ(RecipeExport::designTextWidth(page), 336);
    // A separate recipe, so that the object with the fixed width is the only one on its page.
    store::TReceita fixed;
    fixed.addObject("[OBJ];[RICHTEXT];bolo;0;100;250;textheight;");
    // A number in the place of pagewidth is taken as the width itself.
    EXPECT_EQ(RecipeExport::designTextWidth(fixed), 250);
}

} // namespace
