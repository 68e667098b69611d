/*
 * Shows one of several popups from a single layout: the gift code form, or an information panel
 * whose visible part and title follow m_type. For a gift code, touchDone() sends the code with the
 * captcha's answer, and onHttpRequestCompleted() reads the reply through GiftCodeReply. A credit
 * is kept in m_amountReceived and confirmed in a dialog; a refusal shows a message and fetches a
 * new captcha. Either way of closing the form, touchClose() or closePopup(), reports
 * m_amountReceived through raiseGiftCode(), so listeners learn of the amount when the popup goes.
 */
#include "lobby/PopupLayer.h"

#include <utility>

#include "account/Captcha.h"
#include "app/BuildSettings.h"
#include "app/DottedNumber.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "net/Encoding.h"
#include "net/JsonReader.h"
#include "ui/DialogLayer.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr const char* kEditBackground = "dangnhap/edtForgot.png";
constexpr const char* kMessageIncomplete = "Bạn chưa nhập đầy đủ thông tin!";
constexpr const char* kCongratulation = "Chúc mừng bạn đã nhận được\n";

// The web-page buttons and the tags that choose their pages.
constexpr int kTagEventPage = 10;
// These number web pages for pageOf() and are apart from the popup types that titleOf() takes, so
// an equal number in both sets means nothing.
constexpr int kTagPaymentPage = 11;
constexpr int kTagGuidePage = 12;

// Ties a popup type to its child panel and its title. titleOf() and buildInformation() both walk
// the table, so a new type needs just a row here and its panel in the layout.
struct InformationPanel {
    int type;
    const char* panel;
    const char* title;
};

// The cash-exchange title was also all the invitation ever had; it gets one of its own here.
constexpr InformationPanel kInformationPanels[] = {
    {PopupLayer::kTypeEvent, "pnlEventHot", "sự kiện hot"},
    {PopupLayer::kTypeCardExchange, "pnlDoiThe", "đổi thể cào"},
    {PopupLayer::kTypeMoneyExchange, "pnlDoiTien", "đổi thẻ cào sang tiền mặt"},
    {PopupLayer::kTypeInvite, "pnlMoiBan", "mời bạn bè"},
};

// Gives a button the tag that touchEventPopup() reads back to choose the page.
struct PageButton {
    const char* name;
    int tag;
};

constexpr PageButton kPageButtons[] = {
    {"btnEvent", kTagEventPage},
    {"btnDoiThe", kTagPaymentPage},
    {"btnXem", kTagGuidePage},
};

// The portal's answer to a code. Only a whole number of 32 bits is a status: a credit of "50000"
// written as a text, or of 5e4, is not taken for one, so that no amount the portal did not state is
// ever added to the balance.
struct GiftCodeReply {
    bool parsed = false;
    // Kept apart from the value, so that a stated status of 0 can be told from a reply without a
    // usable one.
    bool hasStatus = false;
    int32_t status = 0;
    bool hasMessage = false;
    std::string message;

    // Never fails outright: a body that does not parse gives a reply with every flag false, and
    // the caller looks at the flags before it uses the values.
    static GiftCodeReply read(const std::string& body) {
        GiftCodeReply reply;
        const rapidjson::Document document = JsonReader::parse(body);
        if (document.HasParseError()) return reply;
        reply.parsed = true;
        const JsonReader answer(document);
        // The raw value is examined, not a converted one, because IsInt() is what turns away
        // texts, fractions and numbers beyond 32 bits: 2147483648 leaves hasStatus false.
        if (const rapidjson::Value* status = answer.member("ResponseStatus").value();
            status && status->IsInt()) {
            reply.hasStatus = true;
            reply.status = status->GetInt();
        }
        const JsonReader message = answer.member("Message");
        // An empty message counts as none, which makes the caller fall back on its own text.
        reply.hasMessage = message.isText() && !message.text().empty();
        reply.message = message.text();
        return reply;
    }
};

}  // namespace

