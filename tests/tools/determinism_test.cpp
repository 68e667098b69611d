// Generating twice gives the same bytes: the build's run and a fresh one must agree file by file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "GeneratedAssets.h"

using namespace assets_test;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(AssetGenerator, GeneratingAgainGivesTheSameBytes) {
    fs::path fresh = fs::temp_directory_path() / ("vantor-assetgen-" + std::to_string(::getpid()));
    fs::remove_all(fresh);
    ASSERT_EQ(std::system((generatorCommand(fresh) + " > /dev/null").c_str()), 0);
    size_t compared = 0;
    std::vector<std::string> differ;
    for (const auto& entry : fs::recursive_directory_iterator(fresh)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), fresh);
        // A file kept in the repository's assets/ replaces the generated one in the build.
        if (fs::exists(sourceAssetsDir() / rel)) continue;
        ++compared;
        if (readAll(entry.path()) != readAll(assetsDir() / rel)) differ.push_back(rel.string());
    }
    fs::remove_all(fresh);
    EXPECT_GT(compared, 200u);
    EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
}
