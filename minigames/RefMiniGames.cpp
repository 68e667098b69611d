#include "minigames/RefMiniGames.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/network/NetworkActivity.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "minigames/Popup.h"
#include "net/CWebSocketConnection.h"
#include "net/HubMessage.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"

std::mutex RefMiniGames::s_lock;

namespace {

constexpr const char* kConnectPath = "/connect";
constexpr const char* kNegotiatePath = "/negotiate";

// The configuration key and the hide method of a game id; null for an id that is no game.
const minigame::Game* gameOf(int gameId) {
    for (const minigame::Game* game : {&minigame::kTaiXiu, &minigame::kPokerSlot, &minigame::kCardSlot})
        if (game->id == gameId) return game;
    return nullptr;
}

std::string hubOf(int gameId) {
    const minigame::Game* game = gameOf(gameId);
    return game ? config::text({game->configKey, "hub"}) : std::string();
}

// Every "http" of the text as "ws" ("https" thus becomes "wss").
std::string webSocketAddress(std::string address) {
    for (size_t at = address.find("http"); at != std::string::npos; at = address.find("http", at + 2))
        address.replace(at, 4, "ws");
    return address;
}

// The arguments of a list request: [bet type, game id, count].
std::string listArguments(int betType, int gameId, int count) {
    return std::to_string(betType) + "," + std::to_string(gameId) + "," + std::to_string(count);
}

// The invocations sent on the connection whose answers ("I" with "R" or "E") have not come, counted
// as network work so that virtual time waits for them: they are answered in order, and a bet takes
// the first answer after it. Only while some game listens and the connection is open is an answer
// still to come; the last game to go takes the count with it.
struct Answers {
    std::set<std::string> pending;  // the "I" of each
    int listeners = 0;
    engine::NetworkActivity::Registration activity = engine::NetworkActivity::track([this]() -> size_t {
        const bool coming = listeners > 0 && g_miniGameWebSocket && g_miniGameWebSocket->getState() == 1;
        return coming ? pending.size() : 0;
    });
};

Answers& answers() {
    static Answers instance;
    return instance;
}

}  // namespace

RefMiniGames::~RefMiniGames() {
    unsubscribe();
    if (m_dragListener != 0) engine::TouchDispatcher::instance().removeListener(m_dragListener);
}

// ---- The connection and its messages ------------------------------------------------------------

void RefMiniGames::miniGameWebSocketConnect(int gameId) {
    registerWebsocketEvent();
    m_nGameId = gameId;
    if (const minigame::Game* game = gameOf(gameId)) m_strConfigKey = game->configKey;
    const std::string url = config::text({m_strConfigKey.c_str(), "url"});
    const std::string hub = config::text({m_strConfigKey.c_str(), "hub"});
    auto connection = std::make_shared<CWebSocketConnection>();
    // The earlier connection, if any, goes with its last owner, and its answers with it.
    g_miniGameWebSocket = connection;
    answers().pending.clear();
    connection->connect(webSocketAddress(url + kConnectPath), events::kOnMiniGameSocket, hub,
                        url + kNegotiatePath);
}

void RefMiniGames::registerWebsocketEvent() {
    if (m_listener != 0) return;
    m_listener = engine::EventDispatcher::instance().addCustomEventListener(
        events::kOnMiniGameSocket,
        [this](const engine::CustomEvent& event) { onMiniGameSocket(*HubMessage::From(event)); },
        weak_from_this());
    ++answers().listeners;
}

void RefMiniGames::unsubscribe() {
    if (m_listener == 0) return;
    engine::EventDispatcher::instance().removeListener(m_listener);
    m_listener = 0;
    // With no game left to read them, the answers still to come are nobody's.
    if (--answers().listeners == 0) answers().pending.clear();
}

void RefMiniGames::onMiniGameSocket(const HubMessage& received) {
    // A game taken off the screen (closed, replaced, or gone on an error) hears nothing more.
    if (!getParent()) {
        unsubscribe();
        return;
    }
    if (!received.parsed()) return;
    const JsonReader message = received.root();
    if (const JsonReader id = message.member("I"); id.present())
        answers().pending.erase(id.isText() ? id.text() : std::to_string(id.int64()));
    if (const JsonReader calls = message.member("M"); calls.present()) {
        if (calls.elements().empty()) return;
        // The games keep the whole text of some messages (the lists): one copy for all the calls.
        const std::string text(received.text());
        for (const JsonReader call : calls.elements()) {
            const JsonReader method = call.member("M");
            if (!method.isText()) continue;
            const std::string name = method.text();
            if (name == hub::kError) {
                g_miniGameWebSocket.reset();
                answers().pending.clear();
                unsubscribe();
                removeFromParent();
                return;
            }
            if (!g_miniGameWebSocket) continue;
            static const rapidjson::Value kNone;
            const JsonReader args = call.member("A");
            onDataMiniGame(args.present() ? *args.value() : kNone, name, text);
            // The game may have closed itself on this invocation.
            if (!getParent()) return;
        }
    }
    if (const JsonReader reply = message.member("R"); reply.present())
        onDataMiniGame(*reply.value(), "reply", "");
}

bool RefMiniGames::miniGamesSocketSend(const std::string& message) {
    return send(message, true);
}

