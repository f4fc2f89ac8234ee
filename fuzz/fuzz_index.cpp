// The recipe index loader and every record it answers, on any bytes.

#include "FuzzInstall.h"

#include "store/Messages.h"
#include "store/TReceitas.h"
#include "text/Random.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Silent : public store::Messages
{
public:
    void showMessage(std::string_view) override {}
    void requestExit() override {}
};

class Bar : public store::ProgressBar
{
public:
    void setMaximum(int) override {}
    void setPosition(int p) override { m_position = p; }
    int position() const override { return m_position; }

private:
    int m_position = 0;
};

// The loading window's picture is always one of the notebook's own picture folder.
class Splash : public store::SplashImage
{
public:
    void showPicture(const std::filesystem::path &picture) override
    {
        if (picture.parent_path() != fuzz::installDir() / "dados/rdg/img" || !picture.has_filename()
            || picture.filename() == ".." || picture.filename() == ".") {
            std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::writeFile(fuzz::installDir() / "dados/rdg/index.rdg",
                    std::string_view(reinterpret_cast<const char *>(data), size));
    Silent messages;
    store::TReceitas recipes(fuzz::installDir(), messages);
    Bar bar;
    Splash splash;
    text::Random random([] { return std::int64_t{42}; });
    recipes.setProgressDisplay(&splash, &bar, &random);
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
