/*
 * Polls the jackpot service with one request at a time: sending stops the timer and only a good
 * answer starts it again, so a slow answer is never overtaken by a second request.
 */
#include "lobby/JackpotBoard.h"

#include <cstdint>
#include <string_view>

#include "app/DottedNumber.h"
#include "app/GameConfig.h"
#include "engine/ui/Text.h"
#include "lobby/Decimal.h"
#include "lobby/HomeLayer.h"
#include "net/Http.h"

namespace {

constexpr const char* kRequestJackpot = "getJacpot";
constexpr const char* kJackpotTimer = "updateJackpot";
constexpr double kJackpotIntervalSeconds = 1;
constexpr int kJackpotCountdownAfterReply = 2;

}  // namespace

void JackpotBoard::updateJackpot(double) {
    // Compares the value before the decrement. After an answer the first tick finds 2 and leaves
    // 1, the second finds 1 and sends; the starting value 1 lets the very first call send at once.
    if (m_nJackpotCountdown-- != 1) return;
    Http::httpGet(Http::completionFor(m_screen, &HomeLayer::onJackpotReply), config::text({"jackPot"}),
                  kRequestJackpot, Http::Cookie::None);
    m_screen.unschedule(kJackpotTimer);
}

void JackpotBoard::onJackpotReply(std::shared_ptr<engine::HttpResponse> response) {
    const auto text = m_screen.receiveOrLeave(response);
    if (!text) return;
    setJackpots(*text);
    m_nJackpotCountdown = kJackpotCountdownAfterReply;
    // The timer is the screen's and ends with it, and this with it: `this` is safe.
    m_screen.schedule([this](double dt) { updateJackpot(dt); }, kJackpotIntervalSeconds, kJackpotTimer);
}

void JackpotBoard::setJackpots(const std::string& text) {
    const auto& root = m_screen.getRootPanel();
    if (!root || text.empty()) return;
    // The first character is dropped unread; the check for empty text above keeps substr from
    // throwing.
    const std::string_view rest = std::string_view(text).substr(1);
    int k = 0;
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('|', start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view piece = rest.substr(start, end - start);
        start = end + 1;
        // Empty pieces take no number: "|1000||25000" fills labels 1 and 2. A piece that is not a
        // number does take one.
        if (piece.empty()) continue;
        ++k;
        auto label = root->getChildByNameRecursive<engine::ui::Text>("lbJackpot" + std::to_string(k));
        // A piece that is no number leaves its label as it was.
        const auto value = decimal<int64_t>(piece);
        if (label && value) label->setString(formatDotted(*value));
    }
}
