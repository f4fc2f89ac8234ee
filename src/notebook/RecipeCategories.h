#pragma once

// The categories of the recipe being written, beside the notebook's categories that can
// still be given to it: giving, taking away, typing a new one with its validation, and the
// categories remembered for the next new recipe. The writer's window shows these two lists;
// pnlm gives the categories of a new recipe through the same rules.

#include "platform/Dialogs.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace notebook {

// The entry of the category list that lists every recipe; it sorts first.
inline constexpr std::string_view allRecipesCaption = "@Todas as Vedudozo";

// The order of a sorted list of the writer: letter case and accents aside first, then the
// texts as they stand, so that equal-looking names still have a fixed order.
bool captionLess(std::string_view a, std::string_view b);

// Why a typed category is refused, or empty when it may be given. Texts that sort at or
// before the all-recipes entry (the empty text, digits, most signs) or begin with a
// no-break space are refused, and so is a text holding ";" or a control character (a line
// break, a tab, escape), which the recipe index and the listings cannot hold.
QString categoryRefusal(std::string_view cp1252Category);

class RecipeCategories
{
public:
    using Names = std::vector<std::string>; // Windows-1252

    explicit RecipeCategories(platform::Dialogs &dialogs) : m_dialogs(dialogs) {}

    // Both lists sorted, the recipe's categories as given, the notebook's as given.
    void setRecipeCategories(Names names);
    void setAvailableCategories(Names names);
    const Names &recipeCategories() const { return m_recipe; }
    const Names &availableCategories() const { return m_available; }

    // Gives the recipe the notebook's category at `index` of the available list; false
    // when there is none.
    bool give(int availableIndex);
    // Takes the recipe's category at `index` away; false when there is none.
    bool takeAway(int recipeIndex);

    enum class Typed { Given, Refused };
    // A typed category: trimmed, validated (the refusal shown), given as typed, and the
    // available entry of the same name (letter case aside) taken out. `trimmed` receives
    // the trimmed text, `status` the status text of a given category.
    Typed giveTyped(std::string_view cp1252Text, std::string *trimmed = nullptr,
                    QString *status = nullptr);

    // Remembered categories: set after a save, given again at the start of an insert.
    void remember() { m_remembered = m_recipe; }
    const Names &remembered() const { return m_remembered; }
    void setRemembered(Names names) { m_remembered = std::move(names); }
    // Empties the recipe's categories and gives each remembered one as if typed; the
    // status text is that of the last one given.
    void giveRemembered(QString *status = nullptr);

private:
    platform::Dialogs &m_dialogs;
    Names m_recipe;
    Names m_available;
    Names m_remembered;
};

} // namespace notebook
