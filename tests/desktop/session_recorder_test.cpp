// The session recorder (vantor --record): a scripted session replayed with recording on is written
// back as the script up to its waits, touches given by place come back by name where a name leads to
// their widget, and replaying a recording against the same dev server state ends on the same screen.
#include <cmath>
#include <sstream>

#include "tests/desktop/TourTest.h"
#include "tests/desktop/VirtualXServer.h"

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines a recording can hold: no comments, waits or expectations (the recorder sees only what
// the player does). `anyShot`: a shot's file is left out (F12 names its own).
std::vector<std::string> actions(const std::string& script, bool anyShot = false) {
    std::vector<std::string> out;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        if (line.rfind("wait ", 0) == 0 || line.rfind("expect-", 0) == 0) continue;
        if (anyShot && line.rfind("shot ", 0) == 0) line = "shot";
        out.push_back(line);
    }
    return out;
}

struct Waits {
    double total = 0;
    int count = 0;
};
Waits waits(const std::string& script) {
    Waits out;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("wait ", 0) == 0) {
            out.total += std::stod(line.substr(5));
            ++out.count;
        }
    return out;
}

class SessionRecorderTest : public TourTest {
protected:
    // A fresh dev server on a fresh data folder: the state the recorded session started from.
    void freshServer() {
        DevServerFixture::TearDown();
        DevServerFixture::SetUp();
        std::filesystem::remove_all(m_dir / "data");
    }
};

constexpr double kFrame = 1.0 / 60;

TEST_F(SessionRecorderTest, RecordsATourAsTheTourUpToItsWaitsAndItsReplayEndsOnTheSameScreen) {
    const std::string tour = readFile(tourFile("lobby"));
    playScript(tourFile("lobby"), "--record rec.txt --screenshot end.png");
    const std::string recording = readFile(m_dir / "rec.txt");
    EXPECT_EQ(actions(recording), actions(tour)) << recording;
    // Waits are written to the hundredth: the same time in all, within that rounding and a frame.
    const Waits played = waits(tour), recorded = waits(recording);
    EXPECT_NEAR(recorded.total, played.total, 0.005 * recorded.count + kFrame) << recording;

    // Replayed from the same start, the recording ends where the tour ended, pixel for pixel.
    freshServer();
    playScript("rec.txt", "--screenshot replayed.png");
    golden::Picture first, replayed;
    std::string error;
    ASSERT_TRUE(golden::readPng((m_dir / "end.png").string(), first, error)) << error;
    ASSERT_TRUE(golden::readPng((m_dir / "replayed.png").string(), replayed, error)) << error;
    EXPECT_TRUE(golden::compare(first, replayed).matches()) << golden::compare(first, replayed).describe();
}

TEST_F(SessionRecorderTest, NamesWhatANameLeadsBackToAndKeepsDragsAndPlaces) {
    // (script line, the line recorded for it)
    const std::pair<std::string, std::string> lines[] = {
        {"wait 2", ""},
        {"tap-at 1084 614", "tap btnClose"},  // the start page's close button, given by place
        {"wait 0.5", ""},
        {"tap btnLogin", "tap btnLogin"},
        {"wait 0.5", ""},
        {"type imgEdt1 demo1", "type imgEdt1 demo1"},
        {"type imgEdt2 demo123", "type imgEdt2 demo123"},
        {"tap btnLogin", "tap btnLogin"},
        {"wait 2", ""},
        {"expect-visible btnMiniGames", ""},
        {"drag btnMiniGames -300 -150", "drag btnMiniGames -300 -150"},
        {"wait 0.5", ""},
        {"tap-at 5 5", ""},  // nothing takes a touch there: nothing to replay
        {"shot moved.png", "shot moved.png"},
        {"drag-at 900 300 -200 0", "drag btn3 -200 0"},  // the third room, given by place
    };
    std::string script, expected;
    for (const auto& [line, recorded] : lines) {
        script += line + "\n";
        if (!recorded.empty()) expected += recorded + "\n";
    }
    std::ofstream(m_dir / "session.txt") << script;
    playScript("session.txt", "--record rec.txt");
    const std::string recording = readFile(m_dir / "rec.txt");
    EXPECT_EQ(actions(recording), actions(expected)) << recording;
    // Where each touch came down, for a reader (and a replay by place).
    EXPECT_NE(recording.find("# at 1084 614\ntap btnClose\n"), std::string::npos) << recording;
}

// A session played by hand in the window (here: X input through XTEST into Xvfb, at the places a
// scripted run recorded) is recorded as the same actions, and the recording replays headless.
TEST_F(SessionRecorderTest, ARecordingMadeInAWindowUnderXvfbReplaysHeadless) {
    if (!testsupport::VirtualXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    testsupport::VirtualXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::ofstream(m_dir / "session.txt") << "wait 2\ntap btnClose\nwait 0.5\ntap btnLogin\nwait 0.5\n"
                                            "type imgEdt1 demo1\ntype imgEdt2 demo123\ntap btnLogin\nwait 2\n"
                                            "shot logged-in.png\nwait 0.5\n";
    playScript("session.txt", "--record places.txt");

    freshServer();
    std::ofstream(m_dir / "settings.json") << server->clientSettings();
    const std::string program = std::string(VANTOR_BUILD_DIR) + "/vantor";
    const std::string input = std::string(VANTOR_SOURCE_DIR) + "/tests/desktop/x_input_replay.py";
    const std::string command =
        "cd " + m_dir.string() + " && (DISPLAY=" + x.display() +
        " WAYLAND_DISPLAY= SDL_AUDIODRIVER=dummy TZ=UTC " + program +
        " --seed 1 --settings settings.json --data data --record window.txt >window.log 2>&1"
        " & pid=$!; python3 " +
        input + " " + x.display() +
        " places.txt window.log; status=$?; kill -TERM $pid; wait $pid; exit $status)";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(m_dir / "window.log");
    const std::string window = readFile(m_dir / "window.txt");
    EXPECT_NE(readFile(m_dir / "window.log").find("window 1280x720"), std::string::npos);
    EXPECT_EQ(actions(window, true), actions(readFile(m_dir / "places.txt"), true)) << window;
    EXPECT_TRUE(std::filesystem::exists(m_dir / "shot-01.png")) << "F12 wrote no shot";

    // Headless and fast, from the same start, it ends logged in, as the window did.
    freshServer();
    std::ofstream(m_dir / "replay.txt")
        << window << "expect-visible pnlInfo\nexpect-text lblName Người Chơi Một\n";
    playScript("replay.txt");
}

TEST_F(SessionRecorderTest, ARecordingThatCannotBeWrittenStopsTheStart) {
    std::ofstream(m_dir / "settings.json") << server->clientSettings();
    const std::string command =
        "cd " + m_dir.string() + " && " + VANTOR_BUILD_DIR +
        "/vantor --headless --fast --settings settings.json --data data --seconds 1 " +
        "--record no/such/folder/rec.txt 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
    EXPECT_NE(output.find("cannot write the recording no/such/folder/rec.txt"), std::string::npos) << output;
}

}  // namespace
