// The higher/lower card game (Hi-Lo, "CardSlot" on the wire): the player picks a currency and one
// of five rooms (the stake), Play opens a turn and the server deals a card; each guess, higher or
// lower, deals the next one and raises the prize or loses the turn; the new-turn button takes the
// prize. Aces dealt in a turn fly into three slots, the third wins the room's jackpot. Every step
// has a two-minute countdown after which the client moves by itself. The server decides every card,
// prize and rate; the panel shows them. A mini game (RefMiniGames): its own panel on the shared
// connection.
//
// After a jackpot the server has already paid and ended the turn; once the win has been shown the
// game sends the take the new-turn button sends (answered with the same settlement, nothing paid
// twice) and goes idle again without showing the win a second time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "minigames/RefMiniGames.h"
#include "net/JsonReader.h"

namespace engine {
class HttpResponse;
class Sprite;
}  // namespace engine
namespace engine::ui {
class Text;
}

class HiLo : public RefMiniGames {
public:
    static constexpr const char* kLayout = "CardSlotLayer.csb";
    static constexpr const char* kRoot = "panelHiLo";
    static constexpr const char* kCardSheet = "cards_91x125.png";
    static constexpr int kRoomCount = 5;
    static constexpr int kCardWidth = 91;
    static constexpr int kCardHeight = 125;
    static constexpr int kStripCards = 13;
    static constexpr double kRollSeconds = 1.0;
    static constexpr int kStepSeconds = 120;
    static constexpr double kLostResetSeconds = 4;
    static constexpr double kWinSeconds = 3;
    static constexpr double kBannerSeconds = 0.3;
    // The win plate's rim and margin, on both sides together, that the amount stays inside.
    static constexpr float kWinRim = 40;
    // The request tag of the portal's account information.
    static constexpr const char* kAccountTag = "GetAccountInfo";
    static constexpr double kAceFlightSeconds = 0.5;
    static constexpr float kAceScale = 0.4f;
    static constexpr double kMessageFadeSeconds = 5;
    static constexpr int kTagPlay = 1300;
    static constexpr int kMaxAces = 3;
    // Step kinds of a bet.
    static constexpr int kPlay = 0;
    static constexpr int kGuess = 1;
    static constexpr int kTake = 2;
    // The buttons that act by the step.
    enum class Move { Play, Higher, Lower, NewTurn };

    static std::shared_ptr<HiLo> create();

    int onDataMiniGame(const rapidjson::Value& args, const std::string& method,
                       const std::string& raw) override;

    // The cell of the card sheet that draws `card` (column, row): ranks 0-11 in columns 1-12, the ace
    // in column 0, the suits 0-3 in rows 3, 2, 0, 1; anything else column 4 of row 0.
    static engine::Rect cardCell(int card);
    // The countdown as shown for `seconds` left ("00:09", "01:05").
    static std::string countdownText(int seconds);
    // What the panel says to a refused bet.
    static const char* betMessage(int status);
    // What the panel says when `move` is not allowed at `step`; null when it is.
    static const char* refusal(Move move, int step);

    // Buttons.
    void touchPlay();
    void touchUp();
    void touchDown();
    void touchNewTurn();
    void touchBit();
    void touchBac();
    void touchRoom(engine::ui::Widget* sender);
    void touchRank();
    void touchHistory();
    void touchClose();

    // What the panel holds, for tests.
    int getCurrency() const { return m_nCurrency; }
    int getRoomId() const { return m_nRoomId; }
    int getStep() const { return m_nStep; }
    int getStepKind() const { return m_nStepKind; }
    int getDirection() const { return m_nDirection; }
    int getCardId() const { return m_nCardId; }
    int getAcesShown() const { return m_nAcesShown; }
    int getCountdown() const { return m_nCountdown; }
    int getRoomValue() const { return m_nRoomValue; }
    int getBetValue() const { return m_nBetValue; }
    float getRateUp() const { return m_fRateUp; }
    float getRateDown() const { return m_fRateDown; }
    bool isRolling() const { return m_bRolling; }
    // "panelHiLo"; null when the layout did not load.

private:
    void build();
    void selectRoom(int index);
    void selectCurrency(int currency);
    void titleRooms();
    void enableRooms(bool enabled);
    void enableGuess(const std::shared_ptr<engine::ui::Widget>& button, bool enabled);
    void enableGuesses(bool enabled);
    void colourNewTurn(bool white);
    void touchableNewTurn(bool touchable);
    void setMessage(const std::string& text, bool fade);
    void showTurnId(int64_t turnId);
    void showCurrentValue(int64_t value);
    void showRates();
    // Sends the bet of the step kind held (Play, guess or take), the controls disabled meanwhile.
    void SetBetHiLo();
    void autoGuess();

