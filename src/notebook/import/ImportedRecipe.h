#pragma once

// A recipe as a reader found it in a foreign file, before the notebook's rules (name,
// categories, file names) are applied. Texts are Unicode: the notebook's Windows-1252 is
// chosen only when the recipe is written.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace notebook::import {

// One line of the ingredient list or one step of the method; a heading opens a group
// ("Molho", "Recheio") of the lines after it.
struct RecipeLine
{
    enum class Kind { Item, Heading };
    Kind kind = Kind::Item;
    QString text;

    bool operator==(const RecipeLine &) const = default;
};

// Where a carried picture and text stand on the page, as the recipe's own notebook had them.
struct CarriedLayout
{
    int pictureLeft = 2;
    int pictureTop = 10;
    std::string sizePair; // "real;real", "120;90", ...; empty: chosen by the picture's size
    int textTop = -1;     // -1: below the picture
};

// A recipe that travels ready-made (a received Folheto, another notebook's backup): its
// document and picture go into the notebook byte for byte instead of being composed.
struct CarriedRecipe
{
    std::string rtf;  // the document as its notebook stored it
    std::string jpeg; // the picture; empty for none (the placeholder)
    std::optional<CarriedLayout> layout;
};

struct ImportedRecipe
{
    QString name;
    QStringList categories; // the recipe's own (recipeCategory, a MealMaster's Categories)
    // What a page says besides its category: these become categories only when the user
    // asks, since a site's words would flood the notebook's index.
    QStringList cuisines; // recipeCuisine
    QStringList keywords;
    QString yield;
    int totalMinutes = -1; // -1 when the source gives no time
    QString description;
    std::vector<RecipeLine> ingredients;
    std::vector<RecipeLine> instructions;
    QString image;  // a picture file on disk the recipe names; empty for none
    // Where the recipe came from, as its document names it: the page's web address, or the
    // bare name of the file read ("receitas.mmf"); never a path on the user's disk.
    QString source;
    int line = 0;   // where the recipe starts in its file (1-based; 0 when unknown)
    std::optional<CarriedRecipe> carried; // set: written as carried, the fields above unused
};

// Why a recipe (or a whole file) could not be read, with where it was found.
struct ReadProblem
{
    int line = 0;
    QString reason;
};

// Hands the recipes to the caller one by one; answering false stops the reading (cancel).
using RecipeSink = std::function<bool(ImportedRecipe &&recipe)>;

struct ReadSummary
{
    bool readable = true; // false: the file as a whole could not be read (see `error`)
    QString error;
    bool cancelled = false;
    int found = 0; // recipes handed to the sink
    int skipped = 0;
    // The first problems met; `skipped` counts them all, so a file of 50,000 broken
    // recipes keeps memory bounded.
    std::vector<ReadProblem> problems;
    static constexpr std::size_t maxProblems = 20;
    // Recipes read with a loss (a picture that is no picture comes in without it); the
    // first ones, as for problems.
    int warned = 0;
    std::vector<ReadProblem> warnings;

    // The file as a whole could not be read, and why.
    static ReadSummary unreadable(QString why)
    {
        ReadSummary summary;
        summary.refuse(std::move(why));
        return summary;
    }
    void refuse(QString why)
    {
        readable = false;
        error = std::move(why);
    }
    void skip(int line, QString reason)
    {
        ++skipped;
        if (problems.size() < maxProblems) {
            problems.push_back({line, std::move(reason)});
        }
    }
    void warn(int line, QString reason)
    {
        ++warned;
        if (warnings.size() < maxProblems) {
            warnings.push_back({line, std::move(reason)});
        }
    }
};

} // namespace notebook::import
