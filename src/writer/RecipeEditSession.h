#pragma once

// The writer's editing session without widgets: which category and recipe are selected,
// whether the user is browsing, inserting or editing, the recipe being written (its name,
// categories, picture and text) and the transitions between those states, with every
// question and message through the dialogs handed in. The main window shows this state
// and forwards its events here.

#include "notebook/RecipeCategories.h"
#include "notebook/RecipeSave.h"
#include "platform/Services.h"
#include "store/TReceita.h"
#include "store/TReceitas.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace writer {

class RecipeEditSession
{
public:
    enum class State { Browsing, Inserting, Editing };

    // Where the window shows the picture when a save is asked for: the recipe's block
    // records it, and the text goes below it.
    struct PictureShown
    {
        int left = 2;
        int top = 10;
        int controlHeight = 0;
        int width = 0; // of the picture itself
        int height = 0;
    };

    struct SaveResult
    {
        // Stale: the recipe being edited was changed or deleted by another program since
        // it was shown; nothing was written and the draft now inserts a recipe of its own.
        enum class Kind { Saved, Refused, Stale, Failed };
        Kind kind = Kind::Failed;
        // The settled name (Windows-1252), also after a refusal; not settled when the
        // typed name holds what the notebook cannot keep, which stays as typed.
        std::string name;
        bool nameSettled = false;
    };

    // It and the services must outlive the session, which starts browsing `recipes` as
    // they are loaded (see readNotebook).
    RecipeEditSession(const platform::Services &services, store::TReceitas &recipes);

    // Browses the collection as it is loaded now, keeping the selection where it can:
    // for a collection loaded after the session was made.
    void readNotebook();

    State state() const { return m_state; }
    bool writing() const { return m_state != State::Browsing; }
    // False after an edit or a delete found the notebook empty, until writing ends.
    bool editAndDeleteEnabled() const { return !writing() && !m_emptyRefused; }

    // Panel 0: the notebook's size; panel 1: the last action.
    const QString &status(int panel) const { return panel == 0 ? m_status0 : m_status1; }

    // --- Browsing: the two lists, by caption (Windows-1252) ---
    std::vector<std::string> categoryCaptions() const;
    std::vector<std::string> recipeCaptions() const; // of the selected category
    const std::string &selectedCategory() const { return m_category; }
    const std::string &selectedRecipe() const { return m_recipe; }
    // Selects the category of that caption, letter case aside as the store compares
    // categories, or the first entry when there is none; then its first recipe. Ignored
    // while writing.
    void selectCategory(std::string_view caption);
    // Shows the recipe of that caption in the selected category, or its first one when
    // there is none. Ignored while writing.
    void selectRecipe(std::string_view caption);

    // --- The recipe shown or being written ---
    const store::TReceita &record() const { return m_record; }
    // The name edit's text, trimmed, becomes the record's name.
    void setName(std::string_view cp1252Typed);
    const QString &picturePath() const { return m_picturePath; }
    const QString &initialPicturePath() const { return m_initialPicturePath; }
    // The picture chosen in the picture editor.
    void setPicturePath(const QString &path) { m_picturePath = path; }
    bool naturalSize() const { return m_naturalSize; }
    void setNaturalSize(bool on) { m_naturalSize = on; }
    notebook::RecipeCategories &categories() { return m_categories; }
    const notebook::RecipeCategories &categories() const { return m_categories; }
    // Giving and taking away categories, only while writing; false when nothing changed.
    bool giveCategory(int availableIndex);
    bool takeCategory(int recipeIndex);
    // A typed category, validated (the refusal shown); `left` receives the text the edit
    // keeps: the trimmed text, or the typed text when it was refused for what the notebook
    // cannot hold.
    bool giveTypedCategory(const QString &typed, QString *left);
    bool remembersCategories() const { return m_remember; }
    void setRemembersCategories(bool on) { m_remember = on; }
    QString placeholderPath() const;

    // --- Transitions ---
    // Starts a new recipe: no name, the remembered categories given again, the
    // placeholder picture at its natural size.
    void startInsert();
    // Starts editing the recipe shown; false, still browsing, when the notebook holds no
    // recipe or no longer holds the one shown.
    bool startEdit();
    // Drops what was written and shows the selected recipe again as stored.
    void cancel();
    // The user turns to the lists while writing: asks whether to drop the work, and
    // cancels on Yes. True when writing has ended.
    bool leaveWriting();
    // Saves the draft with `text` as its document.
    SaveResult save(const QString &typedName, const QTextDocument &text,
                    const PictureShown &picture);
    // Deletes the recipe shown after asking; true when it was deleted.
    bool remove();
    // Reads the notebook again when another program changed it, keeping the selection
    // and, while writing, the draft; true when it was read again.
    bool refresh();

private:
    // Puts the selected category and recipe back on entries that exist.
    void settleSelection();
    void showSelectedRecipe();
    // Whether the recipe of that name is an entry of the selected category's list.
    bool listedInCategory(const std::string &name) const;
    void setCountStatus();
    void noteIndex();

    platform::Services m_services;
    store::TReceitas &m_recipes;
    notebook::RecipeSave m_save;
    notebook::RecipeCategories m_categories;

    State m_state = State::Browsing;
    bool m_emptyRefused = false;
    bool m_listsEmptied = false; // the last recipe was deleted: both lists stay empty
    std::string m_category;
    std::string m_recipe;
    store::TReceita m_record;
    notebook::RecipeIdentity m_shown;  // the recipe shown, by the name its block holds
    notebook::RecipeIdentity m_edited; // the recipe shown when editing began
    QString m_picturePath;
    QString m_initialPicturePath;
    bool m_naturalSize = true;
    bool m_remember = true;
    QString m_status0;
    QString m_status1;
    // Which index file was read and when it was written: every change replaces it by a
    // rename, so a different identity is another program's change.
    std::string m_indexSeen;
};

} // namespace writer
