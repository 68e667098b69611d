// Reading the settings' rows straight from the pages of a damaged SQLite file, for what SQLite
// itself can no longer reach: a file cut short or overwritten in part loses the pages that lead to
// the rows (the tree's inner pages sit wherever they were made), yet the pages that hold the rows
// mostly survive. Only the file's own bytes are read, never its journal. SQLite keeps no checksum
// of a page: a page overwritten in part may give wrong values for the rows it held there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::storage {

struct PageRow {
    std::string key;
    bool isInteger = false;
    int64_t integer = 0;
    std::string text;
};

// Every (key, value) row found whole on a leaf page of a table without row ids holding a text key
// and an integer or text value, as StoredSettings' table is, in page order. A page or cell that does
// not read as such is skipped. Nothing for bytes that are not an SQLite file.
std::vector<PageRow> rowsOnLeafPages(std::string_view file);

}  // namespace engine::storage
