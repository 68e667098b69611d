// The slot screen: a five-reel, three-row line slot with 20 paylines, played in one of four rooms
// (g_nTypeRoom: 1 the try room over plain HTTP, 2 to 4 the paid rooms over the game hub). It is
// pushed over the home screen and pops back to it.
//
// Contents of RodEvedLayer.cpp
//   1. Building the screen and the room; the labels and dialogs its pieces change
//   2. Balances, top-up and the side buttons
//   3. Leaving
//   4. Reels: the roll started (Reels holds the cells and rolls them)
//   5. The payline panel (BetLinePanel) and the prize table
//   6. The spin cycle: result step, end-of-spin step, auto spin, free spins
// The session (join, spin, results, hub messages, try-play replies) is SlotConnection's, the win
// presentation and the bonus popup WinPresentation's: the screen's entry points for them, below,
// hand over.
//
// The custom-event listeners it registers ("GameNotify", "OnBalanceChange", "EventPayment") are
// process-wide and owned by the screen: every way out removes the screen's own (the lobby below
// listens to "OnBalanceChange" too), and none of them ever reaches a destroyed screen.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "net/Http.h"
#include "net/ProtocolNames.h"
#include "slot/BetLinePanel.h"
#include "slot/Reels.h"
#include "slot/SlotConnection.h"
#include "slot/SlotSession.h"
#include "slot/WinPresentation.h"

namespace engine {
class CustomEvent;
class FiniteTimeAction;
class HttpClient;
class HttpResponse;
class Scene;
class Sprite;
}  // namespace engine

namespace engine::ui {
class Button;
class Panel;
class Text;
}  // namespace engine::ui

class RodEvedLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "MainLayer.csb";
    static constexpr const char* kTableBetLayout = BetLinePanel::kLayout;
    static constexpr const char* kTablePrizesLayout = "TablePrizes.csb";
    static constexpr const char* kJoinPath = protocol::kJoinTryPlayPath;
    static constexpr const char* kSpinPath = protocol::kTryPlaySpinPath;
    static constexpr const char* kJoinTag = "joingame";
    static constexpr const char* kSpinTag = "Spin";

    static constexpr int kTryRoom = 1;  // played over plain HTTP, with its own balance
    static constexpr int kTagSpin = 50;
    static constexpr int kTagAutoSpin = 51;
    static constexpr int kTagRoll = Reels::kTagRoll;
    static constexpr int kTagWinLayer = 2000;  // the win presentation's layer in "LayoutMain"
    static constexpr int kTagCloseLineBet = 1;
    static constexpr int kTagClosePrizes = 2;
    static constexpr engine::Vec2 kMiniGameLauncherAt{95, 50};  // where the mini-game button starts

    static constexpr double kRollSeconds = Reels::kRollSeconds;
    static constexpr double kColumnDelay = Reels::kColumnDelay;
    static constexpr double kResultDelay = Reels::kResultDelay;
    static constexpr float kStripStep = Reels::kStripStep;
    static constexpr int kStripLength = Reels::kStripLength;
    static constexpr double kLineSeconds = 1.5;

    static constexpr const char* kDisconnected = "Mất kết nối, kiểm tra internet của bạn và quay lại sau.";
    static constexpr const char* kServerUnreachable =
        "Kết nối đến máy chủ không thành công. Bạn muốn thử lại không?";
    static constexpr const char* kInsufficient =
        "Số KNB của bạn không đủ để thực hiện lượt quay này. Bạn có muốn nạp KNB ngay không.";
    static constexpr const char* kTurnFreePrefix = "Số lượt quay miễn phí: ";
    static constexpr const char* kSpinRefused = "Lượt quay không thành công. Bạn vui lòng thử lại.";
    static constexpr const char* kSpinUnanswered = "Máy chủ không phản hồi. Bạn vui lòng thử lại sau.";
    static constexpr const char* kAccountTag = "GetAccountInfo";
    // A paid spin whose result has not come by then is given up.
    static constexpr double kSpinReplySeconds = 15;

    // A scene holding a new slot screen, for the home screen to push.
    static std::shared_ptr<engine::Scene> createScene();
    // Built for the room in g_nTypeRoom; it has sent its join (try-play request or "PlayGame").
    static std::shared_ptr<RodEvedLayer> create();
    ~RodEvedLayer() override;

    // ---- session: SlotConnection talks to the room
    void playNow() { m_connection.playNow(); }
    void setJoinGame(const rapidjson::Value& result) { m_connection.setJoinGame(result); }
    void Spin() { m_connection.Spin(); }
    void setResultSpin(const rapidjson::Value& result) { m_connection.setResultSpin(result); }
    void onSocket(const engine::CustomEvent& event) { m_connection.onSocket(event); }
    // Each request has its own handler; the request's tag names it in the log.
    void onAccountReply(std::shared_ptr<engine::HttpResponse> response) {
        m_connection.onAccountReply(response);
    }
    // The try room's.
    void onJoinReply(std::shared_ptr<engine::HttpResponse> response) {
        m_connection.onTryReply(response, SlotConnection::TryRequest::Join);
    }
    void onSpinReply(std::shared_ptr<engine::HttpResponse> response) {
        m_connection.onTryReply(response, SlotConnection::TryRequest::Spin);
    }
    void setFinishBonus() { m_connection.setFinishBonus(); }

    // ---- balances, top-up, side buttons
    void onChangeBalance(const engine::CustomEvent& event);
    void touchPayment();
    void onPayment(const engine::CustomEvent& event);
    void funcNapThem();
    void touchMenu();
    void touchChat();
    void touchNews();

    // ---- leaving
    void touchBackHome();
    void backHome();
    void loginOnDiviceOther();

    // ---- reels
    // Centre of cell 0 to 14 in the reel panel.
    static engine::Vec2 getPostison(int index);
    static engine::Vec2 offsetPoint(engine::Vec2 a, engine::Vec2 b) { return a + b; }
    // Rolls the reels to the session's symbol ids; the result step runs 3.5 s later.
    void initRoll();
    void soundEndSpin();
    static void removeAllByTag(engine::Node& parent, int tag);
    // Runs a delay of `seconds` then `action` on the target, the sequence tagged `tag`.
    static void delayFunction(engine::Node& target, double seconds,
                              std::shared_ptr<engine::FiniteTimeAction> action, int tag);

    // ---- payline panel and prize table
    void touchChooseLine();
    void touchLine(engine::ui::Widget* sender);
    void touchLineTypes(engine::ui::Widget* sender);
    // Commits the toggles to the session and the stored settings; false, changing nothing, when
    // no payline is selected.
    bool closeLineBet();
    void touchClose(engine::ui::Widget* sender);
    void touchTablePrize();

    // ---- spin cycle
    void touchSpin(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    void showResult();
    void removeEffecWin();
    void setAutoSpin(bool on);
    void funcAutoSpin();
    void funcFreeSpin();
    // The auto-spin button's picture: stop while auto spin is on.
    void setAutoSpinImage(bool on);
    void lockSpinButtons(bool locked);  // "btnSpin" and "btnLineBet"
    void unlockSpinButton();            // "btnSpin" alone: the try room keeps "btnLineBet" locked
    void setAutoSpinLook(bool bright, bool touchable);

    // ---- the labels and dialogs the session and the presentation change
    void showBalance(int64_t balance);
    void showJackpot();
    // The prize table's own jackpot label, while the table is shown.
    void showPrizeTableJackpot();
    void showLineCount();
    // A confirm dialog under the dialog tag; returned for whoever must know whether it is still up.
    std::shared_ptr<engine::Node> showConfirm(const std::string& message, void (RodEvedLayer::*okAction)(),
                                              void (RodEvedLayer::*closeAction)(),
                                              const std::string& title = "");
    void showInsufficient();

    // ---- win presentation: WinPresentation runs its stages and the bonus popup
    void showAllPrize() { m_win.show(WinPresentation::Stage::Lines); }
    void showEachPrize() { m_win.showEachLine(); }
    void showLine(int index) { m_win.showLine(index); }
    void endEffectShowLine(engine::Node& cellSprite) { WinPresentation::endShowLine(cellSprite); }
    static void removeNode(engine::Node& node) { node.removeFromParent(); }
    void effectJackpot() { m_win.show(WinPresentation::Stage::Jackpot); }
    void effectBigWin1() { m_win.show(WinPresentation::Stage::BigWin); }
    void effectBigWin2() { m_win.show(WinPresentation::Stage::SuperWin); }
    void effectFreeSpin() { m_win.show(WinPresentation::Stage::FreeSpins); }
    void effectBonusGame() { m_win.show(WinPresentation::Stage::Bonus); }
    void showBonusGame() { m_win.showBonusPopup(); }
    void waitEndBonus(double) { m_win.countDownBonus(); }
    void removePopupBonus() { m_win.closeBonusPopup(); }

    // ---- for tests and tools
    const SlotSession& session() const { return m_session; }
    int getRoomType() const { return m_roomType; }
    const std::shared_ptr<engine::ui::Widget>& getMainPanel() const { return m_layoutMain; }
    const std::shared_ptr<engine::ui::Widget>& getReelPanel() const { return m_pnlSpin; }
    // The sprite resting in each cell, cell order.
    const std::vector<std::shared_ptr<engine::Sprite>>& getCellSprites() const { return m_reels.cells(); }
    // Null before first use.
    const std::shared_ptr<engine::ui::Widget>& getTableBetPanel() const { return m_betLines.panel(); }
    const std::shared_ptr<engine::ui::Widget>& getPrizeTablePanel() const { return m_tablePrizes; }

private:
    void build();
    void bindWidgets();
    void applyRoom();
    void setLabel(const std::shared_ptr<engine::ui::Text>& label, const std::string& text);
    // Listens for "EventPayment" and opens the top-up screen.
    void openPayment();
    // Back: to the screen below, never while a spin is running. SessionLost: the player has read
    // why the hub session ended; the first screen starts the session again.
    enum class Leave { Back, SessionLost };
    // The one way out of this screen.
    void leave(Leave why);

    int m_roomType = 0;
    SlotSession m_session;
    WinPresentation m_win{*this, m_session};
    SlotConnection m_connection{*this, m_session};

    std::shared_ptr<engine::ui::Widget> m_layoutMain;
    std::shared_ptr<engine::ui::Widget> m_pnlSpin;
    std::shared_ptr<engine::ui::Button> m_btnSpin;
    std::shared_ptr<engine::ui::Button> m_btnAutoSpin;
    std::shared_ptr<engine::ui::Widget> m_btnLineBet;
    std::shared_ptr<engine::ui::Widget> m_btnPayment;
    std::shared_ptr<engine::ui::Text> m_lblTotalStar;
    std::shared_ptr<engine::ui::Text> m_lblFund;
    std::shared_ptr<engine::ui::Text> m_lblLine;
    std::shared_ptr<engine::ui::Text> m_lblBet;
    std::shared_ptr<engine::ui::Text> m_lblTotalWined;
    std::shared_ptr<engine::ui::Text> m_lblMoneyBet;
    std::shared_ptr<engine::ui::Text> m_lblTurnFree;

    Reels m_reels;

    BetLinePanel m_betLines;
    std::shared_ptr<engine::ui::Widget> m_tablePrizes;  // "Panel_17"
};
