/*
 * Fetches a list of notices and scrolls them through a strip in an endless loop. build() loads the
 * strip and sends the request; onNotifyReply() stores the notices, shows the first and starts a
 * repeating action; at the end of each pass moveToStartPos() moves m_nIndex on and puts the text
 * back. A touch opens the address of the notice at that same index, so text and link stay in step.
 * placeIn() has to run before the reply, because the scroll distance is computed only there.
 */
#include "lobby/NotifyLayer.h"

#include <string>
#include <utility>

#include "app/GameConfig.h"
#include "app/ScreenWidgets.h"
#include "engine/action/CallFunc.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/WeakSelf.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/Text.h"
#include "net/Http.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

// Space left between the strip's edge and a notice that has scrolled out of it.
constexpr float kScrollMargin = 10;

}  // namespace

std::shared_ptr<NotifyLayer> NotifyLayer::create(int form) {
    auto layer = std::make_shared<NotifyLayer>();
    layer->build(form);
    return layer;
}

void NotifyLayer::build(int form) {
    m_nForm = form;
    auto panel = loadScreenPanel(*this, kLayout, "panelNotify");
    if (panel) {
        m_pnlNotify = panel;
        m_pnlNotify->setTouchCallback(weakTouch(*this, &NotifyLayer::touchEventHot));
        // Nothing to open until a notice arrives.
        m_pnlNotify->setTouchEnabled(false);
        m_nWidth = static_cast<int>(m_pnlNotify->getContentSize().width);
        m_lblContent = m_pnlNotify->getChildByNameRecursive<engine::ui::Text>("lblContent");
        if (m_lblContent) {
            m_lblContent->setString("");
            // Remembered because every pass of the scroll ends by putting the text back here.
            m_startPos = m_lblContent->getPosition();
        } else {
            engine::log("NotifyLayer: %s has no text lblContent", kLayout);
        }
    }
    // Sent even when the strip failed to load; the reply's notices are then stored but not shown.
    checkEvent();
}

void NotifyLayer::placeIn(const engine::Node& area) {
    if (!m_pnlNotify || !m_pnlNotify->getParent()) return;
    const engine::Size size = area.getContentSize();
    const engine::Node& parent = *m_pnlNotify->getParent();
    // Both corners go through world space into the parent's space, so the strip covers the area
    // even where the two nodes have different origins or scales.
    const engine::Vec2 from = parent.convertToNodeSpace(area.convertToWorldSpace({0, 0}));
    const engine::Vec2 to = parent.convertToNodeSpace(area.convertToWorldSpace({size.width, size.height}));
    // Read before the strip is resized, since the start position shifts by the change in size:
    // from 600 x 40 to 800 x 60 the text moves 200 to the right and 10 up.
    const engine::Size before = m_pnlNotify->getContentSize();
    m_pnlNotify->setAnchorPoint({0, 0});
    m_pnlNotify->setPosition(from);
    m_pnlNotify->setContentSize({to.x - from.x, to.y - from.y});
    m_nWidth = static_cast<int>(to.x - from.x);
    if (m_lblContent) {
        // As far from the right edge and the middle as the layout put it.
        m_startPos =
            m_startPos + engine::Vec2{to.x - from.x - before.width, (to.y - from.y - before.height) / 2};
        m_lblContent->setPosition(m_startPos);
    }
}

void NotifyLayer::checkEvent() {
    const std::string notify = config::text({"notify"});
    const std::string address = notify + "?appID=" + protocol::kProductId;
    Http::httpGet(Http::completionFor(*this, &NotifyLayer::onNotifyReply), address, kRequestTag,
                  Http::Cookie::None);
}

void NotifyLayer::onNotifyReply(std::shared_ptr<engine::HttpResponse> response) {
    if (!response || !response->succeeded()) return;

    // The body becomes the value of a "data" member, so that it can be read by name. An empty body
    // gives {"data":}, which does not parse, and the method ends below.
    const std::string wrapped = "{\"data\":" + Http::getJson(response) + "}";
    const rapidjson::Document document = JsonReader::parse(wrapped);
    if (document.HasParseError()) return;

    for (const JsonReader item : JsonReader(document).member("data").elements())
        m_events.push_back(EventInfo{item.member("content").text(), item.member("url").text()});
    if (m_events.empty() || !m_pnlNotify || !m_lblContent) return;

    m_pnlNotify->setTouchEnabled(true);
    m_lblContent->setString(m_events[m_nIndex].content);
    // Measured after setString(), so the width is that of the first notice. A strip of 800 and a
    // text of 300 give -(800 + 300 + 10) = -1110, negative because the text moves left.
    m_fDistance = -(static_cast<float>(m_nWidth) + m_lblContent->getContentSize().width + kScrollMargin);

    auto scroll = engine::Sequence::create({
        engine::MoveBy::create(kScrollSeconds, engine::Vec2{m_fDistance, 0}),
        engine::CallFunc::create(engine::weakCall(*this, &NotifyLayer::moveToStartPos)),
    });
    m_lblContent->runAction(engine::RepeatForever::create(scroll));
}

void NotifyLayer::moveToStartPos() {
    if (m_events.empty()) return;
    // With three notices the index runs 0, 1, 2, 0; with a single one it stays 0 and the same
    // notice scrolls again.
    m_nIndex = m_nIndex + 1 < m_events.size() ? m_nIndex + 1 : 0;
    if (!m_lblContent) return;
    m_lblContent->setString(m_events[m_nIndex].content);
    // MoveBy is relative to where the text stands, so without this step each pass would start
    // where the last one ended, further and further left.
    m_lblContent->setPosition(m_startPos);
}

void NotifyLayer::touchEventHot(Widget*, TouchPhase phase) {
    if (phase != TouchPhase::Ended) return;
    // Covers the empty list too, where the index is 0 and so is the size.
    if (m_nIndex >= m_events.size()) return;
    const std::string& url = m_events[m_nIndex].url;
    if (!url.empty()) engine::UrlOpener::open(url);
}
