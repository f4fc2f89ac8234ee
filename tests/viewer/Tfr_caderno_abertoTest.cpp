#include "viewer/notebook/Tfr_caderno_aberto.h"

#include "funclib/RecipePlacement.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/RichEdit.h"
#include "platform/widgets/SpeedButton.h"
#include "richtext/Jpeg.h"
#include "store/TReceita.h"
#include "support/Pictures.h"
#include "text/Cp1252.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/notebook/NotebookLogic.h"
#include "viewer/search/Tfr_pesquisa.h"

#include "support/NamedCase.h"
#include "support/NotebookBuilder.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testsupport::cp1252;
using testsupport::NotebookBuilder;

using testsupport::readBytes;
using testsupport::writeBytes;
using viewer::Slot;
namespace codes = viewer::codes;

using testsupport::writePicture;

// An installation with `count` recipes (each with a picture and a document), the skin and
// the resources, and the viewer's kernel and windows over it.
struct Viewer
{
    explicit Viewer(int count, std::string extra = {}, bool skin = true)
    {
        NotebookBuilder index;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            index.recipeBlock(cp1252("Receita ") + char('A' + (count - i) % 26) + n,
                              {i % 2 == 0 ? "Doces" : "Salgados"}, "doc" + n, "img" + n + ".jpg");
        }
        testsupport::makeInstallation(dir.path(), index.text() + extra);
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            writeBytes(dir / ("dados/rdg/rtf/doc" + n + ".rtf"),
                       "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Texto da receita " + n
                           + "\\par}");
            writePicture(dir / ("dados/rdg/img/img" + n + ".jpg"), 40, 30);
        }
        writePicture(dir / "dados/rdg/img/semilustracao.jpg", 60, 40);
        if (skin) {
            writePicture(dir / "dados/cfg/opened.jpg", 100, 60);
        }
        writeBytes(dir / "dados/recursos/index.rdg",
                   cp1252("Recursos\r\n1 /Medidas/ #Medidas.RTF#\r\n2 /Forno/ #Forno.htm#\r\n"));
        writeBytes(dir / "dados/recursos/rtf/medidas.rtf", "{\\rtf1 Uma x\\'edcara}");
        kernel.start(nullptr, nullptr);
        kernel.attachNotebook(notebook);
        kernel.tick();
    }
    void settle()
    {
        for (int i = 0; i < 10 && (kernel.slot(Slot::Notebook) != 0); ++i) {
            kernel.tick();
        }
    }
    void command(int code)
    {
        kernel.post(Slot::Notebook, code);
        settle();
    }
    // A click on a row of a list, where a user clicks it.
    void clickRow(QListWidget *list, int row)
    {
        QCoreApplication::sendPostedEvents(); // the tab's layout places the list
        const QRect place = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }
    template <typename T>
    T *child(const char *name)
    {
        T *found = notebook.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::Services services = ts.services();
    viewer::Tkernel kernel{services};
    viewer::Tfr_pesquisa search{services, kernel.searchIndex()};
    viewer::Tfr_caderno_aberto notebook{services, kernel, search};
};

TEST(Tfr_caderno_aberto, FirstPagesShowAndSignTheOwnersName)
{
    Viewer v(3);
    auto *ed_pertence_a = v.child<QLineEdit>("ed_pertence_a");
    auto *bt_pertence_a = v.child<platform::SpeedButton>("bt_pertence_a");
    ASSERT_TRUE(v.notebook.isVisible());
    // No owner's file: the name reads "0", locked.
    EXPECT_EQ(ed_pertence_a->text(), "0");
    EXPECT_FALSE(ed_pertence_a->isEnabled());
    EXPECT_EQ(bt_pertence_a->text(), "alt");
    EXPECT_EQ(bt_pertence_a->hint(), "Alterar seu Nome");
    EXPECT_TRUE(v.child<QLabel>("img_titulo_inicial_pag1_direito")->isVisible());

    bt_pertence_a->click();
    v.settle();
    EXPECT_TRUE(ed_pertence_a->isEnabled());
    EXPECT_EQ(bt_pertence_a->text(), "ok");
    EXPECT_EQ(bt_pertence_a->hint(), "Assinar seu Nome");
    ed_pertence_a->setText(QString(80, QChar(u'é')));
    EXPECT_EQ(ed_pertence_a->text().size(), 70); // at most 70 characters
    ed_pertence_a->setText(QStringLiteral("Dona Benta"));
    QTest::keyClick(ed_pertence_a, Qt::Key_Return);
    v.settle();
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/pertencea.rdg"), "Dona Benta\r\n");
    EXPECT_FALSE(ed_pertence_a->isEnabled());
    EXPECT_EQ(bt_pertence_a->text(), "alt");

    // A name of bytes 0x80-0xFF and 10,000 characters is shown as it can be, unchanged.
    const std::string odd = std::string(5000, '\x80') + std::string(5000, '\xff') + "\r\n";
    writeBytes(v.dir / "dados/cfg/pertencea.rdg", odd);
    v.command(codes::pageLeft); // closes: no cover here, so the program would end
    v.kernel.post(Slot::Notebook, codes::pageRight);
    v.notebook.render(notebook::PageView{});
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/pertencea.rdg"), odd);
}

