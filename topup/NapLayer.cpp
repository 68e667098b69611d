/*
 * Builds the top-up form from its layout and turns touches into either a portal request or an SMS
 * text. The selection handlers tell their senders apart by tag and keep the choice in m_cardType,
 * m_smsOperator and m_smsAmount, which the two submit handlers read later. A card goes from
 * touchNap to onTopupReply and, when credited, through getAccountInfo to onAccountInfoReply, which
 * stores the balance in the session's g_lTotalBit. The waiting dialog opened by touchNap spans
 * that whole chain, so each way out of it has to take the dialog down. Widgets the layout lacks
 * stay null and are skipped.
 */
#include "topup/NapLayer.h"

#include <array>
#include <cstdio>
#include <utility>

#include "app/DottedNumber.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "net/JsonReader.h"

namespace {

using engine::Color3B;
using engine::ui::Widget;

constexpr const char* kEditBackground = "popup/edtNap.png";
constexpr const char* kIncomplete = "Bạn chưa nhập đầy đủ thông tin!";
constexpr const char* kFailed = "Nạp thẻ không thành công. Bạn vui lòng thử lại.";
constexpr const char* kCredited = "Nạp KNB thành công, tài khoản của bạn có thêm: ";
constexpr const char* kTrackingEvent = "NẠP BIT";
constexpr int kTrackingType = 1;
constexpr Color3B kGrey{128, 128, 128};

// Card types by the tag of their button, from 1.
constexpr std::array<const char*, 3> kCardTypes = {"VIETTEL", "VNP", "VMS"};
// Operator buttons of the SMS tab.
constexpr int kSmsOperators = 3;
// SMS prices by the tag of their label, from 1.
constexpr std::array<int, 4> kSmsAmounts = {10000, 20000, 30000, 50000};
// The share of an SMS price that reaches the account, in percent.
constexpr int kSmsSharePercent = 40;

// The widget named by `format` filled with `index` ("btnS%d", 2 -> "btnS2"), below `panel`.
std::shared_ptr<Widget> numbered(const std::shared_ptr<Widget>& panel, const char* format, int index) {
    // Passing a null panel through as a null widget lets callers test just the result.
    if (!panel) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, format, index);
    return panel->getChildByNameRecursive(name);
}

// Everything the player typed is percent-encoded, so that a '&' or '=' inside a serial, code or
// e-mail cannot split the query. An empty e-mail is sent as an empty parameter.
std::string topupAddress(const std::string& cardType, const std::string& serial, const std::string& pin,
                         const std::string& email) {
    return g_szPortal + config::text({"topup"}) + "?_card_type=" + percentEncode(cardType) +
           "&_card_seri=" + percentEncode(serial) + "&_card_pin=" + percentEncode(pin) +
           "&_uname=" + percentEncode(g_szUserName) + "&_email=" + percentEncode(email) +
           "&_captcha=&_verify=&_accountid=" + std::to_string(g_nMyAccountId) + "&_platformId=1";
}

// An unsuccessful transfer or an empty body: the request simply failed, and the form says nothing.
bool failedQuietly(const std::shared_ptr<engine::HttpResponse>& response, const std::string& body) {
    return !response || !response->succeeded() || body.empty();
}

}  // namespace

std::shared_ptr<NapLayer> NapLayer::create() {
    auto layer = std::make_shared<NapLayer>();
    // build() runs once a shared_ptr owns the layer; inside the constructor no weak pointer to it
    // could be taken yet.
    layer->build();
    return layer;
}

NapLayer::~NapLayer() = default;

void NapLayer::build() {
    auto root = loadScreenPanel(*this, kLayout, kPanel);
    // Without the panel the layer stays empty and all its widget fields stay null, which is why
    // the handlers test them before use.
    if (!root) return;
    m_pnlPayment = root;
    m_pnlNapCard = root->getChildByNameRecursive("pnlNapCard");
    m_pnlNapSms = root->getChildByNameRecursive("pnlNapSms");

    // Both tab buttons share one handler, and the tags set below are what tells them apart.
    m_btnNapThe = bindSilentClick(*root, "btnNapThe", *this, &NapLayer::touchTypeNap);
    m_btnNapSMS = bindSilentClick(*root, "btnNapSMS", *this, &NapLayer::touchTypeNap);
    if (m_btnNapThe) m_btnNapThe->setTag(kTagCardTab);
    if (m_btnNapSMS) {
        m_btnNapSMS->setTag(kTagSmsTab);
        // The form opens with the card tab marked as chosen. Only the button is dimmed here; which
        // panel is visible at first is left to the layout.
        m_btnNapSMS->setBright(false);
    }

    m_edtSerial = createFormEditBoxIn(*root, "imgSerial", kEditBackground, "Serial", false, 20);
    m_edtCode = createFormEditBoxIn(*root, "imgMaThe", kEditBackground, "Mã thẻ", false, 18);
    m_edtEmail = createFormEditBoxIn(*root, "imgEmail", kEditBackground,
                                     "nhập Email nhằm bảo vệ TK (tuỳ chọn)", false);

    bindChoices();
    bindSilentClick(*root, "btnNapCrad", *this, &NapLayer::touchNap);
    bindClick(*root, "btnClose", *this, &NapLayer::touchClose);
    if (m_pnlNapSms) {
        // This is the send button inside the SMS panel. Its name differs from the tab button
        // "btnNapSMS" in case alone.
        bindSilentClick(*m_pnlNapSms, "btnNapSms", *this, &NapLayer::touchNapSMS);
        m_lbMoney = m_pnlNapSms->getChildByNameRecursive<engine::ui::Text>("lbMoney");
        if (!m_lbMoney) engine::log("%s: no text lbMoney", m_pnlNapSms->getName().c_str());
    }
}

