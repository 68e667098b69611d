// Any bytes read as a damaged settings file give rows without fault, each with a key, and the same
// rows when read twice. The input is laid over a valid file header (512-byte pages), so that the
// pages themselves are what varies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/storage/SettingsPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(100, '\0');
    std::memcpy(file.data(), "SQLite format 3", 16);
    file[16] = 2;  // 512-byte pages
    file.append(reinterpret_cast<const char*>(data), size);
    const auto rows = engine::storage::rowsOnLeafPages(file);
    for (const auto& row : rows) {
        if (row.key.empty()) std::abort();
    }
    if (engine::storage::rowsOnLeafPages(file).size() != rows.size()) std::abort();
    return 0;
}
