/*
 * Runs the chat panel over its own hub connection. Creation builds the widgets, then registers a
 * socket event listener and connects; when the hub reports that it is open, the panel joins its
 * group. Incoming events are unpacked into invocations, and their message objects become list
 * rows, while the send button and the sticker buttons go out through the same hub method. The
 * fifteen sticker codes link both directions: a button sends a code, and a received text equal to
 * a code is drawn as a picture.
 */
#include "lobby/ChatLayer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>

#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/base/Log.h"
#include "engine/event/CustomEvent.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "net/HubMessage.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"
#include "net/SignalRClient.h"

namespace {

using engine::ui::Widget;

constexpr const char* kPanel = "Panel_16";
constexpr size_t kIconPrefixLength = 4;  // "#IC_"
constexpr int kZOrderMessageBox = 1;

// Anchored at its corner, so that the x given to a label in addRow is its left edge and the
// sender's width can be used directly as an offset.
std::shared_ptr<engine::ui::Text> rowText(const std::string& text, engine::Color3B colour) {
    auto label = engine::ui::Text::create(text, ChatLayer::kFont, ChatLayer::kFontSize);
    label->setTextColor(colour);
    label->setTextHorizontalAlignment(engine::TextHAlignment::Left);
    label->setAnchorPoint({0, 0});
    return label;
}

}  // namespace

// Building and connecting happen here and not in a constructor because connect passes
// weak_from_this, which is empty until a shared_ptr owns the object. Connecting comes last, so the
// list exists before a message can ask for a row.
std::shared_ptr<ChatLayer> ChatLayer::create() {
    auto layer = std::make_shared<ChatLayer>();
    layer->build();
    layer->connect();
    return layer;
}

// A panel dropped with its screen (the slot screen left while the chat was open) closes its
// connection as a touch outside does; the client's own destruction would close the socket too.
ChatLayer::~ChatLayer() {
    if (m_hubClient) m_hubClient->close();
}

// Fills the code table first, as checkIconChat and touchSelectIcon depend on it. A missing panel,
// list or message box leaves its pointer null, and the methods that use the list or the box test
// for that.
void ChatLayer::build() {
    for (int n = 1; n <= kIconCount; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, kIconFormat, n);
        // Code n lies at index n - 1: "#IC_1" at 0 and "#IC_15" at 14. The longest code needs 7
        // bytes with its terminator, well within the buffer.
        m_iconCodes[static_cast<size_t>(n - 1)] = code;
    }
    m_pnlRoot = loadScreenPanel(*this, kLayout, kPanel);
    if (!m_pnlRoot) return;
    Widget& panel = *m_pnlRoot;
    // The panel itself takes only the touches no widget of the chat box took: those outside it.
    panel.setTouchCallback(weakClick(*this, &ChatLayer::touchOutSide));
    bindClick(panel, "btnSend", *this, &ChatLayer::touchSend);
    m_lvChat = panel.getChildByNameRecursive<engine::ui::ListView>("lvChat");
    if (m_lvChat)
        m_lvChat->setVisible(true);
    else
        engine::log("ChatLayer: %s has no list lvChat", kLayout);

    auto background = panel.getChildByNameRecursive("imgBgChat");
    auto placeholder = panel.getChildByNameRecursive("imgEdt");
    if (background && placeholder) {
        using engine::ui::EditBox;
        placeholder->setTouchEnabled(false);
        m_edtMessage = EditBox::createOver(*placeholder, kBoxBackground);
        placeholder->setVisible(false);
        // The box lies where the placeholder lay, in the chat box's own space.
        m_edtMessage->setPosition(background->convertToNodeSpace(
            placeholder->getParent()->convertToWorldSpace(placeholder->getPosition())));
        m_edtMessage->setFontName(kFont);
        m_edtMessage->setFontSize(kFontSize);
        m_edtMessage->setFontColor(engine::Color3B::white());
        m_edtMessage->setPlaceholder(kPlaceholder);
        m_edtMessage->setPlaceholderFontName(kFont);
        m_edtMessage->setPlaceholderFontSize(kPlaceholderFontSize);
        m_edtMessage->setInputMode(EditBox::InputMode::SingleLine);
        m_edtMessage->setInputFlag(EditBox::InputFlag::Sensitive);
        m_edtMessage->setReturnType(EditBox::ReturnType::Done);
        background->addChild(m_edtMessage, kZOrderMessageBox);
    } else {
        engine::log("ChatLayer: %s has no imgBgChat or imgEdt", kLayout);
    }

    for (int n = 1; n <= kIconCount; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "btnIcon_%d", n);
        // The tag carries the sticker's number to touchSelectIcon, so one handler serves all the
        // buttons. It must stay in 1 to kIconCount, or the touch is ignored.
        if (auto button = bindClick(panel, name, *this, &ChatLayer::touchSelectIcon)) button->setTag(n);
    }
}

