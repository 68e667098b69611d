// The tours' pictures are drawn with the fonts the build's assets carry (from the Debian packages
// scripts/setup installs). Without them the program says which font it could not open: the line the
// tour tests look for, so that a missing font fails by name and not as changed pictures.
#include "tests/desktop/TourTest.h"

namespace {

using TourFonts = TourTest;

TEST_F(TourFonts, AMissingFontIsNamedInTheOutputTheTourTestsRead) {
    const auto assets = m_dir / "assets";
    std::filesystem::create_directories(assets / "fonts");
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VANTOR_BUILD_DIR) + "/assets"))
        if (entry.path().filename() != "fonts")
            std::filesystem::create_symlink(entry.path(), assets / entry.path().filename());
    std::ofstream(m_dir / "look.txt") << "wait 2\nshot look.png\n";
    const std::string output = playScript("look.txt", "--assets assets");
    EXPECT_NE(output.find("Font: cannot open \"fonts/"), std::string::npos) << output;
}

}  // namespace