bool RefMiniGames::send(const std::string& message, bool answerAwaited) {
    std::lock_guard lock(s_lock);
    if (!g_miniGameWebSocket || g_miniGameWebSocket->getState() != 1) return false;
    g_miniGameWebSocket->send(message);
    // The text was composed with the counter as it stands: its "I".
    if (answerAwaited) answers().pending.insert(std::to_string(g_nMiniGameIndexWs));
    ++g_nMiniGameIndexWs;
    return true;
}

// ---- Balances and the shared requests -------------------------------------------------------------

void RefMiniGames::setBalance(int betType, int64_t balance) {
    if (balance < 0) return;
    {
        std::lock_guard lock(s_lock);
        if (betType == BIT) g_lTotalBit = balance;
        if (betType == BAC) g_lTotalBac = balance;
    }
    char data[96];
    std::snprintf(data, sizeof data, events::kBalanceChangeFormat, static_cast<long long>(balance), betType);
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kOnBalanceChange, data);
}

bool RefMiniGames::getTopAccounts(int betType, int gameId, int count) {
    return invoke(m_strHubName, minigame::kGetTopAccounts, listArguments(betType, gameId, count));
}

bool RefMiniGames::getAccountHistory(int betType, int gameId, int count) {
    return invoke(hubOf(gameId), minigame::kGetAccountHistory, listArguments(betType, gameId, count));
}

void RefMiniGames::hideMiniGame(int gameId) {
    const minigame::Game* game = gameOf(gameId);
    // The game is gone before its answer comes: nobody waits for it.
    if (game) invoke(hubOf(gameId), game->hideMethod, "", false);
}

bool RefMiniGames::invoke(const std::string& hub, const char* method, const std::string& arguments,
                          bool answerAwaited) {
    std::string text;
    {
        std::lock_guard lock(s_lock);
        text = std::string(R"({"H":")") + hub + R"(","M":")" + method + R"(","A":[)" + arguments +
               R"(],"I":)" + std::to_string(g_nMiniGameIndexWs) + "}";
    }
    return send(text, answerAwaited);
}

engine::ui::Widget& RefMiniGames::buildGame(const minigame::Game& game, const char* layout,
                                            const char* rootName) {
    m_nGameId = game.id;
    m_strConfigKey = game.configKey;
    m_strHubName = config::text({game.configKey, "hub"});
    m_rootPanel = loadScreenPanel(*this, layout, rootName);
    if (!m_rootPanel) {
        m_rootPanel = engine::ui::Widget::create();
        addChild(m_rootPanel);
    }
    return *m_rootPanel;
}

// ---- The two-step list fetch ------------------------------------------------------------------------

bool RefMiniGames::startListFetch(bool top, int count, bool loadingFirst) {
    m_strFirstListReply.clear();
    if (loadingFirst) addLoading(*this);
    const bool sent = top ? getTopAccounts(BIT, m_nGameId, count) : getAccountHistory(BIT, m_nGameId, count);
    if (sent && !loadingFirst) addLoading(*this);
    return sent;
}

void RefMiniGames::onListReply(bool top, int count, int popupKind, const std::string& raw) {
    if (m_strFirstListReply.empty()) {
        m_strFirstListReply = raw;
        if (top) {
            getTopAccounts(BAC, m_nGameId, count);
        } else {
            getAccountHistory(BAC, m_nGameId, count);
        }
        return;
    }
    removeLoading(*this);
    m_strSecondListReply = raw;
    addChild(Popup::create(popupKind, m_strFirstListReply, m_strSecondListReply), kZOrderPopup);
}

// ---- The panel: drag and close ------------------------------------------------------------------------

void RefMiniGames::enablePanelDrag(engine::ui::Widget& panel) {
    if (m_dragListener != 0) engine::TouchDispatcher::instance().removeListener(m_dragListener);
    engine::TouchListener listener{
        .onBegan =
            [&panel](const engine::Touch& touch) {
                const engine::Vec2 at = panel.convertToNodeSpace(touch.location);
                const engine::Size size = panel.getContentSize();
                return at.x >= 0 && at.y >= 0 && at.x <= size.width && at.y <= size.height;
            },
        .onMoved =
            [&panel](const engine::Touch& touch) {
                panel.setPosition(clampToScreen(
                    panel.getPosition() + (touch.location - touch.previousLocation), panel.getContentSize()));
            },
        .swallow = true,
    };
    m_dragListener = engine::TouchDispatcher::instance().addListener(panel, std::move(listener));
}

engine::Vec2 RefMiniGames::clampToScreen(engine::Vec2 position, engine::Size panel) {
    const engine::Size screen = engine::Director::instance().displayConfig().designSize;
    position.x = std::clamp(position.x, -2 * panel.width / 3, screen.width - panel.width / 3);
    position.y = std::clamp(position.y, -2 * panel.height / 3, screen.height - panel.height / 3);
    return position;
}

void RefMiniGames::closeMiniGame() {
    hideMiniGame(m_nGameId);
    if (m_dragListener != 0) engine::TouchDispatcher::instance().removeListener(m_dragListener);
    m_dragListener = 0;
    unsubscribe();
    removeFromParent();
}
