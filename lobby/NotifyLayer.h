// The notice banner: a strip over the top of a lobby screen in which the notices of the notice
// service scroll from right to left, one after the other, for ever. Touching the strip opens the
// web page of the notice being shown.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "lobby/EventInfo.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace engine::ui {
class Text;
}

class NotifyLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "notifyLayer.csb";
    static constexpr const char* kRequestTag = "checkEvent";
    static constexpr double kScrollSeconds = 20.0;

    // The built banner, its notice request sent. Every holder passes form 1, which keeps the strip
    // where its layout puts it.
    static std::shared_ptr<NotifyLayer> create(int form);

    // Moves the strip onto the area's rectangle of the screen, at its width, the notice starting
    // again from the strip's right edge: for a screen with no room where the layout puts the strip.
    // The scroll measures the strip when the first notice arrives, so this comes before that.
    void placeIn(const engine::Node& area);

    // Sends the notice request.
    void checkEvent();
    void onNotifyReply(std::shared_ptr<engine::HttpResponse> response);
    // End of one scroll: the next notice (after the last, the first) back at the start position.
    void moveToStartPos();
    void touchEventHot(engine::ui::Widget* sender, engine::ui::TouchPhase phase);

    int getForm() const { return m_nForm; }
    const std::vector<EventInfo>& getEvents() const { return m_events; }
    size_t getCurrentIndex() const { return m_nIndex; }
    // The scroll's horizontal distance, measured with the first notice; 0 before any notice.
    float getScrollDistance() const { return m_fDistance; }

private:
    void build(int form);

    int m_nForm = 0;
    std::shared_ptr<engine::ui::Widget> m_pnlNotify;
    std::shared_ptr<engine::ui::Text> m_lblContent;
    std::vector<EventInfo> m_events;
    size_t m_nIndex = 0;
    engine::Vec2 m_startPos;
    int m_nWidth = 0;
    float m_fDistance = 0;
};
