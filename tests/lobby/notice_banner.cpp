// The notice banner: what it asks the notice service, how the notices scroll in virtual time, what
// a touch opens, what a bad reply leaves, and the banner against vantor-devserver's notices.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "engine/base/Assets.h"
#include "engine/base/MainQueue.h"
#include "engine/host/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "lobby/NotifyLayer.h"
#include "support/SceneTest.h"
#include "support/ScreenTest.h"
#include "tests/devserver/DevServerFixture.h"

namespace {

using testsupport::advance;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;

constexpr const char* kNoticePath = "/api/Notice/List";
constexpr float kStripWidth = 900;  // the strip of notifyLayer.csb
// One frame of movement is about 1.2 points; the checks allow two.
constexpr float kTolerance = 2.5f;

// Runs the banner against a local server whose answer each test picks. The configured address
// leads the banner there, the route returns m_reply, and opened collects the pages a touch asks
// for.
class NoticeBanner : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        const std::string config = "{\"notify\":\"" + server.url(kNoticePath) + "\"}";
        g_rpDocumentInfo.Parse(config.c_str(), config.size());
        // Reads m_reply anew for each request, so a test changes the answer without setting the
        // route again. The lock pairs with the ones around the writes.
        server.route(kNoticePath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            return m_reply;
        });
        m_previousOpener = engine::UrlOpener::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }

    void TearDown() override {
        // The opener captures this, so it is taken out before the fixture goes.
        engine::UrlOpener::setOpener(std::move(m_previousOpener));
        ScreenTest::TearDown();
    }

    // The banner over the scene as a lobby adds it, once the notice service answered `body`.
    std::shared_ptr<NotifyLayer> bannerAfter(const std::string& body, int status = 200) {
        {
            // The lock ends with this block, before the wait: the route needs the same mutex to
            // answer, and holding it would keep the reply from coming.
            std::lock_guard lock(m_mutex);
            m_reply = CannedResponse::text(status, body);
        }
        auto banner = NotifyLayer::create(1);
        scene->addChild(banner, 1, "NotifyLayer");
        waitForReplies();
        return banner;
    }

    // Casting to a reference throws std::bad_cast if the widget is not a text, so a wrong layout
    // fails the test and cannot yield a null.
    static engine::ui::Text& label(const NotifyLayer& banner) {
        return dynamic_cast<engine::ui::Text&>(widget(banner, "lblContent"));
    }
    static engine::ui::Widget& strip(const NotifyLayer& banner) { return widget(banner, "panelNotify"); }

    std::vector<std::string> opened;
    std::mutex m_mutex;
    CannedResponse m_reply;

private:
    engine::UrlOpener::Opener m_previousOpener;
};

TEST_F(NoticeBanner, AsksTheNoticeServiceForTheGameWithoutTheCookie) {
    // With a cookie at hand, its absence from the header shows that the request leaves it out, not
    // that there was none to send.
    g_strCookie = " VSID=abc";
    bannerAfter("[]");

    const auto requests = requestsTo(kNoticePath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, std::string(kNoticePath) + "?appID=028708");
    EXPECT_EQ(requests[0].rawHeader.find("Cookie:"), std::string::npos) << requests[0].rawHeader;
}

TEST_F(NoticeBanner, OneNoticeScrollsOutOfTheStripAndStartsAgainForEver) {
    auto banner = bannerAfter(R"([{"content":"Khuyến mãi nạp thẻ 50%","url":""}])");
    auto& text = label(*banner);
    const engine::Vec2 start = text.getPosition();
    // The label crosses the strip and its own width plus 10 points: a text 300 wide moves by -(900
    // + 300 + 10) = -1210.
    const float distance = -(kStripWidth + text.getContentSize().width + 10);
    ASSERT_GT(text.getContentSize().width, 0);

    // Each round is 10 + 9.9 + 0.1 = 20 s. Positions are compared with the first start, so drift
    // from round to round would add up and show.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        advance(10.0);
        EXPECT_NEAR(text.getPosition().x, start.x + distance / 2, kTolerance);
        EXPECT_FLOAT_EQ(text.getPosition().y, start.y);
        advance(9.9);
        // A tenth of a second before the end the label is still near the far left, which ties the
        // jump back to the 20 s mark.
        EXPECT_NEAR(text.getPosition().x, start.x + distance * 19.9f / 20, kTolerance);
        advance(0.1);
        // Back at the start, the label has not moved on by more than a frame.
        EXPECT_NEAR(text.getPosition().x, start.x, kTolerance);
        EXPECT_EQ(text.getString(), "Khuyến mãi nạp thẻ 50%");
        EXPECT_EQ(banner->getCurrentIndex(), 0u);
    }
}

