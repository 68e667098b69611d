// The dice game (Tai Xiu): the server runs the rounds (betting, closed, results) and decides the
// dice; the panel shows the round and its countdown, the totals of all players on each side, the
// player's own bets, the roll in the bowl, the result and the player's winnings, and a strip of the
// last results. The player picks a currency (Bit or Bac) and a chip, and each tap on Tai or Xiu bets
// that chip on that side. A mini game (RefMiniGames): its own panel on the shared connection.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "minigames/RefMiniGames.h"
#include "net/JsonReader.h"

namespace engine {
class Sprite;
}
namespace engine::ui {
class Text;
}

class TaiXiu : public RefMiniGames {
public:
    static constexpr const char* kLayout = "TaiXiuLayer.csb";
    static constexpr const char* kRoot = "taixiu_panel";
    static constexpr int kChipCount = 8;
    // Sides ("LocationID").
    static constexpr int kXiu = 1;
    static constexpr int kTai = 2;
    // The player's results are asked for when the results phase has this many seconds left.
    static constexpr int kResultRequestAt = 10;
    static constexpr int kRollFrames = 37;
    static constexpr double kRollFrameSeconds = 0.0394737;
    static constexpr int kTagRoll = 1000;
    static constexpr double kChipFlightSeconds = 0.3;
    static constexpr float kChipScale = 0.4f;
    static constexpr double kWinSeconds = 3;
    static constexpr double kMessageFadeSeconds = 3;

    static std::shared_ptr<TaiXiu> create();

    int onDataMiniGame(const rapidjson::Value& args, const std::string& method,
                       const std::string& raw) override;

    // Buttons.
    void touchBit();
    void touchBac();
    void touchBetValue(engine::ui::Widget* sender);
    void touchSelect(engine::ui::Widget* sender);  // "btnSelectTai" or "btnSelectXiu"
    void touchRank();
    void touchHistory();
    void touchClose();

    // What a bet of that chip on that currency sends; 0 for a label that is no chip.
    int64_t chipValue(int currency, const std::string& label) const;
    const std::string& chipLabel(int currency, int index) const;

    // What the panel shows and decided, for tests.
    int getCurrency() const { return m_nCurrency; }
    int getSide() const { return m_nSide; }
    int64_t getChipValue() const { return m_lChipValue; }
    int getGameStatus() const { return m_nGameStatus; }
    int getRemaining() const { return m_nRemaining; }
    int64_t getSessionId() const { return m_lSessionId; }
    bool isAwaitingBetReply() const { return m_bAwaitingBetReply; }
    size_t getChipsOnTable() const { return m_chipsOnTable.size(); }
    // "taixiu_panel"; null when the layout did not load.

private:
    void build();
    void selectCurrency(int currency);
    void selectChip(int index);
    void sendGetCurrentRooms();
    void setMessage(const std::string& text);
    void endMessage();

    void onOpened();
    void onCurrentSession(const JsonReader& args);
    void tick(double dt);
    void onCurrentRoomsInfo(const JsonReader& args);
    void onBetOfAccount(const JsonReader& args);
    void onCurrentResult(const JsonReader& args);
    void endRoll();
    void onResultOfAccount(const JsonReader& args);
    void onGameHistory(const JsonReader& args);
    void onBetReply(const rapidjson::Value& reply);
    void flyChip();
    void showWin(int currency, int64_t prize);
    void endWin();

    // Widgets (see the layout).
    std::shared_ptr<engine::ui::Widget> m_panelGameHistory;
    std::shared_ptr<engine::ui::Widget> m_panelSelectBetValue;
    std::shared_ptr<engine::ui::Widget> m_panelTaxiu;
    std::shared_ptr<engine::ui::Widget> m_panelWin;
    std::shared_ptr<engine::ui::Text> m_lblMoneyWin;
    std::shared_ptr<engine::ui::Text> m_lblScore;
    std::shared_ptr<engine::ui::Text> m_lblTimerWaiting;
    std::shared_ptr<engine::ui::Text> m_lblTurnID;
    std::shared_ptr<engine::ui::Text> m_lblMoneyUsersTai;
    std::shared_ptr<engine::ui::Text> m_lblMoneyUsersXiu;
    std::shared_ptr<engine::ui::Text> m_lblBetValueTai;
    std::shared_ptr<engine::ui::Text> m_lblBetValueXiu;
    std::shared_ptr<engine::ui::Text> m_lblMessage;
    std::shared_ptr<engine::ui::Widget> m_imgResult;
    std::shared_ptr<engine::ui::Widget> m_bgTimerWaiting;
    std::shared_ptr<engine::ui::Widget> m_imgChen;
    std::shared_ptr<engine::ui::Widget> m_imgWin;
    std::array<std::shared_ptr<engine::ui::Text>, kChipCount> m_lblBetValue;
    std::shared_ptr<engine::ui::Widget> m_btnBac;
    std::shared_ptr<engine::ui::Widget> m_btnBit;
    std::array<std::shared_ptr<engine::ui::Widget>, kChipCount> m_btnBetValue;
    std::shared_ptr<engine::ui::Widget> m_btnSelectTai;
    std::shared_ptr<engine::ui::Widget> m_btnSelectXiu;
    std::shared_ptr<engine::ui::Widget> m_btnRank;
    std::shared_ptr<engine::ui::Widget> m_btnHistory;
    std::shared_ptr<engine::ui::Widget> m_imgBgDice;
    std::array<std::shared_ptr<engine::ui::Widget>, 3> m_imgDice;

    int m_nCurrency = BIT;
    int m_nSide = kTai;
    int m_nRemaining = 0;
    int m_nGameStatus = -1;
    std::array<int, 3> m_dice{1, 2, 3};
    int m_nWinningSide = 0;
    int64_t m_lChipValue = 0;
    int64_t m_lSessionId = 0;
    bool m_bAwaitingBetReply = false;
    std::array<std::array<std::string, kChipCount>, 2> m_chipLabels;
    std::array<std::map<std::string, int64_t>, 2> m_chipValues;
    engine::Vec2 m_chipStart;
    std::vector<std::shared_ptr<engine::Sprite>> m_chipsOnTable;
};
