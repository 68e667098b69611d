// Every HTTP service of the dev server but the hub protocol: the configuration document, the
// portal (accounts, captcha, gift codes, cards, histories, jackpots, notices), the try-play host
// and the development endpoints under /dev/.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/FaultPlan.h"
#include "devserver/GameHub.h"
#include "devserver/HttpMessage.h"
#include "devserver/MiniGameHub.h"
#include "devserver/SlotMachine.h"
#include "devserver/Store.h"
#include "devserver/TrySessions.h"
#include "net/ProtocolNames.h"

namespace devserver {

struct Addresses {
    uint16_t configPrimary = 0;
    uint16_t configSecondary = 0;
    uint16_t main = 0;  // portal, statistics, password reset, hubs
    int configVersion = 11;
    std::string base() const { return "http://127.0.0.1:" + std::to_string(main); }
};

class Portal {
public:
    static constexpr const char* kCookieName = "VSID";
    static constexpr int64_t kTryBalance = 10000000;
    static constexpr int64_t kTryBetPerLine = 10000;
    static constexpr int64_t kTryJackpot = 5000000;

    // How the configuration document lists a mini game.
    struct MiniGameListing {
        bool maintain = false;  // the launcher hides its button
        bool show = false;      // the launcher opens it at once
    };

    Portal(Store& store, GameHub& gameHub, std::vector<MiniGameHub*> miniGames, FaultPlan& faults,
           const Addresses& addresses, uint64_t seed);

    // By the game's configuration key ("taixiu", "pokerslot", "cardslot"); unknown keys are ignored.
    void setListing(const std::string& configKey, MiniGameListing listing);

    HttpReply handle(const HttpRequest& request);
    // The account of the request's session cookie; 0 without one or with an unknown one.
    int64_t accountOf(const HttpRequest& request);
    // The configuration document served to the client.
    std::string configDocument() const;
    // Which fault plan entry a path belongs to.
    std::string serviceOf(const HttpRequest& request) const;

private:
    HttpReply route(const HttpRequest& request);
    HttpReply login(const HttpRequest& request);
    HttpReply quickRegister(const HttpRequest& request);
    HttpReply captcha(const HttpRequest& request);
    HttpReply accountInfo(int64_t accountId);
    HttpReply updateFullName(const HttpRequest& request, int64_t accountId);
    HttpReply loginFacebook(const HttpRequest& request);
    HttpReply changePassword(const HttpRequest& request, int64_t accountId);
    HttpReply resetPassword(const HttpRequest& request);
    HttpReply giftCode(const HttpRequest& request, int64_t accountId);
    HttpReply topupCard(const HttpRequest& request, int64_t accountId);
    HttpReply history(int64_t accountId);
    HttpReply jackpotHistory();
    HttpReply hallOfFame();
    HttpReply joinTryPlay();
    HttpReply tryPlaySpin(const HttpRequest& request);
    HttpReply development(const HttpRequest& request);

    HttpReply withSession(int64_t accountId, const std::string& userName);
    std::string accountSummary(int64_t accountId);
    std::string trySignature(const std::string& fields) const;
    std::string tryState(const std::string& id, int64_t seq, int64_t balance, int freeSpins,
                         const std::string& lines);

    Store& m_store;
    GameHub& m_gameHub;
    std::vector<MiniGameHub*> m_miniGames;
    std::map<std::string, MiniGameListing> m_listings;  // by configuration key
    FaultPlan& m_faults;
    Addresses m_addresses;
    std::string m_salt;        // the credential token's salt, made once per data folder
    std::string m_tryKey;      // signs the try-play state text
    std::mt19937_64 m_random;  // captchas and passwords of the reset
    SlotMachine m_tryMachine;
    TrySessions m_trySessions;
    std::map<std::string, std::string> m_outbox;  // e-mail -> the last reset message (never on disk)
};

// A JSON body the client writes with a bare number that keeps its leading zero ("pr":028708):
// leading zeros of numbers outside strings are dropped so that the text parses.
std::string withoutLeadingZeros(const std::string& body);

}  // namespace devserver
