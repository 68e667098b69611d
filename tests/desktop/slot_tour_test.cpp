// The slot tour (scripts/tours/slot.txt) played as a player would: the built program, headless, in
// virtual time (which waits for the HTTP replies and for the game hub's replies to its calls),
// against a fresh dev server in this process that was told beforehand what every spin plays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/devserver/DevServerFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kTour = std::string(VANTOR_SOURCE_DIR) + "/scripts/tours/slot.txt";

class SlotTour : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        m_dir = fs::temp_directory_path() / ("vantor-slot-tour-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        DevServerFixture::TearDown();
    }

    fs::path m_dir;
};

TEST_F(SlotTour, PlaysTheQueuedOutcomesToTheEndAndLeavesItsScreenshots) {
    // The try room's three spins take anyone's; demo1's: the line win, the big win, the jackpot,
    // then what auto spin plays, so that no free-spin series or bonus holds the screen.
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lose,lines,lose").status, 200);
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lines,bigwin,jackpot,lines,lose,lose,lose&account=demo1")
                  .status,
              200);
    std::ofstream(m_dir / "settings.json") << server->clientSettings();
    const std::string command = "cd " + m_dir.string() + " && " + VANTOR_BUILD_DIR +
                                "/vantor --headless --fast --settings settings.json --data data --script " +
                                kTour + " 2>&1";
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

    // Every "shot" of the tour wrote its picture, and a picture is more than a blank frame.
    std::set<std::string> expected;
    std::ifstream tour(kTour);
    for (std::string line; std::getline(tour, line);)
        if (line.rfind("shot ", 0) == 0) expected.insert(line.substr(5));
    ASSERT_GE(expected.size(), 8u);
    for (const auto& name : expected) {
        const fs::path shot = m_dir / name;
        ASSERT_TRUE(fs::exists(shot)) << name << "\n" << output;
        EXPECT_GT(fs::file_size(shot), 10000u) << name;
    }
}

}  // namespace
