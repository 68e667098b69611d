// Group commit: the operations of one turn of the loop share one transaction, each in a savepoint of
// its own, and a reply leaves only once its turn is committed. Here: refusals inside a turn, and the
// real server killed mid-traffic and started again on what it left.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DevServerProcess.h"
#include "HubWireClient.h"
#include "RawHttp.h"
#include "devserver/EventLoop.h"
#include "devserver/Store.h"
#include "rules/CredentialToken.h"

namespace {

using devserver::Database;
using devserver::Store;

const char* kTwentyLines = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20";

int64_t countOf(Database& database, const char* sql, int64_t key) {
    Database::Query query(database, sql);
    query.bind(1, key);
    return query.step() ? query.integer(0) : -1;
}

// One turn as the loop runs it: the store batching, every operation in the one open transaction.
// Each refusal, whether before its first write or after some, takes back only its own part.
TEST(GroupCommit, ARefusedOperationLeavesTheOthersOfItsTurnCommittedAndItselfNot) {
    const ScratchFolder folder("vantor-devserver-batch");
    const std::string file = (folder.path() / "devserver.sqlite").string();
    // A house that cannot pay a large prize, and three pool seeds taken from it.
    const std::string seed =
        R"({"houseFloat":10000,"jackpotSeeds":[1000,1000,1000],"welcomeGift":50,"dailyGift":0,)"
        R"("giftCodes":[{"code":"ONCE","amount":500}],"accounts":[)"
        R"({"userName":"rich","password":"matkhau9","bit":1000000},)"
        R"({"userName":"poor","password":"matkhau9","bit":1000}]})";
    int64_t rich = 0, poor = 0;
    {
        Store store(file);
        store.seedOnce(seed);
        rich = store.accountByName("rich")->id;
        poor = store.accountByName("poor")->id;
        store.database().setBatching(true);
        auto spin = [&](int64_t account, int64_t linePrize) {
            devserver::SpinOutcome outcome;
            outcome.linePrize = linePrize;
            try {
                store.settleSpin(
                    {account, 1, 100, devserver::SlotMachine::parseLines(kTwentyLines), false, outcome});
                return true;
            } catch (const Store::InsufficientFunds&) {
                return false;
            }
        };
        auto credit = [&](int64_t amount) {
            try {
                store.bringIn(poor, devserver::kBit, amount, "development credit");
                return true;
            } catch (const Store::LimitExceeded&) {
                return false;
            }
        };
        auto giftCode = [&] {
            std::string reason;
            return store.redeemGiftCode(rich, "ONCE", reason) > 0;
        };
        auto newAccount = [&] { return store.registerAccount("newcomer", "x", "", "").has_value(); };
        struct Case {
            const char* what;
            std::function<bool()> run;
            bool accepted;
        };
        const Case cases[] = {
            {"a paid spin", [&] { return spin(rich, 0); }, true},
            {"a spin its player cannot pay for", [&] { return spin(poor, 0); }, false},
            {"a spin whose prize the house cannot pay (refused after its stake moved)",
             [&] { return spin(rich, 1'000'000); }, false},
            {"a gift code", giftCode, true},
            {"the same gift code again", giftCode, false},
            {"a credit past the bound", [&] { return credit(Store::kMaxAmount + 1); }, false},
            {"a credit", [&] { return credit(700); }, true},
            {"a new account", newAccount, true},
            {"the same name again", newAccount, false},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.run(), c.accepted) << c.what;
            EXPECT_TRUE(store.database().batchOpen()) << c.what << ": the turn's transaction goes on";
        }
        ASSERT_TRUE(store.database().commitBatch());
    }
    // What the file holds, read by a store of its own.
    Store store(file);
    EXPECT_EQ(store.balance(rich, devserver::kBit), 1'000'000 - 2000 + 500);
    EXPECT_EQ(store.balance(poor, devserver::kBit), 1000 + 700);
    EXPECT_EQ(store.spinHistory(rich, 10).size(), 1u);
    EXPECT_EQ(store.spinHistory(poor, 10).size(), 0u);
    EXPECT_EQ(store.pool(1), 1000 + 20);  // one stake's share
    const auto newcomer = store.accountByName("newcomer");
    ASSERT_TRUE(newcomer.has_value());
    EXPECT_EQ(store.balance(newcomer->id, devserver::kBit), 50);
    EXPECT_EQ(countOf(store.database(), "SELECT COUNT(*) FROM gift_redemptions WHERE account_id = ?", rich),
              1);
    EXPECT_EQ(countOf(store.database(), "SELECT COUNT(*) FROM accounts WHERE id > ?", 0), 3);
    const devserver::Totals totals = store.totals();
    EXPECT_EQ(totals.holdings, totals.broughtIn);
    EXPECT_EQ(totals.broughtIn, 2 * 10000 + 1'000'000 + 1000 + 500 + 700 + 50);
    EXPECT_EQ(totals.negativeWallets, 0);
}

