#include "StoreCommands.h"

#include "store/Messages.h"
#include "store/TReceitas.h"
#include "text/Cp1252.h"

#include <cstdio>
#include <string>

namespace pnlm {

namespace {

bool loadNotebook(store::TReceitas &recipes)
{
    const text::Status status = recipes.load();
    if (!status) {
        fail(status.message());
        return false;
    }
    return true;
}

void writeLine(std::string &buffer)
{
    buffer.push_back('\n');
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
}

} // namespace

int listRecipes(const Context &context)
{
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (!loadNotebook(recipes)) {
        return 1;
    }
    std::string out;
    for (unsigned n = 0; n < recipes.getCount(); ++n) {
        const store::TReceita &recipe = recipes.getRecipe(static_cast<int>(n));
        std::string line = std::to_string(n) + '\t' + text::cp1252ToUtf8(recipe.getName()) + '\t';
        const auto &categories = recipe.getCategories();
        for (std::size_t i = 0; i < categories.size(); ++i) {
            if (i > 0) {
                line += ", ";
            }
            line += text::cp1252ToUtf8(categories[i]);
        }
        out += line;
        out += '\n';
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int listCategories(const Context &context)
{
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (!loadNotebook(recipes)) {
        return 1;
    }
    for (const auto &category : recipes.getCategories()) {
        std::string line = text::cp1252ToUtf8(category);
        writeLine(line);
    }
    return 0;
}

int countRecipes(const Context &context)
{
    store::TReceitas recipes(context.installDir, context.services.messages);
    if (!loadNotebook(recipes)) {
        return 1;
    }
    std::string line = std::to_string(recipes.getCount());
    writeLine(line);
    return 0;
}

} // namespace pnlm