// A screen with no room where the layout puts the strip gives it another place: the strip takes
// the area's rectangle, the notice starts at its right edge and scrolls across its width.
TEST_F(NoticeBanner, PlacedInAnAreaTheStripTakesItsRectangleAndScrollsAcrossItsWidth) {
    {
        // Sets the reply here instead of calling bannerAfter, so that placeIn can run after the
        // banner is added but before the wait for the notice.
        std::lock_guard lock(m_mutex);
        m_reply = CannedResponse::text(200, R"([{"content":"Khuyến mãi nạp thẻ 50%","url":""}])");
    }
    auto holder = engine::Node::create();
    holder->setPosition({20, 10});  // the area's own parent is not at the screen's origin
    scene->addChild(holder);
    auto area = engine::Node::create();
    area->setPosition({825, 654});
    area->setContentSize({338, 40});
    holder->addChild(area);
    auto banner = NotifyLayer::create(1);
    scene->addChild(banner, 1, "NotifyLayer");
    banner->placeIn(*area);
    waitForReplies();

    const auto& panel = strip(*banner);
    // The holder's offset counts: 20 + 825 = 845 and 10 + 654 = 664. The far corner adds the
    // area's 338 by 40, giving 1183 and 704.
    EXPECT_EQ(panel.convertToWorldSpace({0, 0}), (engine::Vec2{845, 664}));
    EXPECT_EQ(panel.convertToWorldSpace({338, 40}), (engine::Vec2{1183, 704}));
    EXPECT_EQ(panel.getContentSize(), (engine::Size{338, 40}));

    auto& text = label(*banner);
    const engine::Vec2 start = text.getPosition();
    // As far from the right edge and the middle as the layout puts it (half a point in from the edge).
    EXPECT_NEAR(start.x, 338, 1);
    EXPECT_NEAR(start.y, 20, 1);
    const float distance = -(338 + text.getContentSize().width + 10);
    EXPECT_FLOAT_EQ(banner->getScrollDistance(), distance);
    advance(19.9);
    EXPECT_NEAR(text.getPosition().x, start.x + distance * 19.9f / 20, kTolerance);
    advance(0.1);
    EXPECT_NEAR(text.getPosition().x, start.x, kTolerance);
}

