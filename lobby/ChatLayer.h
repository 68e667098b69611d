// The chat room, opened over the slot screen by a logged-in player: a connection of its own to the
// chat hub, one fixed group joined once it opens, the group's last messages and every new one as
// rows of a list (sender, then a text or a sticker), a message box, and fifteen sticker buttons.
// A touch on the dimmed area around the chat box leaves the group, closes the connection, takes
// back the panel's "EventSocket" listeners and removes the panel. Nothing of it outlives it: the
// connection is the panel's, and a panel dropped with its screen closes it too.
#pragma once

#include <rapidjson/document.h>

#include <array>
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class CustomEvent;
}

namespace engine::ui {
class EditBox;
class ListView;
class Widget;
}  // namespace engine::ui

class SignalRClient;

class ChatLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "ChatLayer.csb";
    static constexpr int kZOrder = 10;  // over the screen that opens it
    static constexpr const char* kGroup = "MarlunePrivate";
    static constexpr int kIconCount = 15;
    static constexpr const char* kIconFormat = "#IC_%d";
    static constexpr const char* kIconFileFormat = "chat/iconChat/ic_%s.png";
    static constexpr float kIconScale = 0.35f;
    // The row of a sticker is this part of the picture's height (the sticker stands above it).
    static constexpr float kIconRowScale = 0.25f;
    static constexpr const char* kFont = "fonts/UTM Swiss Condensed.ttf";
    static constexpr float kFontSize = 22;
    static constexpr float kPlaceholderFontSize = 28;
    static constexpr const char* kPlaceholder = "Nhập nội dung chat";
    static constexpr const char* kBoxBackground = "chat/edtChat.png";
    static constexpr float kTextGap = 10;  // between the sender label and what follows it
    static constexpr engine::Color3B kSenderColor{255, 255, 0};
    static constexpr engine::Color3B kOwnSenderColor{0, 255, 255};

    // The panel built, its listener registered, the chat hub client connecting with the session
    // cookie, the waiting dialog up.
    static std::shared_ptr<ChatLayer> create();
    ~ChatLayer() override;

    void registerChat();
    void unRegisterChat();
    void touchSend();
    void touchSelectIcon(engine::ui::Widget* sender);
    void touchOutSide();
    void onMessage(const engine::CustomEvent& event);
    // One row a message object, the others skipped; then the list scrolled to its bottom.
    void pushItemChat(const rapidjson::Value& messages);
    bool checkIconChat(const std::string& text) const;

    // The text a message is sent with inside its JSON string (quotes, backslashes and control
    // characters escaped; the quotes round it are the argument format's).
    static std::string escapeText(const std::string& text);

    const std::shared_ptr<engine::ui::EditBox>& getMessageBox() const { return m_edtMessage; }
    const std::shared_ptr<engine::ui::ListView>& getList() const { return m_lvChat; }
    const std::shared_ptr<SignalRClient>& getHubClient() const { return m_hubClient; }
    int getRowCount() const { return m_nRowCount; }

private:
    void build();
    void connect();
    // False when the rest of the message must not be handled.
    bool handleInvocation(const rapidjson::Value& invocation);
    void addRow(const rapidjson::Value& message);

    std::shared_ptr<SignalRClient> m_hubClient;
    std::string m_hubName;
    std::array<std::string, kIconCount> m_iconCodes;
    int m_nRowCount = 0;
    std::shared_ptr<engine::ui::Widget> m_pnlRoot;
    std::shared_ptr<engine::ui::ListView> m_lvChat;
    std::shared_ptr<engine::ui::EditBox> m_edtMessage;
};
