// The lobby's lists end to end: demo1 logged in on the home screen against an in-process dev server
// plays the paid room of bet 100 on the real slot screen, then opens the play history and the
// jackpot history over the slot screen and the hall of fame over the home screen, and reads there
// the spins just played. Each list is also drawn headless and saved as a picture for a look.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/DottedNumber.h"
#include "app/Session.h"
#include "devserver/Store.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "lobby/HomeLayer.h"
#include "slot/RodEvedLayer.h"
#include "tests/lobby/ListsTest.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using liststest::rowsOf;
using Row = std::vector<std::string>;

constexpr double kFrame = 1.0 / 60.0;
constexpr auto kPlayTime = std::chrono::seconds(60);  // a jackpot's presentation under the sanitizers

struct Played {
    int64_t stake = 0;
    int64_t prize = 0;
    int64_t poolBefore = 0;  // the room's jackpot as the slot screen showed it before the spin
};

class ListsAgainstDevServer : public minigametest::MiniGamesAgainstDevServer {
protected:
    void SetUp() override {
        MiniGamesAgainstDevServer::SetUp();
        HomeLayer::setSlotSceneFactory([] { return RodEvedLayer::createScene(); });
    }

    static std::shared_ptr<RodEvedLayer> runningSlot() {
        auto running = engine::Director::instance().runningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return std::dynamic_pointer_cast<RodEvedLayer>(running->getChildren().front());
    }

    // The slot screen of the room of bet 100, chosen on the lobby, once it has joined.
    std::shared_ptr<RodEvedLayer> roomOf100(HomeLayer& home) {
        tap(widget(home, "btn2"));
        if (!stepUntil([] { return runningSlot() != nullptr; }, kFrame)) return nullptr;
        auto slot = runningSlot();
        EXPECT_TRUE(stepUntil([&] { return slot->session().jackpot > 0; }));
        return slot;
    }

    // One spin of `outcome` for demo1, played out to the idle screen; its prize read off the balance.
    Played play(RodEvedLayer& slot, const std::string& outcome) {
        devGet("/dev/slot/force?outcome=" + outcome + "&account=demo1");
        Played played{slot.session().totalBet, 0, slot.session().jackpot};
        const int64_t before = g_lTotalBit;
        tap(widget(slot, "btnSpin"));
        EXPECT_TRUE(slot.session().spinning) << outcome;
        EXPECT_TRUE(
            stepUntil([&] { return !slot.session().spinning && messageCount(slot) == 0; }, kFrame, kPlayTime))
            << outcome;
        played.prize = g_lTotalBit - before + played.stake;
        return played;
    }

    // `layer` over `screen` at the lists' z-order, once its reply came.
    template <class Layer>
    std::shared_ptr<Layer> openOver(engine::Node& screen, std::shared_ptr<Layer> layer) {
        screen.addChild(layer, 100);
        waitForReplies();
        frames(kFrame);
        EXPECT_FALSE(isLoading(*layer));
        return layer;
    }

    // The running scene drawn headless, saved under the build folder.
    static void saveShot(const std::string& name) {
        auto renderer = engine::Renderer::createHeadless();
        ASSERT_NE(renderer, nullptr);
        renderer->drawFrame();
        EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/" + name));
    }

    static void expectDateOfNow(const std::string& shown) {
        EXPECT_TRUE(std::regex_match(shown, std::regex(R"(\d\d/\d\d/20\d\d \d\d:\d\d)"))) << shown;
    }
};

TEST_F(ListsAgainstDevServer, ThePlayHistoryOverTheSlotShowsTheSpinsJustPlayed) {
    auto home = loggedInHome();
    auto slot = roomOf100(*home);
    ASSERT_NE(slot, nullptr);
    const Played won = play(*slot, "lines");
    const Played lost = play(*slot, "lose");
    ASSERT_GT(won.prize, 0);
    ASSERT_EQ(lost.prize, 0);

    auto history = openOver(*slot, LichSuLayer::create(LichSuLayer::kModeHistory));
    ASSERT_NE(history->getListView(), nullptr);
    const auto rows = rowsOf(*history->getListView(), 5);
    ASSERT_EQ(rows.size(), 2u) << "the newest first";
    EXPECT_EQ(rows[0], (Row{rows[0][0], "100", "-" + formatDotted(lost.stake), "0", "thua"}));
    EXPECT_EQ(rows[1],
              (Row{rows[1][0], "100", "-" + formatDotted(won.stake), formatDotted(won.prize), "thắng"}));
    expectDateOfNow(rows[0][0]);
    expectDateOfNow(rows[1][0]);
    liststest::expectRowsReadable(*history->getListView(), 5);
    saveShot("history_over_slot.png");
    tap(widget(*history, "btnClose"));
    EXPECT_EQ(history->getParent(), nullptr);
}

TEST_F(ListsAgainstDevServer, AForcedJackpotIsInTheJackpotHistoryAndTheHallOfFameShowsThePortalsLines) {
    auto home = loggedInHome();
    auto slot = roomOf100(*home);
    ASSERT_NE(slot, nullptr);
    const Played first = play(*slot, "superwin");
    const Played second = play(*slot, "superwin");
    const Played jackpot = play(*slot, "jackpot");
    const int64_t jackpotPaid =
        jackpot.poolBefore + jackpot.stake * devserver::Store::kPoolSharePerMille / 1000;
    ASSERT_GE(jackpot.prize, jackpotPaid) << "the spin paid the pool at least";

    auto wins = openOver(*slot, LichSuLayer::create(LichSuLayer::kModeJackpot));
    ASSERT_NE(wins->getListView(), nullptr);
    const auto rows = rowsOf(*wins->getListView(), 4);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{rows[0][0], "Hũ KNB", "demo1", formatDotted(jackpotPaid)}));
    expectDateOfNow(rows[0][0]);
    liststest::expectRowsReadable(*wins->getListView(), 4);
    saveShot("jackpot_history_over_slot.png");
    tap(widget(*wins, "btnClose"));
    ASSERT_EQ(wins->getParent(), nullptr);

    // Back on the lobby: the three big wins, newest first, in the portal's two forms by turns; the
    // first two red.
    slot->touchBackHome();
    ASSERT_TRUE(stepUntil([&] { return engine::Director::instance().sceneCount() == 1u; }, kFrame));
    auto top = VinhDanhLayer::create();
    home->addChild(top, 100);
    waitForReplies();
    frames(kFrame);
    EXPECT_EQ(top->getPanel()->getChildByTag(kTagLoading), nullptr);
    const auto lines = liststest::linesOf(*top);
    ASSERT_EQ(lines.size(), 3u);
    const std::string name = g_szUSerFullName;
    ASSERT_EQ(name, "Người Chơi Một");
    const std::string expected[] = {
        liststest::kBlanks + name + " thắng " + formatDotted(jackpot.prize) + " Bit  tại phòng 100",
        liststest::kBlanks + name + " thắng " + formatDotted(second.prize) + " Bit  tại phòng 100",
        liststest::kBlanks + name + " thắng " + formatDotted(first.prize) + " Bit  tại phòng 100"};
    const float listWidth = top->getListView()->getContentSize().width;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(lines[i], nullptr);
        EXPECT_EQ(lines[i]->getString(), expected[i]);
        const engine::Color3B colour = i < 2 ? engine::Color3B{255, 0, 0} : engine::Color3B::black();
        EXPECT_EQ(lines[i]->getTextColor(), colour);
        EXPECT_LT(lines[i]->getContentSize().width, listWidth) << "the whole line shows";
    }
    saveShot("hall_of_fame_over_lobby.png");
}

}  // namespace