// The order of a turn's end, on the loop itself: its held tasks run only after its commit and after
// a sync that covers it, and never before those of an earlier turn; a lost commit or sync lets
// them know.
TEST(GroupCommit, HeldTasksRunAfterTheirTurnsCommitAndSyncInTurnOrder) {
    using Commit = devserver::EventLoop::Commit;
    struct Case {
        const char* what;
        Commit first, second;  // what the two turns' commits come to
        bool syncWorks;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a turn that wrote nothing after a written one waits for its sync",
         Commit::Written,
         Commit::Nothing,
         true,
         {"commit 1", "commit 2", "sync", "release 1", "release 2"}},
        {"a written turn after one that wrote nothing",
         Commit::Nothing,
         Commit::Written,
         true,
         {"commit 1", "release 1", "commit 2", "sync", "release 2"}},
        {"nothing written: no sync",
         Commit::Nothing,
         Commit::Nothing,
         true,
         {"commit 1", "release 1", "commit 2", "release 2"}},
        {"a failed commit",
         Commit::Failed,
         Commit::Nothing,
         true,
         {"commit 1", "lost 1", "commit 2", "release 2"}},
        {"a failed sync",
         Commit::Written,
         Commit::Nothing,
         false,
         {"commit 1", "commit 2", "sync", "lost 1", "lost 2"}},
    };
    for (const auto& c : cases) {
        devserver::EventLoop loop;
        std::mutex mutex;  // the sync runs on the loop's syncing thread
        std::vector<std::string> events;
        auto note = [&](const std::string& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
        int holding = 0;  // the task the current turn held (loop only)
        std::promise<void> secondCommitted;
        auto second = secondCommitted.get_future();
        std::atomic<bool> secondPosted = false;
        loop.setTurnCommit([&] {
            const int which = std::exchange(holding, 0);
            if (which == 0) return Commit::Nothing;
            note("commit " + std::to_string(which));
            if (which == 2) secondCommitted.set_value();
            return which == 1 ? c.first : c.second;
        });
        auto hold = [&](int which) {
            holding = which;
            loop.holdUntilCommit([&, which](bool committed) {
                note((committed ? "release " : "lost ") + std::to_string(which));
                if (which == 2) loop.stop();
            });
        };
        // The second task is held in a turn of its own, after the first has ended: posted by the
        // first turn's sync (which then waits for the second turn's commit) or by its release.
        auto postSecond = [&] {
            if (!secondPosted.exchange(true)) loop.post([&] { hold(2); });
        };
        loop.setTurnSync([&] {
            postSecond();
            second.wait();
            note("sync");
            return c.syncWorks;
        });
        loop.post([&] {
            hold(1);
            loop.holdUntilCommit([&](bool) { postSecond(); });
        });
        loop.run();
        EXPECT_EQ(events, c.events) << c.what;
    }
}

// ---- the server killed mid-traffic -----------------------------------------------------------------

constexpr int kRounds = 3;     // runs of the server, each killed
constexpr int kPerRound = 40;  // players of each run, their accounts its own
constexpr int kPlayers = kRounds * kPerRound;
constexpr int64_t kStartBit = 100'000'000;
constexpr int64_t kHouseFloat = 1'000'000'000'000;

std::string playerName(int i) {
    return "crash" + std::to_string(i);
}

