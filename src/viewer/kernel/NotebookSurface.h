#pragma once

// The open notebook's window as the kernel drives it: shown, hidden, moved and laid out,
// rendering the page pair the page model chose, and answering what its controls hold.

#include "notebook/PageModel.h"
#include "viewer/kernel/Commands.h"

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

class QTextDocument;

#include <optional>
#include <string>

namespace viewer {

class NotebookSurface
{
public:
    virtual ~NotebookSurface() = default;

    virtual bool notebookVisible() const = 0;
    virtual void showNotebook() = 0;
    virtual void hideNotebook() = 0;
    virtual QPoint notebookPosition() const = 0;
    virtual void moveNotebook(const QPoint &topLeft) = 0;
    virtual void resizeNotebook(const QSize &size) = 0;
    // Places the controls for the window's current size.
    virtual void layOut() = 0;

    // Shows the pair as the page model decided.
    virtual void render(const notebook::PageView &view) = 0;
    // Fills the recipe list for the selected category.
    virtual void fillRecipes() = 0;
    // The name (Windows-1252) of the recipe selected in the recipe list, if any.
    virtual std::optional<std::string> selectedRecipe() const = 0;
    // The name the search window's last showing picked; empty when none.
    virtual std::string searchPick() const = 0;
    // The owner's name as typed, Windows-1252.
    virtual std::string ownerNameEntered() const = 0;
    virtual void unlockOwnerName() = 0;
    // Empties the category and recipe lists; the index page fills them again.
    virtual void clearIndexLists() = 0;
    // The "mesa" button, visible exactly while the desk is hidden.
    virtual void setDeskButtonVisible(bool visible) = 0;

    virtual bool pageTextVisible(Side side) const = 0;
    virtual void printPageText(Side side, const QString &jobTitle) = 0;
    virtual bool resourcesVisible() const = 0;
    virtual void printResource(const QString &jobTitle) = 0;
    // Which page the export menu exports: set by a page's export button and by the recipe
    // zoom, read back when the menu is chosen from.
    virtual void setExportSide(Side side) = 0;
    virtual Side exportSide() const = 0;
    // Pops the export menu up at the mouse cursor, for the page last set.
    virtual void popUpExportMenu() = 0;
    // The text one page shows, as the export commands take it: its document as shown (font
    // zoom included), laid out at the width of its control. No document for a page that
    // has none.
    struct PageText
    {
        const QTextDocument *document = nullptr;
        int width = 0;
    };
    virtual PageText pageText(Side side) const = 0;
    virtual QPixmap titlePicture() const = 0;
};

} // namespace viewer
