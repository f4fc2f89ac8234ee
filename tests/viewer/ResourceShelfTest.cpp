#include "viewer/notebook/ResourceShelf.h"

#include "text/Cp1252.h"
#include "viewer/kernel/LaterWindows.h"

#include "support/TempDir.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::writeBytes;
using viewer::ResourceShelf;

// Records the resource zoom windows asked for.
class RecordingWindows : public viewer::LaterWindows
{
public:
    void showResourceZoom(const QString &path) override { zooms.push_back(path); }
    QStringList zooms;
};

// A notebook whose resources index lists a rich-text page and a web page, the first file
// as the old system wrote it: in capitals, with blanks around the name.
struct Shelf
{
    explicit Shelf(std::string_view index = "Recursos\r\n1 /Medidas/ # Medidas.RTF #\r\n"
                                            "2 /Forno/ #Forno.htm#\r\n")
    {
        writeBytes(dir / "dados/recursos/index.rdg", text::utf8ToCp1252(index));
        writeBytes(dir / "dados/recursos/rtf/medidas.rtf", "{\\rtf1 Uma x\\'edcara}");
        writeBytes(dir / "dados/recursos/html/Forno.htm", "<p>forno</p>");
    }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::Services services = ts.services();
    ResourceShelf shelf{services};
    RecordingWindows windows;
};

TEST(ResourceShelf, ResourceLinesGiveTitleFileAndKind)
{
    const struct
    {
        const char *line;
        std::string title, fileName, richTextName;
        bool richText;
    } cases[] = {
        {" 1 /Medidas/ # Medidas.RTF #", "Medidas", " Medidas.RTF ", "medidas.rtf", true},
        // No second delimiter: each field runs to the end of the line.
        {"2 /Forno #forno.htm", "Forno #forno.htm", "forno.htm", "forno.htm", false},
        {"3 sem nada", "", "", "", false},
        {"4 /Tabela/ #tabela.rtf.htm#", "Tabela", "tabela.rtf.htm", "tabela.rtf.htm", false},
    };
    for (const auto &c : cases) {
        const viewer::Resource r = viewer::parseResource(c.line);
        EXPECT_EQ(r.title, c.title) << c.line;
        EXPECT_EQ(r.fileName, c.fileName) << c.line;
        EXPECT_EQ(r.richTextName(), c.richTextName) << c.line;
        EXPECT_EQ(r.isRichText(), c.richText) << c.line;
    }
    // The header goes, whatever it says; LF and CR lines are read as CR LF ones.
    EXPECT_TRUE(viewer::parseResources("Somente o cabe\xe7"
                                       "alho\r\n")
                    .empty());
    EXPECT_EQ(viewer::parseResources("R\n1 /A/ #a.rtf#\r2 /B/ #b.htm#").size(), 2u);
}

TEST(ResourceShelf, TheIndexIsReadOnceAndAFailedReadIsToldAndTriedAgain)
{
    Shelf s;
    ASSERT_EQ(s.shelf.open().size(), 2u);
    EXPECT_EQ(s.shelf.resources()[1].title, "Forno");
    fs::remove(s.dir / "dados/recursos/index.rdg");
    EXPECT_EQ(s.shelf.open().size(), 2u); // kept, not read again
    EXPECT_TRUE(s.ts.dialogs.prompts().empty());

    // Missing: told with the file and the system's reason; read when it comes back.
    Shelf missing;
    fs::remove(missing.dir / "dados/recursos/index.rdg");
    EXPECT_TRUE(missing.shelf.open().empty());
    ASSERT_EQ(missing.ts.dialogs.messages().size(), 1);
    const QString told = missing.ts.dialogs.lastMessage();
    EXPECT_TRUE(told.startsWith("Não foi possível abrir o arquivo")) << told.toStdString();
    EXPECT_TRUE(told.contains("recursos/index.rdg: ")) << told.toStdString(); // and why
    ResourceShelf::Preview preview;
    EXPECT_FALSE(missing.shelf.preview(preview));
    EXPECT_FALSE(missing.shelf.confirmPrint());
    missing.shelf.openChosen(missing.windows);
    EXPECT_TRUE(missing.windows.zooms.isEmpty());
    EXPECT_TRUE(missing.ts.desktop.opened.isEmpty());
    writeBytes(missing.dir / "dados/recursos/index.rdg", "R\r\n1 /Sal/ #sal.rtf#\r\n");
    ASSERT_EQ(missing.shelf.open().size(), 1u);
    EXPECT_EQ(missing.ts.dialogs.messages().size(), 1);
}

