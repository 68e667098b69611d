// A Hi-Lo turn played by an independent client of the hub protocol, the npm node-signalr package
// (tests/peers/hilo_peer.js), against the dev server's mini-game service.
#include <string>

#include "hilo_fixture.h"
#include "support/NodePeer.h"

namespace {

using HiLoPeer = HiLoFixture;

// Starts a Node process that plays one whole turn against the server and checks the lines it
// prints, then the wallet. The cards are forced before the process starts, because its Play uses
// them up. The peer's output ends with "done", and what it printed is searched for fixed pieces of
// text.
TEST_F(HiLoPeer, NodeSignalrPlaysATurnAndTakesThePrize) {
    const Player demo = player("demo1", "demo123");
    forceCards("5,12");  // a 7, then an ace: higher (the likelier side) wins 1 000 x 1.7667
    testsupport::NodePeer peer;
    ASSERT_TRUE(peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "hilo_peer.js"),
                           {base() + "/minigame", demo.cookie}))
        << peer.error();
    const auto end = peer.waitForLine("done", std::chrono::seconds(15));
    // Joined before the wait is checked, so that a timeout shows how far the peer got.
    std::string lines;
    for (const auto& line : peer.lines())
        lines += line + "\n";
    ASSERT_TRUE(end) << lines;
    // Adjacent literals form one string. The results are cut before the turn id, which is not
    // fixed. The balance goes 5 000 000 - 1000 + 1766 = 5 000 766.
    for (const char* said : {
             R"(jackpot {"Jackpot":50000,"BetType":1,"RoomID":1})",
             R"(account {"responseStatus":1,"currentStep":0})",
             R"(result {"responseStatus":1,"prizeValue":1000,"betValue":1000,"step":1,"isJackpot":0,)"
             R"("betRateUp":1.7667,"betRateDown":2.4735,"balance":4999000,)",
             R"(jackpot {"Jackpot":50010,"BetType":1,"RoomID":1})",
             R"(result {"responseStatus":1,"prizeValue":1766,"betValue":1766,"step":2,"isJackpot":0,)"
             R"("betRateUp":0,"betRateDown":1.0319,"balance":4999000,)",
             R"(result {"responseStatus":1,"prizeValue":1766,"betValue":1766,"step":0,"isJackpot":0,)"
             R"("betRateUp":0,"betRateDown":0,"balance":5000766,)",
             "bet answer 1",
         })
        EXPECT_NE(lines.find(said), std::string::npos) << said << "\n" << lines;
    EXPECT_EQ(lines.find("fail"), std::string::npos) << lines;
    EXPECT_EQ(walletOf(demo.cookie, 1), 5'000'766);
    expectConserved("after the peer's turn");
}

}  // namespace
