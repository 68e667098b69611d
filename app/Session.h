// The process-wide session state: the player, the open connections and the loaded configuration.
// Every variable lives for the whole process, starts as below at each launch and is touched only
// on the main thread. Only the stored settings survive a restart.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/SessionCookie.h"  // g_strCookie, the session cookie

class SignalRClient;
class CWebSocketConnection;

extern bool g_bSound;       // true: background music and effects play
extern bool g_isEncrypt;    // true: the credential token is scrambled; nothing changes it
extern int g_nMyAccountId;  // 0: nobody is logged in
extern std::string g_szUserName;
extern std::string g_szUSerFullName;  // display name; empty: not chosen yet
extern int64_t g_lTotalBit;           // balance of bet type 1
extern int64_t g_lTotalBac;           // balance of bet type 2
extern std::shared_ptr<SignalRClient> g_webSocketGame;
extern std::shared_ptr<CWebSocketConnection> g_miniGameWebSocket;
extern int g_nMiniGameIndexWs;
extern std::string g_szPortal;
extern std::string g_szUrlCaptcha;
extern std::string g_cpID;
extern std::string g_strPlayerFree;
extern int g_nTypeRoom;  // 1 try room, 2 to 4 the paid rooms
extern bool g_bNewVersion;
extern bool g_bDisconnected;
extern rapidjson::Document g_rpDocumentInfo;

// Puts every variable back to its start value (a fresh launch; tests).
void resetSessionState();

// Closes the game hub when there is one and forgets it. The one way the hub ends from this side,
// whether the player leaves or the hub has already reported its own end.
void closeGameHub();

// Why nobody is logged in any more. After a lost hub the balance is forgotten too; at a log-out it
// stays, unseen, until the next login replaces it.
enum class SessionEnd { LogOut, HubLost };

// Forgets the cookie and the account (and the balance, see above), then closes the game hub.
void endSession(SessionEnd why);

// A portal account reply ("GetAccountInfo") of the logged-in player: g_lTotalBit := its
// "TotalBit". False, changing nothing, for another account or a text that is no such object.
bool takeAccountBalance(std::string_view reply);

// The mini games' "OnBalanceChange" text ({"Balance": n, "Type": t}): for Type 1, g_lTotalBit :=
// its "Balance". False, changing nothing, for another type or a text that is not JSON.
bool takeBalanceChange(std::string_view change);