// The listener is registered before the client connects, so an event raised early in the
// connection already has a receiver. Listener and client must be given the same event name. The
// waiting dialog put up here is taken down by onMessage at the first event, whatever that event
// holds.
void ChatLayer::connect() {
    engine::EventDispatcher::instance().addCustomEventListener(
        events::kEventSocket, [this](const engine::CustomEvent& event) { onMessage(event); },
        weak_from_this());
    m_hubName = config::text({"chat", "hub"});
    m_hubClient =
        std::make_shared<SignalRClient>(config::text({"chat", "url"}), m_hubName, events::kEventSocket);
    m_hubClient->connect(g_strCookie);
    addLoading(*this);
}

// ---- sending ----------------------------------------------------------------------------------

void ChatLayer::registerChat() {
    // The quotes are part of the format because the argument is written as JSON text: the group
    // goes out as "MarlunePrivate", quotes included.
    if (m_hubClient) m_hubClient->send(hub::kRegisterChat, "\"%s\"", kGroup);
}

void ChatLayer::unRegisterChat() {
    if (!m_hubClient) return;
    const int number = m_hubClient->send(hub::kUnregisterChat, "\"%s\"", kGroup);
    engine::log("ChatLayer: %s \"%s\" (I %d)", hub::kUnregisterChat, kGroup, number);
}

// For example, the 8 characters say "hi" are written as 12 with the outer quotes and two
// backslashes; dropping the first and last leaves the 10 of say \"hi\". Even an empty text is
// written as two quotes, so the subtraction cannot go below zero.
std::string ChatLayer::escapeText(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    // The writer's text is the JSON string with its quotes: the argument format has its own.
    return std::string(buffer.GetString() + 1, buffer.GetSize() - 2);
}

void ChatLayer::touchSend() {
    if (!m_edtMessage || m_edtMessage->getText().empty() || !m_hubClient) return;
    // The typed text stands between the format's quotes, so an unescaped quote in it would end the
    // argument early. The temporary string behind c_str() lives until the send call has returned.
    m_hubClient->send(hub::kSendMessage, "\"%s\",\"%s\"", escapeText(m_edtMessage->getText()).c_str(),
                      kGroup);
    m_edtMessage->setText("");
}

void ChatLayer::touchSelectIcon(Widget* sender) {
    if (!sender || !m_hubClient) return;
    const int n = sender->getTag();
    // The tag becomes an array index below, so anything outside 1 to 15 is dropped. A sticker code
    // goes out unescaped, as it holds only '#', letters, an underscore and digits.
    if (n < 1 || n > kIconCount) return;
    m_hubClient->send(hub::kSendMessage, "\"%s\",\"%s\"", m_iconCodes[static_cast<size_t>(n - 1)].c_str(),
                      kGroup);
}

void ChatLayer::touchOutSide() {
    // Kept alive to the end of this touch: removing the panel may release its last owner.
    const auto self = shared_from_this();
    // Leaving the group has to come before the close, as the request travels over the connection
    // that is about to end.
    unRegisterChat();
    if (m_hubClient) m_hubClient->close();
    removeOwnListeners(*this, events::kEventSocket);
    removeFromParent();
}

// ---- receiving --------------------------------------------------------------------------------