TEST(Tfr_caderno_aberto, AMissingSkinIsToldAtTheFirstShowingAndEndsTheProgram)
{
    Viewer v(2, {}, false);
    ASSERT_EQ(v.ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(v.ts.dialogs.messages()[0].startsWith("Skin não encontrado.\n1 - Tente Reiniciar"));
    EXPECT_EQ(v.ts.messages.exitRequests, 1);
}

TEST(Tfr_caderno_aberto, RecipePagesShowHeadersPicturesAndTheEnd)
{
    Viewer v(7);
    auto *lb_esq_cat_rec = v.child<QLabel>("lb_esq_cat_rec");
    auto *re1esq = v.child<platform::RichEdit>("re1esq");
    auto *img1esq = v.child<funclib::PictureBox>("img1esq");
    auto *sbEsq = v.child<QScrollArea>("sbEsq");
    auto *re1dir = v.child<platform::RichEdit>("re1dir");
    auto *message = v.child<QTextEdit>("message");
    auto *lb_dir_cat_rec = v.child<QLabel>("lb_dir_cat_rec");
    for (int i = 0; i < 5; ++i) {
        v.command(codes::pageRight);
    }
    ASSERT_EQ(v.kernel.pages().paginaAtual(), 5);
    EXPECT_TRUE(lb_esq_cat_rec->text().endsWith("(7/7)"))
        << lb_esq_cat_rec->text().toStdString();
    // The whole header fits.
    EXPECT_GE(lb_esq_cat_rec->width(),
              lb_esq_cat_rec->sizeHint().width());
    EXPECT_TRUE(re1esq->isVisible());
    EXPECT_TRUE(img1esq->isVisible());
    EXPECT_EQ(img1esq->geometry(), QRect(2, 10, 40, 30));
    // The text starts right under the picture, whatever top its line gives.
    EXPECT_EQ(re1esq->y(), 40);
    EXPECT_EQ(re1esq->width(),
              sbEsq->width() - 20);
    EXPECT_FALSE(re1dir->isVisible());
    EXPECT_FALSE(v.child<platform::SpeedButton>("bt_printRight")->isVisible());
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->toPlainText(), "FIM DO CADERNO");
    const int W = v.notebook.width();
    EXPECT_EQ(message->x(),
              W / 2 + W / 4 - message->width() / 2);

    v.command(codes::pageRight); // the end blocks the turn
    EXPECT_EQ(v.kernel.pages().paginaAtual(), 5);

    v.command(codes::pageLeft);
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(re1dir->isVisible());
    EXPECT_TRUE(lb_dir_cat_rec->text().endsWith("(6/7)"));
    // The right header ends 5 pixels left of the close button.
    EXPECT_EQ(lb_dir_cat_rec->geometry().right() + 1,
              v.child<platform::SpeedButton>("bt_fechar")->x() - 5);

    // Ten pages back from pair 4 closes the notebook; the recipe pages go.
    v.command(codes::tenPagesLeft);
    EXPECT_FALSE(v.notebook.isVisible());
    EXPECT_FALSE(sbEsq->isVisible());
}

