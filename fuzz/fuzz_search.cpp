// The search-file reader and the search over it, on any bytes: the first byte gives the
// length of the term, the term follows, the rest is the search file.

#include "FuzzInstall.h"

#include "notebook/SearchIndex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t termLength =
        input.empty()
            ? 0
            : std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
    const std::string_view term = input.substr(input.empty() ? 0 : 1, termLength);
    const std::string_view file = input.substr(std::min(input.size(), 1 + termLength));
    fuzz::writeFile(fuzz::installDir() / "dados/rdg/search.rdg", file);

    notebook::SearchIndex index(fuzz::installDir());
    if (!index.load()) {
        return 0;
    }
    std::size_t touched = 0;
    for (std::size_t i = 0; i < index.lineCount(); ++i) {
        touched += index.line(i).size();
    }
    for (const std::string_view t :
         {term, std::string_view("a"), std::string_view(";"), std::string_view("\xE7\xE3o", 3)}) {
        const auto hits = index.search(t);
        touched += notebook::SearchIndex::statusText(hits.size()).size();
        for (const auto &hit : hits) {
            touched += hit.name.size() + hit.category.size();
        }
    }
    return touched == static_cast<std::size_t>(-1) ? 1 : 0;
}
