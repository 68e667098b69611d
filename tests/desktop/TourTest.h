// Tours (scripts/tours/NAME.txt) played as CI plays them: the built program, headless in virtual
// time, from a fresh folder, against a fresh dev server in this process whose threads answer it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/devserver/DevServerFixture.h"

class TourTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("vantor-tour-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_dir);
        DevServerFixture::TearDown();
    }

    static std::string tourFile(const std::string& name) {
        return std::string(VANTOR_SOURCE_DIR) + "/scripts/tours/" + name + ".txt";
    }

    // Plays the tour to its end (exit 0) and checks that every "shot" line wrote a picture that is
    // more than a blank frame. Returns the number of shots.
    size_t playTour(const std::string& name) {
        std::ofstream(m_dir / "settings.json") << server->clientSettings();
        const std::string command =
            "cd " + m_dir.string() + " && " + VANTOR_BUILD_DIR +
            "/vantor --headless --fast --settings settings.json --data data --script " + tourFile(name) +
            " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (!pipe) return 0;
        std::string output;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

        std::set<std::string> expected;
        std::ifstream tour(tourFile(name));
        for (std::string line; std::getline(tour, line);)
            if (line.rfind("shot ", 0) == 0) expected.insert(line.substr(5));
        // For a look at them: VANTOR_TOUR_SHOTS=folder keeps the screenshots there.
        const char* keep = std::getenv("VANTOR_TOUR_SHOTS");
        if (keep) std::filesystem::create_directories(keep);
        for (const auto& shot : expected) {
            const auto file = m_dir / shot;
            EXPECT_TRUE(std::filesystem::exists(file)) << shot << "\n" << output;
            if (std::filesystem::exists(file)) {
                EXPECT_GT(std::filesystem::file_size(file), 10000u) << shot;
                if (keep)
                    std::filesystem::copy_file(file, std::filesystem::path(keep) / (name + "-" + shot),
                                               std::filesystem::copy_options::overwrite_existing);
            }
        }
        return expected.size();
    }

    std::filesystem::path m_dir;
};
