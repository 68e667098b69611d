/*
 * Holds the globals that describe the running session and the functions that change several of
 * them together. endSession undoes a log-in, while the two take functions refresh g_lTotalBit from
 * received texts and leave it alone when a text does not fit. Nothing here takes a lock, which is
 * why the main-thread rule matters.
 */
#include "app/Session.h"

#include "net/JsonReader.h"
#include "net/SignalRClient.h"

bool g_bSound = true;
bool g_isEncrypt = true;
int g_nMyAccountId = 0;
std::string g_szUserName;
std::string g_szUSerFullName;
int64_t g_lTotalBit = 0;
int64_t g_lTotalBac = 0;
std::shared_ptr<SignalRClient> g_webSocketGame;
std::shared_ptr<CWebSocketConnection> g_miniGameWebSocket;
int g_nMiniGameIndexWs = 0;
std::string g_szPortal;
std::string g_szUrlCaptcha;
std::string g_cpID;
std::string g_strPlayerFree;
int g_nTypeRoom = 0;
bool g_bNewVersion = false;
bool g_bDisconnected = false;
rapidjson::Document g_rpDocumentInfo;

// The variables are listed by hand, so a new global needs a line here as well. The connections are
// only released, without the close() that closeGameHub makes.
void resetSessionState() {
    g_bSound = true;
    g_isEncrypt = true;
    g_strCookie.clear();
    g_nMyAccountId = 0;
    g_szUserName.clear();
    g_szUSerFullName.clear();
    g_lTotalBit = 0;
    g_lTotalBac = 0;
    g_webSocketGame.reset();
    g_miniGameWebSocket.reset();
    g_nMiniGameIndexWs = 0;
    g_szPortal.clear();
    g_szUrlCaptcha.clear();
    g_cpID.clear();
    g_strPlayerFree.clear();
    g_nTypeRoom = 0;
    g_bNewVersion = false;
    g_bDisconnected = false;
    g_rpDocumentInfo.SetNull();
    // Clear frees the memory the old tree lived in, so the root has to be null before it.
    g_rpDocumentInfo.GetAllocator().Clear();
}

void closeGameHub() {
    if (g_webSocketGame) g_webSocketGame->close();
    g_webSocketGame.reset();
}

// The user name, the display name and g_lTotalBac keep their values here; only resetSessionState
// clears them.
void endSession(SessionEnd why) {
    g_strCookie.clear();
    g_nMyAccountId = 0;
    if (why == SessionEnd::HubLost) g_lTotalBit = 0;
    closeGameHub();
}

bool takeBalanceChange(std::string_view change) {
    const rapidjson::Document document = JsonReader::parse(change);
    if (document.HasParseError()) return false;
    const JsonReader reader(document);
    if (reader.member("Type").int32() != 1) return false;
    // {"Balance":5000,"Type":1} sets 5000; with Type 1 but no Balance the total becomes 0, as a
    // missing number reads as 0.
    g_lTotalBit = reader.member("Balance").int64();
    return true;
}

bool takeAccountBalance(std::string_view reply) {
    const rapidjson::Document document = JsonReader::parse(reply);
    if (document.HasParseError() || !document.IsObject()) return false;
    const JsonReader account(document);
    // The test for 0 is needed because a missing AccountID also reads as 0 and would match when
    // nobody is logged in.
    if (g_nMyAccountId == 0 || account.member("AccountID").int64() != g_nMyAccountId) return false;
    g_lTotalBit = account.member("TotalBit").int64();
    return true;
}
