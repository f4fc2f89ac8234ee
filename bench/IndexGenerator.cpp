#include "IndexGenerator.h"

namespace bench {

std::string generateIndex(int recipes)
{
    static const char *categories[] = {"Bolos",  "Doces",  "P\xE3\x65s", "Carnes", "Aves",
                                       "Peixes", "Massas", "Saladas",    "Sopas",  "Bebidas"};
    std::string index;
    index.reserve(static_cast<std::size_t>(recipes) * 200);
    for (int i = 0; i < recipes; ++i) {
        const std::string n = std::to_string(i);
        index += "[recName];Receita de teste n\xFAmero " + n + ";\r\n";
        for (int c = 0; c <= i % 3; ++c) {
            index += std::string("[catName];") + categories[(i + c * 3) % 10] + ";\r\n";
        }
        index += "[OBJ];[IMAGE];img" + n + ".jpg;2;10;120;90;\r\n";
        index += "[OBJ];[RICHTEXT];rtf" + n + ";0;100;pagewidth;textheight;\r\n";
    }
    return index;
}

} // namespace bench
