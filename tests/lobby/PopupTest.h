// The lobby's popups headless against a loopback portal: numbered captchas ("tok-1", "tok-2", ...),
// the gift-code route answering as each test asks, the pages' hosts of the build settings, and the
// "EventGiftCode" texts, the browser and the sounds recorded.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "account/Captcha.h"
#include "app/BuildSettings.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/UrlOpener.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "lobby/PopupLayer.h"
#include "net/Encoding.h"
#include "support/ScreenTest.h"

namespace popuptest {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// The route, the captcha address given to the screen and captchaFetches() share this path, so they
// cannot drift apart.
inline constexpr const char* kCaptchaPath = "/api/Captcha/Get";
inline constexpr const char* kGiftCodePath = "/api/Account/GiftCode";
inline constexpr const char* kMobileSite = "http://m.vantor.test";
inline constexpr const char* kPaymentSite = "http://pay.vantor.test/home";
// clicks() compares the recorded effects with this name, so it must match the name the screen
// plays letter for letter.
inline constexpr const char* kClickSound = "sound/button_click.mp3";

// Popups run against routes on the loopback server, while page openings and gift-code events land
// in vectors. A typical test sets a reply with answerGiftCode(), calls open(), then send(), waits
// for the replies and reads the records.
class PopupTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Any picture will do as the captcha; this one is read from the build directory, so the
        // assets must be there before the tests run.
        std::ifstream file(std::string(VANTOR_BUILD_DIR) + "/assets/ui/btn_close.png", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const std::string picture =
            base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // The picture is captured by value because the route outlives this function's locals.
        server.route(kCaptchaPath, [this, picture](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            // Counted before the reply is built, so the first captcha is "tok-1" and a refreshed
            // one is "tok-2".
            ++m_captchaCount;
            return CannedResponse::text(
                200, "[\"tok-" + std::to_string(m_captchaCount) + "\",\"" + picture + "\"]");
        });
        server.route(kGiftCodePath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            return m_giftCodeReply;
        });
        g_szUrlCaptcha = server.url(kCaptchaPath);
        // The raw string stops right after the opening quote of the value and the last literal
        // closes it, giving {"giftCode":"/api/Account/GiftCode"}. This is a bare path, while the
        // captcha address above is a full URL.
        ASSERT_TRUE(config::load(std::string(R"({"giftCode":")") + kGiftCodePath + "\"}"));
        // Saved before the install below, so that TearDown can put back what was there.
        m_previousSettings = buildSettings();
        BuildSettings settings;
        settings.portalMobileSite = kMobileSite;
        settings.paymentSite = kPaymentSite;
        installBuildSettings(settings);
        m_previousOpener = engine::UrlOpener::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        g_bNewVersion = true;
        // Each event's text is stored as a string of its own, so it can be read after the event is
        // over.
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kEventGiftCode,
            [this](const engine::CustomEvent& event) { giftCodeEvents.emplace_back(event.data()); });
    }

    void TearDown() override {
        ScreenTest::TearDown();
        engine::UrlOpener::setOpener(std::move(m_previousOpener));
        installBuildSettings(m_previousSettings);
    }

    void answerGiftCode(CannedResponse reply) {
        // The route reads the reply under the same lock, so a request gets either the old reply or
        // the new one whole. The reply then serves every later request until it is replaced.
        std::lock_guard lock(m_mutex);
        m_giftCodeReply = std::move(reply);
    }

    // A popup of that type over the scene, once its captcha (if any) has come.
    std::shared_ptr<PopupLayer> open(int type) {
        auto popup = PopupLayer::create(type);
        scene->addChild(popup, 100);
        waitForReplies();
        return popup;
    }

    // Types both codes and touches the redeem button, without waiting for the reply.
    static void send(const PopupLayer& popup, const std::string& giftCode, const std::string& captcha) {
        popup.getGiftCodeBox()->setText(giftCode);
        popup.getCaptchaView()->getEntryBox()->setText(captcha);
        // The button is looked up inside the gift-code panel. The caller must wait for the replies
        // before checking the outcome.
        tap(in(popup, PopupLayer::kGiftCodePanel, "btnDone"));
    }

public:
    // The widget below the panel of the popup's layout (both panels hold a "btnClose").
    static engine::ui::Widget& in(const engine::Node& popup, const std::string& panel,
                                  const std::string& name) {
        // Finding the panel first limits the name search to its subtree, so the other panel's
        // widget of the same name is not returned.
        auto found = widget(popup, panel).getChildByNameRecursive(name);
        if (!found) throw std::runtime_error("no widget " + name + " in " + panel);
        return *found;
    }

protected:
    // A button of the confirm dialog over the popup.
    static engine::ui::Widget& dialogButton(const engine::Node& popup, const std::string& name) {
        auto dialog = popup.getChildByTag(kTagDialog);
        // A missing dialog fails the test with a message instead of dereferencing null.
        if (!dialog) throw std::runtime_error("no dialog");
        for (const auto& child : dialog->getChildren())
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child))
                if (auto button = root->getChildByNameRecursive(name)) return *button;
        throw std::runtime_error("no " + name + " in the dialog");
    }

    std::vector<RecordedRequest> giftCodeRequests() const { return requestsTo(kGiftCodePath); }
    size_t captchaFetches() const { return requestsTo(kCaptchaPath).size(); }

    int clicks() const {
        int count = 0;
        // Each comparison adds 1 or 0, so a click, another sound and a click count as 2.
        for (const auto& effect : sounds->effects())
            count += effect == kClickSound;
        return count;
    }

    std::vector<std::string> opened;
    std::vector<std::string> giftCodeEvents;

private:
    // Guards the captcha count and the gift-code reply, which the routes use while the test may be
    // changing the reply.
    std::mutex m_mutex;
    int m_captchaCount = 0;
    // An empty JSON object is the answer until a test calls answerGiftCode().
    CannedResponse m_giftCodeReply = CannedResponse::text(200, "{}");
    BuildSettings m_previousSettings;
    engine::UrlOpener::Opener m_previousOpener;
};

}  // namespace popuptest
