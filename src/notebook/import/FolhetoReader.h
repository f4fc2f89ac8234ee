#pragma once

// A received Folheto: a self-executing recipe, or any program file carrying the two
// entries the export appends (the picture "pnlm_img1" and the document "pnlm_rtf1"). Its
// picture and document come in byte for byte; the name is the document's first line.

#include "notebook/import/RecipeReader.h"

#include <string>

namespace container {
class ContainerReader;
}

namespace notebook::import {

class FolhetoReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;

    // The same over bytes in memory; `fileName` stands in for a text without a first line.
    static ReadSummary readBytes(std::string bytes, const QString &fileName,
                                 const RecipeSink &sink);

    // A name taken from a document's first line is cut at a word boundary to this many
    // characters: a first paragraph would not fit the lists and the page's header.
    static constexpr int maxNameCharacters = 80;

    // The name a Folheto's document gives its recipe: its first non-empty line, cut as
    // above; empty when the text has none.
    static QString nameFromText(const QString &plainText);

private:
    static ReadSummary readOpened(container::ContainerReader &reader, const QString &source,
                                  const QString &fileName, const RecipeSink &sink);
};

} // namespace notebook::import
