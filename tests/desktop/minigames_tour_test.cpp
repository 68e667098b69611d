// The mini-games tour (scripts/tours/minigames.txt) played as CI plays it. The dev server's dice
// phases last 59 s, longer than the tour takes; a conductor watching the Bit room as another player
// ends the round on forced dice as soon as demo1's second bet is on the table, while the tour looks on.
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "net/ProtocolNames.h"
#include "tests/desktop/TourTest.h"
#include "tests/devserver/HubWireClient.h"

namespace {

using namespace std::chrono_literals;
namespace names = minigame;

class MiniGamesTour : public TourTest {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        TourTest::adjustOptions(options);
        options.taiXiuPhases = {59s, 59s, 59s};
    }

    // The total on Tai in the Bit room, as the room's pushes tell it; -1 when none came.
    static int64_t taiInBit(HubWireClient& watcher) {
        if (!watcher.callOn(minigame::kTaiXiu.hub, names::kGetCurrentRoomsTaiXiu, "1")) return -1;
        int64_t total = -1;
        while (auto rooms = watcher.clientCall(names::kCurrentRoomsInfo, 0ms)) {
            rapidjson::Document document;
            document.Parse(rooms->c_str(), rooms->size());
            if (!document.IsArray()) continue;
            for (const auto& entry : document.GetArray())
                if (entry.IsArray() && !entry.Empty() && entry[0]["BetType"].GetInt() == 1)
                    total = entry[0]["TotalBetValue2"].GetInt64();
        }
        for (const char* pushed : {names::kCurrentSession, names::kGameHistory, names::kBetOfAccount})
            while (watcher.clientCall(pushed, 0ms)) {
            }
        return total;
    }
};

TEST_F(MiniGamesTour, PlaysARoundFromTheLobbyAndOverTheRollingReels) {
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lose,lose,lose&account=demo1").status, 200);
    const std::string watcherCookie = player("demo2", "demo123").cookie;
    std::atomic<bool> tourOver = false;
    std::atomic<bool> roundEnded = false;
    std::thread conductor([&] {
        HubWireClient watcher;
        if (!watcher.connect(mainPort(), "/minigame", minigame::kTaiXiu.hub, watcherCookie)) return;
        while (!tourOver && taiInBit(watcher) < 2000)
            std::this_thread::sleep_for(2ms);
        if (tourOver) return;
        const uint16_t port = mainPort();
        HubWireClient::get(port, "/dev/taixiu/dice?values=6,5,4", "");
        HubWireClient::get(port, "/dev/taixiu/next-phase", "");
        HubWireClient::get(port, "/dev/taixiu/next-phase", "");
        roundEnded = true;
    });
    EXPECT_GE(playTour("minigames"), 8u);
    tourOver = true;
    conductor.join();
    EXPECT_TRUE(roundEnded);
}

}  // namespace