std::string crashSeed() {
    std::string accounts;
    for (int i = 0; i < kPlayers; ++i)
        accounts += std::string(i ? "," : "") + "{\"userName\":\"" + playerName(i) +
                    "\",\"password\":\"matkhau9\",\"bit\":" + std::to_string(kStartBit) + "}";
    return "{\"houseFloat\":" + std::to_string(kHouseFloat) +
           ",\"jackpotSeeds\":[500000,5000000,50000000],\"accounts\":[" + accounts + "]}";
}

// "VSID=..." of a login through the portal; empty when refused.
std::string login(uint16_t port, const std::string& salt, const std::string& name) {
    const std::string body = "{\"au\":\"" + credential::buildToken(salt, name, "matkhau9", 42) +
                             "\",\"mc\":1,\"pl\":1,\"pr\":028708}";
    const auto exchange = rawhttp::exchange(
        port,
        "POST /api/Account/Login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
        "application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body);
    const size_t cookie = exchange.answer.find("VSID=");
    if (exchange.status() != 200 || cookie == std::string::npos) return {};
    return exchange.answer.substr(cookie, exchange.answer.find_first_of(";\r", cookie) - cookie);
}

std::string saltOf(const DevServerProcess& server) {
    const auto config =
        HubWireClient::get(server.configPort(), "/api/GameConfig/getGameInfoNew?type=0&game=028708", "");
    rapidjson::Document document;
    document.Parse(config.body.c_str());
    if (!document.IsObject() || !document.HasMember("url")) return {};
    return credential::unscrambleSalt(document["url"]["android"].GetString());
}

rapidjson::Document jsonOf(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

struct Played {
    std::string cookie;
    int64_t answered = 0;     // spins whose reply arrived
    int64_t lastBalance = 0;  // the balance the last of them reported
    std::string failure;
};

// Joins a room, waits at `start` for the other players, then spins until the connection ends; every
// answered spin is counted, with the balance it reported.
void spinUntilCut(uint16_t port, Played& played, std::barrier<>& start,
                  const std::function<void()>& answered) {
    HubWireClient client;
    std::optional<std::string> joined;
    if (!client.connect(port, "/signalr", "gameHub", played.cookie))
        played.failure = "no connection: " + client.error();
    else if (joined = client.call("PlayGame", "0,1"); !joined || joined->find("\"R\":1") == std::string::npos)
        played.failure = "no room: " + joined.value_or("(nothing)");
    start.arrive_and_wait();
    if (!played.failure.empty()) return;
    const std::string lines = std::string("\"").append(kTwentyLines).append("\"");
    for (;;) {
        const auto reply = client.call("Spin", lines, std::chrono::seconds(30));
        if (!reply) return;  // cut off
        if (reply->find("\"R\":1") == std::string::npos) {
            played.failure = "spin refused: " + *reply;
            return;
        }
        // The result comes before the answer, in the same write.
        const auto result = client.clientCall("resultSpin", std::chrono::milliseconds(0));
        const auto report = jsonOf(result.value_or(""));
        if (!report.IsArray() || report.Empty() || !report[0].HasMember("SpinData")) {
            played.failure = "an answer without its result: " + result.value_or("(nothing)");
            return;
        }
        played.lastBalance = report[0]["SpinData"]["Balance"].GetInt64();
        ++played.answered;
        answered();
    }
}

// One run of the server on `data`: the players [first, first + kPerRound) log in and spin until it
// is killed, after `killAfter` answered spins.
void playUntilKilled(const std::filesystem::path& data, const std::string& seedFile,
                     std::vector<Played>& players, int first, int64_t killAfter) {
    DevServerProcess server(data, seedFile);
    const uint16_t port = server.start();
    ASSERT_NE(port, 0) << server.log();
    const std::string salt = saltOf(server);
    ASSERT_FALSE(salt.empty());
    for (int i = first; i < first + kPerRound; ++i) {
        players[i].cookie = login(port, salt, playerName(i));
        ASSERT_FALSE(players[i].cookie.empty()) << playerName(i);
    }
    // Killed by the player thread that reads the chosen answer, as soon as it has read it: what was
    // answered then is as fresh as it gets.
    std::atomic<int64_t> total = 0;
    auto answered = [&] {
        if (++total == killAfter) server.signal(SIGKILL);
    };
    std::barrier start(kPerRound);
    std::vector<std::thread> threads;
    for (int i = first; i < first + kPerRound; ++i)
        threads.emplace_back([&, port, i] { spinUntilCut(port, players[i], start, answered); });
    for (auto& thread : threads)
        thread.join();
    server.kill(SIGKILL);
    EXPECT_GE(total, killAfter);
    for (int i = first; i < first + kPerRound; ++i) {
        EXPECT_EQ(players[i].failure, "") << playerName(i);
        EXPECT_GT(players[i].answered, 0) << playerName(i);
    }
}

// The real server, kill -9 at a random moment among many players' paid spins, started again on the
// same data folder and killed again, three times: every spin whose answer a player got is in the
// spin history and the ledger, the balance a player saw last is the one kept (unless the spin it
// had sent next was committed too), and the books balance.
TEST(CrashSafety, EverySpinAnsweredBeforeAKillIsKeptAndTheBooksBalance) {
    const ScratchFolder folder("vantor-devserver-kill");
    const std::string seedFile = (folder.path() / "seed.json").string();
    std::ofstream(seedFile) << crashSeed();
    const auto data = folder.path() / "data";

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::vector<Played> players(kPlayers);
    for (int round = 0; round < kRounds; ++round) {
        const int64_t killAfter = std::uniform_int_distribution<int64_t>(100, 1000)(random);
        SCOPED_TRACE("run " + std::to_string(round) + ", killed after " + std::to_string(killAfter) +
                     " answered spins");
        playUntilKilled(data, seedFile, players, round * kPerRound, killAfter);
        ASSERT_FALSE(HasFatalFailure());
    }

    std::vector<int64_t> balances(kPlayers, -1);
    {
        DevServerProcess server(data, seedFile);
        const uint16_t port = server.start();
        ASSERT_NE(port, 0) << server.log();
        const auto totals = jsonOf(HubWireClient::get(port, "/dev/totals", "").body);
        ASSERT_TRUE(totals.IsObject());
        EXPECT_EQ(totals["broughtIn"].GetInt64(), 2 * kHouseFloat + kPlayers * kStartBit);
        EXPECT_EQ(totals["holdings"].GetInt64(), totals["broughtIn"].GetInt64());
        EXPECT_EQ(totals["negativeWallets"].GetInt64(), 0);
        for (int i = 0; i < kPlayers; ++i) {
            const auto info =
                jsonOf(HubWireClient::get(port, "/api/Account/GetAccountInfo", players[i].cookie).body);
            ASSERT_TRUE(info.IsObject() && info.HasMember("TotalBit")) << playerName(i);
            balances[i] = info["TotalBit"].GetInt64();
        }
        server.kill(SIGTERM);
    }

    // The spins and stakes in the file the servers left.
    Store store((data / "devserver.sqlite").string());
    for (int i = 0; i < kPlayers; ++i) {
        const auto account = store.accountByName(playerName(i));
        ASSERT_TRUE(account.has_value());
        const int64_t spins =
            countOf(store.database(), "SELECT COUNT(*) FROM spins WHERE account_id = ?", account->id);
        const int64_t paid = countOf(
            store.database(), "SELECT COUNT(*) FROM spins WHERE account_id = ? AND free = 0", account->id);
        const int64_t stakes =
            countOf(store.database(),
                    "SELECT COUNT(*) FROM ledger l JOIN wallets w ON w.id = l.from_wallet WHERE "
                    "w.kind = 'player' AND w.owner = ? AND l.reason = 'stake'",
                    account->id);
        const Played& played = players[i];
        // A player sends its next spin only once the last is answered: at most that one more is kept.
        EXPECT_GE(spins, played.answered) << playerName(i);
        EXPECT_LE(spins, played.answered + 1) << playerName(i);
        EXPECT_EQ(stakes, paid) << playerName(i) << ": a stake in the ledger for every paid spin";
        if (spins == played.answered) {
            EXPECT_EQ(balances[i], played.lastBalance) << playerName(i);
        }
    }
}

}  // namespace