TEST(Tfr_caderno_aberto, BadPicturesAndDocumentsShowWhatTheyCan)
{
    // A picture that is text, a missing picture, a missing document, a truncated RTF.
    Viewer v(1, NotebookBuilder()
                    .recipeBlock("Falsa", {"Erros"}, "doc0", "texto.jpg")
                    .recipeBlock("Sumida", {"Erros"}, "nada", "nao.jpg")
                    .recipeBlock("Cortada", {"Erros"}, "cortada", "img0.jpg", "real;Real ")
                    .text());
    auto *img1dir = v.child<funclib::PictureBox>("img1dir");
    auto *img1esq = v.child<funclib::PictureBox>("img1esq");
    // The placeholder in a colour of its own, so that a page still showing the previous
    // recipe's (green) picture is told apart from one showing the placeholder.
    writePicture(v.dir / "dados/rdg/img/semilustracao.jpg", 60, 40, Qt::yellow);
    const auto isPlaceholder = [](const funclib::PictureBox *box) {
        const QColor c = box->picture().pixelColor(box->picture().rect().center());
        return c.red() > 200 && c.green() > 200 && c.blue() < 80;
    };
    writeBytes(v.dir / "dados/rdg/img/texto.jpg", "isto não é uma figura");
    writeBytes(v.dir / "dados/rdg/rtf/cortada.rtf", "{\\rtf1{\\fonttbl{\\f0 Ari");
    const std::string index = readBytes(v.dir / "dados/rdg/index.rdg");
    // The search index is built from what can be read: the start shows nothing.
    EXPECT_TRUE(v.ts.dialogs.messages().isEmpty()) << v.ts.dialogs.lastMessage().toStdString();
    EXPECT_NE(readBytes(v.dir / "dados/rdg/search.rdg").find("Sumida;Erros;"), std::string::npos);

    v.command(codes::pageRight);
    v.command(codes::pageRight); // recipes 0 and 1 ("Falsa")
    EXPECT_EQ(img1dir->geometry(), QRect(0, 0, 120, 80));
    EXPECT_TRUE(isPlaceholder(img1dir));
    EXPECT_FALSE(isPlaceholder(img1esq)); // recipe 0's own picture
    EXPECT_TRUE(v.ts.dialogs.messages().isEmpty());

    // "Sumida" comes on the left after recipe 0, which had a picture there.
    v.command(codes::pageRight); // "Sumida" and "Cortada"
    EXPECT_EQ(img1esq->geometry(), QRect(0, 0, 120, 80));
    EXPECT_TRUE(isPlaceholder(img1esq));
    EXPECT_FALSE(v.child<platform::RichEdit>("re1esq")->isVisible()); // its document is missing
    ASSERT_EQ(v.ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(v.ts.dialogs.messages()[0].contains("nada.rtf"));
    // "real" in any case and with blanks places at the picture's own size.
    EXPECT_EQ(img1dir->size(), QSize(40, 30));
    EXPECT_TRUE(v.child<platform::RichEdit>("re1dir")->isVisible());
    EXPECT_EQ(readBytes(v.dir / "dados/rdg/index.rdg"), index);
    EXPECT_EQ(v.ts.messages.exitRequests, 0);
}

TEST(Tfr_caderno_aberto, ARecipeWithSixPicturesEndsTheProgram)
{
    std::string extra = "[recName];Muitas;\r\n[catName];X;\r\n";
    for (int i = 0; i < 6; ++i) {
        extra += "[OBJ];[IMAGE];img0.jpg;0;0;10;10;\r\n";
    }
    Viewer v(2, extra);
    v.command(codes::tenPagesRight);
    EXPECT_EQ(v.ts.messages.exitRequests, 1);
    ASSERT_EQ(v.ts.messages.shown.size(), 1u);
    EXPECT_EQ(v.ts.messages.shown[0],
              " ERROR :: Impossível mostrar receita :: [nRichEdit>5||nImages>5]\n\n"
              "Application Will Exit");
    EXPECT_EQ(v.ts.dialogs.messages(), QStringList{QString::fromStdString(v.ts.messages.shown[0])});
}

TEST(Tfr_caderno_aberto, IndexListsCategoriesAndOpensTheChosenRecipe)
{
    Viewer v(5, NotebookBuilder()
                    .recipeBlock("Arroz", {"Sopas"}, "doc0", "img0.jpg")
                    .recipeBlock(cp1252("Açorda"), {"Sopas"}, "doc0", "img0.jpg")
                    .text());
    auto *lvCategorias = v.child<QListWidget>("lvCategorias");
    auto *lvReceitas = v.child<QListWidget>("lvReceitas");
    auto *bt_aba_receitas = v.child<platform::SpeedButton>("bt_aba_receitas");
    auto *gbRecursos = v.child<QGroupBox>("gbRecursos");
    v.command(codes::goToIndex);
    QListWidget *categorias = lvCategorias;
    ASSERT_EQ(categorias->count(), 4);
    EXPECT_EQ(categorias->item(0)->text(), "@Todas as Vedudozo");
    EXPECT_EQ(categorias->selectedItems().size(), 1);
    EXPECT_EQ(lvReceitas->count(), 7); // filled by the posted fill command
    EXPECT_TRUE(bt_aba_receitas->isChecked());

    // Sorted as a reader expects, accents aside.
    categorias->setCurrentRow(3); // "Sopas"
    v.settle();
    ASSERT_EQ(lvReceitas->count(), 2);
    EXPECT_EQ(lvReceitas->item(0)->text(), "Açorda");
    EXPECT_EQ(lvReceitas->item(1)->text(), "Arroz");

    categorias->setCurrentRow(2); // "Salgados"
    v.settle();
    QListWidget *receitas = lvReceitas;
    ASSERT_EQ(receitas->count(), 2);
    EXPECT_EQ(receitas->item(0)->text(), "Receita C3"); // sorted by caption
    receitas->setCurrentRow(0);
    QTest::keyClick(receitas, Qt::Key_Return);
    v.settle();
    EXPECT_EQ(v.kernel.pages().paginaAtual(), 3); // recipe 3 opens pair 3

    // The resources tab, then the index again: always with "receitas" down.
    v.command(codes::goToIndex);
    v.child<platform::SpeedButton>("bt_aba_recursos")->click();
    EXPECT_TRUE(gbRecursos->isVisible());
    v.command(codes::pageRight);
    v.command(codes::pageLeft);
    EXPECT_TRUE(bt_aba_receitas->isChecked());
    EXPECT_FALSE(gbRecursos->isVisible());
    EXPECT_TRUE(lvCategorias->isVisible());
}

TEST(Tfr_caderno_aberto, ResourcesTabShowsAndOpensWhatTheUserPicks)
{
    Viewer v(2);
    v.command(codes::goToIndex);
    v.child<platform::SpeedButton>("bt_aba_recursos")->click();
    QListWidget *list = v.child<QListWidget>("lbRecursos");
    auto *preview = v.child<platform::RichEdit>("reRecursos");
    auto *view = v.child<platform::SpeedButton>("bt_viewrecurso");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Medidas");

    // Nothing picked: the full view takes the first one and shows it picked.
    view->click();
    EXPECT_EQ(list->currentRow(), 0);
    v.clickRow(list, 0);
    EXPECT_EQ(preview->toPlainText(), "Uma xícara");
    EXPECT_EQ(view->text(), "Visualizar em Janela Inteira");
    v.clickRow(list, 1);
    EXPECT_EQ(view->text(), "Visualizar em Browser WEB");
    EXPECT_EQ(preview->toPlainText(),
              "Forno\nRecurso em HTML\nPara abrí-lo, Clique em [Visualizar em Browser WEB]");
    QTest::keyRelease(list, Qt::Key_Return);
    ASSERT_EQ(v.ts.desktop.opened.size(), 1);
    EXPECT_TRUE(v.ts.desktop.opened[0].endsWith("dados/recursos/html/Forno.htm"));

    // Printing from the preview's menu asks first; No posts nothing, Yes posts the print.
    QAction *print = v.child<QMenu>("pop_reRecurso")->actions().back();
    ASSERT_EQ(print->text(), "Imprimir");
    v.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    print->trigger();
    EXPECT_EQ(v.ts.dialogs.prompts().back().text, "Deseja Imprimir o recurso [Forno]?");
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), 0);
    v.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    print->trigger();
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), codes::printResource);
    EXPECT_TRUE(v.ts.dialogs.unexpected().isEmpty());

    // Opened again, the tab keeps its list without reading the file.
    std::filesystem::remove(v.dir / "dados/recursos/index.rdg");
    v.child<platform::SpeedButton>("bt_aba_receitas")->click();
    v.child<platform::SpeedButton>("bt_aba_recursos")->click();
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(v.ts.dialogs.messages().isEmpty());
}

