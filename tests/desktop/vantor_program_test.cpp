// The vantor program itself, run as a player or a script would run it.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/FrameDifference.h"
#include "tests/desktop/ProgramRun.h"
#include "tests/desktop/VirtualXServer.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ProgramRun;

// Runs the built program through the shell; `environment` is prepended ("NAME=value ...").
ProgramRun runVantor(const std::string& arguments, const std::string& environment = "") {
    // The assignments stand before the command, so the shell sets them for this one run. Standard
    // error is joined to standard output, which lets the tests look for logs and errors in a
    // single string.
    return testsupport::runCommand(environment + " " + std::string(VANTOR_BUILD_DIR) + "/vantor " +
                                   arguments + " 2>&1");
}

// A decoded screenshot; one that could not be read has zero width and height and no pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // ARGB, rows from the top
    // Unchecked: x and y must lie inside the picture. In one 1280 wide, (10, 2) is element 2 *
    // 1280 + 10 = 2570.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Returns an empty picture when the file is missing or cannot be decoded, so callers check the
// width before they look at pixels. Converting to one format makes the pixels of any two files
// comparable as plain numbers.
Picture readPng(const fs::path& file) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return picture;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return picture;
    picture.width = argb->w;
    picture.height = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        // The pitch is in bytes and may be larger than four times the width, so the rows are
        // copied one by one, without their padding.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return picture;
}

// An unreadable file gives 0, so a check for more than 1000 colours fails on it too.
size_t distinctColours(const Picture& picture) {
    return std::set<uint32_t>(picture.pixels.begin(), picture.pixels.end()).size();
}

// Pixels of the rectangle (top-left origin, as in the file) that differ between two pictures.
size_t differences(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    // The right and bottom edges are not counted: 80 to 380 by 350 to 390 is 300 * 40 = 12000
    // pixels. The rectangle must lie inside both pictures, as at() does not check.
    size_t count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += a.at(x, y) != b.at(x, y);
    return count;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets an empty folder for its data, scripts and screenshots, so nothing stored by one
// run reaches another test; runs within a test share it.
class VantorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time apart. Removing
        // the folder first clears what an earlier process with the same id may have left.
        m_dir = fs::temp_directory_path() /
                ("vantor-program-" + std::to_string(::getpid()) + "-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The result goes into a shell command without quotes, so the names given here must hold no
    // blanks or shell characters.
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string dataOption() const { return " --data " + path("data"); }
    // The stream is a temporary that closes at the end of its statement, so the script is complete
    // on disk before the program is started with its path.
    std::string writeScript(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir / name) << text;
        return path(name);
    }
    // The gallery, headless, in virtual time, driven by `script`.
    ProgramRun runGalleryScript(const std::string& script, const std::string& name = "script.txt") const {
        return runVantor("--show-layout Gallery.csb --headless --fast --script " + writeScript(name, script) +
                         dataOption());
    }

    fs::path m_dir;
};

TEST_F(VantorProgram, StartsHeadlessWithTheDisplaySetUpAndStopsCleanly) {
    ProgramRun run = runVantor("--headless --seconds 0.3" + dataOption());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "view \"VNTR\" 1280x720, exact fit, 60 Hz, headless")) << run.output;
    // The stored settings live in the data folder it was given.
    EXPECT_TRUE(fs::exists(m_dir / "data")) << run.output;
}

// One line, once the first frame is up, with the stages that led to it.
TEST_F(VantorProgram, LogsItsStartUpTimeOnceWithTheStages) {
    // Even a run of zero seconds has to draw its first frame, and so has to log the line.
    ProgramRun run = runVantor("--headless --seconds 0" + dataOption());
    EXPECT_EQ(run.status, 0) << run.output;
    // The second search starts one character past the first hit, so it finds only a repeated line.
    const size_t at = run.output.find("vantor: first frame ");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("vantor: first frame ", at + 1), std::string::npos) << run.output;
    // Cuts the line out up to its end; without a line break the count is huge and substr stops at
    // the end of the output.
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    for (const char* part :
         {" ms after exec, ", " ms after main (", "data ", "first scene ", "renderer ", "first frame "})
        EXPECT_TRUE(contains(line, part)) << part << " in " << line;
}

