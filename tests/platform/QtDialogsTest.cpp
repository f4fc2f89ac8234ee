// The real message boxes and text dialog, opened on the offscreen screen, read and answered
// by pressing one of their buttons.

#include "platform/widgets/QtDialogs.h"
#include "platform/widgets/PortugueseQt.h"

#include "support/NamedCase.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QListWidget>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using testsupport::PrintTo;
using Answer = platform::Dialogs::Answer;
using Buttons = platform::Dialogs::Buttons;

// The texts of the modal dialog's buttons once it shows, in their order on the screen;
// then the button of text `press` is clicked. Runs from the dialog's own event loop, and
// looks again a moment later while the dialog is not up yet.
void pressWhenShown(QStringList *texts, const QString &press)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        QTimer::singleShot(10, [texts, press] { pressWhenShown(texts, press); });
        return;
    }
    QList<QAbstractButton *> buttons = modal->findChildren<QAbstractButton *>();
    std::sort(buttons.begin(), buttons.end(), [](const auto *a, const auto *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QAbstractButton *pressed = nullptr;
    for (QAbstractButton *button : buttons) {
        if (!button->isVisible()) {
            continue;
        }
        texts->push_back(button->text());
        if (button->text() == press) {
            pressed = button;
        }
    }
    if (pressed != nullptr) {
        pressed->click();
    } else {
        ADD_FAILURE() << "no button " << press.toStdString();
        static_cast<QDialog *>(modal)->reject();
    }
}

void whenModalShows(QStringList &texts, const QString &press)
{
    QTimer::singleShot(0, [&texts, press] { pressWhenShown(&texts, press); });
}

struct QuestionCase
{
    const char *name;
    Buttons buttons;
    QStringList texts; // in the order the box lays them out
    const char *press;
    Answer answer;
};

const QuestionCase questionCases[] = {
    {"nominal_yes_no_answered_no", Buttons::YesNo, {"&Sim", "&Não"}, "&Não", Answer::No},
    {"nominal_yes_no_answered_yes", Buttons::YesNo, {"&Sim", "&Não"}, "&Sim", Answer::Yes},
    {"nominal_yes_no_cancel",
     Buttons::YesNoCancel,
     {"&Sim", "&Não", "Cancelar"},
     "Cancelar",
     Answer::Cancel},
    {"nominal_ok_cancel", Buttons::OkCancel, {"OK", "Cancelar"}, "OK", Answer::Ok},
};

class RealQuestion : public ::testing::TestWithParam<QuestionCase>
{
};

INSTANTIATE_TEST_SUITE_P(QtDialogs, RealQuestion, ::testing::ValuesIn(questionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The runner installs no catalogue of Qt's: these are the texts a machine without one shows.
TEST_P(RealQuestion, ShowsPortugueseButtonsAndReturnsThePressedOne)
{
    const QuestionCase &row = GetParam();
    platform::QtDialogs dialogs(QStringLiteral("O Pluvarte"));
    QStringList texts;
    whenModalShows(texts, QString::fromUtf8(row.press));
    EXPECT_EQ(dialogs.askTitled(QStringLiteral("O Pluvarte :: Excluir Receita"),
                                QStringLiteral("Deseja excluir a receita [Bolo] ?"), row.buttons),
              row.answer);
    EXPECT_EQ(texts, row.texts);
}

TEST(QtDialogs, MessageAndTextDialogsSpeakPortuguese)
{
    platform::QtDialogs dialogs(QStringLiteral("Panelume"));
    QStringList texts;
    whenModalShows(texts, QStringLiteral("OK"));
    dialogs.showMessage(QStringLiteral("Receita gravada."));
    EXPECT_EQ(texts, QStringList{"OK"});

    texts.clear();
    whenModalShows(texts, QStringLiteral("Cancelar"));
    EXPECT_EQ(dialogs.askText(QStringLiteral("Nova categoria"), QStringLiteral("Nome:"),
                              QStringLiteral("Doces")),
              std::nullopt);
    EXPECT_TRUE(texts.contains(QStringLiteral("OK"))) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join(',').toStdString();
}

// The save dialog opens on the file it was asked to propose; taking it as it is answers it.
TEST(QtDialogs, SaveDialogProposesTheSuggestedFile)
{
    testsupport::TempDir documents;
    const QString folder = QString::fromStdString(documents.path().string());
    const QString suggested = folder + QStringLiteral("/Caderno de receitas 2026-12-18.bkr");
    platform::QtDialogs dialogs(QStringLiteral("Panelume"));
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Backup");
    request.filter = QStringLiteral("Backup de anotações (*.bkr)|*.bkr");
    request.suggestedPath = suggested;
    QStringList shown;
    std::function<void()> takeWhenShown = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            QTimer::singleShot(10, takeWhenShown);
            return;
        }
        shown = dialog->selectedFiles();
        shown.push_back(dialog->directory().absolutePath());
        static_cast<QDialog *>(dialog)->accept(); // as the save button does
        if (dialog->isVisible()) {
            dialog->reject(); // nothing to take: no name was proposed
        }
    };
    QTimer::singleShot(0, takeWhenShown);
    EXPECT_EQ(dialogs.chooseSaveFile(request), suggested);
    EXPECT_EQ(shown, (QStringList{suggested, folder}));
}

// The list of check boxes: shown as offered, a box the user clicks changes, OK returns the
// boxes and Cancelar nothing.
TEST(QtDialogs, CheckListReturnsTheBoxesAsTheUserLeftThem)
{
    platform::QtDialogs dialogs(QStringLiteral("Panelume"));
    platform::Dialogs::CheckList list;
    list.title = QStringLiteral("Categorias");
    list.prompt = QStringLiteral("Marque as que devem entrar.");
    list.items = QStringList{QStringLiteral("Bolos"), QStringLiteral("Argentina")};
    list.checked = {true, false};

    std::vector<bool> shown;
    QStringList texts;
    std::function<void()> answer = [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            QTimer::singleShot(10, answer); // not up yet
            return;
        }
        auto *items = modal->findChild<QListWidget *>();
        if (items == nullptr) {
            ADD_FAILURE() << "no list";
            static_cast<QDialog *>(modal)->reject();
            return;
        }
        for (int i = 0; i < items->count(); ++i) {
            shown.push_back(items->item(i)->checkState() == Qt::Checked);
        }
        items->item(0)->setCheckState(Qt::Unchecked);
        items->item(1)->setCheckState(Qt::Checked);
        pressWhenShown(&texts, QStringLiteral("OK"));
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(dialogs.chooseChecked(list), (std::vector<bool>{false, true}));
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join(',').toStdString();

    texts.clear();
    whenModalShows(texts, QStringLiteral("Cancelar"));
    EXPECT_EQ(dialogs.chooseChecked(list), std::nullopt);
}

// Removes the translators a test installed, so the next test of this process sees Qt's
// texts untranslated again.
void removeTranslators()
{
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

TEST(PortugueseQt, TranslatesQtsOwnTextsFromItsCatalogue)
{
    testsupport::TempDir empty;
    EXPECT_FALSE(
        platform::installPortugueseQt(*qApp, QString::fromStdString(empty.path().string())));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_pt_BR.qm"))
        && !QFile::exists(folder + QStringLiteral("/qtbase_pt.qm"))) {
        GTEST_SKIP() << "Qt's Portuguese catalogue is not installed (qt6-translations-l10n)";
    }
    EXPECT_TRUE(platform::installPortugueseQt(*qApp));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Abrir"));
    removeTranslators();
}

} // namespace
