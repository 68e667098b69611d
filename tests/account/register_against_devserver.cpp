// The registration form against vantor-devserver: its configuration, its captchas (the code read
// back through /dev/captcha by the verify token of the picture shown) and its accounts; the new
// account then logs in through the login form, which opens with the registered texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/Captcha.h"
#include "account/DangKyLayer.h"
#include "account/LoginLayer.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/StoredKeys.h"
#include "engine/base/Assets.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/EditBox.h"
#include "support/SceneTest.h"
#include "tests/devserver/DevServerFixture.h"

namespace {

// Drives the real forms and reads the outcome from two places: the shared `codes` list, where each
// register or login event lands as text such as "EventRegister:1", and the global account state
// the forms fill in. Set-up has to load the configuration into the globals before a test creates a
// form, and a test pumps the main queue itself through waitForSpinner, since no frame loop runs
// here.
class RegisterAgainstDevServer : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        // The process id in the name keeps test processes running at the same time out of each
        // other's settings, and the removal below clears what an earlier process with the same id
        // may have left.
        m_settings =
            std::filesystem::temp_directory_path() / ("vantor-register-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_settings);
        ASSERT_TRUE(engine::StoredSettings::instance().open(m_settings.string()));
        const std::string config = get(configUrl()).body;
        g_rpDocumentInfo.Parse(config.c_str(), config.size());
        // A fatal failure in SetUp makes gtest skip the test body, so a bad configuration reply is
        // reported here with its text instead of failing later inside a form.
        ASSERT_TRUE(g_rpDocumentInfo.IsObject()) << config;
        g_szPortal = g_rpDocumentInfo["portal"].GetString();
        g_szUrlCaptcha = g_szPortal + g_rpDocumentInfo["captcha"].GetString();
        g_cpID = "1";
        for (const char* name : {"EventRegister", "EventLogin"}) {
            // The loop variable is copied into the lambda; it points at a string literal, so it
            // stays valid after the loop. The captured `this` does not outlive the fixture, which
            // is why TearDown removes the listeners.
            engine::EventDispatcher::instance().addCustomEventListener(
                name, [this, name](const engine::CustomEvent& event) {
                    codes.push_back(std::string(name) + ":" + std::string(event.data()));
                });
        }
    }

    // The listeners go first because they write into this fixture. The settings are closed before
    // their directory is deleted.
    void TearDown() override {
        engine::EventDispatcher::instance().removeAllListeners();
        engine::Director::instance().reset();
        engine::StoredSettings::instance().close();
        std::filesystem::remove_all(m_settings);
        engine::Assets::setRoot("");
        DevServerFixture::TearDown();
    }

    // Runs completions until the form's waiting dialog has gone, or the form with it.
    static void waitForSpinner(const engine::Node& form) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The parent is tested as well because a form that succeeds takes itself out of the scene.
        // Running into the deadline does not fail here; the caller's next assertions do that.
        while (form.getParent() && form.getChildByTag(kTagLoading) &&
               std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        testsupport::advance(1.0 / 60.0);
    }

    // The token is percent-encoded because it travels in a query string. An answer without a code
    // gives "", which the form would refuse as a missing entry.
    std::string codeOf(const std::string& verify) {
        const auto reply = parseJsonText(get(base() + "/dev/captcha?verify=" + percentEncode(verify)).body);
        return reply.IsObject() && reply.HasMember("code") ? reply["code"].GetString() : "";
    }

    std::shared_ptr<engine::Scene> scene;
    std::vector<std::string> codes;

private:
    std::filesystem::path m_settings;
};

TEST_F(RegisterAgainstDevServer, ANewAccountRegistersThenLogsInWithTheRememberedTexts) {
    auto form = DangKyLayer::create();
    scene->addChild(form);
    waitForSpinner(*form);
    const std::string firstVerify = form->getCaptchaView()->getVerify();
    ASSERT_FALSE(firstVerify.empty());

    // A wrong code is refused with the portal's text and a fresh captcha.
    const std::string wrong = codeOf(firstVerify) == "000" ? "111" : "000";
    form->getUserNameBox()->setText("NguoiChoiMoi");
    form->getPasswordBox()->setText("matkhau7");
    form->getRepeatBox()->setText("matkhau7");
    // `wrong` is "000" unless that happens to be the real code, in which case it is "111", so this
    // entry can never be right by chance.
    form->getCaptchaView()->getEntryBox()->setText(wrong);
    weakClick(*form, &DangKyLayer::touchRegister)(nullptr, engine::ui::TouchPhase::Ended);
    waitForSpinner(*form);
    ASSERT_NE(form->getChildByTag(kTagDialog), nullptr);
    EXPECT_THAT(codes, testing::IsEmpty());
    // The fresh captcha loads without a spinner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The verify token is the only sign that the new picture has arrived. On a timeout it is still
    // the first one, and the ASSERT_NE after the loop stops the test.
    while (form->getCaptchaView()->getVerify() == firstVerify &&
           std::chrono::steady_clock::now() < deadline) {
        engine::MainQueue::instance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string verify = form->getCaptchaView()->getVerify();
    ASSERT_NE(verify, firstVerify);

    form->getCaptchaView()->getEntryBox()->setText(codeOf(verify));
    weakClick(*form, &DangKyLayer::touchRegister)(nullptr, engine::ui::TouchPhase::Ended);
    waitForSpinner(*form);
    EXPECT_THAT(codes, testing::ElementsAre("EventRegister:1"));
    EXPECT_EQ(form->getParent(), nullptr);
    EXPECT_NE(g_nMyAccountId, 0);
    EXPECT_EQ(g_szUserName, "NguoiChoiMoi");
    EXPECT_EQ(g_lTotalBit, 50000) << "the welcome gift the registration panel promises";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the leading space is part of the cookie text as the client keeps it.
    EXPECT_EQ(g_strCookie.rfind(" VSID=", 0), 0u) << g_strCookie;
    const int64_t registeredId = g_nMyAccountId;

    // The remember check box is off, yet the login form opens with the new texts.
    g_strCookie.clear();
    // With the cookie and the id wiped, the checks at the end can pass only if the login itself
    // sets them again, and to the same account.
    g_nMyAccountId = 0;
    auto login = LoginLayer::create();
    scene->addChild(login);
    EXPECT_FALSE(login->isRemember());
    EXPECT_EQ(login->getUserNameBox()->getText(), "NguoiChoiMoi");
    EXPECT_EQ(login->getPasswordBox()->getText(), "matkhau7");
    login->btLoginTouch(nullptr, engine::ui::TouchPhase::Ended);
    waitForSpinner(*login);
    EXPECT_THAT(codes, testing::ElementsAre("EventRegister:1", "EventLogin:1"));
    EXPECT_EQ(g_nMyAccountId, registeredId);
    EXPECT_EQ(g_strCookie.rfind(" VSID=", 0), 0u) << g_strCookie;
}

}  // namespace