// The first screen's pictures are noted in the data folder for the next start, which decodes them
// ahead and starts alike; a layout shown for review notes nothing.
TEST_F(VantorProgram, NotesTheFirstScreensPicturesForTheNextStart) {
    const fs::path noted = m_dir / "data" / "first-screen-pictures.txt";
    // A file that is not there reads as an empty string, which the count of names below then
    // refuses.
    auto read = [&] {
        std::ifstream in(noted);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    // The layout run has to come first: the folder is still fresh, so a list found after it could
    // only be its own.
    ProgramRun layout = runVantor("--headless --show-layout Gallery.csb --seconds 0" + dataOption());
    ASSERT_EQ(layout.status, 0) << layout.output;
    EXPECT_FALSE(fs::exists(noted)) << "a layout for review is not the game's first screen";
    ProgramRun first = runVantor("--headless --seconds 0" + dataOption());
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string names = read();
    std::istringstream lines(names);
    size_t count = 0;
    // The names must be relative and stay inside the assets: no leading slash and no "..". The
    // count goes up in the loop's header, once for each line.
    for (std::string name; std::getline(lines, name); ++count) {
        EXPECT_FALSE(name.empty() || name.front() == '/' || contains(name, ".."))
            << "an asset name: " << name;
        EXPECT_TRUE(name.ends_with(".png") || name.ends_with(".jpg")) << name;
    }
    EXPECT_GT(count, 5u) << names;
    // This run starts with the list the first one left in the same data folder. It must write the
    // same list again and still draw a full picture.
    ProgramRun second = runVantor("--headless --screenshot " + path("second.png") + dataOption());
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(read(), names) << "the same first screen notes the same pictures";
    EXPECT_GT(distinctColours(readPng(path("second.png"))), 1000u);
}

// The first content is not JSON at all; the second is valid JSON without a required key, and the
// message must name that key. Both end with status 2 and mention the settings file.
TEST_F(VantorProgram, BadSettingsFileIsAClearErrorNotACrash) {
    struct Case {
        std::string content;
        const char* says;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {"{}", "configHostPrimary"},
    };
    // Opening the file for writing empties it, so each case replaces the content of the one
    // before.
    for (const auto& c : cases) {
        const auto file = m_dir / "settings.json";
        std::ofstream(file) << c.content;
        ProgramRun run = runVantor("--headless --seconds 0 --settings " + file.string() + dataOption());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(contains(run.output, "settings file")) << run.output;
        EXPECT_TRUE(contains(run.output, c.says)) << run.output;
    }
    ProgramRun missing = runVantor("--headless --seconds 0 --settings " + path("none.json"));
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_TRUE(contains(missing.output, "cannot read the file")) << missing.output;
}

TEST_F(VantorProgram, BadCommandLineShowsTheUsage) {
    // One case for each kind of mistake: an unknown option, a value that is not a number, an
    // option without its value and a value outside the known ones. The redirection that follows
    // "--script" is taken by the shell, so the program really sees no value.
    for (const char* arguments : {"--no-such-option", "--seconds soon", "--script", "--renderer vulkan"}) {
        ProgramRun run = runVantor(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(contains(run.output, "usage: vantor")) << run.output;
    }
    EXPECT_TRUE(contains(runVantor("--no-such-option").output, "unknown option --no-such-option"));
    // From here the options themselves are well formed but name something that does not exist. The
    // status is 2 as well, and the message must say which thing was not found.
    ProgramRun missing = runVantor("--headless --script " + path("none.txt") + dataOption());
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_TRUE(contains(missing.output, "cannot read the script")) << missing.output;
    ProgramRun noLayout =
        runVantor("--headless --show-layout NoSuch.csb --screenshot " + path("x.png") + dataOption());
    EXPECT_EQ(noLayout.status, 2) << noLayout.output;
    EXPECT_TRUE(contains(noLayout.output, "cannot show the layout NoSuch.csb")) << noLayout.output;
    // A run that could not show its layout must not leave a picture that looks like a result.
    EXPECT_FALSE(fs::exists(path("x.png")));
}

TEST_F(VantorProgram, ShowLayoutWritesAScreenshotOfTheGalleryAndExits) {
    ProgramRun run =
        runVantor("--show-layout Gallery.csb --headless --screenshot " + path("out.png") + dataOption());
    ASSERT_EQ(run.status, 0) << run.output;
    const Picture shot = readPng(path("out.png"));
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    // Pictures, gradients and anti-aliased text: thousands of colours, where a blank frame has one.
    EXPECT_GT(distinctColours(shot), 1000u) << run.output;
    // Far above what a run should need, so that a slow machine passes and only a run that hangs on
    // something fails.
    EXPECT_LT(run.seconds, 20) << "a screenshot run must not wait for anything";
}

TEST_F(VantorProgram, ScriptThatTapsTypesAndChecksTheGalleryPasses) {
    // The script also holds a comment line and an empty line, which must be skipped. The typed
    // text has accented letters and a blank, so it must be taken up to the end of its line;
    // expect-text then reads the real text, although the screen shows it masked. The two shots
    // enclose the actions, so the differences between them come from typing, tapping and dragging.
    const std::string script =
        "# the gallery as it comes up\n"
        "expect-visible pnlLogin\n"
        "expect-visible lbPageNo1\n"
        "expect-text lbLoginTitle Đăng nhập\n"
        "expect-text btnLogin Đăng nhập\n"
        "shot " +
        path("before.png") +
        "\n"
        "\n"
        "type edtPassword mậtkhẩu 1\n"
        "expect-text edtPassword mậtkhẩu 1\n"
        "tap chkAgree\n"
        "drag pgvPages -300 0\n"
        "wait 1\n"
        "expect-hidden pnlNoSuchDialog\n"
        "shot " +
        path("after.png") + "\n";
    ProgramRun run = runGalleryScript(script);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "passed")) << run.output;

    // The widths are asserted before any comparison, because an unreadable shot is empty and at()
    // would read past its end.
    const Picture before = readPng(path("before.png"));
    const Picture after = readPng(path("after.png"));
    ASSERT_EQ(before.width, 1280);
    ASSERT_EQ(after.width, 1280);
    // Each action shows on screen where its widget is (design y up, the file's y down): the
    // masked password in its box, the tick in the check box, the second page in the page view.
    EXPECT_GT(differences(before, after, 80, 350, 380, 390), 100u) << "password box";
    // The box covers 32 * 32 = 1024 pixels; a tick changes only part of them, so more than 50 is
    // enough.
    EXPECT_GT(differences(before, after, 72, 466, 104, 498), 50u) << "check box chkAgree";
    // The area has 380 * 260 = 98800 pixels, and a changed page must alter more than 10000, which
    // a small redraw would not reach.
    EXPECT_GT(differences(before, after, 860, 420, 1240, 680), 10000u) << "page view";
    // The counterpart of the checks above: not one pixel may change in a panel that no command
    // touched.
    EXPECT_EQ(differences(before, after, 450, 410, 830, 690), 0u) << "an untouched panel changed";
}

