// --frozen-clock: the server's clock stands at the time given and moves only with /dev/clock, so
// that dated lists and the dice game's countdown look the same on every run.
#include <chrono>
#include <thread>

#include "tests/devserver/DevServerFixture.h"

namespace {

constexpr int64_t kFrozenAt = 1798142400;

class FrozenClock : public DevServerFixture {
protected:
    void adjustOptions(devserver::DevOptions& options) override { options.frozenClock = kFrozenAt; }
    int64_t advance(int seconds) {
        const Reply reply = get(base() + "/dev/clock?advance=" + std::to_string(seconds));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return parseJsonText(reply.body)["now"].GetInt64();
    }
};

TEST_F(FrozenClock, StandsStillButForTheAdvancesAsked) {
    EXPECT_EQ(advance(0), kFrozenAt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a real second passes: not on this clock
    EXPECT_EQ(advance(0), kFrozenAt);
    EXPECT_EQ(advance(90), kFrozenAt + 90);
    EXPECT_EQ(advance(0), kFrozenAt + 90);
}

TEST(FrozenClockOption, TakesAUnixTimeAndRefusesWhatIsNotOne) {
    struct Case {
        const char* text;
        bool ok;
        int64_t at;
    } cases[] = {{"1798142400", true, 1798142400},
                 {"0", true, 0},
                 {"-5", false, 0},
                 {"soon", false, 0},
                 {"12x", false, 0}};
    for (const Case& c : cases) {
        std::string program = "vantor-devserver", data = "--data", folder = "/tmp/x",
                    option = "--frozen-clock", value = c.text;
        char* argv[] = {program.data(), data.data(), folder.data(), option.data(), value.data()};
        devserver::DevOptions options;
        std::string error;
        ASSERT_EQ(devserver::parseDevOptions(5, argv, options, error), c.ok) << c.text << ": " << error;
        if (c.ok) {
            EXPECT_EQ(options.frozenClock, c.at) << c.text;
        } else {
            EXPECT_NE(error.find("--frozen-clock"), std::string::npos) << error;
        }
    }
    EXPECT_FALSE(devserver::DevOptions{}.frozenClock.has_value());
}

}  // namespace
