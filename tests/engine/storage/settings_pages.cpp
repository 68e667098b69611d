/*
 * Reads settings rows straight from the bytes of a database file and checks that each comes back
 * exactly as stored or not at all. A helper has StoredSettings write a real file and returns its
 * bytes, which the tests pass to `rowsOnLeafPages` whole or cut short and compare with `kValues`.
 * Bytes that hold no settings must give no rows.
 */
#include "engine/storage/SettingsPages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "TempFolder.h"
#include "engine/storage/StoredSettings.h"

namespace engine::storage {
namespace {

// Equality covers all three members, so the one a row does not use must stay at its default: 0
// beside a text, an empty text beside an integer.
struct Value {
    bool isInteger;
    int64_t integer;
    std::string text;
    bool operator==(const Value&) const = default;
};

// A settings file holding every kind of value the settings write, texts long enough to spill onto
// overflow pages among them; returns its bytes.
std::string settingsFile(const std::map<std::string, Value>& values) {
    TempFolder folder;
    {
        StoredSettings settings;
        EXPECT_TRUE(settings.open(folder.path()));
        for (const auto& [key, value] : values) {
            if (value.isInteger) {
                EXPECT_TRUE(settings.setInt(key, static_cast<int>(value.integer)));
            } else {
                EXPECT_TRUE(settings.setString(key, value.text));
            }
        }
    }  // closed: the journal is folded into the file
    std::ifstream in(folder.file(StoredSettings::kDatabaseFile), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The longest text has 70003 bytes, more than SQLite's largest page of 65536, so it spills
// whatever the page size. The "end" marks show that the tail is read too. The smallest int is
// written as a subtraction because 2147483648 does not fit an int.
const std::map<std::string, Value> kValues = {
    {"zero", {true, 0, ""}},
    {"one", {true, 1, ""}},
    {"small", {true, -7, ""}},
    {"wide", {true, 2147483647, ""}},
    {"negative", {true, -2147483647 - 1, ""}},
    {"empty", {false, 0, ""}},
    {"name", {false, 0, "người chơi"}},
    {"long", {false, 0, std::string(5000, 'x') + "end"}},
    {"longer", {false, 0, std::string(70000, 'y') + "end"}},
};

TEST(SettingsPages, AWholeFileGivesEveryRowAsStored) {
    const std::string bytes = settingsFile(kValues);
    std::map<std::string, Value> found;
    for (const PageRow& row : rowsOnLeafPages(bytes)) {
        // `emplace` reports false for a key already present, so a row returned twice fails here.
        EXPECT_TRUE(found.emplace(row.key, Value{row.isInteger, row.integer, row.text}).second) << row.key;
    }
    EXPECT_EQ(found.size(), kValues.size());
    for (const auto& [key, value] : kValues) {
        ASSERT_TRUE(found.count(key)) << key;
        EXPECT_TRUE(found.at(key) == value) << key;
    }
}

TEST(SettingsPages, AnyCutOrForeignBytesGiveOnlyRowsAsStored) {
    const std::string bytes = settingsFile(kValues);
    // 331 is odd and page sizes are powers of two, so the cuts drift through the pages instead of
    // falling on their boundaries each time.
    for (size_t length = 0; length <= bytes.size(); length += 331) {
        for (const PageRow& row : rowsOnLeafPages(std::string_view(bytes).substr(0, length))) {
            ASSERT_TRUE(kValues.count(row.key)) << length << ": " << row.key;
            EXPECT_TRUE((Value{row.isInteger, row.integer, row.text} == kValues.at(row.key)))
                << length << ": " << row.key;
        }
    }
    // The explicit length 16 keeps the zero byte that ends the SQLite header string. A plain
    // literal would stop before it.
    for (const std::string& foreign : {std::string(), std::string("SQLite format 3"), std::string(8192, '\0'),
                                       std::string("SQLite format 3\0", 16) + std::string(8176, '\x0a')}) {
        EXPECT_TRUE(rowsOnLeafPages(foreign).empty()) << foreign.size();
    }
}

}  // namespace
}  // namespace engine::storage
