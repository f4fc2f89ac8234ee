#pragma once

// Saving the recipe being written and deleting a recipe: the only operations that change
// the notebook. A save settles the name, copies a newly chosen picture into the notebook,
// writes the text as an RTF document, appends or replaces the recipe's block in the
// index and leaves the reload message for a running viewer, in that order, each file
// written atomically; a delete removes the block, then the recipe's files, then leaves the
// reload message. The writer's window and pnlm share this class, so both save alike.

#include "platform/Services.h"
#include "store/TReceitas.h"
#include "text/Files.h"

#include <QString>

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

// What the save needs to know of the recipe being written.
struct RecipeDraft
{
    enum class Mode { Inserting, Editing };
    Mode mode = Mode::Inserting;
    int editedIndex = -1;                 // Editing: the recipe's number when the edit began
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
    enum class Result { Saved, Refused, Failed };
    Result result = Result::Failed;
    // The settled name, which the window puts back into its name edit (also on a refusal).
    std::string name;
    QString status;      // "Receita inserida" or "Receita atualizada"
    int recipeCount = 0; // after the save
};

struct DeleteOutcome
{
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

    // The number of the recipe an edit starts on; nothing, after the lookup's message, when
    // the collection holds no recipe of exactly that name (a stored name with surrounding
    // blanks, a recipe deleted meanwhile), so that no other recipe is ever changed.
    std::optional<int> editIndexOf(std::string_view cp1252Name) const;

    // Saves the draft with `text` as its document. Refusals and failures show their message
    // through the dialogs and change no file.
    [[nodiscard]] SaveOutcome save(const RecipeDraft &draft, const QTextDocument &text);

    enum class Confirm { Ask, Yes };
    // Deletes the recipe of exactly that name, after the question unless told Yes.
    [[nodiscard]] DeleteOutcome remove(std::string_view cp1252Name, Confirm confirm = Confirm::Ask);

    // Breaks the next writes as a full disk would, when the check answers false.
    void setCommitCheckForTesting(text::CommitCheck check) { m_commitCheck = std::move(check); }

private:
    bool refuse(const QString &message, SaveOutcome &outcome) const;
    std::filesystem::path freeName(const std::filesystem::path &dir, const std::string &prefix,
                                   const std::string &suffix, int &n) const;
    // The picture's file name in the notebook; nothing when it could not be copied, with
    // the reason in writeError when the notebook's side failed.
    std::optional<std::string> copyPicture(const std::filesystem::path &source,
                                           const std::string &key, std::string &writeError);
    bool writeReloadMessage();

    platform::Services m_services;
    store::TReceitas &m_recipes;
    text::CommitCheck m_commitCheck;
};

} // namespace notebook
