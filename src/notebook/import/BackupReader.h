#pragma once

// Another notebook's backup file, merged rather than restored: its recipes come in as
// recipes carried byte for byte. A backup cut short or damaged is refused whole, as the
// restore refuses it; a recipe whose document is missing is skipped.

#include "notebook/import/RecipeReader.h"

#include <string>

namespace container {
class ContainerReader;
}

namespace notebook::import {

class BackupReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;

    // The same over bytes in memory.
    static ReadSummary readBytes(std::string bytes, const QString &source, const RecipeSink &sink);

private:
    static ReadSummary readOpened(container::ContainerReader &reader, std::uint64_t size,
                                  const QString &source, const RecipeSink &sink);
};

} // namespace notebook::import
