#pragma once

// The five exports of a recipe shown on a notebook page: a web page with the recipe's
// picture beside it, a self-executing recipe program, RTF, plain text and a JPEG picture of
// the whole recipe. Each flow asks where to save, writes the file (never leaving half of one
// under the chosen name), and offers to open it. The notebook window, the recipe zoom and
// pnlm share it; it holds no widgets: the page's text comes as the document the page shows.

#include "notebook/ExportKind.h"
#include "platform/Services.h"
#include "text/Status.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QImage;
class QTextDocument;

namespace store {
class TReceita;
}

namespace notebook {

// What is exported: the recipe's index record and its text as its page shows it.
struct ExportedRecipe
{
    const store::TReceita &recipe;
    // The page's document as shown (font zoom included), laid out at the page's width, as a
    // rich-text control's document is: the plain-text export keeps the page's lines.
    const QTextDocument &document;
    // Width in pixels of the page's rich-text control; the picture export draws the text
    // twice as wide.
    int textWidth = 0;
};

class RecipeExport
{
public:
    // The dialog and messages of one kind of export.
    struct Flow
    {
        QString filter;    // of the save dialog
        QString extension; // appended unless the name already ends with it (case-sensitive)
        QString question;  // the success question; %1 is the written file
        QString caption;   // of the success question's box
    };
    static Flow flowOf(ExportKind kind);

    // The notebook's export command codes: 20/21 HTML, 22/23 program, 24/25 RTF, 26/27 text,
    // 28/29 picture, the even code for the left page and the odd one for the right.
    struct Command
    {
        ExportKind kind;
        bool rightPage;
    };
    static std::optional<Command> commandOf(int code);
    // Lower-case names as pnlm takes them: html, exe, rtf, txt, jpg.
    static std::optional<ExportKind> kindOfName(std::string_view name);

    enum class Outcome { Cancelled, Written, Opened, Failed };

    struct Result
    {
        bool written = false;
        QString path;     // the file written (the chosen name with its extension)
        QString message;  // why not, for the user, when nothing was written
        text::Status why; // the failure and the system's reason, when nothing was written
    };

    // Works on the notebook of services.paths; the services must outlive this.
    explicit RecipeExport(const platform::Services &services);

    // The whole flow: the save dialog, the extension rule, the file, then the success
    // question and, on Yes, the file opened with the desktop's handler (a program is run).
    // A failure is shown in a message box. The recipe is taken as it is when called: the
    // record and the document may change under the dialogs (a reload) without harm.
    Outcome run(ExportKind kind, const ExportedRecipe &recipe);

    // The flow without dialogs: the extension rule applied to the chosen name, then the file.
    [[nodiscard]] Result writeTo(ExportKind kind, const ExportedRecipe &recipe,
                                 const QString &chosenPath);

    // The page text width of a notebook at its design size for this recipe: its rich-text
    // object's width, "pagewidth" being the page box's width less 20.
    static int designTextWidth(const store::TReceita &recipe);
    // The recipe's stored document as a page of that width shows it at its own font sizes;
    // nothing, with the failure in `why`, when it cannot be read.
    std::unique_ptr<QTextDocument> loadStoredDocument(const store::TReceita &recipe, int textWidth,
                                                      text::Status &why) const;
    std::unique_ptr<QTextDocument> loadStoredDocument(const store::TReceita &recipe,
                                                      int textWidth) const;

    // The self-executing program to copy when the notebook holds none (a notebook restored
    // from a backup or written elsewhere): pnlm offers its own installation's.
    void setSpareProgram(std::filesystem::path program) { m_spareProgram = std::move(program); }

private:
    text::Status writeHtml(const ExportedRecipe &recipe, const QString &path);
    text::Status writeProgram(const ExportedRecipe &recipe, const QString &path);
    text::Status writePlainText(const ExportedRecipe &recipe, const QString &path);
    text::Status writePicture(const ExportedRecipe &recipe, const QString &path);

    // Where the recipe's picture and document lie; empty when the record names none.
    QString picturePath(const store::TReceita &recipe) const;
    QString documentPath(const store::TReceita &recipe) const;
    // The picture the page shows: the recipe's, or the placeholder when it is missing; empty
    // for a recipe without a picture.
    QString shownPicturePath(const store::TReceita &recipe) const;
    // That picture at its own size.
    QImage pagePicture(const store::TReceita &recipe) const;

    platform::Services m_services;
    std::filesystem::path m_spareProgram;
};

} // namespace notebook