std::shared_ptr<PopupLayer> PopupLayer::create(int type) {
    auto layer = std::make_shared<PopupLayer>(type);
    layer->build();
    return layer;
}

PopupLayer::PopupLayer(int type) : m_type(type) {}

PopupLayer::~PopupLayer() = default;

std::string PopupLayer::titleOf(int type) {
    for (const auto& panel : kInformationPanels)
        if (panel.type == type) return panel.title;
    return "";
}

std::string PopupLayer::pageOf(int tag) {
    const auto& settings = buildSettings();
    switch (tag) {
        case kTagEventPage:
            return settings.portalMobileSite + "/event_slot";
        case kTagPaymentPage:
            return settings.paymentSite;
        case kTagGuidePage:
            return settings.portalMobileSite + "/guide";
        default:
            return "";
    }
}

// Each value is percent-encoded because it is typed or received text: an "&" inside a gift code
// would otherwise end the parameter early, where "%26" stays part of it. `verify` must come from
// the same captcha as the code typed for it.
std::string PopupLayer::giftCodeAddress(const std::string& giftCode, const std::string& captchaCode,
                                        const std::string& verify) {
    return g_szPortal + config::text({"giftCode"}) + "?giftcode=" + percentEncode(giftCode) +
           "&captcha=" + percentEncode(captchaCode) + "&verifycaptcha=" + percentEncode(verify);
}

void PopupLayer::build() {
    auto information = loadScreenPanel(*this, kLayout, kInfoPanel);
    if (!information) return;
    // The gift code panel is a sibling of the information panel, so it is reached through the
    // parent. The cast gives null for a node that is not a widget, just as for a missing one.
    auto* root = information->getParent();
    auto giftCode = root ? std::dynamic_pointer_cast<Widget>(root->getChildByName(kGiftCodePanel)) : nullptr;
    if (m_type == kTypeGiftCode) {
        if (!giftCode) {
            engine::log("%s has no panel %s", kLayout, kGiftCodePanel);
            return;
        }
        buildGiftCode(*giftCode);
        information->setVisible(false);
        return;
    }
    // Both panels belong to the one layout, so the one not wanted has to be hidden.
    if (giftCode) giftCode->setVisible(false);
    buildInformation(*information);
}

void PopupLayer::buildGiftCode(Widget& panel) {
    panel.setVisible(true);
    panel.setTouchEnabled(true);
    bindClick(panel, "btnClose", *this, &PopupLayer::touchClose);
    bindClick(panel, "btnDone", *this, &PopupLayer::touchDone);
    bindTouch(panel, "btnReload", *this, &PopupLayer::touchReload);
    m_lbCaptcha = panel.getChildByNameRecursive("lbCaptcha");
    m_edtGiftCode = createFormEditBoxIn(panel, "imgGiftCode", kEditBackground, "Nhập GiftCode", false);
    m_captcha = Captcha::buildInto(*this, panel, "imgCaptcha", "lbCaptcha", Captcha::Placement::Shown,
                                   kEditBackground, Captcha::Refusal::Fixed);
}

void PopupLayer::buildInformation(Widget& panel) {
    bindClick(panel, "btnClose", *this, &PopupLayer::touchClose);
    if (auto title = std::dynamic_pointer_cast<engine::ui::Text>(panel.getChildByNameRecursive("lbTitle")))
        title->setString(titleOf(m_type));
    // Every part is set, not just the wanted one, so exactly the matching part shows whatever the
    // layout had visible. A type outside the table hides them all.
    for (const auto& shown : kInformationPanels)
        if (auto part = panel.getChildByNameRecursive(shown.panel)) part->setVisible(shown.type == m_type);
    for (const auto& button : kPageButtons)
        if (auto widget = bindClick(panel, button.name, *this, &PopupLayer::touchEventPopup))
            widget->setTag(button.tag);
    bindTouch(panel, "btnMoiBan", *this, &PopupLayer::touchMoiBan);
}

