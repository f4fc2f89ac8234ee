#include "writer/Tfr_prin.h"

#include "platform/widgets/PictureBox.h"
#include "platform/widgets/RichEdit.h"
#include "richtext/CharAttributes.h"
#include "richtext/Jpeg.h"
#include "support/NamedCase.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"
#include "writer/FormatToolbar.h"
#include "writer/Tfr_picture_editor.h"
#include "writer/WriterRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::writeBytes;
using writer::Tfr_prin;

namespace {

using testsupport::cp1252;

using ::testing::Each;
using ::testing::Eq;

using testsupport::PrintTo;

using testsupport::writePicture;

struct ArgumentCase
{
    const char *name;
    std::vector<const char *> args; // after the program's path
    bool accepted;
};

const ArgumentCase argumentCases[] = {
    {"nominal_from_pnlm", {"from_pnlm"}, true},
    {"robust_none", {}, false},
    {"robust_capitals", {"FROM_PNLM"}, false},
    {"robust_trailing_blank", {"from_pnlm "}, false},
    {"robust_leading_blank", {" from_pnlm"}, false},
    {"robust_two_arguments", {"from_pnlm", "x"}, false},
    {"robust_other", {"--help"}, false},
    {"robust_empty", {""}, false},
};

class StartupArguments : public ::testing::TestWithParam<ArgumentCase>
{
};
INSTANTIATE_TEST_SUITE_P(Writer, StartupArguments, ::testing::ValuesIn(argumentCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(StartupArguments, OnlyFromPnlmStartsTheWriter)
{
    std::vector<const char *> argv{"Devoduvi"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    argv.push_back(nullptr);
    EXPECT_EQ(writer::acceptsCommandLine(static_cast<int>(argv.size()) - 1, argv.data()),
              GetParam().accepted);
}

TEST(WriterProgram, AnyOtherCommandLineEndsSilentlyEvenWithoutADisplay)
{
    testsupport::TempDir out;
    const std::string program = std::string(PANELUME_BIN_DIR) + "/Devoduvi";
    for (const char *args : {"", " FROM_PNLM", " 'from_pnlm '", " from_pnlm x"}) {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '"
                                    + program + "'" + args + " >'" + (out / "o").string()
                                    + "' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
        EXPECT_EQ(readBytes(out / "o"), "") << args;
    }
}

struct FontSizeCase
{
    const char *name;
    const char *text;
    writer::FontSizeStep::Kind kind;
    int points;
    const char *replacement;
};

const FontSizeCase fontSizeCases[] = {
    {"nominal_twelve", "12", writer::FontSizeStep::Kind::Apply, 12, ""},
    {"nominal_small_sizes_accepted", "3", writer::FontSizeStep::Kind::Apply, 3, ""},
    {"nominal_hundred", "100", writer::FontSizeStep::Kind::Apply, 100, ""},
    {"nominal_above_hundred", "250", writer::FontSizeStep::Kind::Replace, 0, "100"},
    {"nominal_negative", "-3", writer::FontSizeStep::Kind::Replace, 0, "4"},
    {"robust_empty", "", writer::FontSizeStep::Kind::Nothing, 0, ""},
    {"robust_zero", "0", writer::FontSizeStep::Kind::Nothing, 0, ""},
    {"robust_letters", "abc", writer::FontSizeStep::Kind::Nothing, 0, ""},
    {"robust_number_then_letters", " 14pt", writer::FontSizeStep::Kind::Apply, 14, ""},
    {"robust_huge", "99999999999999999999", writer::FontSizeStep::Kind::Replace, 0, "100"},
    {"robust_up_down_top", "1638", writer::FontSizeStep::Kind::Replace, 0, "100"},
};

class FontSize : public ::testing::TestWithParam<FontSizeCase>
{
};
INSTANTIATE_TEST_SUITE_P(Writer, FontSize, ::testing::ValuesIn(fontSizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(FontSize, KeepsSizesWithinTheirBounds)
{
    const writer::FontSizeStep step = writer::fontSizeStep(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(step.kind, GetParam().kind);
    EXPECT_EQ(step.points, GetParam().points);
    EXPECT_EQ(step.text, QString::fromUtf8(GetParam().replacement));
}

TEST(Writer, PictureSizeRuleHasThreeShapesAndTheNaturalSize)
{
    EXPECT_EQ(writer::pictureControlSize(false, {300, 200}), QSize(120, 90));
    EXPECT_EQ(writer::pictureControlSize(false, {200, 300}), QSize(90, 120));
    EXPECT_EQ(writer::pictureControlSize(false, {250, 250}), QSize(120, 120));
    EXPECT_EQ(writer::pictureControlSize(false, {0, 0}), QSize(120, 120));
    EXPECT_EQ(writer::pictureControlSize(true, {400, 300}), QSize(400, 300));
}

// The writer over a notebook on disk, its window built but not shown.
struct Writer
{
    explicit Writer(const std::string &index)
    {
        testsupport::makeInstallation(dir.path(), index);
        writePicture(dir / "dados/rdg/img/semilustracao.jpg", 120, 80);
        writePicture(dir / "dados/rdg/img/bolo.jpg", 300, 200);
        writeBytes(dir / "dados/rdg/rtf/bolo.rtf", "{\\rtf1\\ansi Fub\\'e1\\par}");
        writeBytes(dir / "dados/rdg/rtf/caldo.rtf", "{\\rtf1\\ansi Couve\\par}");
        EXPECT_TRUE(recipes.load().ok());
        window.FormShow();
    }
    template <typename T>
    T *child(const char *name)
    {
        T *found = window.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList captions(const char *list)
    {
        QStringList out;
        auto *widget = child<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i) {
            out << widget->item(i)->text();
        }
        return out;
    }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    void type(const char *edit, const QString &text) { child<QLineEdit>(edit)->setText(text); }
    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }

    testsupport::TempDir dir;
    testsupport::TempDir temporary;
    testsupport::TestServices ts{dir.path(), QString::fromStdString(temporary.path().string())};
    store::TReceitas recipes{dir.path(), ts.messages};
    writer::Tfr_picture_editor editor{ts.services()};
    Tfr_prin window{ts.services(), recipes, editor};
};

const std::string notebookIndex =
    cp1252("[recName];Caldo Verde;\r\n[catName];Sopas;\r\n"
           "[OBJ];[IMAGE];sumiu.jpg;2;10;real;real;\r\n"
           "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;\r\n"
           "[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
           "[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
           "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
           "[recName];Arroz Doce;\r\n[catName];Aves;\r\n[catName];Doces;\r\n"
           "[OBJ];[IMAGE];semilustracao.jpg;0;0;real;real;\r\n"
           "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;\r\n");

TEST(Writer, ListsStartWithAllRecipesThenSortedAndShowTheFirstRecipe)
{
    Writer w(notebookIndex);
    EXPECT_EQ(w.captions("lvCategorias"),
              (QStringList{"@Todas as Vedudozo", "Aves", "Bolos", "Doces", "Sopas"}));
    EXPECT_EQ(w.captions("lvReceitas"), (QStringList{"Arroz Doce", "Bolo de Fubá", "Caldo Verde"}));
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QStringLiteral("Arroz Doce"));
    EXPECT_EQ(w.window.statusText(0), QStringLiteral("Caderno com 3 receitas."));
    EXPECT_FALSE(w.window.writing());

    // A category lists its own recipes; a missing picture shows the placeholder at 0,0.
    w.child<QListWidget>("lvCategorias")->setCurrentRow(4);
    EXPECT_EQ(w.captions("lvReceitas"), QStringList{"Caldo Verde"});
    auto *img1 = w.child<funclib::PictureBox>("img1");
    EXPECT_EQ(img1->geometry(), QRect(0, 0, 120, 80));
    EXPECT_GE(w.child<platform::RichEdit>("re1")->height(), 250);
    EXPECT_EQ(w.child<platform::RichEdit>("re1")->toPlainText(), QStringLiteral("Couve"));
    EXPECT_TRUE(w.child<QCheckBox>("check_img_tamanho_original")->isChecked());

    Writer empty("");
    EXPECT_EQ(empty.captions("lvCategorias"), QStringList{"@Todas as Vedudozo"});
    EXPECT_TRUE(empty.captions("lvReceitas").isEmpty());
    EXPECT_EQ(empty.window.statusText(0), QStringLiteral("Caderno com 0 receitas."));
}

TEST(Writer, ShowsEachRecipesPictureAtItsOwnSizeOrThePlaceholder)
{
    Writer w(cp1252("[recName];A Com Foto;\r\n[catName];Bolos;\r\n"
                    "[OBJ];[IMAGE];bolo.jpg;2;10;real;real;\r\n"
                    "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
                    "[recName];B Sumiu;\r\n[catName];Bolos;\r\n"
                    "[OBJ];[IMAGE];nao_ha.jpg;2;10;real;real;\r\n"
                    "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
                    "[recName];C Numérica;\r\n[catName];Bolos;\r\n"
                    "[OBJ];[IMAGE];bolo.jpg;2;10;150;100;\r\n"
                    "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
                    "[recName];D Largura Real;\r\n[catName];Bolos;\r\n"
                    "[OBJ];[IMAGE];bolo.jpg;4;12;real;90;\r\n"
                    "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
                    "[recName];E Altura Real;\r\n[catName];Bolos;\r\n"
                    "[OBJ];[IMAGE];bolo.jpg;4;12;150;real;\r\n"
                    "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"));
    // The placeholder in a colour of its own: a picture left over from the recipe shown
    // before is told apart from it.
    writePicture(w.dir / "dados/rdg/img/semilustracao.jpg", 120, 80, Qt::yellow);
    auto *recipes = w.child<QListWidget>("lvReceitas");
    auto *img1 = w.child<funclib::PictureBox>("img1");
    auto *natural = w.child<QCheckBox>("check_img_tamanho_original");
    auto *re1 = w.child<platform::RichEdit>("re1");
    const struct
    {
        const char *recipe;
        QRect placed;
        bool placeholder;
        bool naturalTicked;
    } cases[] = {
        {"A Com Foto", {2, 10, 300, 200}, false, true}, // "real;real": the picture's own size
        {"B Sumiu", {0, 0, 120, 80}, true, true},       // no picture file, after one that had it
        {"A Com Foto", {2, 10, 300, 200}, false, true},
        // The tick goes off, which runs the size rule: a 120-pixel box by the orientation.
        {"C Numérica", {2, 10, 120, 90}, false, false},
        // The tick stays off: the line's sizes, "real" being the picture's own.
        {"D Largura Real", {4, 12, 300, 90}, false, false},
        {"E Altura Real", {4, 12, 150, 200}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recipe);
        const auto found = recipes->findItems(QString::fromUtf8(c.recipe), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        recipes->setCurrentItem(found.first());
        EXPECT_EQ(img1->geometry(), c.placed);
        EXPECT_EQ(natural->isChecked(), c.naturalTicked);
        const QColor centre = img1->picture().pixelColor(img1->picture().rect().center());
        EXPECT_EQ(centre.red() > 200 && centre.blue() < 80, c.placeholder)
            << centre.name().toStdString();
        // The check box just below the picture, the text below the check box.
        EXPECT_EQ(natural->y(), img1->y() + img1->height() + 2);
        EXPECT_EQ(re1->y(), natural->y() + natural->height() + 5);
        EXPECT_EQ(re1->toPlainText(), QString::fromUtf8("Fubá"));
    }
    EXPECT_TRUE(w.ts.dialogs.messages().isEmpty());
}

TEST(Writer, ASavedRecipeShowsItsCategoryWhateverTheLetterCaseTyped)
{
    Writer w(notebookIndex);
    ASSERT_EQ(w.child<QListWidget>("lvCategorias")->currentItem()->text(),
              QStringLiteral("@Todas as Vedudozo"));
    w.click("bt_inserir");
    w.type("ed_nome_receita", QStringLiteral("Pudim"));
    w.type("ed_nova_categoria", QStringLiteral("doces"));
    w.click("bt_adicionar_nova_categoria");
    w.child<platform::RichEdit>("re1")->setPlainText(QStringLiteral("Leite e ovos."));
    w.click("bt_gravar");
    ASSERT_FALSE(w.window.writing()) << w.ts.dialogs.lastMessage().toStdString();
    const QListWidgetItem *category = w.child<QListWidget>("lvCategorias")->currentItem();
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->text().toLower(), QStringLiteral("doces"));
    EXPECT_EQ(w.child<QListWidget>("lvReceitas")->currentItem()->text(), QStringLiteral("Pudim"));
}

TEST(Writer, InsertingThroughTheWindowSavesAndShowsTheRecipe)
{
    Writer w("");
    auto *bold = w.child<writer::FormatToolbar>("SpeedBar")->findChild<QToolButton *>("BoldButton");
    ASSERT_NE(bold, nullptr);
    EXPECT_FALSE(bold->isEnabled());
    w.click("bt_inserir");
    ASSERT_TRUE(w.window.writing());
    EXPECT_TRUE(bold->isEnabled()) << "the toolbar works while writing";
    EXPECT_TRUE(w.child<QCheckBox>("check_img_tamanho_original")->isChecked());
    EXPECT_EQ(w.child<funclib::PictureBox>("img1")->geometry(), QRect(2, 10, 120, 80));
    w.type("ed_nome_receita", QStringLiteral("bolo de fubá"));
    for (const char *category : {"Doces", "Bolos"}) {
        w.type("ed_nova_categoria", QString::fromUtf8(category));
        w.click("bt_adicionar_nova_categoria");
    }
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Bolos acrescentada à receita"));
    EXPECT_EQ(w.captions("lbCategoriasReceita"), (QStringList{"Bolos", "Doces"}));
    w.child<platform::RichEdit>("re1")->setPlainText(QStringLiteral("Misture."));
    w.click("bt_gravar");

    EXPECT_TRUE(w.ts.dialogs.messages().isEmpty()) << w.ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(w.index(),
              cp1252("[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
                     "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                     "[OBJ];[RICHTEXT];rt_bolodefuba1;0;90;pagewidth;textheight;\r\n"));
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Receita inserida"));
    EXPECT_EQ(w.window.statusText(0), QStringLiteral("Caderno com 1 receitas."));
    EXPECT_FALSE(w.window.writing());
    EXPECT_EQ(w.child<QListWidget>("lvCategorias")->currentItem()->text(), QStringLiteral("Bolos"));
    EXPECT_EQ(w.child<QListWidget>("lvReceitas")->currentItem()->text(),
              QStringLiteral("Bolo de Fubá"));
    EXPECT_EQ(w.child<platform::RichEdit>("re1")->toPlainText(), QStringLiteral("Misture."));

    // The next insert starts with the remembered categories; the same name is refused.
    w.click("bt_inserir");
    EXPECT_EQ(w.captions("lbCategoriasReceita"), (QStringList{"Bolos", "Doces"}));
    EXPECT_TRUE(w.captions("lbTodasCategorias").isEmpty());
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Doces acrescentada à receita"));
    w.type("ed_nome_receita", QStringLiteral("BOLO DE FUBÁ"));
    w.click("bt_gravar");
    EXPECT_TRUE(w.window.writing());
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QStringLiteral("Bolo de Fubá"));
    EXPECT_TRUE(w.ts.dialogs.lastMessage().startsWith(
        QStringLiteral("[Uma receita com este nome já existe no caderno]")));
}

TEST(Writer, TheMemoryBoxDecidesWhatANewRecipeStartsWithAndWhatASaveRemembers)
{
    Writer w("");
    auto *memory = w.child<QCheckBox>("check_memorizar_categorias_proxima_insercao");
    ASSERT_TRUE(memory->isChecked());
    const auto insert = [&w](const QString &name, const QStringList &categories) {
        w.click("bt_inserir");
        w.type("ed_nome_receita", name);
        for (const QString &category : categories) {
            w.type("ed_nova_categoria", category);
            w.click("bt_adicionar_nova_categoria");
        }
        w.child<platform::RichEdit>("re1")->setPlainText(QStringLiteral("Misture."));
        w.click("bt_gravar");
        ASSERT_FALSE(w.window.writing()) << w.ts.dialogs.lastMessage().toStdString();
    };
    insert(QStringLiteral("Bolo"), {QStringLiteral("Doces"), QStringLiteral("Bolos")});

    // Unticked, a new recipe starts without categories, and a save remembers nothing.
    memory->click();
    w.click("bt_inserir");
    EXPECT_TRUE(w.captions("lbCategoriasReceita").isEmpty());
    EXPECT_EQ(w.captions("lbTodasCategorias"), (QStringList{"Bolos", "Doces"}));
    w.click("bt_cancelar");
    insert(QStringLiteral("Caldo"), {QStringLiteral("Sopas")});

    // Ticked again: the categories of the last save made while it was ticked.
    memory->click();
    w.click("bt_inserir");
    EXPECT_EQ(w.captions("lbCategoriasReceita"), (QStringList{"Bolos", "Doces"}));
    EXPECT_EQ(w.captions("lbTodasCategorias"), QStringList{"Sopas"});
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Doces acrescentada à receita"));
    EXPECT_TRUE(w.ts.dialogs.messages().isEmpty()) << w.ts.dialogs.lastMessage().toStdString();
}

TEST(Writer, NamesAndCategoriesTheNotebookCannotHoldAreRefusedAsTyped)
{
    Writer w("");
    w.click("bt_inserir");
    w.type("ed_nova_categoria", QString::fromUtf8("Doces 🍰"));
    w.click("bt_adicionar_nova_categoria");
    EXPECT_TRUE(w.captions("lbCategoriasReceita").isEmpty());
    EXPECT_EQ(w.child<QLineEdit>("ed_nova_categoria")->text(), QString::fromUtf8("Doces 🍰"));
    EXPECT_TRUE(w.ts.dialogs.lastMessage().contains(QString::fromUtf8("🍰")));

    w.type("ed_nova_categoria", QStringLiteral("Doces"));
    w.click("bt_adicionar_nova_categoria");
    w.type("ed_nome_receita", QString::fromUtf8("宫保鸡丁"));
    w.click("bt_gravar");
    EXPECT_TRUE(w.window.writing());
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QString::fromUtf8("宫保鸡丁"));
    EXPECT_TRUE(w.ts.dialogs.lastMessage().contains(QString::fromUtf8("宫保鸡丁")))
        << w.ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(w.index(), "");
    EXPECT_EQ(w.ts.dialogs.messages().size(), 2);
}

TEST(Writer, LeavingAskedCancellingDropsTheWork)
{
    Writer w(notebookIndex);
    w.window.show();
    w.click("bt_inserir");
    w.type("ed_nome_receita", QStringLiteral("Pudim"));
    w.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    QApplication::setActiveWindow(&w.window);
    w.child<QListWidget>("lvReceitas")->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(w.ts.dialogs.prompts().size(), 1u);
    EXPECT_EQ(w.ts.dialogs.prompts()[0].text,
              QStringLiteral("Você está (inserindo) uma receita. Deeja cancelar seu trabalho para "
                             "visualizar outra receita?"));
    EXPECT_TRUE(w.window.writing());

    w.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    w.child<QLineEdit>("ed_nome_receita")->setFocus();
    w.child<QListWidget>("lvCategorias")->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(w.window.writing());
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QStringLiteral("Arroz Doce"));
    EXPECT_TRUE(w.ts.dialogs.allAnswersUsed());
    w.window.hide();
}

TEST(Writer, StartingToWriteFromTheKeyboardAsksNothing)
{
    // Disabling the focused button hands the focus on to the lists, which must not take it
    // for the user leaving the recipe.
    Writer w(notebookIndex);
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    auto *insert = w.child<QPushButton>("bt_inserir");
    insert->setFocus(Qt::TabFocusReason);
    QTest::keyClick(insert, Qt::Key_Space);
    ASSERT_TRUE(w.window.writing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("torta de limao"));
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QStringLiteral("torta de limao"));
    QTest::keyClick(&w.window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(w.ts.dialogs.lastMessage().startsWith(
        QStringLiteral("[A Receita não pertence à nenhuma categoria]")));
    EXPECT_EQ(w.ts.dialogs.prompts().size(), 1u);
    w.window.hide();
}

TEST(Writer, StyleKeysToggleTheSelectionsStyleWhileWritingAndShowInTheHints)
{
    Writer w(notebookIndex);
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    auto *bar = w.child<writer::FormatToolbar>("SpeedBar");
    auto *re1 = w.child<platform::RichEdit>("re1");
    const struct
    {
        const char *button;
        const char *hint;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool richtext::CharAttributes::*style;
    } keys[] = {
        {"BoldButton", "Negrito (Ctrl+B)", Qt::Key_B, Qt::ControlModifier,
         &richtext::CharAttributes::bold},
        {"ItalicButton", "Itálico (Ctrl+Shift+I)", Qt::Key_I,
         Qt::ControlModifier | Qt::ShiftModifier, &richtext::CharAttributes::italic},
        {"UnderlineButton", "Sublinhado (Ctrl+U)", Qt::Key_U, Qt::ControlModifier,
         &richtext::CharAttributes::underline},
    };
    const auto selectWord = [re1](int at) {
        QTextCursor cursor(re1->document());
        cursor.setPosition(at);
        cursor.select(QTextCursor::WordUnderCursor);
        re1->setTextCursor(cursor);
    };

    // Browsing: the shown recipe's text keeps its look.
    re1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), re1);
    selectWord(1);
    for (const auto &k : keys) {
        QTest::keyClick(re1, k.key, k.modifiers);
        EXPECT_FALSE(re1->selectionAttributes().*k.style) << k.button;
    }

    w.click("bt_inserir");
    re1->setFocus();
    QTest::keyClicks(re1, QStringLiteral("pudim de leite"));
    for (const auto &k : keys) {
        SCOPED_TRACE(k.button);
        auto *button = bar->findChild<QToolButton *>(QLatin1String(k.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(k.hint));
        selectWord(10); // "leite"
        QTest::keyClick(re1, k.key, k.modifiers);
        EXPECT_TRUE(re1->selectionAttributes().*k.style);
        EXPECT_TRUE(button->isChecked());
        selectWord(1); // "pudim" stays plain
        EXPECT_FALSE(re1->selectionAttributes().*k.style);
        selectWord(10);
        QTest::keyClick(re1, k.key, k.modifiers);
        EXPECT_FALSE(re1->selectionAttributes().*k.style);
        EXPECT_FALSE(button->isChecked());
    }
    EXPECT_EQ(re1->toPlainText(), QStringLiteral("pudim de leite"));
    // The import's key is no style, and the import waits while writing.
    QTest::keyClick(re1, Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(re1->selectionAttributes().italic);
    EXPECT_TRUE(w.ts.dialogs.prompts().empty());
    w.window.hide();
}

TEST(Writer, EditingMovesTheRecipeToTheEndAndDeletingTheLastEmptiesEverything)
{
    Writer w(notebookIndex);
    w.child<QListWidget>("lvReceitas")->setCurrentRow(1); // Bolo de Fubá
    w.click("bt_alterar");
    ASSERT_TRUE(w.window.writing());
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Editando [Bolo de Fubá]"));
    w.click("bt_gravar");
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Receita atualizada"));
    const std::string index = w.index();
    EXPECT_EQ(index.substr(index.find(cp1252("[recName];Bolo de Fubá;"))),
              cp1252("[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
                     "[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
                     "[OBJ];[RICHTEXT];rt_bolodefuba1;0;100;pagewidth;textheight;\r\n"));

    for (int i = 0; i < 3; ++i) {
        w.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
        w.click("bt_excluir");
    }
    EXPECT_EQ(w.index(), "");
    EXPECT_EQ(w.window.statusText(0), QStringLiteral("O Caderno está vazio!! Sem receita alguma!"));
    EXPECT_EQ(w.window.statusText(1), QStringLiteral("Receita Excluida."));
    EXPECT_TRUE(w.captions("lvCategorias").isEmpty());
    EXPECT_TRUE(w.captions("lvReceitas").isEmpty());
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QString());
    EXPECT_EQ(readBytes(w.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");

    w.click("bt_alterar");
    EXPECT_EQ(w.ts.dialogs.lastMessage(), QStringLiteral("Não existem receitas no caderno"));
    EXPECT_FALSE(w.child<QPushButton>("bt_alterar")->isEnabled());
    EXPECT_FALSE(w.child<QPushButton>("bt_excluir")->isEnabled());
}

TEST(Writer, DeletingKeepsTheCategoryWhileItHasRecipes)
{
    Writer w(notebookIndex);
    w.child<QListWidget>("lvCategorias")->setCurrentRow(3); // Doces: Arroz Doce, Bolo de Fubá
    w.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    w.click("bt_excluir");
    EXPECT_EQ(w.child<QListWidget>("lvCategorias")->currentItem()->text(), QStringLiteral("Doces"));
    EXPECT_EQ(w.captions("lvReceitas"), QStringList{"Bolo de Fubá"});
    EXPECT_EQ(w.window.statusText(0), QStringLiteral("Caderno com 2 receitas."));
    w.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    w.click("bt_excluir");
    EXPECT_EQ(w.child<QListWidget>("lvCategorias")->currentItem()->text(),
              QStringLiteral("@Todas as Vedudozo"));
    EXPECT_EQ(w.captions("lvCategorias"), (QStringList{"@Todas as Vedudozo", "Sopas"}));
}

TEST(Writer, DeleteKeyAndClosingChangeNothingStored)
{
    Writer w(notebookIndex);
    const std::string before = w.index();
    w.window.show();
    auto *recipeCategories = w.child<QListWidget>("lbCategoriasReceita");
    recipeCategories->setCurrentRow(0);
    QTest::keyClick(recipeCategories, Qt::Key_Delete);
    EXPECT_EQ(w.captions("lbCategoriasReceita"), (QStringList{"Aves", "Doces"}));

    // While writing, Delete takes the category away; closing drops the work unasked.
    w.click("bt_alterar");
    recipeCategories->setCurrentRow(0);
    QTest::keyClick(recipeCategories, Qt::Key_Delete);
    EXPECT_EQ(w.captions("lbCategoriasReceita"), QStringList{"Doces"});
    w.window.close();
    EXPECT_FALSE(w.window.writing());
    EXPECT_TRUE(w.ts.dialogs.prompts().empty());
    EXPECT_EQ(w.index(), before);
}

// An index written by hand or by another program may hold blanks around a name: the
// recipe opens, saves and deletes like any other, and no message of the store's shows.
TEST(Writer, ARecipeStoredWithBlanksAroundItsNameIsEditedAndDeletedLikeAnyOther)
{
    const std::string blanked =
        cp1252("[recName]; Sopa ;\r\n[catName];Sopas;\r\n[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
               "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;\r\n");
    {
        Writer w(blanked);
        EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QStringLiteral("Sopa"));
        w.click("bt_alterar");
        ASSERT_TRUE(w.window.writing());
        EXPECT_EQ(w.window.statusText(1), QStringLiteral("Editando [Sopa]"));
        w.click("bt_gravar");
        EXPECT_FALSE(w.window.writing());
        EXPECT_EQ(w.window.statusText(1), QStringLiteral("Receita atualizada"));
        // Stored again under the trimmed name, in place of the old block.
        const std::string index = w.index();
        EXPECT_EQ(index.rfind("[recName];Sopa;\r\n[catName];Sopas;\r\n"
                              "[OBJ];[IMAGE];bolo.jpg;",
                              0),
                  0u)
            << index;
        EXPECT_EQ(index.find(" Sopa "), std::string::npos);
        EXPECT_EQ(w.captions("lvReceitas"), QStringList{"Sopa"});
        store::TReceitas reread(w.dir.path(), w.ts.messages);
        ASSERT_TRUE(reread.load().ok());
        ASSERT_EQ(reread.getCount(), 1u);
        EXPECT_EQ(reread.getRecipe(0).getName(), "Sopa");
    }
    {
        Writer w(blanked);
        w.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
        w.click("bt_excluir");
        const auto &prompts = w.ts.dialogs.prompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text, QStringLiteral("Deseja excluir a receita [Sopa] ?"));
        EXPECT_EQ(w.window.statusText(1), QStringLiteral("Receita Excluida."));
        EXPECT_EQ(w.index(), "");
        EXPECT_FALSE(fs::exists(w.dir / "dados/rdg/rtf/caldo.rtf"));
        EXPECT_FALSE(fs::exists(w.dir / "dados/rdg/img/bolo.jpg"));
    }
}

TEST(Writer, EscreverShowsArial12AtOnceWhereverTheCaretWas)
{
    Writer w(cp1252("[recName];Letreiro;\r\n[catName];Bolos;\r\n"
                    "[OBJ];[RICHTEXT];letreiro;0;100;pagewidth;textheight;\r\n"));
    writeBytes(w.dir / "dados/rdg/rtf/letreiro.rtf",
               "{\\rtf1{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs28 pequeno\\par}");
    w.child<QListWidget>("lvReceitas")->setCurrentRow(-1);
    w.child<QListWidget>("lvReceitas")->setCurrentRow(0);
    auto *re1 = w.child<platform::RichEdit>("re1");
    auto *fontSize = w.child<QLineEdit>("FontSize");
    auto *fontName = w.child<QComboBox>("FontName");
    QTextCursor cursor(re1->document());
    cursor.setPosition(2);
    re1->setTextCursor(cursor);
    ASSERT_EQ(fontSize->text(), QStringLiteral("14"));
    ASSERT_EQ(fontName->currentText(), QStringLiteral("DejaVu Serif"));

    w.click("bt_inserir");
    EXPECT_EQ(fontSize->text(), QStringLiteral("12"));
    EXPECT_EQ(fontName->currentText(), QStringLiteral("Arial"));
    EXPECT_TRUE(w.ts.dialogs.messages().isEmpty());
}

TEST(PictureEditor, PastesLoadsClearsAndFallsBackToThePlaceholder)
{
    testsupport::TempDir dir;
    testsupport::TempDir temporary;
    testsupport::makeInstallation(dir.path(), "");
    writePicture(dir / "dados/rdg/img/semilustracao.jpg", 120, 80);
    writePicture(dir / "foto.jpg", 400, 300);
    writeBytes(dir / "texto.jpg", "não é imagem");
    testsupport::TestServices ts{dir.path(), QString::fromStdString(temporary.path().string())};
    writer::Tfr_picture_editor editor(ts.services());
    const QString placeholder =
        QString::fromStdString((dir / "dados/rdg/img/semilustracao.jpg").string());

    editor.prepare(QString::fromStdString((dir / "sumiu.jpg").string()));
    EXPECT_EQ(editor.caminho_imagem(), placeholder);
    EXPECT_EQ(editor.picture().size(), QSize(120, 80));

    // A pasted picture becomes a JPEG in the temporary folder, which the path then names.
    QImage copied(50, 40, QImage::Format_ARGB32);
    copied.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(copied);
    editor.show();
    editor.timercolarTimer();
    EXPECT_TRUE(editor.findChild<QPushButton *>(QStringLiteral("bt_colar"))->isEnabled());
    editor.bt_colarClick();
    EXPECT_EQ(editor.caminho_imagem(), editor.pastedPicturePath());
    EXPECT_EQ(richtext::loadPicture(editor.pastedPicturePath()).size(), QSize(50, 40));
    QGuiApplication::clipboard()->clear();
    editor.timercolarTimer();
    EXPECT_FALSE(editor.findChild<QPushButton *>(QStringLiteral("bt_colar"))->isEnabled());

    // A file that is no picture is refused with a message; a picture is taken.
    ts.dialogs.openFileNext(QString::fromStdString((dir / "texto.jpg").string()));
    editor.bt_carregarClick();
    EXPECT_TRUE(
        ts.dialogs.lastMessage().startsWith(QStringLiteral("Não foi possível ler a imagem")));
    EXPECT_EQ(editor.caminho_imagem(), editor.pastedPicturePath());
    ts.dialogs.openFileNext(QString::fromStdString((dir / "foto.jpg").string()));
    editor.bt_carregarClick();
    EXPECT_EQ(editor.picture().size(), QSize(400, 300));

    // Saved without an extension, it becomes a bitmap file name.
    ts.dialogs.saveFileNext(QString::fromStdString((dir / "copia").string()));
    editor.bt_salvarClick();
    EXPECT_EQ(readBytes(dir / "copia.bmp"), readBytes(dir / "foto.jpg"));
    // Never over the notebook's own pictures: the placeholder every recipe without one shows.
    const std::string shownBefore = readBytes(dir / "dados/rdg/img/semilustracao.jpg");
    ts.dialogs.saveFileNext(placeholder);
    editor.bt_salvarClick();
    EXPECT_TRUE(ts.dialogs.lastMessage().startsWith(
        QStringLiteral("Não é possível gravar dentro da pasta do caderno: ")))
        << ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(readBytes(dir / "dados/rdg/img/semilustracao.jpg"), shownBefore);

    editor.bt_limparClick();
    EXPECT_EQ(editor.caminho_imagem(), placeholder);
    EXPECT_TRUE(editor.picture().isNull());
    EXPECT_FALSE(editor.findChild<QPushButton *>(QStringLiteral("bt_salvar"))->isEnabled());
    editor.bt_okClick();
    EXPECT_TRUE(editor.aceito());
    EXPECT_EQ(editor.caminho_escolhido(), placeholder);
}

TEST(Writer, APictureChosenInTheEditorIsCopiedBySave)
{
    Writer w("");
    writePicture(w.dir / "foto.jpg", 400, 300);
    w.click("bt_inserir");
    w.type("ed_nome_receita", QStringLiteral("Pudim"));
    w.type("ed_nova_categoria", QStringLiteral("Doces"));
    w.click("bt_adicionar_nova_categoria");
    w.ts.dialogs.openFileNext(QString::fromStdString((w.dir / "foto.jpg").string()));
    QTimer::singleShot(0, &w.editor, [&w] {
        w.editor.bt_carregarClick();
        w.editor.bt_okClick();
    });
    w.window.img1Click();
    auto *img1 = w.child<funclib::PictureBox>("img1");
    EXPECT_EQ(img1->size(), QSize(400, 300));
    w.child<QCheckBox>("check_img_tamanho_original")->click();
    EXPECT_EQ(img1->size(), QSize(120, 90));
    w.click("bt_gravar");
    EXPECT_EQ(readBytes(w.dir / "dados/rdg/img/img_pudim1.jpg"), readBytes(w.dir / "foto.jpg"));
    EXPECT_NE(w.index().find("[OBJ];[IMAGE];img_pudim1.jpg;2;10;120;90;\r\n"
                             "[OBJ];[RICHTEXT];rt_pudim1;0;100;"),
              std::string::npos)
        << w.index();
}

} // namespace

namespace {

// Another program's change to the notebook the window shows.
void otherProgramDeletes(const fs::path &install, testsupport::TestServices &ts,
                         const std::string &name)
{
    store::TReceitas theirs{install, ts.messages};
    ASSERT_TRUE(theirs.load());
    notebook::RecipeSave save{ts.services(), theirs};
    ASSERT_EQ(save.remove({name, {}}, notebook::RecipeSave::Confirm::Yes).result,
              notebook::DeleteOutcome::Result::Deleted);
}

} // namespace

TEST(Writer, AnotherProgramsChangeRefreshesTheListsKeepingTheDraftAndIsNeverUndone)
{
    Writer w(notebookIndex);
    auto *recipes = w.child<QListWidget>("lvReceitas");
    recipes->setCurrentRow(1); // Bolo de Fubá
    otherProgramDeletes(w.dir.path(), w.ts, "Caldo Verde");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.captions("lvReceitas").size() == 2; }, 5000));
    EXPECT_EQ(w.captions("lvReceitas"), (QStringList{"Arroz Doce", "Bolo de Fubá"}));
    EXPECT_EQ(recipes->currentItem()->text(), QStringLiteral("Bolo de Fubá"));
    EXPECT_EQ(w.window.statusText(0), QStringLiteral("Caderno com 2 receitas."));

    // A draft being written stays as the user left it.
    w.click("bt_inserir");
    w.type("ed_nome_receita", QStringLiteral("Quindim"));
    otherProgramDeletes(w.dir.path(), w.ts, "Arroz Doce");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.captions("lvReceitas").size() == 1; }, 5000));
    EXPECT_TRUE(w.window.writing());
    EXPECT_EQ(w.child<QLineEdit>("ed_nome_receita")->text(), QStringLiteral("Quindim"));
    w.click("bt_cancelar");

    // Shown, then deleted elsewhere before the lists could follow: the delete says so and
    // touches nothing.
    recipes->setCurrentRow(0);
    ASSERT_EQ(recipes->currentItem()->text(), QStringLiteral("Bolo de Fubá"));
    w.click("bt_alterar");
    otherProgramDeletes(w.dir.path(), w.ts, cp1252("Bolo de Fubá"));
    const std::string index = w.index();
    w.click("bt_gravar");
    EXPECT_TRUE(w.ts.dialogs.lastMessage().contains(
        QStringLiteral("foi alterada ou excluída por outro programa")));
    EXPECT_EQ(w.index(), index);
    EXPECT_TRUE(w.window.writing()) << "the draft is kept";
    EXPECT_TRUE(w.captions("lvReceitas").isEmpty());
}