TEST_F(VantorProgram, FirstFailingCommandEndsTheRunWithItsLineAndWhatWasFound) {
    struct Case {
        std::string failing;
        std::string says;
    } cases[] = {
        {"expect-text lbBit 1.250.001", "script.txt:3: expect-text lbBit 1.250.001: it shows \"1.250.000\""},
        {"expect-hidden pnlLogin", "script.txt:3: expect-hidden pnlLogin: \"pnlLogin\" is on screen"},
        {"expect-visible pnlNoSuch",
         "script.txt:3: expect-visible pnlNoSuch: there is no widget named \"pnlNoSuch\""},
        {"tap btnNoSuch",
         "script.txt:3: tap btnNoSuch: there is no widget named \"btnNoSuch\" in the running scene"},
        {"tap lbTitle", "script.txt:3: tap lbTitle: \"lbTitle\" does not take touches"},
        {"type imgEdtUser Lan", "script.txt:3: type imgEdtUser Lan: \"imgEdtUser\" is not an edit box"},
        {"expect-text imgBit 1", "\"imgBit\" shows no text"},
        // Read before anything runs: the shot of line 1 is not taken either.
        {"tapp btnLogin", "script.txt:3: unknown command \"tapp\""},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so the shots of the case before are removed; otherwise an
        // old file would pass for a new one.
        fs::remove(path("first.png"));
        fs::remove(path("never.png"));
        const std::string script = "shot " + path("first.png") + "\nexpect-text lbBit 1.250.000\n" +
                                   c.failing + "\nshot " + path("never.png") + "\n";
        ProgramRun run = runGalleryScript(script);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(contains(run.output, c.says)) << run.output;
        EXPECT_FALSE(fs::exists(path("never.png"))) << c.failing << ": the script went on after its failure";
        // The first shot must exist in every case but "tapp": a command that fails while running
        // comes after the shot, whereas an unknown one stops the script before its first line.
        // rfind at position 0 tests for the prefix, and "tap lbTitle" does not match it.
        EXPECT_EQ(fs::exists(path("first.png")), c.failing.rfind("tapp", 0) != 0) << c.failing;
    }
}

