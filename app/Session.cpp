#include "app/Session.h"

#include "net/SignalRClient.h"

bool g_bSound = true;
bool g_isEncrypt = true;
std::string g_strCookie;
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
    g_rpDocumentInfo.GetAllocator().Clear();
}

void closeGameHub() {
    if (g_webSocketGame) g_webSocketGame->close();
    g_webSocketGame.reset();
}

void endSession(SessionEnd why) {
    g_strCookie.clear();
    g_nMyAccountId = 0;
    if (why == SessionEnd::HubLost) g_lTotalBit = 0;
    closeGameHub();
}

bool takeAccountBalance(std::string_view reply) {
    rapidjson::Document document;
    document.Parse(reply.data(), reply.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto accountId = document.FindMember("AccountID");
    if (accountId == document.MemberEnd() || !accountId->value.IsInt64() ||
        accountId->value.GetInt64() != g_nMyAccountId || g_nMyAccountId == 0)
        return false;
    const auto totalBit = document.FindMember("TotalBit");
    g_lTotalBit =
        totalBit != document.MemberEnd() && totalBit->value.IsInt64() ? totalBit->value.GetInt64() : 0;
    return true;
}