TEST(Tfr_caderno_aberto, ResourceFilesFromWindowsAreFoundInAnyLetterCase)
{
    // A notebook copied from a case-insensitive file system: the disk's names differ in
    // letter case from the lowered name of a document and from the page's name as written.
    Viewer v(2);
    std::filesystem::remove(v.dir / "dados/recursos/rtf/medidas.rtf");
    writeBytes(v.dir / "dados/recursos/rtf/Medidas.RTF", "{\\rtf1 Duas colheres}");
    writeBytes(v.dir / "dados/recursos/html/FORNO.HTM", "<p>forno</p>");
    v.command(codes::goToIndex);
    v.child<platform::SpeedButton>("bt_aba_recursos")->click();
    QListWidget *list = v.child<QListWidget>("lbRecursos");
    v.clickRow(list, 0);
    EXPECT_EQ(v.child<platform::RichEdit>("reRecursos")->toPlainText(), "Duas colheres");
    EXPECT_TRUE(v.ts.dialogs.messages().isEmpty()) << v.ts.dialogs.lastMessage().toStdString();
    v.clickRow(list, 1);
    v.child<platform::SpeedButton>("bt_viewrecurso")->click();
    ASSERT_EQ(v.ts.desktop.opened.size(), 1);
    EXPECT_TRUE(v.ts.desktop.opened[0].endsWith("dados/recursos/html/FORNO.HTM"))
        << v.ts.desktop.opened[0].toStdString();
}

