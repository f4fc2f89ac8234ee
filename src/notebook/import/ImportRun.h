#pragma once

// A whole import of some files, as pnlm and the writer run it: each file read by its reader
// and staged, then one commit under the notebook's lock; and the report of each file in
// words. Reading is where the time goes, so the caller hears of every recipe read and may
// stop there; the commit asks `options.cancelled` as well.

#include "notebook/import/ImportedRecipe.h"
#include "notebook/import/RecipeImport.h"
#include "platform/InstallPaths.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace notebook::import {

struct FileReport
{
    std::filesystem::path file;
    bool known = true; // a reader takes the file's extension
    ReadSummary summary;
    int imported = 0;
    QStringList duplicates; // "Nome: motivo"
};

struct RunResult
{
    bool ok = false;        // false: nothing was imported (see `error`)
    bool cancelled = false; // stopped by the caller: nothing was imported
    QString error;          // why nothing was imported; or, with ok, a warning
    std::vector<FileReport> files;
    int imported = 0;
    std::vector<std::string> searchProblems;
    // The categories that were a choice, as chosen; and those the import gave the notebook
    // (Windows-1252).
    std::vector<CategoryOffer> categoryOffers;
    std::vector<std::string> newCategories;

    // Every file known and readable.
    bool allFilesRead() const;
    // Recipes found but not imported: unreadable ones and those already in the notebook.
    int skipped() const;
};

class ImportRun
{
public:
    // Told of each recipe read, with the number of the file (from 0) it came from; false
    // stops the import and nothing is imported.
    using RecipeSeen = std::function<bool(const ImportedRecipe &recipe, int file)>;

    ImportRun(const platform::InstallPaths &paths, ImportOptions options);

    void setRecipeSeen(RecipeSeen seen) { m_seen = std::move(seen); }
    // Asked once every file is read and before anything is written, when some categories
    // are a choice: the offers come kept or left by the options' policy and go back as the
    // user wants them; false cancels the import.
    using CategoriesOffered = std::function<bool(std::vector<CategoryOffer> &offers)>;
    void setCategoriesOffered(CategoriesOffered offered) { m_offered = std::move(offered); }
    // A dry run reads and reports and writes nothing.
    RunResult run(const std::vector<std::filesystem::path> &files, bool dryRun = false);

private:
    const platform::InstallPaths &m_paths;
    ImportOptions m_options;
    RecipeSeen m_seen;
    CategoriesOffered m_offered;
};

// One file's report in lines, the first naming the file ("bolo.mmf: 2 receita(s)
// encontrada(s), 2 importada(s), 0 ignorada(s)"), the next ones indented with the reasons.
QStringList describeFile(const FileReport &report, bool dryRun);

// The categories' lines of the report: those new to the notebook and those left out.
QStringList describeCategories(const RunResult &result, bool dryRun);

} // namespace notebook::import
