// The recipe index loader and every record it answers, on any bytes.

#include "FuzzInstall.h"

#include "store/Messages.h"
#include "store/TReceitas.h"

#include <cstddef>
#include <cstdint>

namespace {

class Silent : public store::Messages
{
public:
    void showMessage(std::string_view) override {}
    void requestExit() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::writeFile(fuzz::installDir() / "dados/rdg/index.rdg",
                    std::string_view(reinterpret_cast<const char *>(data), size));
    Silent messages;
    store::TReceitas recipes(fuzz::installDir(), messages);
    if (!recipes.load().ok()) {
        return 0;
    }
    std::size_t touched = 0;
    for (unsigned i = 0; i < recipes.getCount(); ++i) {
        const store::TReceita &recipe = recipes.getRecipe(static_cast<int>(i));
        touched += recipe.getName().size();
        for (int c = 0; c <= recipe.countCategories(); ++c) { // one past the end too
            touched += recipe.getCategory(c, messages).size();
        }
        for (int o = 0; o < recipe.countRichTexts(); ++o) {
            touched += recipe.getRichText(o).size();
        }
        for (int o = 0; o < recipe.countImages(); ++o) {
            touched += recipe.getImage(o).size();
        }
        touched += static_cast<std::size_t>(recipes.indexOfName(recipe.getName()));
    }
    return touched == static_cast<std::size_t>(-1) ? 1 : 0;
}
