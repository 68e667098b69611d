// The first-start page: its tabs and pages, and what each of its buttons does for the opener, the
// store and the Facebook page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BuildSettings.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/UrlOpener.h"
#include "engine/ui/PageView.h"
#include "lobby/StartGameLayer.h"
#include "support/ScreenTest.h"

namespace {

using testsupport::advance;

constexpr const char* kClick = "sound/button_click.mp3";

// Gives each test a page already in the running scene, one frame old. Addresses the page wants
// opened land in `opened` and the data of its "EventLogin" events in `codes`, so a test taps a
// button and compares the two lists.
class StartPage : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        useMarket("vn.vantor.slot");
        useStoreHost("http://127.0.0.1:18082/store");
        // The opener is global. The recorder takes its place, so no browser starts, and the one it
        // replaces is kept for TearDown.
        m_previousOpener = engine::UrlOpener::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        engine::EventDispatcher::instance().addCustomEventListener(
            "EventLogin", [this](const engine::CustomEvent& event) { codes.emplace_back(event.data()); });
        page = StartGameLayer::create();
        scene->addChild(page, 3);
        advance(1.0 / 60.0);
    }

    void TearDown() override {
        // The recorder captures this fixture, so it must be gone before the fixture is destroyed.
        // The build settings are global as well and go back to their defaults, or the store host
        // would leak into later tests.
        engine::UrlOpener::setOpener(std::move(m_previousOpener));
        installBuildSettings(BuildSettings{});
        ScreenTest::TearDown();
    }

    // The configuration of channel "1" with the package name, and the Facebook event page.
    static void useMarket(const std::string& package) {
        // The package is pasted into the JSON unescaped, so it must hold no quote or backslash.
        // The four closing braces end "1", "android", "verInfo" and the document.
        const std::string config = R"({"fbEvent":"http://127.0.0.1:18082/mobile/event?ref=app",)"
                                   R"("verInfo":{"android":{"1":{"market":")" +
                                   package + "\"}}}}";
        g_rpDocumentInfo.Parse(config.c_str(), config.size());
        // A fatal assertion returns from this helper alone, not from the test that called it.
        ASSERT_TRUE(g_rpDocumentInfo.IsObject()) << config;
    }

    static void useStoreHost(const std::string& host) {
        BuildSettings settings;
        settings.storeWebHost = host;
        installBuildSettings(settings);
    }

    engine::ui::Widget& tab(int number) const { return widget(*page, "btn" + std::to_string(number)); }
    engine::ui::PageView& pages() const {
        return dynamic_cast<engine::ui::PageView&>(widget(*page, "pgvStartGame"));
    }
    // `page` keeps the layer alive after it leaves the scene, so a null parent is the sign that it
    // has closed.
    bool isShown() const { return page->getParent() != nullptr; }

    std::shared_ptr<StartGameLayer> page;
    std::vector<std::string> opened;
    std::vector<std::string> codes;

private:
    engine::UrlOpener::Opener m_previousOpener;
};

TEST_F(StartPage, TheTouchedTabIsDimmedTheOthersBrightAndItsPageShows) {
    struct Case {
        const char* name;
        std::vector<int> taps;
        int selected;
    };
    const std::vector<Case> cases = {
        {"as built", {}, 1},        {"tab 2", {2}, 2}, {"tab 3", {3}, 3}, {"tab 2 then back to 1", {2, 1}, 1},
        {"tab 3 twice", {3, 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so that the tab chosen by the case before cannot carry over.
        page->removeFromParent();
        page = StartGameLayer::create();
        scene->addChild(page, 3);
        sounds->clear();
        for (int number : c.taps) {
            tap(tab(number));
            // Virtual time for the page view to come to rest; the offset below is compared with
            // its final value.
            advance(0.5);
        }
        for (int number = 1; number <= 3; ++number)
            EXPECT_EQ(tab(number).isBright(), number != c.selected) << "tab " << number;
        // Tabs count from 1 and pages from 0: tab 3 selects index 2, at an offset of two page
        // widths.
        EXPECT_EQ(pages().getCurrentPageIndex(), static_cast<size_t>(c.selected - 1));
        EXPECT_FLOAT_EQ(pages().getScrollOffset(), (c.selected - 1) * pages().getContentSize().width);
        // One click sound for each tap, even on the tab already chosen: {3, 3} expects two, "as
        // built" none.
        EXPECT_EQ(sounds->effects(), std::vector<std::string>(c.taps.size(), kClick));
    }
}

TEST_F(StartPage, CloseRemovesThePageAndTellsNobody) {
    tap(widget(*page, "btnClose"));
    EXPECT_FALSE(isShown());
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{kClick});
}

TEST_F(StartPage, FacebookAsksTheOpenerForTheFacebookLoginAndCloses) {
    tap(widget(*page, "btnLoginFb"));
    EXPECT_EQ(codes, std::vector<std::string>{"3"});
    EXPECT_FALSE(isShown());
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{kClick});
}

TEST_F(StartPage, VoteOpensTheAppDetailsPageOfTheStore) {
    struct Case {
        const char* name;
        std::string storeHost;
        std::string package;
        std::string expected;
    };
    // A host that already has a path gets "/apps/details" alone, one without gets "/store" before
    // it, and a trailing slash is not doubled. In the last case "&" and "#" become %26 and %23, so
    // the package can neither add a parameter nor cut the address short.
    const std::vector<Case> cases = {
        {"dev store", "http://127.0.0.1:18082/store", "vn.vantor.slot",
         "http://127.0.0.1:18082/store/apps/details?id=vn.vantor.slot"},
        {"store host without a path", "https://play.google.com", "vn.vantor.slot",
         "https://play.google.com/store/apps/details?id=vn.vantor.slot"},
        {"trailing slash", "https://play.google.com/", "vn.vantor.slot",
         "https://play.google.com/store/apps/details?id=vn.vantor.slot"},
        {"package that would change the query", "https://play.google.com", "vn.x&hl=en#top?/ é",
         "https://play.google.com/store/apps/details?id=vn.x%26hl%3Den%23top%3F%2F%20%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        sounds->clear();
        // Host and package change while the same page stays open, so the address has to be built
        // at the tap and not when the page is created.
        useStoreHost(c.storeHost);
        useMarket(c.package);
        tap(widget(*page, "btnVote"));
        EXPECT_EQ(opened, std::vector<std::string>{c.expected});
        EXPECT_EQ(sounds->effects(), std::vector<std::string>{kClick});
        EXPECT_TRUE(isShown());
    }
}

TEST_F(StartPage, LikeOpensTheFacebookEventPage) {
    tap(widget(*page, "btnLike"));
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:18082/mobile/event?ref=app"});
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{kClick});
    EXPECT_TRUE(isShown());

    // A configuration without the page opens nothing, not an empty address.
    opened.clear();
    // Parsing replaces the whole document, so "fbEvent" is now absent, not merely empty.
    g_rpDocumentInfo.Parse("{}");
    tap(widget(*page, "btnLike"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(isShown());
}

}  // namespace
