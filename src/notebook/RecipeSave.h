#pragma once

// Saving the recipe being written and deleting a recipe. Each is one NotebookChange: under
// the notebook's lock the index is read again and the recipe acted on is looked up by its
// name and document there, so a change made meanwhile by another program is never undone
// and never mistaken for another recipe. A save copies a newly chosen picture, writes the
// text as an RTF document, then publishes the index with the recipe's block appended or
// replaced; a delete publishes the index without the block, then removes the recipe's
// files. The writer's window and pnlm share this class, so both save alike.

#include "platform/Services.h"
#include "store/TReceitas.h"
#include "text/Files.h"

#include <QString>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace notebook {

// The part of a recipe's file names taken from its name: accents stripped, small letters,
// no spaces. Characters a file name cannot hold ("/" and control characters) become "_",
// and a very long name is cut, so that every name gives a file name the disk accepts.
std::string fileKey(std::string_view cp1252Name);

// The name as the writer stores it: trimmed and in title form.
std::string settleName(std::string_view cp1252Typed);

// A recipe as a window showed it: its name and the document its block names, which a
// save gives a new number every time, so another program's edit meanwhile tells.
struct RecipeIdentity
{
    std::string name;         // Windows-1252
    std::string documentName; // without ".rtf"; empty: any recipe of that name
    bool operator==(const RecipeIdentity &) const = default;
};

// What the save needs to know of the recipe being written.
struct RecipeDraft
{
    enum class Mode { Inserting, Editing };
    Mode mode = Mode::Inserting;
    RecipeIdentity edited;                // Editing: the recipe as shown when the edit began
    std::string name;                     // Windows-1252, as typed
    std::vector<std::string> categories;  // Windows-1252, in list order
    std::filesystem::path picture;        // the picture shown (the placeholder when none)
    std::filesystem::path initialPicture; // the picture when writing began
    bool naturalSize = true;              // "imagem no tamanho original"
    int pictureWidth = 0;                 // of the picture itself
    int pictureHeight = 0;
    int pictureLeft = 2; // of the picture control in its page
    int pictureTop = 10;
    int pictureControlHeight = 0;
};

struct SaveOutcome
{
    // Changed: the recipe being edited was changed or deleted by another program meanwhile;
    // nothing was written, and the window refreshes its lists.
    enum class Result { Saved, Refused, Changed, Failed };
    Result result = Result::Failed;
    // The settled name, which the window puts back into its name edit (also on a refusal).
    std::string name;
    QString status;      // "Receita inserida" or "Receita atualizada"
    int recipeCount = 0; // after the save
};

struct DeleteOutcome
{
    // NotFound: no such recipe (any more); nothing was changed.
    enum class Result { Deleted, Cancelled, NotFound, Failed };
    Result result = Result::Failed;
    int recipeCount = 0;
};

class RecipeSave
{
public:
    // Works on the notebook of services.paths and reloads `recipes` after every change;
    // both must outlive this.
    RecipeSave(const platform::Services &services, store::TReceitas &recipes);

    // The placeholder picture's full path.
    std::filesystem::path placeholderPath() const;

    // The recipe an edit or a delete starts on, as the collection holds it; nothing, after
    // the lookup's message, when the collection holds no recipe of exactly that name (a
    // stored name with surrounding blanks, a recipe deleted meanwhile).
    std::optional<RecipeIdentity> identityOf(std::string_view cp1252Name) const;

    // Saves the draft with `text` as its document. Refusals and failures show their message
    // through the dialogs and change no file.
    [[nodiscard]] SaveOutcome save(const RecipeDraft &draft, const QTextDocument &text);

    enum class Confirm { Ask, Yes };
    // Deletes the recipe, after the question unless told Yes. When the notebook no longer
    // holds it (deleted or edited by another program since it was shown), says so and
    // changes nothing.
    [[nodiscard]] DeleteOutcome remove(const RecipeIdentity &recipe,
                                       Confirm confirm = Confirm::Ask);

    // How long a change waits for another program's change to end.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // Breaks the next writes as a full disk would, when the check answers false.
    void setCommitCheckForTesting(text::CommitCheck check) { m_commitCheck = std::move(check); }

private:
    bool refuse(const QString &message, SaveOutcome &outcome) const;
    // The picture's file name in the notebook; nothing when it could not be copied, with
    // the reason in writeError when the notebook's side failed.
    std::optional<std::string> copyPicture(class NotebookChange &change,
                                           const std::filesystem::path &source,
                                           const std::string &key, std::string &writeError);
    bool isPlaceholder(const std::filesystem::path &picture) const;
    void reportCommitted(const class NotebookChange &change);
    void reload();

    platform::Services m_services;
    store::TReceitas &m_recipes;
    text::CommitCheck m_commitCheck;
    std::chrono::milliseconds m_lockWait{30000};
};

} // namespace notebook
