// The common base of the three mini games (the dice game TaiXiu, HiLo, the mini poker slot): the
// game's use of the one shared mini-game connection (g_miniGameWebSocket): opening it, the game's
// own subscription to its messages, splitting each message into hub invocations handed to the game
// (onDataMiniGame), sending the game's invocations numbered by g_nMiniGameIndexWs; the balance
// update every game makes; the two-step fetch of the history and top-winner lists that ends in the
// list popup; the hide notice; and the panel behaviour the three share (drag with a third kept on
// screen, close). Main thread only.
//
// A game lives in a std::shared_ptr (the scene graph); its subscription ends with its panel,
// whichever way the panel goes (closed, replaced by the launcher, removed on "error"), and the
// handler never reaches a game that is gone. The invocations sent whose answers have not come yet
// count as network work (engine::NetworkActivity), so that virtual time never outruns them.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "net/ProtocolNames.h"

namespace engine::ui {
class Widget;
}
class HubMessage;

// The two in-game currencies.
enum BetType { BIT = 1, BAC = 2 };

class RefMiniGames : public engine::Node {
public:
    // Game ids (the configuration keys are "taixiu", "pokerslot", "cardslot").
    static constexpr int kTaiXiu = 15;
    static constexpr int kPokerSlot = 16;
    static constexpr int kCardSlot = 25;
    // The list popup's z-order above the game.
    static constexpr int kZOrderPopup = 100;

    ~RefMiniGames() override;

    // Subscribes this game, sets the game id and configuration key, and replaces g_miniGameWebSocket
    // by a new connection to the game's "url" + "/connect" (http -> ws), negotiated at "url" +
    // "/negotiate", with the game's hub in its connection data.
    void miniGameWebSocketConnect(int gameId);
    // Subscribes this game to "OnMiniGameSocket" (once; a second call changes nothing).
    void registerWebsocketEvent();
    // The subscription's handler: the parsed message routed ("M" entries in order, then "R" as the
    // method "reply").
    void onMiniGameSocket(const HubMessage& received);
    // One invocation for the game: `args` is the entry's "A" (or the reply's "R"), `raw` the whole
    // message text (empty for a reply). The result is not used.
    virtual int onDataMiniGame(const rapidjson::Value& args, const std::string& method,
                               const std::string& raw) = 0;

    // Sends the invocation when the connection is open, then counts it and awaits its answer; false
    // (nothing sent, nothing counted) otherwise.
    bool miniGamesSocketSend(const std::string& message);
    // A negative balance changes nothing; otherwise the balance of the bet type is stored (types 1
    // and 2) and "OnBalanceChange" announced with the whole value (any type).
    void setBalance(int betType, int64_t balance);
    bool getTopAccounts(int betType, int gameId, int count);
    bool getAccountHistory(int betType, int gameId, int count);
    void hideMiniGame(int gameId);

    int getGameId() const { return m_nGameId; }
    const std::string& getHubName() const { return m_strHubName; }
    const std::shared_ptr<engine::ui::Widget>& getRootPanel() const { return m_rootPanel; }
    bool isSubscribed() const { return m_listener != 0; }

protected:
    RefMiniGames() = default;

    // The start of every game's build: its id, configuration key and hub name (from "hub" under
    // the key), and its layout's root panel added to it (an empty panel, logged, when the layout or
    // the panel is missing, so that the game still builds).
    engine::ui::Widget& buildGame(const minigame::Game& game, const char* layout, const char* rootName);
    // Composes {"H","M","A","I"} with the counter under the lock, then sends it (miniGamesSocketSend).
    // `arguments` is the inside of "A", written as JSON. Its answer is awaited (virtual time waits
    // for it) unless told otherwise.
    bool invoke(const std::string& hub, const char* method, const std::string& arguments,
                bool answerAwaited = true);
    // Ends this game's subscription (closing, an error); harmless when there is none.
    void unsubscribe();

    // The two-step list fetch. Start: the first reply is emptied and the list of bet type 1 asked
    // for; the waiting dialog shows before sending (`loadingFirst`, the dice game) or only when the
    // request left. Returns whether it left.
    bool startListFetch(bool top, int count, bool loadingFirst);
    // The game's list method arrived with `raw`: the first step asks for bet type 2; the second
    // removes the waiting dialog and adds the popup of `popupKind` (0 to 5) at kZOrderPopup.
    void onListReply(bool top, int count, int popupKind, const std::string& raw);

    // The shared panel behaviour: a single-touch listener on `panel` (claims touches inside it, drags
    // it, keeps a third of it on screen on every side), and the close: hide notice, the listener
    // removed, the game removed from its parent (the launcher).
    void enablePanelDrag(engine::ui::Widget& panel);
    void closeMiniGame();

    // Guards the balance globals and the composing of invocations with g_nMiniGameIndexWs; never
    // held across a call that takes it.
    static std::mutex s_lock;

    std::string m_strFirstListReply;
    std::string m_strSecondListReply;
    int m_nGameId = 0;
    std::string m_strConfigKey;
    std::string m_strHubName;
    std::shared_ptr<engine::ui::Widget> m_rootPanel;

private:
    bool send(const std::string& message, bool answerAwaited);
    // A dragged panel's position kept so that a third of it (of `panel` size) stays on screen.
    static engine::Vec2 clampToScreen(engine::Vec2 position, engine::Size panel);

    engine::EventDispatcher::ListenerId m_listener = 0;
    engine::TouchDispatcher::ListenerId m_dragListener = 0;  // the panel's touch listener; 0 when none
};