    void onOpened();
    void onClosed();
    void onJackpot(const JsonReader& args);
    void onAccountInfo(const JsonReader& args);
    void onBetReply(const JsonReader& args);
    // The portal's account information, for the balance of a turn the server settled itself.
    void askBalance();
    void onAccountReply(std::shared_ptr<engine::HttpResponse> response);
    void roll();
    void showResult();
    void collectAce(int card);
    void showDealtCard(int card);
    void startCountdown(int seconds);
    void stopCountdown();
    void tick();
    void showWin(bool jackpot);
    void endWin();
    void reset();
    std::shared_ptr<engine::Sprite> cardSprite(int card) const;

    // Widgets (see the layout).
    std::shared_ptr<engine::ui::Widget> m_panelGame;
    std::shared_ptr<engine::ui::Widget> m_panelPlay;
    std::shared_ptr<engine::ui::Widget> m_panelCards;
    std::shared_ptr<engine::ui::Widget> m_imgBgUp;
    std::shared_ptr<engine::ui::Widget> m_imgBgDown;
    std::shared_ptr<engine::ui::Widget> m_imgBgCurrentValue;
    std::shared_ptr<engine::ui::Text> m_lblBetRateUp;
    std::shared_ptr<engine::ui::Text> m_lblBetRateDown;
    std::shared_ptr<engine::ui::Text> m_lblCurrentValue;
    std::shared_ptr<engine::ui::Text> m_lblJackPot;
    std::shared_ptr<engine::ui::Text> m_lblTurnID;
    std::shared_ptr<engine::ui::Text> m_lblTimer;
    std::shared_ptr<engine::ui::Text> m_lblMessage;
    std::shared_ptr<engine::ui::Widget> m_btnRank;
    std::shared_ptr<engine::ui::Widget> m_btnHistory;
    std::shared_ptr<engine::ui::Widget> m_btnSao;
    std::shared_ptr<engine::ui::Widget> m_btnDa;
    std::shared_ptr<engine::ui::Widget> m_btnUp;
    std::shared_ptr<engine::ui::Widget> m_btnDown;
    std::shared_ptr<engine::ui::Widget> m_btnLuotMoi;
    std::array<std::shared_ptr<engine::ui::Widget>, kRoomCount> m_btnRoom;
    std::shared_ptr<engine::ui::Widget> m_panelWin;
    std::shared_ptr<engine::ui::Widget> m_imgWin;
    std::shared_ptr<engine::ui::Text> m_lblJackPotWin;
    std::shared_ptr<engine::ui::Text> m_lblMoneyWin;
    std::array<engine::Vec2, kMaxAces> m_aceSlots{};

    engine::Vec2 m_stripHome;
    int m_nIsJackpot = 0;
    int m_nCurrency = BIT;
    int m_nSettledCurrency = BIT;  // of the turn whose balance was asked from the portal
    int m_nDirection = 0;
    int m_nRoomId = 1;
    int m_nStepKind = kPlay;
    int m_nPrizeValue = 0;
    int m_nBetValue = 0;
    int m_nAcesShown = 0;
    int m_nCountdown = 0;
    int m_nStep = 0;
    int m_nCardId = -1;
    int m_nRoomValue = 0;
    float m_fRateUp = 0;
    float m_fRateDown = 0;
    int64_t m_lBalance = 0;
    bool m_bRolling = false;
    // The take sent at the end of a jackpot's display: its reply resets without a second win.
    bool m_bEndingJackpot = false;
};
