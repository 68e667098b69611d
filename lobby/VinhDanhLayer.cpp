/*
 * Fetches the list of wins and turns each marked-up message into one coloured line of a list view.
 * create loads the layout, puts up the waiting dialog and sends the request; the reply passes
 * through onHttpRequestCompleted to setTopResult, which has topLine rewrite message after message.
 * Without the panel or its list nothing is asked for.
 */
#include "lobby/VinhDanhLayer.h"

#include <string_view>

#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "engine/base/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/Text.h"
#include "net/Http.h"
#include "ui/DialogLayer.h"

namespace {

// The two forms: the opener of the name (dropped from the front), and the opener and closer of the
// amount.
struct Markup {
    std::string_view nameOpener;
    std::string_view moneyOpener;
    std::string_view moneyCloser;
};

constexpr Markup kSingleQuoted{"<span class='username'>", "<span class='money'>", "Sao</span>"};
constexpr Markup kDoubleQuoted{"<span class=\"account\">", "<span class=\"money\">", "\"sao\"></i>"};

constexpr std::string_view kSpanCloser = "</span>";
constexpr std::string_view kBitCloser = "Bit</span>";
constexpr const char* kIndent = "                 ";  // 17 blanks
constexpr engine::Color3B kRed{255, 0, 0};

bool holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// `text` up to its first "</span>" when it is longer than 6 characters and has one; else empty.
std::string_view beforeSpanCloser(std::string_view text) {
    if (text.size() <= 6 || !holds(text, kSpanCloser)) return {};
    return text.substr(0, text.find(kSpanCloser));
}

// The part must be in the text: callers test with holds first, since a failed find would give a
// meaningless start.
std::string_view after(std::string_view text, std::string_view part) {
    return text.substr(text.find(part) + part.size());
}

}  // namespace

std::shared_ptr<VinhDanhLayer> VinhDanhLayer::create() {
    std::shared_ptr<VinhDanhLayer> layer(new VinhDanhLayer());
    layer->build();
    return layer;
}

void VinhDanhLayer::build() {
    m_pnlTop = loadScreenPanel(*this, kLayout, kPanel);
    if (!m_pnlTop) return;
    bindClick(*m_pnlTop, "btnClose", *this, &VinhDanhLayer::touchClose);
    m_lvTop = m_pnlTop->getChildByNameRecursive<engine::ui::ListView>(kList);
    if (!m_lvTop) {
        engine::log("%s: no list view %s", kLayout, kList);
        return;
    }
    m_lvTop->removeAllItems();
    // Placed on the panel, not on the layer, and the reply handler removes it from there.
    m_pnlTop->addChild(DialogLayer::createDialogWaiting(), kZOrderLoading, kTagLoading);
    Http::httpGet(Http::completionFor(*this, &VinhDanhLayer::onHttpRequestCompleted), config::text({"top"}),
                  kRequestTag, Http::Cookie::None);
}

std::optional<std::string> VinhDanhLayer::topLine(const std::string& message) {
    // The views point into message, which outlives them here; the line copies what it needs. In
    // the double-quoted form, a name Lan, an amount 5.000 and the closing words " Poker" give "Lan
    // thắng 5.000 Bit  Poker" after the indent, with two blanks before Poker because the rest
    // keeps its own.
    std::string_view m = message;
    const Markup* form = nullptr;
    for (const Markup* candidate : {&kSingleQuoted, &kDoubleQuoted}) {
        if (m.size() >= candidate->nameOpener.size() && holds(m, candidate->nameOpener)) {
            form = candidate;
            break;
        }
    }
    if (!form) return std::nullopt;
    // Drops as many characters as the opener has from the front, so the name comes out whole only
    // when the message begins with its opener.
    m.remove_prefix(form->nameOpener.size());
    const std::string_view name = beforeSpanCloser(m);
    if (m.size() >= form->moneyOpener.size() && holds(m, form->moneyOpener)) m = after(m, form->moneyOpener);
    const std::string_view money = beforeSpanCloser(m);
    std::string_view rest;
    if (m.size() >= form->moneyCloser.size() && holds(m, form->moneyCloser))
        rest = after(m, form->moneyCloser);
    else if (m.size() > 9 && holds(m, kBitCloser))
        rest = after(m, kBitCloser);
    std::string line = kIndent;
    line.append(name).append(" thắng ").append(money).append(" Bit ").append(rest);
    return line;
}

void VinhDanhLayer::onHttpRequestCompleted(std::shared_ptr<engine::HttpResponse> response) {
    const std::string text = Http::getJson(response);
    if (text.empty() || !response->succeeded() || response->request()->tag() != kRequestTag) return;
    // Done before the parse, so that a reply which does not parse still ends the waiting.
    if (m_pnlTop) removeLoading(*m_pnlTop);
    const rapidjson::Document document = JsonReader::parse(text);
    if (document.HasParseError()) return;
    setTopResult(JsonReader(document));
}

void VinhDanhLayer::setTopResult(JsonReader messages) {
    if (!m_lvTop) return;
    size_t at = 0;
    for (const JsonReader element : messages.elements()) {
        const std::string message = element.member("Message").text();
        const auto line = topLine(message);
        if (!line) {
            auto plain = engine::ui::Text::create(message, kPlainFont, kPlainFontSize);
            plain->setTextColor(engine::Color3B::black());
            m_lvTop->pushBackCustomItem(plain);
            return;
        }
        auto label = engine::ui::Text::create(*line, kLineFont, kLineFontSize);
        label->setTextColor(at++ < kRedLines ? kRed : engine::Color3B::black());
        m_lvTop->pushBackCustomItem(label);
    }
}

void VinhDanhLayer::touchClose() {
    if (m_lvTop) m_lvTop->removeAllItems();
    setVisible(false);
}