TEST_F(VantorProgram, WaitsAreRealTimeByDefaultAndVirtualWithFast) {
    const std::string quick = writeScript("quick.txt", "wait 0\n");
    const std::string halfSecond = writeScript("half.txt", "wait 0.5\n");
    const std::string halfMinute = writeScript("long.txt", "wait 30\n");
    // The run with no wait measures the start-up alone, and its time is taken off the fast run's.
    // If they take 0.8 s and 1.1 s, the 30 s wait cost 0.3 s and passes; a wait in real time would
    // add about 30 s.
    const ProgramRun base = runVantor("--headless --fast --script " + quick + dataOption());
    const ProgramRun fast = runVantor("--headless --fast --script " + halfMinute + dataOption());
    const ProgramRun real = runVantor("--headless --script " + halfSecond + dataOption());
    ASSERT_EQ(base.status, 0) << base.output;
    ASSERT_EQ(fast.status, 0) << fast.output;
    ASSERT_EQ(real.status, 0) << real.output;
    EXPECT_TRUE(contains(fast.output, "virtual time")) << fast.output;
    // Start-up costs the same in both; what the 30 s of game time add is the point.
    EXPECT_LT(fast.seconds - base.seconds, 1.0)
        << "wait 30 took " << fast.seconds << " s, wait 0 " << base.seconds;
    // Only a lower bound, since start-up and a busy machine can add any amount to the half second.
    EXPECT_GE(real.seconds, 0.5) << real.output;
    std::printf("wait 0: %.3f s, --fast wait 30: %.3f s, real-time wait 0.5: %.3f s\n", base.seconds,
                fast.seconds, real.seconds);
}

// ---- Under a real X server ----------------------------------------------------------------------

