#include "funclib/RecipePlacement.h"

#include "platform/Dialogs.h"
#include "platform/InstallPaths.h"
#include "platform/widgets/RichEdit.h"
#include "richtext/Jpeg.h"
#include "store/NotebookFiles.h"
#include "store/ObjectLine.h"
#include "store/TReceita.h"
#include "text/Files.h"
#include "text/Strings.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace funclib {

namespace {

using store::files::placeholderPicture;
using store::files::recipeDocuments;
using store::files::recipePictures;

} // namespace

void fitPageContent(QScrollArea &page)
{
    QWidget *content = page.widget();
    if (content == nullptr) {
        return;
    }
    QRect used;
    for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) {
            used = used.united(child->geometry());
        }
    }
    // The content fills the page, less the vertical bar that a taller content brings: filled
    // to the width the page has without that bar, it would show a horizontal bar as well.
    QSize fill = page.maximumViewportSize();
    if (used.bottom() + 1 > fill.height()
        && page.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        fill.rwidth() -= page.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                   page.verticalScrollBar());
    }
    const QRect bounds = used.united(QRect(QPoint(0, 0), fill));
    content->resize(bounds.right() + 1, bounds.bottom() + 1);
}

void fitTextHeight(platform::RichEdit &control, QScrollArea &page)
{
    control.resize(control.width(), control.heightForText());
    fitPageContent(page);
}

text::Status placeRichText(const store::TReceita &recipe, int i, platform::RichEdit &control,
                           QScrollArea &page, const platform::Services &services)
{
    if (recipe.countRichTexts() == 0 && i < 0) {
        services.dialogs.showMessage(QStringLiteral("Não existe texto na receita!!!"));
        return {};
    }
    if (i < 0 || i >= recipe.countRichTexts()) {
        services.dialogs.showMessage(QStringLiteral("OUT OF RANGE ERROR :: RichEdit Out of Range"));
        return {};
    }
    control.hide();
    store::ObjectLine object;
    if (text::Status parsed = store::parseObjectLine(recipe.getRichText(i), object); !parsed) {
        return parsed;
    }
    const std::filesystem::path file =
        text::resolveIn(services.paths.at(recipeDocuments), object.file + ".rtf");
    if (text::Status loaded = control.loadFromFile(platform::toQString(file)); !loaded) {
        return loaded;
    }
    int width = object.width;
    if (object.widthKind == store::ObjectLine::Size::PageWidth) {
        width = page.width() - 20;
    }
    control.setGeometry(object.left, object.top, width, control.height());
    int height = object.height;
    if (object.heightKind == store::ObjectLine::Size::PageHeight) {
        height = page.height() - object.top;
        if (height < 1) {
            // What the old control did: its count of lines, taken as pixels.
            height = control.displayedLineCount();
        }
    } else if (object.heightKind == store::ObjectLine::Size::TextHeight) {
        // The height of the text as laid out at this width. The old character-count
        // estimate fell short for lists, headings and large fonts and never counted the
        // last line, so the end of a recipe was cut off with no way to scroll to it.
        height = control.heightForText();
    }
    control.setGeometry(object.left, object.top, width, height);
    control.show();
    fitPageContent(page);
    return {};
}

text::Status placeImage(const store::TReceita &recipe, int i, PictureBox &control,
                        QScrollArea &page, const platform::Services &services)
{
    if (recipe.countImages() == 0 && i < 0) {
        services.dialogs.showMessage(QStringLiteral("Não existem imagens na receita!!!"));
        return {};
    }
    if (i < 0 || i >= recipe.countImages()) {
        services.dialogs.showMessage(QStringLiteral("OUT OF RANGE ERROR :: image Out of Range"));
        return {};
    }
    page.ensureWidgetVisible(&control);
    control.hide();
    const std::string_view line = recipe.getImage(i);
    const std::filesystem::path pictures = services.paths.at(recipePictures);
    const std::string name = text::getField(2, line, ';');
    QImage picture;
    if (!name.empty() && text::existsIn(pictures, name)) {
        picture = richtext::loadPicture(platform::toQString(text::resolveIn(pictures, name)));
    }
    if (!picture.isNull()) {
        store::ObjectLine object;
        if (text::Status parsed = store::parseObjectLine(line, object); !parsed) {
            return parsed;
        }
        control.setPicture(picture);
        const int width =
            object.widthKind == store::ObjectLine::Size::Real ? picture.width() : object.width;
        const int height =
            object.heightKind == store::ObjectLine::Size::Real ? picture.height() : object.height;
        control.setGeometry(object.left, object.top, width, height);
    } else {
        // A missing picture, or a file that is no picture: the placeholder, whatever the
        // line says.
        control.setPicture(richtext::loadPicture(
            platform::toQString(text::resolveIn(pictures, placeholderPicture))));
        control.setGeometry(0, 0, 120, 80);
    }
    control.show();
    fitPageContent(page);
    return {};
}

} // namespace funclib
