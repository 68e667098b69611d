#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun runVantor(const std::string& arguments) {
    const std::string command = std::string(VANTOR_BUILD_DIR) + "/vantor " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class VantorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vantor-program-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(VantorProgram, StartsHeadlessWithTheDisplaySetUpAndStopsCleanly) {
    ProgramRun run = runVantor("--headless --seconds 0.3 --data " + (m_dir / "data").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("view \"VNTR\" 1280x720, exact fit, 60 Hz"), std::string::npos) << run.output;
    // The stored settings live in the data folder it was given.
    EXPECT_TRUE(fs::exists(m_dir / "data")) << run.output;
}

TEST_F(VantorProgram, BadSettingsFileIsAClearErrorNotACrash) {
    struct Case {
        std::string content;
        const char* says;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {"{}", "configHostPrimary"},
    };
    for (const auto& c : cases) {
        const auto file = m_dir / "settings.json";
        std::ofstream(file) << c.content;
        ProgramRun run = runVantor("--headless --seconds 0 --settings " + file.string() + " --data " +
                                   (m_dir / "data").string());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("settings file"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    ProgramRun missing = runVantor("--seconds 0 --settings " + (m_dir / "none.json").string());
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("cannot read the file"), std::string::npos) << missing.output;
}

TEST_F(VantorProgram, UnknownOptionShowsTheUsage) {
    ProgramRun run = runVantor("--no-such-option");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("unknown option --no-such-option"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("usage: vantor"), std::string::npos);
}

}  // namespace
