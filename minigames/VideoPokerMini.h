// The mini poker slot: the player picks a currency (Bit, the star; Bac, the stone) and one of three
// rooms and spins; the server deals five cards, names the hand and pays its prize. Five card windows
// roll like reels and stop on the dealt cards, then the hand's name and the prize show. An auto-spin
// switch chains the spins (4 s after a win, 2 s otherwise) until it is turned off or the account
// runs short. The server decides everything; the client only tells which pair of a "pair of jacks or
// better" hand it was, from the dealt cards. A mini game (RefMiniGames) on the shared connection.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "minigames/RefMiniGames.h"
#include "net/JsonReader.h"

namespace engine::ui {
class Text;
}

class VideoPokerMini : public RefMiniGames {
public:
    static constexpr const char* kLayout = "PokerSlotLayer.csb";
    static constexpr const char* kRoot = "panelVideoPoker";
    static constexpr const char* kCardSheet = "cards_91x125.png";
    static constexpr int kWindows = 5;
    static constexpr int kRooms = 3;
    static constexpr float kCardWidth = 91;
    static constexpr float kCardHeight = 125;
    // The dealt card of window i carries the tag kTagDealt + i.
    static constexpr int kTagDealt = 999;
    static constexpr int kRollCards = 6;
    // Window i rolls for kRollSeconds + i * kRollStepSeconds, down by kRollDistance.
    static constexpr double kRollSeconds = 0.5;
    static constexpr double kRollStepSeconds = 0.2;
    static constexpr float kRollDistance = 687.5f;
    static constexpr double kWinSeconds = 3;
    static constexpr double kMessageFadeSeconds = 5;
    // The next automatic spin waits this long after a win, and after anything else.
    static constexpr double kAutoSpinAfterWin = 4;
    static constexpr double kAutoSpinAfterLoss = 2;
    // The hand types: a pair of jacks or better is named from the cards.
    static constexpr int kHighPair = 9;

    static std::shared_ptr<VideoPokerMini> create();

    int onDataMiniGame(const rapidjson::Value& args, const std::string& method,
                       const std::string& raw) override;

    // Buttons (touch ended) and the auto-spin box.
    void touchSao();
    void touchDa();
    void touchRoom(engine::ui::Widget* sender);
    void touchSpin();
    void touchRank();
    void touchHistory();
    void touchClose();
    void selectAutoSpin(bool on);

    // Where card 0-51 lies in the sheet: column (the ace in 0, the deuce in 1) and row.
    static int cardColumn(int card);
    static int cardRow(int card);
    // The name shown for a hand type; for kHighPair, from the sheet columns of the five dealt cards
    // (empty without a pair of aces, kings, queens or jacks).
    static std::string handName(int type, const std::array<int, kWindows>& columns);

    // What the panel holds, for tests.
    bool isAutoSpin() const { return m_bAutoSpin; }
    bool isSpinning() const { return m_bSpinning; }
    int getCurrency() const { return m_nCurrency; }
    int getRoom() const { return m_nRoom; }
    int64_t getJackpot() const { return m_lJackpot; }
    int64_t getPrize() const { return m_lPrize; }
    int64_t getBalance() const { return m_lBalance; }
    int getHandType() const { return m_nHandType; }
    const std::array<int, kWindows>& getCards() const { return m_cards; }
    // "panelVideoPoker"; an empty stand-in when the layout did not load.

private:
    void build();
    void buildWindow(int index);
    void choose(int currency, int room);
    bool lockedChoice();
    void setButtonsEnabled(bool enabled);
    void setSpinTouchable(bool touchable);
    void setMessage(const std::string& text, bool fading);

    void onOpened();
    void onClosed();
    void onJackpot(const JsonReader& args);
    void onSpinReply(const rapidjson::Value& reply);
    void onHand(const JsonReader& args);
    // A refused spin: its message, -51 and -50 turn auto-spin off; then the spin ends unrolled.
    void refuse(int64_t code);

    void spin();
    void endWithoutRoll();
    void roll();
    void endRoll();
    // What follows a spin: the next automatic one after `wait`, or the spin button back.
    void continueAfter(double wait);
    void autoSpinDue();
    void showWin();
    void endWin();

    // Widgets (see the layout).
    std::shared_ptr<engine::ui::Widget> m_panelGame;
    std::shared_ptr<engine::ui::Widget> m_btnSao;
    std::shared_ptr<engine::ui::Widget> m_btnDa;
    std::array<std::shared_ptr<engine::ui::Widget>, kRooms> m_btnRoom;
    std::array<std::string, kRooms> m_roomTitles;  // the layout's, shown for Bit
    std::shared_ptr<engine::ui::Widget> m_btnRank;
    std::shared_ptr<engine::ui::Widget> m_btnHistory;
    std::shared_ptr<engine::ui::Widget> m_btnSpin;
    std::shared_ptr<engine::ui::Widget> m_autoSpin;
    std::shared_ptr<engine::ui::Text> m_lblJackPot;
    std::shared_ptr<engine::ui::Text> m_lblMsg;
    std::shared_ptr<engine::ui::Text> m_lblSpinID;
    std::array<std::shared_ptr<engine::ui::Widget>, kWindows> m_windows;
    std::array<engine::Vec2, kWindows> m_homes;
    std::shared_ptr<engine::ui::Widget> m_panelWin;
    std::shared_ptr<engine::ui::Widget> m_imgWin;
    std::shared_ptr<engine::ui::Text> m_lblCardsWin;
    std::shared_ptr<engine::ui::Text> m_lblMoneyWin;

    bool m_bAutoSpin = false;
    bool m_bSpinning = false;
    int m_nCurrency = BIT;
    std::array<int, kWindows> m_cards{};
    int m_nHandType = 0;
    int m_nRoom = 1;
    int64_t m_lJackpot = 0;
    int64_t m_lPrize = 0;
    int64_t m_lBalance = 0;
};