// The window's frames come from the software renderer (the headless one's pixels, exactly) or from
// the accelerated one (the GPU's, Mesa's software GL under Xvfb: within the accelerated renderer's
// tolerance, see accelerated_renderer_test.cpp).
TEST_F(VantorProgram, InARealXServerItOpensAWindowThatShowsWhatHeadlessDraws) {
    if (!testsupport::VirtualXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    // The server has to outlive the three windowed runs below, which connect to its display.
    testsupport::VirtualXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    ProgramRun headless =
        runVantor("--show-layout Gallery.csb --headless --screenshot " + path("h.png") + dataOption());
    ASSERT_EQ(headless.status, 0) << headless.output;
    // The reference picture: one headless shot that each renderer's window is compared with.
    const Picture alone = readPng(path("h.png"));

    // "auto" draws on the GPU only where the GL is not a software rasterizer (not under Xvfb, unless
    // the machine's X server has a GPU): either way, it says which. Mesa's software GL rasterizes
    // on the calling thread (LP_NUM_THREADS=0): no threads of its own at the exit, where a sanitized
    // build's leak checker stops every thread.
    for (const char* renderer : {"software", "accelerated", "auto"}) {
        // Adds the renderer's name to any failure below, as the same checks run three times.
        SCOPED_TRACE(renderer);
        // The empty WAYLAND_DISPLAY keeps the window off a Wayland session of the machine, so that
        // it opens on the server started here, and the dummy driver does without sound hardware.
        ProgramRun windowed = runVantor(
            "--show-layout Gallery.csb --renderer " + std::string(renderer) + " --screenshot " +
                path("x.png") + " --seconds 1" + dataOption(),
            "DISPLAY=" + server.display() + " WAYLAND_DISPLAY= SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0");
        ASSERT_EQ(windowed.status, 0) << windowed.output;
        EXPECT_TRUE(contains(windowed.output, "exact fit, 60 Hz, window 1280x720")) << windowed.output;
        EXPECT_GE(windowed.seconds, 1.0) << "--seconds 1 in a window runs in real time";
        const bool onGpu = contains(windowed.output, "frames drawn on the GPU");
        // Two different truth values mean that exactly one of the messages was logged: neither
        // both nor none.
        EXPECT_NE(onGpu, contains(windowed.output, "frames drawn in software")) << windowed.output;
        if (std::string(renderer) == "software") {
            EXPECT_FALSE(onGpu) << windowed.output;
        }
        // The accelerated renderer may fall back to software where no GL context can be made. That
        // is no failure of the program, so the case is reported and left out instead of being
        // compared.
        if (std::string(renderer) == "accelerated" && !onGpu) {
            std::printf("no GL context under Xvfb here; the accelerated case is not checked\n%s",
                        windowed.output.c_str());
            continue;
        }
        // When "auto" reports a software rasterizer, it must have chosen the software renderer, so
        // the exact comparison below applies to it.
        if (std::string(renderer) == "auto" && contains(windowed.output, "software rasterizer")) {
            EXPECT_FALSE(onGpu) << windowed.output;
        }
        // Software frames must match the headless ones bit for bit; only frames from the GPU may
        // differ slightly.
        const int tolerance = onGpu ? testsupport::kGpuTolerance : 0;

        const Picture window = readPng(path("x.png"));
        // The sizes are asserted first, because the comparison reads 1280 by 720 pixels through
        // the unchecked at().
        ASSERT_EQ(window.width, 1280);
        ASSERT_EQ(window.height, 720);
        ASSERT_EQ(alone.width, window.width);
        EXPECT_GT(distinctColours(window), 1000u);
        // The frames are handed over as functions that give the pixel at a position, the window's
        // first and then the headless one's.
        const testsupport::FrameDifference apart = testsupport::compareFrames(
            1280, 720, [&](int x, int y) { return window.at(x, y); },
            [&](int x, int y) { return alone.at(x, y); }, tolerance, onGpu);
        std::printf("%s window and headless screenshots: %s\n", renderer, apart.describe().c_str());
        // In software no pixel at all may differ. On the GPU a limited number, worked out from the
        // 921600 pixels of the frame, may exceed the tolerance.
        EXPECT_LE(apart.overTolerance, onGpu ? testsupport::gpuStrayPixels(1280 * 720) : 0)
            << apart.describe();
    }
}

}  // namespace