TEST(Tfr_caderno_aberto, FontZoomStaysBetweenFiveAndTwenty)
{
    EXPECT_EQ(viewer::zoomedFontSize(6, '-'), 5);
    EXPECT_EQ(viewer::zoomedFontSize(5, '-'), std::nullopt);
    EXPECT_EQ(viewer::zoomedFontSize(20, '+'), std::nullopt);
    EXPECT_EQ(viewer::zoomedFontSize(19, '+'), 20);
    EXPECT_EQ(viewer::zoomedFontSize(12, '0'), 12);

    Viewer v(2);
    auto *re1esq = v.child<platform::RichEdit>("re1esq");
    auto *bt_zoom_fonte_menos = v.child<platform::SpeedButton>("bt_zoom_fonte_menos");
    auto *lb_kit_zoom_fonte_size = v.child<QLabel>("lb_kit_zoom_fonte_size");
    v.command(codes::pageRight);
    v.command(codes::pageRight);
    re1esq->selectAll();
    re1esq->setSelectionSize(6);
    bt_zoom_fonte_menos->click();
    EXPECT_EQ(lb_kit_zoom_fonte_size->text(), "5");
    bt_zoom_fonte_menos->click();
    EXPECT_EQ(lb_kit_zoom_fonte_size->text(), "5");
    EXPECT_EQ(re1esq->selectionAttributes().size, 5);
    re1esq->selectAll();
    re1esq->setSelectionSize(20);
    v.child<platform::SpeedButton>("bt_zoom_fonte_mais")->click();
    EXPECT_EQ(re1esq->selectionAttributes().size, 20);
    EXPECT_EQ(v.child<platform::RichEdit>("re1dir")->selectionAttributes().size,
              11); // one size for the whole text
}

