#pragma once

// What imported recipes become in the notebook. Importing is two steps: the recipes read
// are first staged (their documents kept in memory up to a bound, the others and the
// pictures written into a private folder beside the notebook's files, nothing of the
// notebook touched), then one commit takes the notebook's current recipes and settles
// names, categories, duplicates and file names against them, puts every file in place and
// flushed, publishes the index once and leaves the reload message. A failure anywhere, or
// dropping the staging unused, leaves the notebook as it was. Only the commit takes the
// notebook's change lock: the reading, however long, does not keep other programs waiting.

#include "notebook/NotebookLock.h"
#include "notebook/StagingFolder.h"
#include "notebook/import/ImportCategories.h"
#include "notebook/import/ImportedRecipe.h"
#include "platform/InstallPaths.h"
#include "text/Files.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace notebook::import {

// A text in the notebook's Windows-1252: characters it cannot hold become their base
// letter (ő -> o) or, for signs without one, are left out; nothing when a letter has no
// base letter the notebook can hold (Cyrillic, Chinese). ";" and line breaks, which the
// index cannot hold, become "," and blanks; runs of blanks become one.
std::optional<std::string> notebookText(const QString &text);

// The name a recipe is stored under (title form), or nothing when it needs the
// "Receita importada N" name.
std::optional<std::string> notebookName(const QString &name);

// The category as the import gives it: trimmed, in Windows-1252, and accepted by the
// writer's category rule; nothing when refused.
std::optional<std::string> notebookCategory(const QString &category);

inline constexpr std::string_view defaultImportCategory = "Importadas";

struct StagedCategory
{
    std::string name; // accepted, not yet matched with the notebook's
    CategoryKind kind = CategoryKind::Own;
};

// Kept small: an import of 100,000 recipes holds one of these per recipe.
struct StagedRecipe
{
    int group = 0;                       // the caller's number of the file read
    int line = 0;                        // where the recipe starts in its file
    int number = 0;                      // its files in the staging folder: N.rtf, N.jpg
    std::optional<std::string> name;     // settled; nothing: "Receita importada N"
    std::vector<StagedCategory> categories;
    bool hasPicture = false;
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::optional<CarriedLayout> layout; // where a carried recipe had its picture and text
    // The RTF document while the staging holds it in memory; empty: it was appended to the
    // staging folder's one file of documents, at this offset and length.
    std::string document;
    std::uint64_t spillOffset = 0;
    std::uint32_t spillLength = 0;
};

class ImportStaging
{
public:
    // The staging folder goes into the notebook's recipe folder (same file system, so that
    // the commit only moves files into place). Call open() before adding.
    // Documents are held in memory up to `memoryForDocuments` bytes in all; the ones after
    // are appended to one file in the staging folder, so that a large import keeps its
    // memory bounded. Either way the commit writes each document once, straight into place:
    // one file per recipe staged and then moved would cost two directory operations more.
    static constexpr std::size_t defaultMemoryForDocuments = std::size_t{32} << 20;
    explicit ImportStaging(const platform::InstallPaths &paths,
                           std::size_t memoryForDocuments = defaultMemoryForDocuments);
    ~ImportStaging();
    ImportStaging(const ImportStaging &) = delete;
    ImportStaging &operator=(const ImportStaging &) = delete;

    [[nodiscard]] bool open(QString *error);
    // Writes the recipe's document and picture; false with the reason on a write failure.
    // A carried picture that is no picture is left out and told in `lostPicture`.
    [[nodiscard]] bool add(const ImportedRecipe &recipe, int group, QString *error,
                           QString *lostPicture = nullptr);

    const std::vector<StagedRecipe> &recipes() const { return m_recipes; }
    // The staged document's bytes, from memory or read into `buffer` from the staging
    // folder; nothing, with the reason, when it cannot be read back.
    std::optional<std::string_view> document(const StagedRecipe &recipe, std::string &buffer,
                                             QString *error) const;
    // Where a picture was staged.
    std::filesystem::path pictureOf(const StagedRecipe &recipe) const;
    const std::filesystem::path &folder() const { return m_folder; }

private:
    bool writeComposed(const ImportedRecipe &recipe, StagedRecipe &staged, QString *error);
    bool holdDocument(std::string document, StagedRecipe &staged, QString *error);
    bool writeCarried(const CarriedRecipe &carried, StagedRecipe &staged, QString *error,
                      QString *lostPicture);

    const platform::InstallPaths &m_paths;
    StagingFolder m_staging; // removed with everything in it when the staging ends
    std::filesystem::path m_folder;
    std::vector<StagedRecipe> m_recipes;
    int m_counter = 0;
    std::size_t m_memoryForDocuments;
    std::size_t m_heldBytes = 0;
    int m_spillFile = -1; // the documents beyond the memory bound, one after the other
    std::uint64_t m_spillSize = 0;    // including the buffer's
    std::string m_spillBuffer;        // the last of them, written a megabyte at a time
};

struct ImportOptions
{
    // Where a recipe goes that is left without a category (Windows-1252).
    std::string category = std::string(defaultImportCategory);
    CategoryChoice categories; // which of the recipes' categories come in
    text::CommitCheck commitCheck;                             // tests break writes with it
    // Asked before each recipe is put in place and before the index is published; true
    // undoes everything and leaves the notebook as it was.
    std::function<bool()> cancelled;
    // How long the commit waits for another program changing the notebook.
    std::chrono::milliseconds lockWait = NotebookLock::defaultWait;
};

struct RecipeOutcome
{
    enum class Result { Imported, Skipped };
    Result result = Result::Imported;
    int group = 0;
    int line = 0;
    std::string name; // as stored (Windows-1252)
    QString reason;   // why skipped
};

struct CommitResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // why nothing was imported
    int imported = 0;
    std::vector<RecipeOutcome> outcomes; // one per staged recipe, in order
    std::vector<std::string> newCategories; // given and not in the notebook before
    // Documents the search index could not read, or a search index left for rebuilding.
    std::vector<std::string> searchProblems;
};

// Imports the staged recipes into the notebook as one change under its lock: the index is
// read again under the lock, names and file keys settled against what is there then, the
// index published once, the search index brought up to date and the reload message written.
CommitResult commitImport(const platform::InstallPaths &paths, const ImportStaging &staging,
                          const ImportOptions &options);

} // namespace notebook::import
