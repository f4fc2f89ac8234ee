/*
 * Builds the text of a synthetic recipe index in memory and touches no file. Every line comes from
 * the store's own line builders, and nothing is random, so the count alone decides the content.
 */
#include "IndexGenerator.h"

#include "store/IndexFormat.h"

namespace bench {

std::string generateIndex(int recipes)
{
    static const char *categories[] = {"Bolos",  "Doces",  "P\xE3\x65s", "Carnes", "Aves",
                                       "Peixes", "Massas", "Saladas",    "Sopas",  "Bebidas"};
    std::string index;
    index.reserve(static_cast<std::size_t>(recipes) * 200);
    for (int i = 0; i < recipes; ++i) {
        const std::string n = std::to_string(i);
        store::index::appendLine(index,
                                 store::index::recipeLine("Receita de teste n\xFAmero " + n));
        // One to three categories, stepping by 3 through the ten names so none repeats: recipe 5
        // takes entries 5, 8 and 1.
        for (int c = 0; c <= i % 3; ++c) {
            store::index::appendLine(index,
                                     store::index::categoryLine(categories[(i + c * 3) % 10]));
        }
        store::index::appendLine(index,
                                 store::index::imageLine("img" + n + ".jpg", 2, 10, "120;90"));
        store::index::appendLine(index, store::index::richTextLine("rtf" + n, 0, 100));
    }
    return index;
}

} // namespace bench