TEST(Tfr_caderno_aberto, KeysMenusAndExportButtonsPostTheirCodes)
{
    Viewer v(4);
    v.command(codes::pageRight);
    v.command(codes::pageRight);
    const struct
    {
        Qt::Key key;
        int code;
    } keys[] = {{Qt::Key_Left, codes::pageLeft},
                {Qt::Key_Right, codes::pageRight},
                {Qt::Key_Up, codes::tenPagesRight},
                {Qt::Key_Down, codes::tenPagesLeft}};
    for (const auto &k : keys) {
        QTest::keyClick(&v.notebook, k.key);
        EXPECT_EQ(v.kernel.slot(Slot::Notebook), k.code);
        QTest::keyClick(v.child<platform::RichEdit>("re1dir"), k.key);
        EXPECT_EQ(v.kernel.slot(Slot::Notebook), k.code);
    }
    v.kernel.post(Slot::Notebook, 0);

    // Each page's export button pops the one menu up for its own page.
    auto *exportMenu = v.child<QMenu>("popExportar");
    const QList<QAction *> items = exportMenu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), "EXE - Receita Autoexecutável (!)");
    v.child<platform::SpeedButton>("bt_exportar_Right")->click();
    EXPECT_TRUE(exportMenu->isVisible());
    EXPECT_EQ(v.notebook.exportSide(), viewer::Side::Right);
    items[1]->trigger(); // HTML, right
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), codes::exportHtml + 1);
    exportMenu->hide();
    v.child<platform::SpeedButton>("bt_exportar_Left")->click();
    items[4]->trigger();
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), codes::exportJpeg);
    exportMenu->hide();

    const QList<QAction *> menu = v.child<QMenu>("pop_re1esq")->actions();
    QStringList texts;
    for (QAction *a : menu) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(texts, QStringList({"Ver em Janela Inteira", "-", "- Zoom Fonte", "+ Zoom Fonte", "-",
                                  "&Copiar", "Selecionar Tudo", "-", "Imprimir"}));
    v.kernel.post(Slot::Notebook, 0);
    v.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    menu.back()->trigger();
    EXPECT_EQ(v.ts.dialogs.prompts().back().text, "Deseja Imprimir esta receita?");
    EXPECT_EQ(v.kernel.slot(Slot::Notebook), 0);

    // Printing from the menu asks twice: the menu, then the kernel.
    testsupport::TempDir pdf;
    qputenv("PANELUME_PRINT_TO_PDF", pdf.path().c_str());
    v.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    v.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    menu.back()->trigger();
    v.settle();
    qunsetenv("PANELUME_PRINT_TO_PDF");
    EXPECT_EQ(v.ts.dialogs.prompts().back().text, "Confirma impressão desta receita?");
    EXPECT_TRUE(std::filesystem::exists(pdf / "Dozozovu Zerazivi 1.0.0.pdf"));

    // The search row with only spaces does nothing.
    v.command(codes::goToIndex);
    v.child<QLineEdit>("ed_pesquisa")->setText(QStringLiteral("   "));
    v.child<platform::SpeedButton>("bt_busca")->click();
    EXPECT_EQ(v.child<QLineEdit>("ed_pesquisa")->text(), "");
    EXPECT_FALSE(v.search.isVisible());
}