// The popup goes whether or not there was a sender to name a page.
void PopupLayer::touchEventPopup(Widget* sender) {
    if (sender) engine::UrlOpener::open(pageOf(sender->getTag()));
    removeFromParent();
}

void PopupLayer::touchMoiBan(Widget*, TouchPhase phase) {
    // The handler is called for the phases of a touch; acting on the end alone sends one
    // invitation per tap.
    if (phase != TouchPhase::Ended) return;
    sendInviteFriends();
}

void PopupLayer::touchReload(Widget*, TouchPhase phase) {
    if (phase != TouchPhase::Ended) return;
    getCaptcha();
}

void PopupLayer::getCaptcha() {
    if (m_captcha) m_captcha->refresh();
}

void PopupLayer::touchDone() {
    const std::string giftCode = textOf(m_edtGiftCode);
    // A missing captcha gives an empty code, which the test below turns away. That is why
    // m_captcha can be used unchecked when the request is built.
    const std::string code = m_captcha ? m_captcha->getCode() : "";
    if (giftCode.empty() || code.empty()) {
        showMessage(*this, kMessageIncomplete);
        return;
    }
    Http::httpGet(Http::completionFor(*this, &PopupLayer::onHttpRequestCompleted),
                  giftCodeAddress(giftCode, code, m_captcha->getVerify()), kRequestGiftCode,
                  Http::Cookie::Sent);
    // The waiting dialog sits on the popup until onHttpRequestCompleted() takes it off.
    addLoading(*this);
}

// Only the gift code's own replies come here: the captcha takes its replies itself.
void PopupLayer::onHttpRequestCompleted(std::shared_ptr<engine::HttpResponse> response) {
    // Removed, though something still holds it (a touch under way): the answer is no longer asked for.
    if (!getParent()) return;
    removeLoading(*this);
    const std::string body = Http::getJson(response);
    if (body.empty() || !response->succeeded()) return;
    const GiftCodeReply reply = GiftCodeReply::read(body);
    if (!reply.parsed) return;
    // A positive status is itself the amount credited: 50000 means 50000 KNB. Zero, a negative
    // number or no status at all falls through to the refusal below.
    if (reply.hasStatus && reply.status > 0) {
        // Stored before the dialog opens, because closePopup() and touchClose() read it from here
        // when they raise the event.
        m_amountReceived = reply.status;
        addChild(
            DialogLayer::createDialogConfirm(this, &PopupLayer::closePopup, nullptr,
                                             kCongratulation + formatDotted(m_amountReceived) + " KNB", ""),
            kZOrderDialog, kTagDialog);
        return;
    }
    // A refusal, or an answer that is none: the captcha it named is spent either way.
    showMessage(*this, reply.hasStatus && reply.hasMessage ? reply.message : kMessageNotRedeemed);
    // The next try needs a fresh captcha, so the refresh follows the message without waiting for
    // the player.
    getCaptcha();
}

void PopupLayer::touchClose() {
    // Gone already: it raised its event when it went.
    if (!getParent()) return;
    // Held while the event runs: a listener may drop the last other reference.
    const auto self = shared_from_this();
    // Raised while the popup is still on its parent, the reverse of closePopup(), which leaves
    // first.
    if (isGiftCode()) raiseGiftCode(m_amountReceived);
    removeFromParent();
}

void PopupLayer::closePopup() {
    // A second call finds no parent and stops, so the event is not raised again.
    if (!getParent()) return;
    const int32_t amount = m_amountReceived;
    const bool giftCode = isGiftCode();
    // Removal may drop the last outside reference; this one keeps the object alive until
    // raiseGiftCode() has returned.
    const auto self = shared_from_this();
    removeFromParent();
    if (giftCode) raiseGiftCode(amount);
}

// The amount travels as decimal text, 50000 as "50000", so a listener has to turn it back into a
// number.
void PopupLayer::raiseGiftCode(int32_t amount) {
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventGiftCode, std::to_string(amount));
}