// The distance is taken once, with the first notice: a longer one is cut off before it has left
// the strip, a shorter one waits out of sight. Either way every notice takes 20 s.
TEST_F(NoticeBanner, EveryNoticeScrollsByTheDistanceOfTheFirstAndTheIndexWraps) {
    struct Case {
        const char* name;
        std::string first;
        std::string second;
    };
    const std::vector<Case> cases = {
        {"longer second", "Ngắn", "Một thông báo dài hơn hẳn thông báo đầu tiên của sảnh"},
        {"shorter second", "Một thông báo dài hơn hẳn thông báo thứ hai của sảnh", "Ngắn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto banner = bannerAfter("[{\"content\":\"" + c.first + "\"},{\"content\":\"" + c.second + "\"}]");
        auto& text = label(*banner);
        const engine::Vec2 start = text.getPosition();
        const float firstWidth = text.getContentSize().width;
        const float distance = -(kStripWidth + firstWidth + 10);
        EXPECT_EQ(text.getString(), c.first);

        advance(20.0);
        EXPECT_EQ(text.getString(), c.second);
        EXPECT_EQ(banner->getCurrentIndex(), 1u);
        // Guards the next position check: with widths 50 apart, the half-way points of the two
        // possible distances are 25 points apart, ten times the tolerance.
        EXPECT_GT(std::abs(text.getContentSize().width - firstWidth), 50);
        advance(10.0);
        EXPECT_NEAR(text.getPosition().x, start.x + distance / 2, kTolerance);

        advance(10.0);
        EXPECT_EQ(text.getString(), c.first);
        EXPECT_EQ(banner->getCurrentIndex(), 0u);
        advance(20.0);
        EXPECT_EQ(text.getString(), c.second);
        banner->removeFromParent();
    }
}

TEST_F(NoticeBanner, TouchOpensThePageOfTheNoticeShownWithoutAClick) {
    auto banner = bannerAfter(
        R"([{"content":"Không có trang"},{"content":"Sự kiện tháng 12","url":"http://127.0.0.1:18082/mobile/event?id=12"}])");
    // The first notice has no url and the strip still takes touches; the url matters only when a
    // touch comes.
    ASSERT_TRUE(strip(*banner).isTouchEnabled());

    advance(1.0);
    tap(strip(*banner));
    EXPECT_TRUE(opened.empty());

    advance(20.0);
    ASSERT_EQ(banner->getCurrentIndex(), 1u);
    tap(strip(*banner));
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:18082/mobile/event?id=12"});
    EXPECT_TRUE(sounds->effects().empty());
}

TEST_F(NoticeBanner, AReplyWithoutNoticesLeavesTheStripEmptyAndDeaf) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // The server error and the trailing text carry a well-formed list, so only the status or the
    // rest of the text can be the reason to refuse them.
    const std::vector<Case> cases = {
        {"server error", 500, R"([{"content":"Bảo trì","url":"http://127.0.0.1/x"}])"},
        {"empty body", 200, ""},
        {"not JSON", 200, "<html>Bảo trì</html>"},
        {"cut short", 200, R"([{"content":"Bảo trì")"},
        {"not a list", 200, R"({"content":"Bảo trì","url":"http://127.0.0.1/x"})"},
        {"empty list", 200, "[]"},
        {"trailing text", 200, R"([{"content":"Bảo trì"}]} garbage)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto banner = bannerAfter(c.body, c.status);
        auto& text = label(*banner);
        const engine::Vec2 start = text.getPosition();
        EXPECT_FALSE(strip(*banner).isTouchEnabled());
        tap(strip(*banner));
        // Longer than one 20 s scroll, so a notice waiting its turn would have shown up by the
        // end.
        advance(25.0);
        EXPECT_EQ(text.getString(), "");
        EXPECT_EQ(text.getPosition().x, start.x);
        EXPECT_TRUE(banner->getEvents().empty());
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(messageCount(*scene), 0);
        banner->removeFromParent();
    }
    // Nothing is asked again.
    EXPECT_EQ(requestsTo(kNoticePath).size(), cases.size());
}

// The request does not keep a removed banner alive, and its reply finds nothing to touch.
TEST_F(NoticeBanner, AReplyForARemovedBannerIsDropped) {
    {
        std::lock_guard lock(m_mutex);
        m_reply = CannedResponse::text(200, R"([{"content":"Muộn","url":"http://127.0.0.1/x"}])");
    }
    auto banner = NotifyLayer::create(1);
    scene->addChild(banner, 1, "NotifyLayer");
    // Watches the banner without owning it; the scene's reference and the local one are dropped
    // next, so anything still holding it would show below.
    std::weak_ptr<NotifyLayer> weak = banner;
    banner->removeFromParent();
    banner.reset();
    advance(1.0 / 60.0);
    // Comes before waitForReplies, so a request that owned the banner until its reply was handled
    // would fail here.
    EXPECT_TRUE(weak.expired());
    waitForReplies();
    advance(21.0);
    EXPECT_TRUE(opened.empty());
}

// ---- Against vantor-devserver ----------------------------------------------------------------

class NoticeBannerAgainstDevServer : public DevServerFixture {
protected:
    // This fixture does not build on ScreenTest, so it makes its own scene and sets the asset
    // root, and it takes the configuration from the dev server itself.
    void SetUp() override {
        DevServerFixture::SetUp();
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        const std::string config = get(configUrl()).body;
        g_rpDocumentInfo.Parse(config.c_str(), config.size());
        ASSERT_TRUE(g_rpDocumentInfo.IsObject()) << config;
    }

    void TearDown() override {
        engine::Director::instance().reset();
        engine::Assets::setRoot("");
        DevServerFixture::TearDown();
    }

    std::shared_ptr<engine::Scene> scene;
};

TEST_F(NoticeBannerAgainstDevServer, ShowsTheFirstNoticeOfTheServer) {
    // The expected text is fetched from the same address the banner uses, so the test does not
    // depend on the wording of the server's notices.
    const auto served = parseJsonText(get(g_rpDocumentInfo["notify"].GetString()).body);
    ASSERT_TRUE(served.IsArray() && !served.Empty() && served[0].HasMember("content"));
    const std::string first = served[0]["content"].GetString();

    auto banner = NotifyLayer::create(1);
    scene->addChild(banner, 1, "NotifyLayer");
    auto text = std::dynamic_pointer_cast<engine::ui::Text>(banner->findDescendantByName("lblContent"));
    ASSERT_TRUE(text);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Real time, not virtual: the reply comes over a connection and is handed on by draining the
    // main queue. The deadline ends the wait if none comes.
    while (banner->getEvents().empty() && std::chrono::steady_clock::now() < deadline) {
        engine::MainQueue::instance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    advance(1.0);

    EXPECT_EQ(text->getString(), first);
    EXPECT_EQ(banner->getEvents().size(), served.Size());
    // A scroll covers at least 910 points in 20 s, so after one second the label is 45 points or
    // more to the left of its start.
    EXPECT_LT(text->getPosition().x, kStripWidth);
}

}  // namespace
