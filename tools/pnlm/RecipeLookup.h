#pragma once

// The one way a command finds the recipe a NAME on its command line means.

#include <string>

namespace store {
class TReceitas;
}

namespace pnlm {

struct RecipeLookup
{
    int number = -1;     // the recipe's number; -1 when none was found
    std::string name;    // its name as stored (Windows-1252)
    std::string message; // why none was found (UTF-8), for fail()

    bool found() const { return number >= 0; }
};

// The recipe of exactly that name (UTF-8); when there is none, the only one whose name is
// the same with letter case, accents and surrounding blanks aside, as the search compares
// texts: the writer stores names in its own title form, which a user typing the name need
// not remember. Several such recipes are listed in the message, none chosen.
RecipeLookup findRecipe(const store::TReceitas &recipes, const std::string &utf8Name);

} // namespace pnlm