TEST(Tfr_pesquisa, SearchesPicksAndPlaysItsSounds)
{
    Viewer v(3);
    auto *grid = v.search.findChild<QTableWidget *>(QStringLiteral("grid"));
    auto *status = v.search.findChild<QStatusBar *>(QStringLiteral("status"));
    auto *som = v.search.findChild<QCheckBox *>(QStringLiteral("check_som"));
    ASSERT_TRUE(grid && status && som);
    EXPECT_EQ(v.search.windowTitle(), "Dozozovu Zerazivi :: Resutados da Pesquisa");
    EXPECT_FALSE(som->isChecked()); // no setting: no sounds
    som->click();
    EXPECT_EQ(readBytes(v.dir / "dados/cfg/som.var"), "1\r\n");

    // Typed in the notebook's search row; the window picks the second row.
    v.command(codes::goToIndex);
    v.child<QLineEdit>("ed_pesquisa")->setText(QStringLiteral("  TEXTO DA "));
    QTimer::singleShot(0, &v.search, [&] {
        EXPECT_TRUE(som->isChecked());
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(1, 0)->text(), "Salgados");
        EXPECT_EQ(status->currentMessage(), "3 receitas encontrados.");
        grid->selectRow(1);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    v.child<platform::SpeedButton>("bt_busca")->click();
    EXPECT_EQ(v.child<QLineEdit>("ed_pesquisa")->text(), "TEXTO DA");
    EXPECT_EQ(v.search.receita_selecionada(), "Receita C1");
    ASSERT_EQ(v.ts.desktop.sounds.size(), 1);
    EXPECT_TRUE(v.ts.desktop.sounds[0].endsWith("dados/snd/theetone.wav"));
    v.settle();
    EXPECT_EQ(v.kernel.pages().paginaAtual(), 2);

    // Nothing found: the other sound, and the pick does nothing; closing picks nothing.
    QTimer::singleShot(0, &v.search, [&] {
        EXPECT_EQ(status->currentMessage(), "Nada Encontrado.");
        EXPECT_EQ(grid->rowCount(), 1);
        v.search.bt_abrirClick();
        EXPECT_TRUE(v.search.isVisible());
        som->click(); // sounds off, stored at once
        EXPECT_EQ(readBytes(v.dir / "dados/cfg/som.var"), "0\r\n");
        v.search.reject();
    });
    v.search.pesquisar(QStringLiteral("chocolate"));
    EXPECT_TRUE(v.search.receita_selecionada().empty());
    ASSERT_EQ(v.ts.desktop.sounds.size(), 2);
    EXPECT_TRUE(v.ts.desktop.sounds[1].endsWith("dados/snd/ave.wav"));

    QTimer::singleShot(0, &v.search, [&] {
        EXPECT_EQ(status->currentMessage(), "Apenas um receita encontrada.");
        v.search.reject();
    });
    v.search.pesquisar(QStringLiteral("receita 2"));
    EXPECT_EQ(v.ts.desktop.sounds.size(), 2); // sounds are off now
}

TEST(RecipePlacement, RealSizeIsExactForTheWriterAndLooseForPlacing)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    store::TReceita recipe;
    recipe.addObject("[OBJ];[IMAGE];a.jpg;0;0;real;real;");
    recipe.addObject("[OBJ];[IMAGE];a.jpg;0;0;Real;real ;");
    recipe.addObject("[OBJ];[IMAGE];a.jpg;0;0;50;real;");
    EXPECT_TRUE(funclib::isImageRealSize(recipe, 0, ts.dialogs));
    EXPECT_FALSE(funclib::isImageRealSize(recipe, 1, ts.dialogs));
    EXPECT_FALSE(funclib::isImageRealSize(recipe, 3, ts.dialogs));
    EXPECT_EQ(ts.dialogs.lastMessage(), "[nImg 3 OUT OF RANGE]");

    std::filesystem::create_directories(dir / "dados/rdg/img");
    writePicture(dir / "dados/rdg/img/a.jpg", 64, 48);
    QScrollArea page;
    page.resize(300, 200);
    page.setWidget(new QWidget);
    funclib::PictureBox picture(page.widget());
    ASSERT_TRUE(funclib::placeImage(recipe, 1, picture, page, ts.services()));
    EXPECT_EQ(picture.size(), QSize(64, 48));
    ASSERT_TRUE(funclib::placeImage(recipe, 2, picture, page, ts.services()));
    EXPECT_EQ(picture.size(), QSize(50, 48));
    ASSERT_TRUE(funclib::placeImage(recipe, 5, picture, page, ts.services()));
    EXPECT_EQ(ts.dialogs.lastMessage(), "OUT OF RANGE ERROR :: image Out of Range");

    // "pageheight" whose top lies below the page: the document's line count.
    store::TReceita text;
    text.addObject("[OBJ];[RICHTEXT];doc;0;400;pagewidth;pageheight;");
    text.addObject("[OBJ];[RICHTEXT];doc;0;abc;pagewidth;pageheight;");
    std::filesystem::create_directories(dir / "dados/rdg/rtf");
    writeBytes(dir / "dados/rdg/rtf/doc.rtf", "{\\rtf1 um\\par dois\\par tr\\'eas}");
    platform::RichEdit edit(page.widget());
    ASSERT_TRUE(funclib::placeRichText(text, 0, edit, page, ts.services()));
    EXPECT_EQ(edit.geometry(), QRect(0, 400, 280, 3));
    const text::Status bad = funclib::placeRichText(text, 1, edit, page, ts.services());
    EXPECT_FALSE(bad);
    EXPECT_TRUE(edit.isHidden());
}

TEST(Tfr_pesquisa, ASoundSettingThatCannotBeSavedSaysWhy)
{
    Viewer v(1);
    testsupport::ReadOnlyFolder cfg(v.dir / "dados/cfg");
    if (!cfg.lock()) {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    auto *som = v.search.findChild<QCheckBox *>(QStringLiteral("check_som"));
    ASSERT_TRUE(som);
    som->click();
    const QString path = QString::fromStdString((v.dir / "dados/cfg/som.var").string());
    EXPECT_EQ(v.ts.dialogs.lastMessage(),
              QStringLiteral("Não foi possível gravar %1: %2")
                  .arg(path, cfg.mounted()
                                 ? QStringLiteral("Sistema de arquivos somente para leitura.")
                                 : QStringLiteral("Permissão negada.")));
}

} // namespace
