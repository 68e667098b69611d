/*
 * Builds a popup out of the layout "Popup.csb" and fills one list in it from the first of two
 * stored JSON replies. Data runs from the reply text through a parsed document to its array of
 * rows, then through the builder picked by popup type, which adds one freshly loaded row layout
 * per entry. The replies must be stored before the build, because the build ends by reading the
 * first one; the second is only kept for its getter. Broken input costs as little as possible: a
 * missing label loses one field, a missing row panel one row, an unreadable reply the whole list.
 */
#include "minigames/Popup.h"

#include <cinttypes>
#include <cstdio>

#include "app/DottedNumber.h"
#include "app/ScreenWidgets.h"
#include "engine/base/Log.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "minigames/RefMiniGames.h"

namespace {

constexpr const char* kLayout = "Popup.csb";
// A vertical strip of suit pictures; createCard cuts one cell out of it.
constexpr const char* kSuitIcons = "MiniGames/card-2.png";
constexpr const char* kTitleTop = "TOP THẮNG LỚN";
constexpr const char* kTitleHistory = "LỊCH SỬ CHƠI";
// The background of the even rows; the odd ones keep their layout's.
constexpr engine::Color3B kEvenRowColor{25, 21, 19};
// Out of 255, so the dimmed tab is drawn at roughly 63 percent opacity.
constexpr uint8_t kTabDimmed = 160;
constexpr float kDateFontSize = 16;

// The column headers of each list, by popup type.
constexpr const char* kHeaderPanels[] = {"panelRankTaiXiu",    "panelHistoryTaiXiu",
                                         "panelRankPokerSlot", "panelHistoryPokerSlot",
                                         "panelRankCardSlot",  "panelHistoryCardSlot"};

// The longest int64_t takes 20 characters with its sign, plus the terminator, so 24 bytes hold
// every value.
std::string decimal(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

// A child that is missing and one that is no Text both end as null here and are logged alike. The
// raw pointer is good only as long as the panel keeps that child.
engine::ui::Text* label(engine::ui::Widget& panel, const char* name) {
    auto* text = dynamic_cast<engine::ui::Text*>(panel.getChildByName(name).get());
    if (!text) engine::log("%s: no label %s", panel.getName().c_str(), name);
    return text;
}

void setLabel(engine::ui::Widget& panel, const char* name, const std::string& text) {
    if (auto* found = label(panel, name)) found->setString(text);
}

// A date label shows the date text of a non-empty field, at the date size when `small`.
void setDateLabel(engine::ui::Widget& panel, const char* name, const std::string& field, bool small) {
    // The label then keeps whatever text the row layout gave it.
    if (field.empty()) return;
    auto* found = label(panel, name);
    if (!found) return;
    if (small) found->setFontSize(kDateFontSize);
    found->setString(Popup::formatDate(field));
}

// Calls `each` with every row that is an object and its position in the array.
template <class Each>
void forEachRow(JsonReader rows, Each each) {
    // The position also advances over entries that are skipped, so it is the place in the reply
    // and not a count of rows shown: in [object, 7, object] the callback gets 0 and 2. Row colours
    // and the Tai Xiu rank numbers follow from it.
    size_t at = 0;
    for (const JsonReader row : rows.elements()) {
        if (row.isObject()) each(row, at);
        ++at;
    }
}

// The rows of a reply: the first argument of its first invocation. Nothing when the reply does not
// parse or has no "M" array.
bool rowsOf(const rapidjson::Document& document, JsonReader& rows) {
    // A reply shaped {"M":[{"A":[[row, row]]}]} gives the inner array. The reader refers to values
    // inside the document, so the caller has to keep the document alive while it reads the rows.
    if (document.HasParseError()) return false;
    const JsonReader messages = JsonReader(document).member("M");
    if (!messages.isArray()) return false;
    rows = messages.element(0).member("A").element(0);
    return true;
}

}  // namespace

std::shared_ptr<Popup> Popup::create(int popupType, const std::string& firstListReply,
                                     const std::string& secondListReply) {
    // The constructor is private, which rules out make_shared. The popup must be owned by a
    // shared_ptr, since callClosePopup calls shared_from_this.
    std::shared_ptr<Popup> popup(new Popup());
    popup->m_strFirstListReply = firstListReply;
    popup->m_strSecondListReply = secondListReply;
    popup->build(popupType);
    return popup;
}

void Popup::build(int popupType) {
    m_pnlPopup = loadScreenPanel(*this, kLayout, "pnlPopup");
    // With no panel the list members stay null, and showResult returns at its first check.
    if (!m_pnlPopup) return;
    m_lblTitle = m_pnlPopup->getChildByNameRecursive<engine::ui::Text>("lblTitle");
    // Blanked now because showResult sets the title only after the reply has been read; an
    // unreadable reply then leaves no placeholder title.
    if (m_lblTitle) m_lblTitle->setString("");
    m_btnBit = bindTouch(*m_pnlPopup, "btnBit", *this, &Popup::callSaoPopup);
    m_btnBac = m_pnlPopup->getChildByNameRecursive("btnBac");
    if (m_btnBit) m_btnBit->setVisible(false);
    if (m_btnBac) m_btnBac->setVisible(false);
    bindTouch(*m_pnlPopup, "btnClosePopup", *this, &Popup::callClosePopup);
    for (int type = TOP_POKER_SLOT; type <= HISTORY_CARD_SLOT; ++type) {
        // showResult turns the header of the requested type back on, once there are rows to put
        // under it.
        if (auto header = m_pnlPopup->getChildByNameRecursive(kHeaderPanels[type])) header->setVisible(false);
    }
    m_listViewBit = m_pnlPopup->getChildByNameRecursive<engine::ui::ListView>("listViewBit");
    m_listViewBac = m_pnlPopup->getChildByNameRecursive<engine::ui::ListView>("listViewBac");
    if (!m_listViewBit || !m_listViewBac) {
        engine::log("%s: no list views", kLayout);
        return;
    }
    // Drops the items the layout itself may carry, so that the lists hold reply rows only. This
    // has to come before showResult, which appends and does not clear.
    m_listViewBit->removeAllItems();
    m_listViewBac->removeAllItems();
    showResult(popupType);
}

void Popup::showResult(int popupType) {
    // The range check protects both tables indexed by the type below, the builders and the header
    // panels.
    if (!m_listViewBit || popupType < TOP_TAI_XIU || popupType > HISTORY_CARD_SLOT) return;
    // Must stay in scope until the builder returns, as the rows point into it.
    const rapidjson::Document document = JsonReader::parse(m_strFirstListReply);
    JsonReader rows;
    if (!rowsOf(document, rows)) return;
    using Builder = void (Popup::*)(int, JsonReader);
    // In the order of PopupType, like kHeaderPanels; a new type needs its entry at the same index
    // in both. Type 3, for instance, picks the mini poker history builder and
    // "panelHistoryPokerSlot".
    static constexpr Builder kBuilders[] = {
        &Popup::showTopAccountsTaiXiu,    &Popup::showAccountHistoryTaiXiu,
        &Popup::showTopAccountsPokerSlot, &Popup::showAccountHistoryPokerSlot,
        &Popup::showTopAccountsCardSlot,  &Popup::showAccountHistoryCardSlot,
    };
    (this->*kBuilders[popupType])(BIT, rows);
    // Relies on the enum alternating: even types are top lists, odd ones histories.
    if (m_lblTitle) m_lblTitle->setString(popupType % 2 == 0 ? kTitleTop : kTitleHistory);
    if (auto header = m_pnlPopup->getChildByNameRecursive(kHeaderPanels[popupType])) header->setVisible(true);
    // Plays a tap on the Bit tab to bring the filled list forward. The handler ignores its sender,
    // so a layout without the button does no harm here.
    callSaoPopup(m_btnBit.get(), engine::ui::TouchPhase::Ended);
}

// `fill` runs before this returns, which is why the builders may pass lambdas that capture their
// locals by reference.
void Popup::addRow(int betType, size_t index, const char* layout, const char* panelName,
                   const std::function<void(engine::ui::Widget& panel)>& fill) {
    auto row = engine::ui::LayoutLoader::load(layout);
    if (!row) return;  // the loader logged why
    auto* panel = dynamic_cast<engine::ui::Panel*>(row->getChildByName(panelName).get());
    if (!panel) {
        engine::log("%s has no panel %s", layout, panelName);
        return;
    }
    fill(*panel);
    if (index % 2 == 0) {
        // Only the colour changes: the layout's own alpha is kept, and a panel without a
        // background colour gets an opaque one.
        const auto layoutColor = panel->getBackgroundColor();
        panel->setBackgroundColor(kEvenRowColor, layoutColor ? layoutColor->a : 255);
    }
    auto item = engine::ui::Panel::create();
    // The list item takes the size of the inner panel, not that of the loaded root around it.
    item->setContentSize(panel->getContentSize());
    item->addChild(row);
    (betType == BIT ? m_listViewBit : m_listViewBac)->pushBackCustomItem(item);
}

void Popup::showTopAccountsTaiXiu(int betType, JsonReader rows) {
    forEachRow(rows, [&](const JsonReader row, size_t at) {
        const JsonReader prize = row.member("PrizeValue");
        // An entry without a text name or a numeric prize gets no row, yet its place stays
        // counted: if the second of three is dropped, the others are still numbered 1 and 3.
        if (!row.member("UserFullName").isText() || !prize.value() || !prize.value()->IsNumber()) return;
        addRow(betType, at, "ItemRankTaiXiu.csb", "panelRank", [&](engine::ui::Widget& panel) {
            setLabel(panel, "lbl_account", row.member("UserFullName").text());
            setLabel(panel, "lbl_money_win", formatDotted(prize.int64()));
            setLabel(panel, "lbl_order", decimal(static_cast<int64_t>(at) + 1));
        });
    });
}

// The result column turns the dice sum into a side: 10 shows "Xỉu", 11 shows "Tài".
void Popup::showAccountHistoryTaiXiu(int betType, JsonReader rows) {
    forEachRow(rows, [&](const JsonReader row, size_t at) {
        addRow(betType, at, "ItemHistoryTaiXiu.csb", "panelItem", [&](engine::ui::Widget& panel) {
            setLabel(panel, "lbl_phien_title", decimal(row.member("GameSessionID").int64()));
            setDateLabel(panel, "lbl_thoi_gian_title", row.member("StartTime").text(), true);
            setLabel(panel, "lbl_cua_dat_title", row.member("LocationName").text());
            // The sum of the dice, sent as text; one that is not a number counts as 0.
            setLabel(panel, "lbl_ket_qua_title",
                     row.member("Result").int32OrDecimal().value_or(0) < 11 ? "Xỉu" : "Tài");
            setLabel(panel, "lbl_dat_title", formatDotted(row.member("TotalBetValue").int32()));
            setLabel(panel, "lbl_tra_lai_title", formatDotted(row.member("RefundValue").int32()));
            setLabel(panel, "lbl_nhan_title", formatDotted(row.member("PrizeValue").int32()));
        });
    });
}

void Popup::showTopAccountsPokerSlot(int betType, JsonReader rows) {
    forEachRow(rows, [&](const JsonReader row, size_t at) {
        addRow(betType, at, "ItemRankPokerSlot.csb", "panelRankVideoPokerMini",
               [&](engine::ui::Widget& panel) {
                   setDateLabel(panel, "lblTime", row.member("CreatedTime").text(), true);
                   setLabel(panel, "lblAccount", row.member("UserFullName").text());
                   setLabel(panel, "lblBetValue", formatDotted(row.member("BetValue").int32()));
                   setLabel(panel, "lblWinValue", formatDotted(row.member("PrizeValue").int32()));
                   setLabel(panel, "lblCardGroup", getCardGruopName(row.member("CardTypeID").int32()));
               });
    });
}

void Popup::showAccountHistoryPokerSlot(int betType, JsonReader rows) {
    forEachRow(rows, [&](const JsonReader row, size_t at) {
        addRow(betType, at, "ItemHistoryPokerSlot.csb", "panelItemHistoryPokerSlot",
               [&](engine::ui::Widget& panel) {
                   setLabel(panel, "lblPhienVideoPokerMini", decimal(row.member("SpinID").int32()));
                   setDateLabel(panel, "lblTimeVideoPokerMini", row.member("CreatedTime").text(), true);
                   setLabel(panel, "lblBetVideoPokerMini", formatDotted(row.member("BetValue").int32()));
                   setLabel(panel, "lblResultVideoPokerMini",
                            getCardGruopName(row.member("CardTypeID").int32()));
                   setLabel(panel, "lblWinVideoPokerMini", formatDotted(row.member("PrizeValue").int32()));
               });
    });
}

void Popup::showTopAccountsCardSlot(int betType, JsonReader rows) {
    forEachRow(rows, [&](const JsonReader row, size_t at) {
        addRow(betType, at, "ItemRankCardSlot.csb", "panelRankCardSlot", [&](engine::ui::Widget& panel) {
            // The date keeps the font size of the layout here, unlike in the Tai Xiu and mini
            // poker lists.
            setDateLabel(panel, "lblTime", row.member("CreatedTime").text(), false);
            setLabel(panel, "lblAccount", row.member("UserFullName").text());
            setLabel(panel, "lblTurnID", decimal(row.member("TurnID").int64()));
            setLabel(panel, "lblWinValue", formatDotted(row.member("PrizeValue").int32()));
        });
    });
}

void Popup::showAccountHistoryCardSlot(int betType, JsonReader rows) {
    forEachRow(rows, [&](const JsonReader row, size_t at) {
        addRow(betType, at, "ItemHistoryCardSlot.csb", "panelHistoryHiLo", [&](engine::ui::Widget& panel) {
            setLabel(panel, "lblPhien", decimal(row.member("TurnID").int64()));
            setDateLabel(panel, "lblTime", row.member("CreatedTime").text(), false);
            setLabel(panel, "lblBetValue", formatDotted(row.member("BetValue").int32()));
            std::string rank;
            // A card id outside 0 to 51 gives no icon, and the label then keeps its layout text.
            // When the label itself is missing, the icon is dropped too, as its place is taken
            // from the label.
            if (auto icon = createCard(row.member("CardID").int32(), rank)) {
                if (auto* card = label(panel, "lblCardId")) {
                    card->setString(rank);
                    // The suit stands 20 units to the right of the label's position.
                    icon->setPosition(card->getPosition() + engine::Vec2(20, 0));
                    panel.addChild(icon);
                }
            }
            setLabel(panel, "lblPrizeValue", formatDotted(row.member("PrizeValue").int32()));
            setLabel(panel, "lblStep", formatDotted(row.member("Step").int32()));
            // Location 1 is "Trên"; any other number falls to "Dưới".
            setLabel(panel, "lblLocation", row.member("LocationID").int32() == 1 ? "Trên" : "Dưới");
        });
    });
}

std::string Popup::formatDate(const std::string& text) {
    const size_t t = text.find('T');
    if (t == std::string::npos) return text;
    const std::string date = text.substr(0, t);
    const size_t dash1 = date.find('-');
    const size_t dash2 = dash1 == std::string::npos ? std::string::npos : date.find('-', dash1 + 1);
    if (dash2 == std::string::npos) return text;
    // Without a '.', find gives npos and the length becomes huge, which substr cuts at the end of
    // the text; so "T13:45:10" still yields "13:45:10". With the fraction present, T at 10 and the
    // dot at 19 give 19 - 11 = 8 characters.
    const std::string time = text.substr(t + 1, text.find('.', t + 1) - (t + 1));
    // For "2017-05-20" the dashes are at 4 and 7, so the slices are "20", "05" and "2017", put
    // together as day, month, year.
    return date.substr(dash2 + 1) + "/" + date.substr(dash1 + 1, dash2 - dash1 - 1) + "/" +
           date.substr(0, dash1) + "\r\n" + time;
}

std::shared_ptr<engine::Sprite> Popup::createCard(int cardId, std::string& rankText) {
    rankText.clear();
    if (cardId < 0 || cardId > 51) return nullptr;
    // Thirteen ranks a suit, from the two; the suits in the icon strip's order.
    const int rank = cardId % 13 + 2;
    // Maps the suit block of the id to its cell in the strip. Id 0 is rank 2 in block 0, cell 1;
    // id 51 is rank 51 % 13 + 2 = 14, an ace, in block 3, cell 0.
    constexpr int kSuitIndex[] = {1, 2, 3, 0};
    const int suit = kSuitIndex[cardId / 13];
    constexpr const char* kCourt[] = {"J", "Q", "K", "A"};
    // Ranks 11 to 14 index the court letters from 0.
    rankText = rank <= 10 ? decimal(rank) : kCourt[rank - 11];
    auto icon = engine::Sprite::create(kSuitIcons);
    // Cells are 14 high but start every 15, so cell 2 begins at 30.
    icon->setTextureRect(engine::Rect(0, 15.f * static_cast<float>(suit), 17, 14));
    return icon;
}

// Types 12 and 13 share one name, while 10 and 11 have none and show "-".
std::string Popup::getCardGruopName(int handType) {
    switch (handType) {
        case 1:
            return "NỔ GIẢI THƯỞNG";
        case 2:
            return "THÙNG PHÁ SẢNH";
        case 3:
            return "TỨ QUÝ";
        case 4:
            return "CÙ LŨ";
        case 5:
            return "THÙNG";
        case 6:
            return "SẢNH";
        case 7:
            return "XÁM CHI";
        case 8:
            return "THÚ";
        case 9:
            return "ĐÔI CAO";
        case 12:
        case 13:
            return "TRÚNG LỚN";
        default:
            return "-";
    }
}

void Popup::callSaoPopup(engine::ui::Widget* /*sender*/, engine::ui::TouchPhase phase) {
    if (phase != engine::ui::TouchPhase::Ended) return;
    if (m_btnBit) m_btnBit->setOpacity(255);
    if (m_btnBac) m_btnBac->setOpacity(kTabDimmed);
    if (m_listViewBit) m_listViewBit->setVisible(true);
    if (m_listViewBac) m_listViewBac->setVisible(false);
}

void Popup::callClosePopup(engine::ui::Widget* /*sender*/, engine::ui::TouchPhase phase) {
    if (phase != engine::ui::TouchPhase::Ended) return;
    // The parent may hold the last reference, in which case removeFromParent would destroy the
    // popup while this method is still running.
    const auto keep = shared_from_this();  // the touch is still being delivered
    removeAllChildren();
    removeFromParent();
}
