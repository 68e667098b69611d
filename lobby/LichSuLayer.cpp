/*
 * Builds a list panel over the current screen and fills it from a web reply, for either of two
 * modes. The mode fixes the layout, the list view and the request; the request's tag then decides
 * which fill method reads the reply. Control runs from create() through build() to a GET, and
 * returns in onHttpRequestCompleted(), which parses the text and hands it on. Both fill methods
 * need m_lvList, which build() sets before it asks for anything. The free functions turn raw reply
 * values into the texts of the row labels.
 */
#include "lobby/LichSuLayer.h"

#include <string_view>

#include "app/DottedNumber.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "engine/base/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "net/Http.h"

namespace {

// What differs between the two lists.
struct ModeLayout {
    const char* layout;
    const char* panel;
    const char* list;
};

constexpr ModeLayout kHistoryLayout{"HistoryLayer.csb", "Panel_7", "lvHistory"};
constexpr ModeLayout kJackpotLayout{"HistoryHuLayer.csb", "pnlHisHu", "lvHisHu"};

constexpr const char* kHistoryRow = "ItemHistory.csb";
constexpr const char* kJackpotRow = "ItemHisHu.csb";
constexpr const char* kJackpotRowPanel = "pnlItemHisHu";

// A label missing from the row layout is logged and passed over, so the other columns of that row
// are still filled.
void setLabel(const engine::ui::Widget& row, const char* name, const std::string& text) {
    if (auto label = row.getChildByNameRecursive<engine::ui::Text>(name))
        label->setString(text);
    else
        engine::log("%s: no label %s", row.getName().c_str(), name);
}

}  // namespace

std::string shortDateTime(const std::string& text) {
    const size_t t = text.find('T');
    if (t == std::string::npos) return "";
    const std::string_view date = std::string_view(text).substr(0, t);
    // A date part too short for its fields gives what it holds of them. Appended piece by piece:
    // GCC 12 at -O3 takes joined strings for an overlapping copy.
    const auto part = [date](size_t at, size_t length) {
        // string_view::substr throws when its start lies past the end, so the start is checked
        // first. The length needs no check, since substr cuts it to what is left.
        return at < date.size() ? date.substr(at, length) : std::string_view();
    };
    // "2016-07T18" has the date part "2016-07", which ends before position 8: the day comes out
    // empty and the result is "/07/2016 18".
    std::string shown;
    shown.append(part(8, 2)).append("/").append(part(5, 2)).append("/").append(part(0, 4)).append(" ");
    // t + 1 is at most the length of the text, a start that substr accepts, so a "T" at the very
    // end gives an empty time instead of an exception.
    shown.append(std::string_view(text).substr(t + 1, 5));
    return shown;
}

std::string spinResultText(const std::string& description) {
    if (description == "Payline") return "thắng";
    if (description.empty()) return "thua";
    return description;
}

std::string jackpotRoomName(int roomId) {
    switch (roomId) {
        case 1:
            return "Hũ KNB";
        case 2:
            return "Hũ Đại";
        case 3:
            return "Hũ Vip";
        default:
            return "";
    }
}

int64_t roomBetPerLine(int betType) {
    switch (betType) {
        case 1:
            return 100;
        case 2:
            return 1000;
        case 3:
            return 10000;
        default:
            return 0;
    }
}

std::shared_ptr<LichSuLayer> LichSuLayer::create(int mode) {
    // The constructor is private, out of reach of std::make_shared, hence the plain new. build()
    // waits until the shared_ptr owns the layer.
    std::shared_ptr<LichSuLayer> layer(new LichSuLayer(mode));
    layer->build();
    return layer;
}

void LichSuLayer::build() {
    // Checked before the layout is chosen, because the choice below takes anything but
    // kModeHistory for the jackpot list.
    if (m_nMode != kModeHistory && m_nMode != kModeJackpot) {
        engine::log("LichSuLayer: no list of mode %d", m_nMode);
        return;
    }
    const ModeLayout& mode = m_nMode == kModeHistory ? kHistoryLayout : kJackpotLayout;
    auto panel = loadScreenPanel(*this, mode.layout, mode.panel);
    if (!panel) return;
    bindClick(*panel, "btnClose", *this, &LichSuLayer::btCloseTouch);
    m_lvList = panel->getChildByNameRecursive<engine::ui::ListView>(mode.list);
    if (!m_lvList) {
        engine::log("%s: no list view %s", mode.layout, mode.list);
        return;
    }
    // Rows that came with the layout go before the request is sent, so a failed reply leaves an
    // empty list and not sample rows.
    m_lvList->removeAllItems();
    if (m_nMode == kModeHistory)
        getHistory();
    else
        getHistoryJackpot();
}

