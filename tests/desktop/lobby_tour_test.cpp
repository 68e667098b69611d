// The lobby tour that scripts/run plays on a machine without a display, played here as CI would:
// the built program, headless in virtual time, against a fresh dev server in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/devserver/DevServerFixture.h"

namespace {

namespace fs = std::filesystem;

class LobbyTour : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        m_dir = fs::temp_directory_path() / ("vantor-lobby-tour-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        DevServerFixture::TearDown();
    }

    fs::path m_dir;
};

TEST_F(LobbyTour, PlaysToTheEndAndLeavesItsScreenshots) {
    std::ofstream(m_dir / "settings.json") << server->clientSettings();
    const std::string command = "cd " + m_dir.string() + " && " + VANTOR_BUILD_DIR +
                                "/vantor --headless --fast --settings settings.json --data data --script " +
                                VANTOR_SOURCE_DIR + "/scripts/tours/lobby.txt 2>&1";
    // The server answers on this process's threads while the program runs.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    // Every "shot" line of the tour wrote its picture.
    int expected = 0;
    std::ifstream tour(std::string(VANTOR_SOURCE_DIR) + "/scripts/tours/lobby.txt");
    for (std::string line; std::getline(tour, line);)
        expected += line.rfind("shot ", 0) == 0;
    ASSERT_GT(expected, 0);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        if (entry.path().extension() != ".png") continue;
        ++shots;
        EXPECT_GT(fs::file_size(entry.path()), 10000u) << entry.path();
    }
    EXPECT_EQ(shots, expected) << output;
}

}  // namespace
