// The mini games' list popup: the player's history or the top winners of one game, built from the
// two list replies of the two-step fetch (the first, Bit, is shown; the second, Bac, is kept).
//
// The layout "Popup.csb" gives the frame, the title, the close button, the two currency tabs
// (hidden), a list per currency and the column headers of each list; each row is a fresh copy of the
// list's own row layout, filled from one reply row. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "net/JsonReader.h"

namespace engine::ui {
class ListView;
class Text;
}  // namespace engine::ui

// The six lists: 0 and 1 Tai Xiu top winners and history, 2 and 3 mini poker, 4 and 5 Hi-Lo.
enum PopupType {
    TOP_TAI_XIU = 0,
    HISTORY_TAI_XIU = 1,
    TOP_POKER_SLOT = 2,
    HISTORY_POKER_SLOT = 3,
    TOP_CARD_SLOT = 4,
    HISTORY_CARD_SLOT = 5,
};

class Popup : public engine::Node {
public:
    // Keeps both replies, loads the layout and fills the list of the first reply.
    static std::shared_ptr<Popup> create(int popupType, const std::string& firstListReply,
                                         const std::string& secondListReply);

    // Reads the first list reply and fills "listViewBit" with the list of `popupType`, its title and
    // its column headers. A reply that does not parse, or has no "M" array, leaves the popup empty.
    void showResult(int popupType);

    // One row item per object of `rows`, in order, added to the list of `betType` (1: "listViewBit",
    // any other: "listViewBac"). Rows that are no objects are skipped; even rows (by their place in
    // `rows`) get the dark background.
    void showTopAccountsTaiXiu(int betType, JsonReader rows);
    void showAccountHistoryTaiXiu(int betType, JsonReader rows);
    void showTopAccountsPokerSlot(int betType, JsonReader rows);
    void showAccountHistoryPokerSlot(int betType, JsonReader rows);
    void showTopAccountsCardSlot(int betType, JsonReader rows);
    void showAccountHistoryCardSlot(int betType, JsonReader rows);

    // "2017-05-20T13:45:10.123" -> "20/05/2017\r\n13:45:10"; empty stays empty; a text without the
    // "T" or the two "-" of the date stays as it is.
    static std::string formatDate(const std::string& text);
    // The rank text ("2" ... "10", "J", "Q", "K", "A") and the suit icon of a card id from 0 to 51;
    // any other id gives an empty text and no icon (null).
    static std::shared_ptr<engine::Sprite> createCard(int cardId, std::string& rankText);
    // The poker hand name of a hand type; "-" for a type with no name.
    static std::string getCardGruopName(int handType);

    // On touch ended: the Bit tab bright, the Bac tab dimmed, the Bit list shown, the Bac list hidden.
    void callSaoPopup(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    // On touch ended: the popup's children and the popup itself go.
    void callClosePopup(engine::ui::Widget* sender, engine::ui::TouchPhase phase);

    const std::string& getFirstListReply() const { return m_strFirstListReply; }
    const std::string& getSecondListReply() const { return m_strSecondListReply; }

private:
    Popup() = default;
    void build(int popupType);

    // Loads the row layout and finds its panel (nothing added, logged, when it cannot); after `fill`
    // has written the panel's labels, colours an even row and adds the row to the list of `betType`.
    void addRow(int betType, size_t index, const char* layout, const char* panelName,
                const std::function<void(engine::ui::Widget& panel)>& fill);

    std::string m_strFirstListReply;
    std::string m_strSecondListReply;
    std::shared_ptr<engine::ui::Widget> m_pnlPopup;
    std::shared_ptr<engine::ui::Text> m_lblTitle;
    std::shared_ptr<engine::ui::Widget> m_btnBit;
    std::shared_ptr<engine::ui::Widget> m_btnBac;
    std::shared_ptr<engine::ui::ListView> m_listViewBit;
    std::shared_ptr<engine::ui::ListView> m_listViewBac;
};