// Tags the numbered widgets from 1, so that a handler can turn a tag into an array index by
// subtracting 1. The looks set here must agree with the initial values of m_smsOperator and
// m_smsAmount.
void NapLayer::bindChoices() {
    for (int i = 1; i <= static_cast<int>(kCardTypes.size()); ++i) {
        if (auto button = numbered(m_pnlPayment, "btn%d", i)) {
            button->setTag(i);
            button->setTouchCallback(weakClick(*this, &NapLayer::touchSelectCard));
        }
    }
    for (int i = 1; i <= kSmsOperators; ++i) {
        if (auto button = numbered(m_pnlPayment, "btnSms%d", i)) {
            button->setTag(i);
            button->setTouchCallback(weakClick(*this, &NapLayer::touchSelectTel));
            // Operator 1 is the initial m_smsOperator, so its button starts white and the others
            // grey.
            button->setColor(i == 1 ? Color3B::white() : kGrey);
        }
    }
    for (int i = 1; i <= static_cast<int>(kSmsAmounts.size()); ++i) {
        if (auto label = numbered(m_pnlNapSms, "lbMG%d", i)) {
            label->setTag(i);
            // The prices are chosen by touching their labels, so touch is switched on for each
            // explicitly.
            label->setTouchEnabled(true);
            label->setTouchCallback(weakClick(*this, &NapLayer::touchSelectMG, ClickSound::None));
        }
    }
    // Plate 1 belongs to 10000, the initial amount. On these plates the chosen one is the one that
    // is not bright, the reverse of the card marks "btnS1" to "btnS3".
    if (auto first = numbered(m_pnlNapSms, "btnMG%d", 1)) first->setBright(false);
}

void NapLayer::showCardTab(bool card) {
    if (m_pnlNapCard) m_pnlNapCard->setVisible(card);
    // The edit boxes are switched along with the card panel, each on its own. The list holds
    // pointers to the fields, so a box can be null behind a valid pointer.
    for (const auto* box : {&m_edtSerial, &m_edtCode, &m_edtEmail})
        if (*box) (*box)->setVisible(card);
    if (m_btnNapThe) m_btnNapThe->setBright(card);
    if (m_pnlNapSms) m_pnlNapSms->setVisible(!card);
    if (m_btnNapSMS) m_btnNapSMS->setBright(!card);
}

void NapLayer::touchTypeNap(Widget* sender) {
    showCardTab(sender->getTag() == kTagCardTab);
}

void NapLayer::touchSelectCard(Widget* sender) {
    const int tag = sender->getTag();
    // The tag becomes an array index, so one outside 1 to 3 is ignored and the earlier choice
    // stands.
    if (tag < 1 || tag > static_cast<int>(kCardTypes.size())) return;
    m_cardType = kCardTypes[tag - 1];
    for (int i = 1; i <= static_cast<int>(kCardTypes.size()); ++i)
        if (auto shown = numbered(m_pnlPayment, "btnS%d", i)) shown->setBright(i == tag);
}

void NapLayer::touchSelectTel(Widget* sender) {
    m_smsOperator = sender->getTag();
    // The buttons are coloured before operator 3 is folded into 2. Touching the third button thus
    // lights "btnSms3" and then stores 2; folding first would light "btnSms2" instead.
    for (int i = 1; i <= kSmsOperators; ++i)
        if (auto button = numbered(m_pnlPayment, "btnSms%d", i))
            button->setColor(i == m_smsOperator ? Color3B::white() : kGrey);
    // The third operator's gateway reads the second one's syntax.
    if (m_smsOperator == 3) m_smsOperator = 2;
}

