// A dev server with players on the mini-game connection, and the Hi-Lo calls as the client makes them:
// a bet and everything the server says with it, the turn in progress, the jackpot, forced cards.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "MiniGameFixture.h"

class HiLoFixture : public MiniGameFixture {
protected:
    static constexpr const char* kHub = "hiLoHub";

    // Everything one call brought: its answer ("R"), and the invocations of its frame.
    struct Said {
        std::string outcome;
        rapidjson::Document result;      // "resultCardSlotSetBet"'s object (null when none came)
        rapidjson::Document restored;    // "resultCardSlotAccountInfo"'s object (null when none came)
        std::optional<int64_t> jackpot;  // the last "jackpotCardSlot" pushed
    };

    static rapidjson::Document firstArgument(const std::optional<std::string>& arguments) {
        rapidjson::Document document;
        if (!arguments) return document;
        rapidjson::Document all = parseJsonText(*arguments);
        if (all.IsArray() && all.Size() == 1) document.CopyFrom(all[0], document.GetAllocator());
        return document;
    }

    // What the call's frame carried is queued before its answer, so it is taken without waiting.
    Said takeSaid(HubWireClient& client, std::string outcome) {
        Said said;
        said.outcome = std::move(outcome);
        const auto now = std::chrono::milliseconds(0);
        said.result = firstArgument(client.clientCall("resultCardSlotSetBet", now));
        said.restored = firstArgument(client.clientCall("resultCardSlotAccountInfo", now));
        while (const auto pushed = client.clientCall("jackpotCardSlot", now))
            said.jackpot = firstArgument(pushed)["Jackpot"].GetInt64();
        return said;
    }

    Said call(HubWireClient& client, const char* method, const std::string& arguments) {
        return takeSaid(client, hubOutcome(client.callOn(kHub, method, arguments)));
    }

    // "SetBetCardSlot" [currency, step kind, direction, room].
    Said bet(HubWireClient& client, int currency, int kind, int direction, int room) {
        return call(client, "SetBetCardSlot",
                    std::to_string(currency) + "," + std::to_string(kind) + "," + std::to_string(direction) +
                        "," + std::to_string(room));
    }
    Said play(HubWireClient& client, int currency, int room) { return bet(client, currency, 0, 1, room); }
    Said guess(HubWireClient& client, int currency, int direction, int room) {
        return bet(client, currency, 1, direction, room);
    }
    Said take(HubWireClient& client, int currency, int room) { return bet(client, currency, 2, 1, room); }

    rapidjson::Document accountInfo(HubWireClient& client) {
        return call(client, "GetAccountInfoCardSlot", "").restored;
    }

    int64_t jackpotOf(HubWireClient& client, int currency, int room) {
        const Said said =
            call(client, "GetJackpotCardSlot", std::to_string(currency) + "," + std::to_string(room));
        EXPECT_EQ(said.outcome, "null");
        return said.jackpot.value_or(-1);
    }

    // A played move's "resultCardSlotSetBet", each member of the type the client reads.
    struct Result {
        int card;  // -1: no "cardId"
        int step;
        int64_t prize;
        int64_t betValue;
        const char* up;
        const char* down;
        int jackpot;
        int64_t balance;
    };
    static void expectResult(const rapidjson::Value& result, const Result& expected,
                             const std::string& what) {
        ASSERT_TRUE(result.IsObject()) << what;
        for (const char* member : {"responseStatus", "prizeValue", "betValue", "step", "isJackpot"})
            ASSERT_TRUE(result.HasMember(member) && result[member].IsInt()) << what << ": " << member;
        for (const char* member : {"betRateUp", "betRateDown"})
            ASSERT_TRUE(result.HasMember(member) && result[member].IsDouble()) << what << ": " << member;
        for (const char* member : {"balance", "turnId"})
            ASSERT_TRUE(result.HasMember(member) && result[member].IsInt64()) << what << ": " << member;
        EXPECT_EQ(result["responseStatus"].GetInt(), 1) << what;
        EXPECT_EQ(result["prizeValue"].GetInt64(), expected.prize) << what;
        EXPECT_EQ(result["betValue"].GetInt64(), expected.betValue) << what;
        EXPECT_EQ(result["step"].GetInt(), expected.step) << what;
        EXPECT_EQ(result["isJackpot"].GetInt(), expected.jackpot) << what;
        EXPECT_DOUBLE_EQ(result["betRateUp"].GetDouble(), std::stod(expected.up)) << what;
        EXPECT_DOUBLE_EQ(result["betRateDown"].GetDouble(), std::stod(expected.down)) << what;
        EXPECT_EQ(result["balance"].GetInt64(), expected.balance) << what;
        EXPECT_GT(result["turnId"].GetInt64(), 0) << what;
        if (expected.card < 0) {
            EXPECT_FALSE(result.HasMember("cardId")) << what;
        } else {
            ASSERT_TRUE(result.HasMember("cardId") && result["cardId"].IsInt()) << what;
            EXPECT_EQ(result["cardId"].GetInt(), expected.card) << what;
        }
    }

    // The player's wallet in a currency (1 Bit, 2 Bac), as the portal reports it.
    int64_t walletOf(const std::string& cookie, int currency) {
        useCookie(cookie);
        const auto info = parseJsonText(get(base() + "/api/Account/GetAccountInfo", true).body);
        const char* member = currency == 1 ? "TotalBit" : "TotalBac";
        EXPECT_TRUE(info.IsObject() && info.HasMember(member));
        return info.IsObject() && info.HasMember(member) ? info[member].GetInt64() : -1;
    }

    // The next turn's deck (of `account`, or of anyone) starts with these card ids.
    void forceCards(const std::string& cards, const std::string& account = "") {
        const auto reply = get(base() + "/dev/cardslot/cards?cards=" + cards +
                               (account.empty() ? "" : "&account=" + account));
        ASSERT_EQ(reply.status, 200) << reply.body;
    }
};
