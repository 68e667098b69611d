// The hall of fame: the portal's latest big wins, one line each, in a panel over the current screen.
// The portal writes each win as a small marked-up message in one of two forms; the panel takes out
// the winner's name, the amount and the words after it and writes them as one line. Closing only
// empties and hides the panel; it stays on the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "net/JsonReader.h"

namespace engine {
class HttpResponse;
}  // namespace engine

class VinhDanhLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "Top.csb";
    static constexpr const char* kPanel = "Panel_94";
    static constexpr const char* kList = "lvTop";
    static constexpr const char* kRequestTag = "Top";
    // The waiting dialog lies on the panel, under the dialog tag 9999, at this z-order.
    static constexpr int kZOrderLoading = 200;

    static constexpr const char* kLineFont = "fonts/UTM Bebas.ttf";
    static constexpr float kLineFontSize = 34;
    static constexpr const char* kPlainFont = "fonts/UTM AvoBold.ttf";
    static constexpr float kPlainFontSize = 24;
    // The lines of the first two messages are red, the others black.
    static constexpr size_t kRedLines = 2;

    // The panel, behind its waiting dialog, having asked for the list.
    static std::shared_ptr<VinhDanhLayer> create();

    // The line of one message: 17 blanks, then "%s thắng %s Bit %s" with the name, the amount and
    // the rest. None when the message is in neither marked-up form.
    static std::optional<std::string> topLine(const std::string& message);

    // A successful reply that is not empty, tagged "Top": the waiting dialog goes and the list is
    // filled from the parsed array. Any other reply leaves the waiting dialog to its own time-out.
    void onHttpRequestCompleted(std::shared_ptr<engine::HttpResponse> response);
    // One line per message of `messages`, in order, added to the list; a message in neither form is
    // added as it is, in the plain font, and ends the list.
    void setTopResult(JsonReader messages);
    // "btnClose": the list emptied, the panel hidden.
    void touchClose();

    // Null when the layout did not load.
    const std::shared_ptr<engine::ui::Widget>& getPanel() const { return m_pnlTop; }
    const std::shared_ptr<engine::ui::ListView>& getListView() const { return m_lvTop; }

private:
    VinhDanhLayer() = default;
    void build();

    std::shared_ptr<engine::ui::Widget> m_pnlTop;
    std::shared_ptr<engine::ui::ListView> m_lvTop;
};
