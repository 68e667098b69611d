// The system's folders and the engine include nothing of a platform's glue (desktop/, android/):
// the phone build compiles them without desktop/, and the harness's natives are test code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Spliced into the regex as the body of a group, so a further folder is added as another "|name"
// and nothing else changes.
const char* const kPlatformFolders = "desktop|android";

// Every `#include` of a platform folder's file under `root`, as "FILE:LINE: TEXT".
std::vector<std::string> platformIncludes(const fs::path& root) {
    // Static, so the pattern is compiled once for all scanned folders. The anchor at the line
    // start passes over an include quoted inside a // comment, the repeated "../" group catches
    // relative paths, and the final slash demands the whole folder name: "desktop/Program.h"
    // matches, "desktopish/a.h" does not.
    static const std::regex include(std::string(R"(^\s*#\s*include\s*["<](\.\./)*()") + kPlatformFolders +
                                    ")/");
    std::vector<std::string> found;
    // This iterator throws when the root cannot be opened, so callers make sure the folder exists
    // first.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (std::regex_search(line, include))
                found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

TEST(IncludeScan, TheSystemAndTheEngineIncludeNoPlatformGlue) {
    for (const char* folder :
         {"app", "net", "rules", "account", "lobby", "slot", "minigames", "topup", "ui", "engine"}) {
        const fs::path root = fs::path(VANTOR_SOURCE_DIR) / folder;
        // Stops the test at a renamed or removed folder, which has to be updated in the list
        // above.
        ASSERT_TRUE(fs::is_directory(root)) << root;
        EXPECT_EQ(platformIncludes(root), std::vector<std::string>()) << folder;
    }
}

TEST(IncludeScan, FindsEveryFormOfAPlatformIncludeAndNothingElse) {
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("vantor-include-scan-" + std::to_string(::getpid()));
    fs::create_directories(root / "lobby");
    struct Case {
        const char* line;
        bool found;
    } cases[] = {
        {"#include \"desktop/DesktopHost.h\"", true},
        {"#include <desktop/Options.h>", true},
        {"  #  include \"android/harness/Natives.h\"", true},
        {"#include \"android/jni/PhoneHost.h\"", true},
        {"#include \"../desktop/Program.h\"", true},
        {"// the desktop/ host logs it: #include \"desktop/DesktopHost.h\"", false},
        {"#include \"app/HostMessages.h\"", false},
        {"#include \"engine/host/Bridge.h\"", false},
        {"#include \"lobby/desktopish.h\"", false},
    };
    for (const auto& c : cases) {
        {
            // Truncating leaves only this case's line in the file, and the inner scope closes the
            // stream so that the text is on disk before the scan reads it.
            std::ofstream out(root / "lobby" / "Screen.cpp", std::ios::trunc);
            out << "#include \"lobby/Screen.h\"\n" << c.line << "\n";
        }
        const auto found = platformIncludes(root);
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.line;
        if (c.found && found.size() == 1) {
            // The case's line is written second, after a harmless include, so this also proves
            // that numbering starts at 1.
            EXPECT_NE(found[0].find("Screen.cpp:2: "), std::string::npos) << found[0];
        }
    }
    // A header counts as a source file does; other files do not.
    { std::ofstream(root / "lobby" / "Screen.h") << "#include \"desktop/Options.h\"\n"; }
    { std::ofstream(root / "lobby" / "notes.md") << "#include \"desktop/Options.h\"\n"; }
    // Screen.cpp still holds the last case, which does not match, so the one hit comes from
    // Screen.h.
    EXPECT_EQ(platformIncludes(root).size(), 1u);
    fs::remove_all(root);
}

}  // namespace