void ChatLayer::onMessage(const engine::CustomEvent& event) {
    removeLoading(*this);
    if (event.data().empty()) return;
    const HubMessage::From received(event);
    // The expected shape is {"M":[{"M":"method","A":[...]}]}: the outer "M" is the list of
    // invocations, the inner one the method name. Other events, such as those without the list,
    // end here after taking down the waiting dialog.
    const JsonReader invocations = received->root().member("M");
    if (!invocations.isArray()) return;
    for (const JsonReader invocation : invocations.elements()) {
        // A malformed invocation ends the whole event, but rows added by the invocations before it
        // stay.
        if (!invocation.isObject() || !invocation.member("M").isText()) return;
        if (!handleInvocation(*invocation.value())) return;
    }
}

// Dispatches on the method name. Opening is the moment to join the group; a closed or failed
// connection returns false, which makes onMessage skip the rest of the event. Unknown methods are
// passed over and return true.
bool ChatLayer::handleInvocation(const rapidjson::Value& invocation) {
    const JsonReader reader(invocation);
    const std::string method = reader.member("M").text();
    const JsonReader arguments = reader.member("A");
    if (method == hub::kOpened) {
        registerChat();
        removeLoading(*this);
    } else if (method == hub::kListLastMessages) {
        // The history comes as one list inside the arguments, "A":[[m1,m2]], so its first element
        // is taken. A new message is itself an argument, "A":[m1], so below the arguments serve as
        // the list.
        if (const auto* list = arguments.element(0).value()) pushItemChat(*list);
    } else if (method == hub::kReceiveMessage) {
        if (const auto* list = arguments.value()) pushItemChat(*list);
    } else if (method == hub::kClosed || method == hub::kError) {
        removeLoading(*this);
        return false;
    }
    return true;
}

void ChatLayer::pushItemChat(const rapidjson::Value& messages) {
    if (!m_lvChat) return;
    for (const JsonReader message : JsonReader(messages).elements()) {
        if (message.isObject()) addRow(*message.value());
    }
    // Done once after the loop and not for each row, with the jump last so that it follows the
    // refresh.
    m_lvChat->refreshView();
    m_lvChat->jumpToBottom();
}

void ChatLayer::addRow(const rapidjson::Value& message) {
    const JsonReader reader(message);
    const std::string content = reader.member("c").text();
    const bool own = reader.member("a").int64() == g_nMyAccountId;
    auto row = Widget::create();
    auto sender = rowText(reader.member("n").text() + " :", own ? kOwnSenderColor : kSenderColor);
    row->addChild(sender);
    // Rounded down to whole units: a sender label 57.6 wide gives 57, and what follows it starts
    // at 67.
    const float width = std::floor(sender->getContentSize().width);
    const float listWidth = m_lvChat->getContentSize().width;
    if (checkIconChat(content)) {
        char file[64];
        // Cutting the 4-character prefix from "#IC_7" leaves "7", hence "chat/iconChat/ic_7.png".
        // The content has already matched a known code, so the number has at most two digits and
        // the path fits the buffer.
        std::snprintf(file, sizeof file, kIconFileFormat, content.substr(kIconPrefixLength).c_str());
        auto sticker = engine::ui::Image::create(file);
        sticker->setScale(kIconScale);
        sticker->setAnchorPoint({0, 0});
        sticker->setPosition({width + kTextGap, 0});
        row->addChild(sticker);
        // A picture 100 high is drawn 35 high in a row of 25, so it reaches above its own row.
        row->setContentSize({listWidth, sticker->getContentSize().height * kIconRowScale});
    } else {
        auto text = rowText(content, engine::Color3B::white());
        text->setPosition({width + kTextGap, 0});
        row->addChild(text);
        row->setContentSize({listWidth, sender->getContentSize().height});
    }
    // The count doubles as the insert position, so each row goes after those before it: the first
    // at 0, the next at 1. It must grow with every insert to keep that order.
    m_lvChat->insertCustomItem(row, static_cast<size_t>(m_nRowCount));
    ++m_nRowCount;
}

// The whole text must equal a code: "#IC_3" is a sticker, also when typed by hand, while "#IC_16"
// or "#IC_3 hello" stays text.
bool ChatLayer::checkIconChat(const std::string& text) const {
    for (const std::string& code : m_iconCodes)
        if (text == code) return true;
    return false;
}
