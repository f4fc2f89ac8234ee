// Another notebook's backup and a received self-executing recipe, read from any bytes by
// both readers: each must refuse the file or hand over whole recipes, never crash.

#include "notebook/import/BackupReader.h"
#include "notebook/import/FolhetoReader.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The program's name is the document's first line: the rich-text reader wants Gui.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    using notebook::import::ImportedRecipe;
    std::size_t touched = 0;
    auto look = [&](ImportedRecipe &&recipe) {
        touched += static_cast<std::size_t>(recipe.name.size() + recipe.categories.size());
        if (recipe.carried) {
            touched += recipe.carried->rtf.size() + recipe.carried->jpeg.size()
                       + recipe.carried->layout.value_or(notebook::import::CarriedLayout{})
                             .sizePair.size();
        }
        return touched % 89 != 7; // now and then the caller stops the reading
    };
    const auto backup =
        notebook::import::BackupReader::readBytes(input, QStringLiteral("fuzz.bkr"), look);
    const auto program =
        notebook::import::FolhetoReader::readBytes(input, QStringLiteral("fuzz"), look);
    touched += static_cast<std::size_t>(backup.error.size() + program.error.size())
               + backup.problems.size() + backup.warnings.size();
    return touched == static_cast<std::size_t>(-1) ? 1 : 0;
}
