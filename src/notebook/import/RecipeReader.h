#pragma once

// One input format: reads a file and hands each recipe found to a sink as soon as it is
// complete, so that a large file is never held as recipes all at once.

#include "notebook/import/ImportedRecipe.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace notebook::import {

class RecipeReader
{
public:
    virtual ~RecipeReader() = default;
    virtual ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) = 0;
};

// A kind of file the import reads, as the file dialog lists it.
struct ImportFormat
{
    QString name;
    QStringList extensions; // lower case, without the dot
};

// Every format read, in the order the file dialog lists them.
const std::vector<ImportFormat> &importFormats();

// How much of a file's start is looked at to recognise its format.
inline constexpr std::size_t recognitionBytes = 8 * 1024;

// The reader for a file: another notebook's folder; else chosen by its first bytes (an XML
// file's root element, a text format's header line, a page's <html>, a backup's or a
// program's marks), else by its extension; null for a file no reader takes.
std::unique_ptr<RecipeReader> readerFor(const std::filesystem::path &file);
// The same for a file whose first bytes are `head`.
std::unique_ptr<RecipeReader> readerFor(std::string_view head, const std::filesystem::path &file);

// The name of an XML document's root element (without its prefix), skipping the
// declaration, comments, processing instructions and the DOCTYPE; empty when the bytes do
// not start like XML.
std::string xmlRootName(std::string_view head);

} // namespace notebook::import
