/*
 * Checks how asset names become file paths under a root, and which of those files can be found and
 * read. The root is shared by the whole program, so each test sets its own and puts the empty one
 * back. The path cases compare text alone and need no files; the other tests create theirs in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/base/Assets.h"
#include "engine/storage/TempFolder.h"

namespace engine {
namespace {

struct PathCase {
    std::string name;
    std::string root;
    std::string asset;
    std::string path;
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class AssetPath : public ::testing::TestWithParam<PathCase> {
protected:
    // Runs after a failed check too, so no case leaves its root to the next.
    void TearDown() override { Assets::setRoot(""); }
};

TEST_P(AssetPath, MapsTheNameTheCodeUsesToItsFile) {
    const PathCase& c = GetParam();
    Assets::setRoot(c.root);
    EXPECT_EQ(Assets::path(c.asset), c.path);
}

// A .plist name leads to .atlas.json beside it, a .csb name to .layout.json below "layouts". An
// absolute name ignores the root and gets no "layouts" folder, but its ending is still replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetPath,
    ::testing::Values(PathCase{"Image", "/game/assets", "items.png", "/game/assets/items.png"},
                      PathCase{"InAFolder", "/game/assets", "sound/win.mp3", "/game/assets/sound/win.mp3"},
                      PathCase{"RootWithSlash", "/game/assets/", "bit.png", "/game/assets/bit.png"},
                      PathCase{"FontWithSpaces", "assets", "fonts/UTM Bebas.ttf",
                               "assets/fonts/UTM Bebas.ttf"},
                      PathCase{"AtlasByItsOldName", "/a", "items.plist", "/a/items.atlas.json"},
                      PathCase{"AtlasInAFolder", "/a", "popup/hieuung.plist", "/a/popup/hieuung.atlas.json"},
                      PathCase{"AtlasByItsFileName", "/a", "items.atlas.json", "/a/items.atlas.json"},
                      PathCase{"OnlyTheEndingCounts", "/a", "my.plist.png", "/a/my.plist.png"},
                      PathCase{"NoRoot", "", "items.png", "items.png"},
                      PathCase{"Absolute", "/a", "/usr/share/fonts/x.ttf", "/usr/share/fonts/x.ttf"},
                      PathCase{"AbsoluteAtlas", "/a", "/tmp/t/items.plist", "/tmp/t/items.atlas.json"},
                      PathCase{"LayoutByItsOldName", "/a", "Dialog.csb", "/a/layouts/Dialog.layout.json"},
                      PathCase{"LayoutInAFolder", "/a", "popup/Top.csb", "/a/layouts/popup/Top.layout.json"},
                      PathCase{"AbsoluteLayout", "/a", "/tmp/t/Dialog.csb", "/tmp/t/Dialog.layout.json"}),
    [](const auto& info) { return info.param.name; });

TEST(Assets, ExistsOnlyForFilesUnderTheRoot) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("popup"));
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // looked up.
    std::ofstream(folder.file("popup/hieuung.atlas.json")) << "{}";
    Assets::setRoot(folder.path());
    // Asked for by its .plist name, though the file on disk is the .atlas.json one: the check goes
    // through the same mapping.
    EXPECT_TRUE(Assets::exists("popup/hieuung.plist"));
    EXPECT_FALSE(Assets::exists("popup/other.plist"));
    EXPECT_FALSE(Assets::exists("popup"));  // a folder is not an asset
    Assets::setRoot("");
}

TEST(Assets, ReadGivesTheBytesOfFilesOnly) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("popup"));
    // The length is given because the bytes contain a zero, which would otherwise end the string
    // early. Binary mode keeps them unchanged.
    std::ofstream(folder.file("popup/a.png"), std::ios::binary) << std::string("\x89PNG\0\x01", 6);
    std::ofstream(folder.file("empty.png")) << "";
    // Named as an atlas file, so that "folder.plist" maps to something that exists but cannot be
    // read as a file.
    std::filesystem::create_directories(folder.file("folder.atlas.json"));
    Assets::setRoot(folder.path());
    struct Case {
        const char* name;
        // Empty means nothing could be read, which differs from an empty string, the content of an
        // empty file.
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"popup/a.png", std::string("\x89PNG\0\x01", 6)},
        {"empty.png", std::string()},
        {"missing.png", std::nullopt},
        {"popup", std::nullopt},         // a folder
        {"folder.plist", std::nullopt},  // an atlas name whose file is a folder
        {"", std::nullopt},              // the root itself
        {"/dev/zero", std::nullopt},     // a device would never end
    };
    // "/dev/zero" is absolute, so it bypasses the root and reaches the device itself; a read that
    // did not refuse it would hang here.
    for (const auto& c : cases)
        EXPECT_EQ(Assets::read(c.name), c.bytes) << c.name;
    Assets::setRoot("");
}

}  // namespace
}  // namespace engine