TEST(Writer, ImportedRecipesShowInTheListsAndImportWaitsWhileWriting)
{
    Writer w(notebookIndex);
    w.ts.dialogs.openFilesNext({QString::fromStdString(
        testsupport::dataPath("import/mealmaster/dois_formatos.mmf").string())});
    w.ts.dialogs.checkedAsOfferedNext(); // the new categories, as offered
    w.click("bt_importar");
    EXPECT_TRUE(w.ts.dialogs.lastMessage().startsWith(QStringLiteral("Receitas importadas: 2")))
        << w.ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(w.captions("lvReceitas"),
              (QStringList{"Arroz Doce", "Bolo de Fubá", "Bolo de Fubá Cremoso", "Caldo Verde",
                           "Pastel de Forno"}));
    EXPECT_TRUE(w.captions("lvCategorias").contains(QStringLiteral("Salgados")));
    EXPECT_TRUE(w.child<QPushButton>("bt_importar")->isEnabled());

    w.click("bt_inserir");
    EXPECT_FALSE(w.child<QPushButton>("bt_importar")->isEnabled());
    w.click("bt_cancelar");
    EXPECT_TRUE(w.child<QPushButton>("bt_importar")->isEnabled());
    EXPECT_TRUE(w.ts.dialogs.allAnswersUsed());
}
