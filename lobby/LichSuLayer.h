// The player's own slot play history and the history of jackpot wins: one panel over the current
// screen, its mode chosen when it is made, that fetches its list from the address the configuration
// gives and shows one row per entry. The side menu opens it; its close button removes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "net/JsonReader.h"

namespace engine {
class HttpResponse;
}  // namespace engine

// "2016-07-21T18:05:33" -> "21/07/2016 18:05": the day, month and year of the part before the first
// "T" and the five characters after it. Empty for an empty text or one without a "T".
std::string shortDateTime(const std::string& text);
// The result column of a spin: "thắng" for "Payline", "thua" for no description, any other text as
// it is.
std::string spinResultText(const std::string& description);
// The jackpot's name by room: 1 "Hũ KNB", 2 "Hũ Đại", 3 "Hũ Vip"; empty for any other room.
std::string jackpotRoomName(int roomId);
// The bet per line of a paid room: 1 -> 100, 2 -> 1000, 3 -> 10000; 0 for any other.
int64_t roomBetPerLine(int betType);

class LichSuLayer : public engine::Node {
public:
    static constexpr int kModeHistory = 300;
    static constexpr int kModeJackpot = 301;

    static constexpr const char* kRequestHistory = "history";
    static constexpr const char* kRequestJackpot = "historyHu";
    static constexpr const char* kNoHistory = "Bạn Chưa có lịch sử giao dịch";

    // The panel of `mode`, which has sent its request behind the waiting dialog. Any other mode
    // gives an empty node that asks for nothing (logged).
    static std::shared_ptr<LichSuLayer> create(int mode);

    int getMode() const { return m_nMode; }
    // The list of the mode ("lvHistory" or "lvHisHu"); null when the layout did not load.
    const std::shared_ptr<engine::ui::ListView>& getListView() const { return m_lvList; }

    // The waiting dialog, then a GET of the configuration's "history" address with the cookie.
    void getHistory();
    // The waiting dialog, then a GET of the configuration's "jackpotHis" address with the cookie.
    void getHistoryJackpot();
    // Both replies: the waiting dialog goes whatever came, then the list of the reply's tag is
    // filled. A failed, empty or unparsable reply shows nothing.
    void onHttpRequestCompleted(std::shared_ptr<engine::HttpResponse> response);
    // "btnClose": the panel removes itself.
    void btCloseTouch();

private:
    explicit LichSuLayer(int mode) : m_nMode(mode) {}
    void build();
    void showHistory(JsonReader reply);
    void showHistoryJackpot(JsonReader reply);

    int m_nMode;
    std::shared_ptr<engine::ui::ListView> m_lvList;
};