TEST(ResourceShelf, EachKindIsPreviewedAndOpenedTheFirstWhenNoneIsChosen)
{
    Shelf s;
    s.shelf.open();
    EXPECT_EQ(s.shelf.hint(), "Escolha o Recurso de sua preferência");

    ResourceShelf::Preview preview;
    ASSERT_TRUE(s.shelf.preview(preview)); // none chosen: the first
    EXPECT_EQ(s.shelf.chosenRow(), 0);
    EXPECT_EQ(s.shelf.hint(), "Medidas");
    EXPECT_EQ(preview.kind, ResourceShelf::Preview::Kind::RichText);
    EXPECT_EQ(preview.viewCaption, "Visualizar em Janela Inteira");
    EXPECT_EQ(preview.document, s.dir / "dados/recursos/rtf/medidas.rtf");
    s.shelf.openChosen(s.windows);
    EXPECT_EQ(s.windows.zooms,
              QStringList{platform::toQString(s.dir / "dados/recursos/rtf/medidas.rtf")});

    s.shelf.choose(1);
    ASSERT_TRUE(s.shelf.preview(preview));
    EXPECT_EQ(preview.kind, ResourceShelf::Preview::Kind::WebPage);
    EXPECT_EQ(preview.viewCaption, "Visualizar em Browser WEB");
    EXPECT_EQ(preview.text,
              "Forno\nRecurso em HTML\nPara abrí-lo, Clique em [Visualizar em Browser WEB]");
    s.shelf.openChosen(s.windows);
    EXPECT_EQ(s.ts.desktop.opened,
              QStringList{platform::toQString(s.dir / "dados/recursos/html/Forno.htm")});
    EXPECT_EQ(s.windows.zooms.size(), 1);

    // A row outside the list chooses none.
    s.shelf.choose(2);
    EXPECT_EQ(s.shelf.chosenRow(), -1);
    EXPECT_TRUE(s.ts.dialogs.prompts().empty());
}

TEST(ResourceShelf, FilesFromACaseInsensitiveSystemAreFoundInAnyLetterCase)
{
    Shelf s;
    fs::remove(s.dir / "dados/recursos/rtf/medidas.rtf");
    fs::remove(s.dir / "dados/recursos/html/Forno.htm");
    writeBytes(s.dir / "dados/recursos/rtf/Medidas.RTF", "{\\rtf1 Duas colheres}");
    writeBytes(s.dir / "dados/recursos/html/FORNO.HTM", "<p>forno</p>");
    s.shelf.open();
    ResourceShelf::Preview preview;
    ASSERT_TRUE(s.shelf.preview(preview));
    EXPECT_EQ(preview.document, s.dir / "dados/recursos/rtf/Medidas.RTF");
    s.shelf.choose(1);
    s.shelf.openChosen(s.windows);
    EXPECT_EQ(s.ts.desktop.opened,
              QStringList{platform::toQString(s.dir / "dados/recursos/html/FORNO.HTM")});
}

TEST(ResourceShelf, PrintingAsksAboutTheChosenResource)
{
    Shelf s;
    s.shelf.open();
    s.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    EXPECT_FALSE(s.shelf.confirmPrint());
    ASSERT_EQ(s.ts.dialogs.prompts().size(), 1u);
    EXPECT_EQ(s.ts.dialogs.prompts()[0].caption, "Panelume :: Imprimir Recurso");
    EXPECT_EQ(s.ts.dialogs.prompts()[0].text, "Deseja Imprimir o recurso [Medidas]?");

    s.shelf.choose(1);
    s.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    EXPECT_TRUE(s.shelf.confirmPrint());
    EXPECT_EQ(s.ts.dialogs.prompts().back().text, "Deseja Imprimir o recurso [Forno]?");
    EXPECT_TRUE(s.ts.dialogs.allAnswersUsed());
    EXPECT_TRUE(s.ts.dialogs.unexpected().isEmpty());
}

} // namespace
