// The container reader on any bytes: listing, looking up and reading every entry.

#include "container/ContainerReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    container::ContainerReader reader;
    if (!reader.setBytes(std::string(reinterpret_cast<const char *>(data), size))) {
        return 0;
    }
    std::size_t read = 0;
    for (const container::Entry &entry : reader.entries()) {
        if (const container::Entry *first = reader.find(entry.name)) {
            if (auto content = reader.content(*first)) {
                read += content->size();
            }
        }
    }
    return read == static_cast<std::size_t>(-1) ? 1 : 0;
}
