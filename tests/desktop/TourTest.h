// Tours (scripts/tours/NAME.txt) played as CI plays them: the built program, headless in virtual
// time, from a fresh folder, against a fresh dev server in this process whose threads answer it.
// Every shot is compared with its reference picture, tests/goldens/NAME/SHOT (tests/desktop/Golden.h
// tells the tolerance). A shot that differs leaves SHOT-new.png and SHOT-diff.png (the changed
// pixels in red) in golden-diff/NAME/ of the build tree, named in the failure; SHOT.mask beside a
// reference leaves rectangles out (Golden.h). With VANTOR_GOLDEN_UPDATE=1 the shots that differ,
// and the missing ones, become the references (scripts/refresh-goldens), and references no shot
// names any more are removed.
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

#include "tests/desktop/Golden.h"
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
    // The dates the lists show are those of one moment, on every run (2026-12-24 20:00 UTC).
    static constexpr int64_t kTourClock = 1798142400;
    void adjustOptions(devserver::DevOptions& options) override { options.frozenClock = kTourClock; }

    static std::string tourFile(const std::string& name) {
        return std::string(VANTOR_SOURCE_DIR) + "/scripts/tours/" + name + ".txt";
    }

    // Plays the tour to its end (exit 0) and checks that every "shot" line wrote a picture that is
    // more than a blank frame. Returns the number of shots.
    size_t playTour(const std::string& name) {
        // Only this run's differences stay beside the build.
        std::filesystem::remove_all(std::filesystem::path(VANTOR_BUILD_DIR) / "golden-diff" / name);
        const std::string output = playScript(tourFile(name));
        // The fonts are those scripts/setup installs: one missing fails here, not as changed pictures.
        const bool fontsMissing = output.find("Font: cannot open") != std::string::npos;
        EXPECT_FALSE(fontsMissing) << "a font is missing (scripts/setup installs them):\n" << output;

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
                if (!fontsMissing) checkGolden(name, shot, file);
            }
        }
        checkNoStaleGoldens(name, expected);
        return expected.size();
    }

    // Plays the script (and `more` options) in m_dir to its end, expecting exit 0; its output.
    std::string playScript(const std::string& script, const std::string& more = "") {
        std::ofstream(m_dir / "settings.json") << server->clientSettings();
        // The random sources the shots show (the reels' fill, the mini games' cards) seeded alike.
        const std::string command =
            "cd " + m_dir.string() + " && TZ=UTC " + VANTOR_BUILD_DIR +
            "/vantor --headless --fast --seed 1 --settings settings.json --data data " + "--script " +
            script + " " + more + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (!pipe) return "";
        std::string output;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        return output;
    }

    static bool updatingGoldens() {
        const char* update = std::getenv("VANTOR_GOLDEN_UPDATE");
        return update && std::string(update) == "1";
    }
    static std::filesystem::path goldenDir(const std::string& tour) {
        return std::filesystem::path(VANTOR_SOURCE_DIR) / "tests/goldens" / tour;
    }

    // The shot against tests/goldens/TOUR/SHOT; see the top of this file.
    static void checkGolden(const std::string& tour, const std::string& shot,
                            const std::filesystem::path& file) {
        golden::Picture picture, reference;
        std::string error;
        ASSERT_TRUE(golden::readPng(file.string(), picture, error)) << error;
        golden::makeOpaque(picture);  // as the references are kept
        const auto referenceFile = goldenDir(tour) / shot;
        const bool haveReference = std::filesystem::exists(referenceFile);
        // An unreadable reference is one more to write when refreshing.
        if (haveReference && !golden::readPng(referenceFile.string(), reference, error) &&
            !updatingGoldens()) {
            FAIL() << error;
        }
        golden::Mask mask;
        const auto maskFile = std::filesystem::path(referenceFile.string() + ".mask");
        if (std::filesystem::exists(maskFile)) {
            ASSERT_TRUE(golden::readMask(maskFile.string(), mask, error)) << error;
        }
        const golden::Comparison comparison = golden::compare(reference, picture, mask);
        if (comparison.matches()) return;
        if (updatingGoldens()) {
            std::filesystem::create_directories(referenceFile.parent_path());
            EXPECT_TRUE(golden::writePng(referenceFile.string(), picture, error)) << error;
            return;
        }
        const auto diffDir = std::filesystem::path(VANTOR_BUILD_DIR) / "golden-diff" / tour;
        std::filesystem::create_directories(diffDir);
        const std::string stem = std::filesystem::path(shot).stem().string();
        const auto newFile = diffDir / (stem + "-new.png"), diffFile = diffDir / (stem + "-diff.png");
        std::filesystem::copy_file(file, newFile, std::filesystem::copy_options::overwrite_existing);
        if (haveReference) {
            EXPECT_TRUE(
                golden::writePng(diffFile.string(), golden::differencePicture(reference, picture), error))
                << error;
            ADD_FAILURE() << tour << "/" << shot << " differs from " << referenceFile.string() << ": "
                          << comparison.describe() << "\n  new: " << newFile.string()
                          << "\n  difference: " << diffFile.string()
                          << "\n  if the change is meant, scripts/refresh-goldens takes it";
        } else {
            ADD_FAILURE() << tour << "/" << shot << " has no reference " << referenceFile.string()
                          << "\n  new: " << newFile.string() << "\n  scripts/refresh-goldens writes it";
        }
    }

    // A reference that no shot of the tour names is left from a removed or renamed shot.
    static void checkNoStaleGoldens(const std::string& tour, const std::set<std::string>& shots) {
        if (!std::filesystem::is_directory(goldenDir(tour))) return;
        for (const auto& entry : std::filesystem::directory_iterator(goldenDir(tour))) {
            std::string file = entry.path().filename().string();
            // A mask goes with its shot's reference.
            if (entry.path().extension() == ".mask") file = entry.path().stem().string();
            if (shots.count(file)) continue;
            if (updatingGoldens()) {
                std::filesystem::remove(entry.path());
            } else {
                ADD_FAILURE() << entry.path().string() << " is the reference of no shot of the tour " << tour
                              << " (scripts/refresh-goldens removes it)";
            }
        }
    }

    std::filesystem::path m_dir;
};
