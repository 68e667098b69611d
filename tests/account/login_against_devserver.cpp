// The login form against vantor-devserver: the configuration it serves, its salt and its demo
// accounts, so the token, the body and the reading of the summary agree with a portal we did not
// shape for the form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/LoginLayer.h"
#include "app/ScreenHelpers.h"
#include "app/StoredKeys.h"
#include "engine/base/Assets.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "support/SceneTest.h"
#include "tests/devserver/DevServerFixture.h"

namespace {

bool hasText(const engine::Node& node, const std::string& text) {
    if (auto* widget = dynamic_cast<const engine::ui::Text*>(&node); widget && widget->getString() == text)
        return true;
    for (const auto& child : node.getChildren()) {
        if (hasText(*child, text)) return true;
    }
    return false;
}

class LoginAgainstDevServer : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        m_settings =
            std::filesystem::temp_directory_path() / ("vantor-login-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_settings);
        ASSERT_TRUE(engine::StoredSettings::instance().open(m_settings.string()));
        const std::string config = get(configUrl()).body;
        g_rpDocumentInfo.Parse(config.c_str(), config.size());
        ASSERT_TRUE(g_rpDocumentInfo.IsObject()) << config;
        g_szPortal = g_rpDocumentInfo["portal"].GetString();
        g_cpID = "1";
        engine::EventDispatcher::instance().addCustomEventListener(
            "EventLogin", [this](const engine::CustomEvent& event) { codes.emplace_back(event.data()); });
    }

    void TearDown() override {
        engine::EventDispatcher::instance().removeAllListeners();
        engine::Director::instance().reset();
        engine::StoredSettings::instance().close();
        std::filesystem::remove_all(m_settings);
        engine::Assets::setRoot("");
        DevServerFixture::TearDown();
    }

    void logIn(LoginLayer& form, const std::string& name, const std::string& password) {
        form.getUserNameBox()->setText(name);
        form.getPasswordBox()->setText(password);
        form.btLoginTouch(nullptr, engine::ui::TouchPhase::Ended);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (form.getChildByTag(kTagLoading) && std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        testsupport::advance(1.0 / 60.0);
    }

    std::shared_ptr<engine::Scene> scene;
    std::vector<std::string> codes;

private:
    std::filesystem::path m_settings;
};

TEST_F(LoginAgainstDevServer, ADemoAccountTypedWithCapitalsLogsIn) {
    engine::StoredSettings::instance().setBool(stored::kRemember, true);
    auto form = LoginLayer::create();
    scene->addChild(form);
    logIn(*form, "TESTER", "matkhau1");
    EXPECT_THAT(codes, testing::ElementsAre("1"));
    EXPECT_EQ(form->getParent(), nullptr);
    EXPECT_NE(g_nMyAccountId, 0);
    EXPECT_EQ(g_szUserName, "Tester");
    EXPECT_EQ(g_szUSerFullName, "");
    EXPECT_EQ(g_lTotalBit, 200000);
    EXPECT_EQ(g_strCookie.rfind(" VSID=", 0), 0u) << g_strCookie;
    EXPECT_EQ(engine::StoredSettings::instance().getString(stored::kUsername), "TESTER");
}

TEST_F(LoginAgainstDevServer, AWrongPasswordShowsThePortalsTextAndStaysOpen) {
    auto form = LoginLayer::create();
    scene->addChild(form);
    logIn(*form, "demo1", "sai-mat-khau");
    EXPECT_THAT(codes, testing::IsEmpty());
    EXPECT_NE(form->getParent(), nullptr);
    const auto dialog = form->getChildByTag(kTagDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(hasText(*dialog, "Tên tài khoản hoặc mật khẩu không đúng."));
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_EQ(g_strCookie, "");
}

}  // namespace
