#include "viewer/zoom/TfrZoomReceita.h"
#include "viewer/zoom/TfrZoomRecurso.h"
#include "viewer/zoom/Tfr_zoom.h"

#include "platform/widgets/RichEdit.h"
#include "store/TReceita.h"
#include "support/NamedCase.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "text/Files.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

TEST(Tfr_zoom, TakesThePictureSizeWithinTheScreenAndFillsItOnRightRelease)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    QPointer<viewer::Tfr_zoom> zoom = new viewer::Tfr_zoom;
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    zoom->showPicture(small);
    EXPECT_EQ(zoom->size(), QSize(300, 200));
    EXPECT_TRUE(zoom->isVisible());

    QImage large(screen.width() + 400, screen.height() + 300, QImage::Format_RGB32);
    large.fill(Qt::blue);
    zoom->showPicture(large);
    EXPECT_LE(zoom->width(), screen.width());
    EXPECT_LE(zoom->height(), screen.height());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(zoom->img, &press);
    QApplication::sendEvent(zoom->img, &release);
    EXPECT_EQ(zoom->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(zoom->size(), QGuiApplication::primaryScreen()->size());

    zoom->close(); // closing destroys the window
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(zoom.isNull());
}

struct SaveCase
{
    const char *name;
    const char *typed;
    const char *saved;
};

const SaveCase saveCases[] = {
    {"no_extension", "bolo", "bolo.rtf"},
    {"capital_extension_is_no_rtf", "bolo.RTF", "bolo.RTF.rtf"},
    {"rtf_kept", "bolo.rtf", "bolo.rtf"},
    {"other_extension", "bolo.txt", "bolo.txt.rtf"},
};

class ResourceSave : public ::testing::TestWithParam<SaveCase>
{
};
INSTANTIATE_TEST_SUITE_P(Viewer, ResourceSave, ::testing::ValuesIn(saveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ResourceSave, AppendsRtfUnlessTheNameEndsInIt)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    const fs::path resource = dir / "medidas.rtf";
    ASSERT_TRUE(text::atomicWrite(resource, "{\\rtf1\\ansi 1 x\\'edcara = 240 ml\\par}"));
    viewer::TfrZoomRecurso window(ts.dialogs);
    ASSERT_TRUE(window.loadResource(QString::fromStdString(resource.string())));
    window.re1->append(QStringLiteral("editado"));

    const QString typed = QString::fromStdString((dir / GetParam().typed).string());
    const QString saved = QString::fromStdString((dir / GetParam().saved).string());
    ts.dialogs.saveFileNext(typed);
    window.bt_salvarClick();
    EXPECT_EQ(ts.dialogs.lastMessage(), "Recurso Salvo como\n\n[" + saved + "] ");
    platform::RichEdit check;
    ASSERT_TRUE(check.loadFromFile(saved));
    EXPECT_EQ(check.plainTextCrLf(), QString::fromUtf8("1 xícara = 240 ml\r\neditado"));
    // The notebook's own resource is never written back.
    text::Status read;
    EXPECT_EQ(text::readFile(resource, read).value_or(""),
              "{\\rtf1\\ansi 1 x\\'edcara = 240 ml\\par}")
        << read.message();
}

TEST(TfrZoomReceita, ADocumentThatCannotBePlacedIsToldNotDropped)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    const platform::Services services = ts.services();
    fs::create_directories(dir / "dados/rdg/rtf");
    viewer::TfrZoomReceita zoom(services, {});

    store::TReceita missing;
    missing.addObject("[OBJ];[RICHTEXT];sumiu;0;100;pagewidth;textheight;");
    zoom.showRecipe(missing);
    ASSERT_EQ(ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(ts.dialogs.messages()[0].contains("sumiu.rtf"))
        << ts.dialogs.messages()[0].toStdString();
    EXPECT_FALSE(zoom.re1->isVisible());

    testsupport::writeBytes(dir / "dados/rdg/rtf/bolo.rtf", "{\\rtf1 Asse.}");
    store::TReceita present;
    present.addObject("[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;");
    zoom.showRecipe(present);
    EXPECT_EQ(ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(zoom.re1->isVisible());
    EXPECT_EQ(zoom.re1->toPlainText(), "Asse.");
}

TEST(TfrZoomRecurso, CancelledSaveAndRefusedPrintDoNothing)
{
    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    viewer::TfrZoomRecurso window(ts.dialogs);
    EXPECT_EQ(window.windowTitle(), "Panelume :: Recurso");
    ts.dialogs.saveFileNext(std::nullopt);
    window.bt_salvarClick();
    ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    window.bt_printClick();
    EXPECT_TRUE(ts.dialogs.messages().isEmpty());
    ASSERT_EQ(ts.dialogs.prompts().size(), 2U);
    EXPECT_EQ(ts.dialogs.prompts()[1].text, "Deseja Imprimir este recurso?");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