void NapLayer::touchSelectMG(Widget* sender) {
    const int tag = sender->getTag();
    if (tag < 1 || tag > static_cast<int>(kSmsAmounts.size())) return;
    // Tag 3, for example, stores 30000, dims plate 3 and makes the money label read "12.000 KNB".
    m_smsAmount = kSmsAmounts[tag - 1];
    for (int i = 1; i <= static_cast<int>(kSmsAmounts.size()); ++i)
        if (auto plate = numbered(m_pnlNapSms, "btnMG%d", i)) plate->setBright(i != tag);
    if (m_lbMoney) m_lbMoney->setString(knbText(m_smsAmount));
}

std::string NapLayer::knbText(int amount) {
    // Multiplying before dividing keeps the integer result exact: 30000 * 40 / 100 is 12000. The
    // product fits an int for amounts up to 53687091, far above the prices offered.
    return formatDotted(amount * kSmsSharePercent / 100) + " KNB";
}

// For 20000 and account 123, operator 1 gives "MW 20000 TAVO NAP 123" and any other value gives
// "MW TAVO NAP20 123". Even with the longest int values both forms fit the buffer.
std::string NapLayer::smsText(int smsOperator, int amount, int accountId) {
    char text[64];
    if (smsOperator == 1) {
        std::snprintf(text, sizeof text, "MW %d TAVO NAP %d", amount, accountId);
    } else {
        // The price in thousands, worked out in single precision as the gateway's syntax was made.
        const int thousands = static_cast<int>(static_cast<float>(amount) / 1000.0f);
        std::snprintf(text, sizeof text, "MW TAVO NAP%d %d", thousands, accountId);
    }
    return text;
}

void NapLayer::touchNap() {
    const std::string serial = textOf(m_edtSerial);
    const std::string pin = textOf(m_edtCode);
    const std::string email = textOf(m_edtEmail);
    // Only the serial and the code are required. The e-mail may stay empty, and the card type has
    // a value from the start.
    if (serial.empty() || pin.empty()) {
        showMessage(*this, kIncomplete);
        return;
    }
    Http::httpGet(Http::completionFor(*this, &NapLayer::onTopupReply),
                  topupAddress(m_cardType, serial, pin, email), kRequestTopup, Http::Cookie::Sent,
                  Http::Secrets::Carried);
    addLoading(*this);
}

void NapLayer::onTopupReply(std::shared_ptr<engine::HttpResponse> response) {
    const std::string body = Http::getJson(response);
    if (failedQuietly(response, body)) {
        removeLoading(*this);
        return;
    }
    const rapidjson::Document document = JsonReader::parse(body);
    if (document.HasParseError()) {
        removeLoading(*this);
        showMessage(*this, kFailed);
        return;
    }
    const JsonReader reply(document);
    const int amount = reply.member("amount").int32();
    // Only a positive amount counts as a credit; anything else is reported as a refusal below.
    if (amount > 0) {
        // The waiting dialog stays over the message until the new balance is known.
        showMessage(*this, kCredited + formatDotted(amount) + " KNB");
        // This branch returns without removing the waiting dialog; onAccountInfoReply does that
        // when the second request ends.
        getAccountInfo();
        sendAppTracking(kTrackingEvent, kTrackingType, amount, m_cardType);
        return;
    }
    removeLoading(*this);
    const JsonReader description = reply.member("description");
    // An empty reason would be an empty dialog: the general failure says more.
    const bool told = description.isText() && !description.text().empty();
    showMessage(*this, told ? description.text() : std::string(kFailed));
}

void NapLayer::getAccountInfo() {
    Http::httpGet(Http::completionFor(*this, &NapLayer::onAccountInfoReply),
                  g_szPortal + config::text({"accInfo"}), kRequestAccountInfo, Http::Cookie::Sent);
}

void NapLayer::onAccountInfoReply(std::shared_ptr<engine::HttpResponse> response) {
    // Removed before any of the early returns, so that a failed balance request cannot leave the
    // waiting dialog up. In that case g_lTotalBit keeps its old value.
    removeLoading(*this);
    const std::string body = Http::getJson(response);
    if (failedQuietly(response, body)) return;
    const rapidjson::Document document = JsonReader::parse(body);
    if (document.HasParseError()) return;
    g_lTotalBit = JsonReader(document).member("TotalBit").int64();
}

void NapLayer::touchNapSMS() {
    // The operator passed here is already folded, so a choice of the third button arrives as 2.
    sendSMS(kSmsNumber, smsText(m_smsOperator, m_smsAmount, g_nMyAccountId));
}

void NapLayer::touchClose() {
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventPayment, "");
    // Removal comes last because the parent may hold the last reference to the layer.
    removeFromParent();
}