void LichSuLayer::getHistory() {
    addLoading(*this);
    Http::httpGet(Http::completionFor(*this, &LichSuLayer::onHttpRequestCompleted), config::text({"history"}),
                  kRequestHistory, Http::Cookie::Sent);
}

void LichSuLayer::getHistoryJackpot() {
    addLoading(*this);
    Http::httpGet(Http::completionFor(*this, &LichSuLayer::onHttpRequestCompleted),
                  config::text({"jackpotHis"}), kRequestJackpot, Http::Cookie::Sent);
}

void LichSuLayer::onHttpRequestCompleted(std::shared_ptr<engine::HttpResponse> response) {
    removeLoading(*this);
    const std::string text = Http::getJson(response);
    // The order of the tests matters: the response is dereferenced only after its text has proved
    // not to be empty. The list is tested here once for both fill methods, which use it unchecked.
    if (text.empty() || !response->succeeded() || !m_lvList) return;
    const rapidjson::Document document = JsonReader::parse(text);
    if (document.HasParseError()) return;
    // The tag is the one getHistory() or getHistoryJackpot() gave its request; a reply with
    // another tag changes nothing.
    const std::string& tag = response->request()->tag();
    if (tag == kRequestHistory)
        showHistory(JsonReader(document));
    else if (tag == kRequestJackpot)
        showHistoryJackpot(JsonReader(document));
}

void LichSuLayer::showHistory(JsonReader reply) {
    if (reply.member("Total").int64() == 0) {
        showMessage(*this, kNoHistory);
        return;
    }
    const JsonReader results = reply.member("Results");
    if (!results.isArray()) return;
    // Clearing again here keeps a repeated getHistory() from adding its rows below the earlier
    // ones.
    m_lvList->removeAllItems();
    for (const JsonReader entry : results.elements()) {
        if (!entry.isObject()) continue;
        auto row = engine::ui::LayoutLoader::load(kHistoryRow);
        if (!row) return;  // the loader logged why
        setLabel(*row, "lb1", shortDateTime(entry.member("CreatedDate").text()));
        // The reply carries a bet type, not an amount: type 2 becomes 1000 before it is formatted,
        // and an unknown type becomes 0.
        setLabel(*row, "lb2", formatDotted(roomBetPerLine(entry.member("BetType").int32())));
        setLabel(*row, "lb3", std::string("-").append(formatDotted(entry.member("TotalBetValue").int64())));
        // Prize and refund share one column: a prize of 5000 with a refund of 1000 is shown as
        // 6000.
        setLabel(*row, "lb4",
                 formatDotted(entry.member("TotalPrizeValue").int64() + entry.member("RefundValue").int64()));
        setLabel(*row, "lb5", spinResultText(entry.member("Description").text()));
        // Inserting at the current item count appends, so the rows keep the order of the reply.
        m_lvList->insertCustomItem(row, m_lvList->getItems().size());
    }
}

void LichSuLayer::showHistoryJackpot(JsonReader reply) {
    const JsonReader wins = reply.member("ListJackPort");
    // Unlike the other list, a total of zero shows no message here. The key is spelled "ToTal" in
    // this reply and "Total" in the history reply, so the two can't share one lookup.
    if (reply.member("ToTal").int64() == 0 || !wins.isArray()) return;
    m_lvList->removeAllItems();
    for (const JsonReader entry : wins.elements()) {
        if (!entry.isObject()) continue;
        auto copy = engine::ui::LayoutLoader::load(kJackpotRow);
        if (!copy) return;  // the loader logged why
        // The labels are looked up inside this child, and its size, not that of the loaded root,
        // becomes the size of the row.
        auto panel = copy->getChildByNameRecursive(kJackpotRowPanel);
        if (!panel) {
            engine::log("%s has no panel %s", kJackpotRow, kJackpotRowPanel);
            return;
        }
        setLabel(*panel, "lb1", shortDateTime(entry.member("CreatedTime").text()));
        setLabel(*panel, "lb2", jackpotRoomName(entry.member("RoomID").int32()));
        setLabel(*panel, "lb3", entry.member("Username").text());
        setLabel(*panel, "lb4", formatDotted(entry.member("PrizeValue").int64()));
        // A see-through row of the child panel's size holding the copy.
        auto row = engine::ui::Panel::create();
        row->setContentSize(panel->getContentSize());
        row->addChild(copy);
        m_lvList->insertCustomItem(row, m_lvList->getItems().size());
    }
}

void LichSuLayer::btCloseTouch() {
    removeFromParent();
}
