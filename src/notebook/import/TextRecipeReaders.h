#pragma once

// Text exports of other recipe programs, several recipes a file, each opened by the
// program's header line: MasterCook's .mxp ("* Exported from MasterCook *"), "Now You're
// Cooking!" ("@@@@@ Now You're Cooking! Export Format") and RezKonv ("=====REZKONV-Rezept",
// MealMaster in German words). Their character set is guessed from the bytes, as for
// MealMaster. The three live together because they share one line-by-line parser shape.

#include "notebook/import/RecipeReader.h"

#include <string_view>

namespace notebook::import {

class MasterCookTextReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;
    static ReadSummary readBytes(std::string_view bytes, const QString &source,
                                 const RecipeSink &sink);
};

class NowYoureCookingReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;
    static ReadSummary readBytes(std::string_view bytes, const QString &source,
                                 const RecipeSink &sink);
};

class RezKonvReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;
    static ReadSummary readBytes(std::string_view bytes, const QString &source,
                                 const RecipeSink &sink);
};

// Whether a line is the header that opens a recipe of that format.
bool isMasterCookHeader(QStringView line);
bool isNowYoureCookingHeader(QStringView line);
bool isRezKonvHeader(QStringView line);

} // namespace notebook::import
