// The password change and recovery forms against vantor-devserver: its configuration, its build
// settings for the client (the reset host and port), its captchas (the code read back through
// /dev/captcha by the verify token of the picture shown), its accounts and its outbox (/dev/mail).
// A player logs in through the login form, changes the password and logs in with the new one; a
// seeded account recovers its password by its e-mail and logs in with the one mailed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/Captcha.h"
#include "account/DoiMKLayer.h"
#include "account/ForgotLayer.h"
#include "account/LoginLayer.h"
#include "app/BuildSettings.h"
#include "app/ScreenHelpers.h"
#include "app/StoredKeys.h"
#include "engine/base/Assets.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "support/SceneTest.h"
#include "tests/devserver/DevServerFixture.h"

namespace {

class PasswordFormsAgainstDevServer : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        m_settings =
            std::filesystem::temp_directory_path() / ("vantor-password-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_settings);
        ASSERT_TRUE(engine::StoredSettings::instance().open(m_settings.string()));
        const std::string config = get(configUrl()).body;
        g_rpDocumentInfo.Parse(config.c_str(), config.size());
        ASSERT_TRUE(g_rpDocumentInfo.IsObject()) << config;
        g_szPortal = g_rpDocumentInfo["portal"].GetString();
        g_szUrlCaptcha = g_szPortal + g_rpDocumentInfo["captcha"].GetString();
        g_cpID = "1";
        g_bNewVersion = true;
        // The build settings the dev server writes for the client, as `--client-settings` would.
        BuildSettings settings;
        std::string error;
        ASSERT_TRUE(parseBuildSettings(server->clientSettings(), settings, error)) << error;
        installBuildSettings(settings);
        engine::EventDispatcher::instance().addCustomEventListener(
            "EventLogin", [this](const engine::CustomEvent& event) { logins.emplace_back(event.data()); });
    }

    void TearDown() override {
        engine::EventDispatcher::instance().removeAllListeners();
        engine::Director::instance().reset();
        engine::StoredSettings::instance().close();
        std::filesystem::remove_all(m_settings);
        engine::Assets::setRoot("");
        installBuildSettings(BuildSettings{});
        DevServerFixture::TearDown();
    }

    // Runs completions until the form's waiting dialog has gone, or the form with it.
    static void waitForSpinner(const engine::Node& form) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (form.getParent() && form.getChildByTag(kTagLoading) &&
               std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        testsupport::advance(1.0 / 60.0);
    }

    std::string codeOf(const std::string& verify) {
        const auto reply = parseJsonText(get(base() + "/dev/captcha?verify=" + percentEncode(verify)).body);
        return reply.IsObject() && reply.HasMember("code") ? reply["code"].GetString() : "";
    }

    static void collectTexts(const engine::Node& node, std::vector<std::string>& into) {
        if (auto* text = dynamic_cast<const engine::ui::Text*>(&node)) into.push_back(text->getString());
        if (auto* label = dynamic_cast<const engine::Label*>(&node)) into.push_back(label->getString());
        for (const auto& child : node.getChildren())
            collectTexts(*child, into);
    }
    static std::vector<std::string> dialogTexts(const engine::Node& form) {
        std::vector<std::string> texts;
        if (auto dialog = form.getChildByTag(kTagDialog)) collectTexts(*dialog, texts);
        return texts;
    }
    static engine::ui::Widget& part(const engine::Node& node, const std::string& name) {
        for (const auto& child : node.getChildren()) {
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child)) {
                if (root->getName() == name) return *root;
                if (auto found = root->getChildByNameRecursive(name)) return *found;
            }
        }
        throw std::runtime_error("no widget " + name);
    }
    static void tap(engine::ui::Widget& target) {
        const auto size = target.getContentSize();
        const engine::Vec2 at = target.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        engine::TouchDispatcher::instance().touchBegan(at);
        engine::TouchDispatcher::instance().touchEnded(at);
    }
    // The OK of the success dialog over the form, as the player taps it.
    static void tapOk(const engine::Node& form) {
        auto dialog = form.getChildByTag(kTagDialog);
        ASSERT_NE(dialog, nullptr);
        tap(part(*dialog, "btnOK"));
    }
    static void closeMessage(const engine::Node& form) {
        auto dialog = form.getChildByTag(kTagDialog);
        ASSERT_NE(dialog, nullptr);
        tap(part(*dialog, "btnClose"));
    }

    // A fresh captcha on the form (the portal takes each code once), its code typed.
    template <class Form>
    void freshCode(Form& form) {
        const std::string before = form.getCaptchaView()->getVerify();
        tap(part(form, "btnReload"));
        waitForSpinner(form);
        ASSERT_NE(form.getCaptchaView()->getVerify(), before);
        form.getCaptchaView()->getEntryBox()->setText(codeOf(form.getCaptchaView()->getVerify()));
    }

    std::shared_ptr<LoginLayer> logInThroughTheForm(const std::string& name, const std::string& password) {
        auto login = LoginLayer::create();
        scene->addChild(login, 30);
        login->getUserNameBox()->setText(name);
        login->getPasswordBox()->setText(password);
        login->btLoginTouch(nullptr, engine::ui::TouchPhase::Ended);
        waitForSpinner(*login);
        return login;
    }

    std::shared_ptr<engine::Scene> scene;
    std::vector<std::string> logins;

private:
    std::filesystem::path m_settings;
};

TEST_F(PasswordFormsAgainstDevServer, ALoggedInPlayerChangesThePasswordAndLogsInWithTheNewOne) {
    // A remembered login, as the player left it.
    engine::StoredSettings::instance().setBool(stored::kRemember, true);
    logInThroughTheForm("Tester", "matkhau1");
    ASSERT_THAT(logins, testing::ElementsAre("1"));
    ASSERT_EQ(g_strCookie.rfind(" VSID=", 0), 0u) << g_strCookie;
    ASSERT_EQ(engine::StoredSettings::instance().getSecret(stored::kPassword), "matkhau1");

    auto form = DoiMKLayer::create();
    scene->addChild(form, 100);
    waitForSpinner(*form);
    ASSERT_FALSE(form->getCaptchaView()->getVerify().empty());
    ASSERT_NE(form->getCaptchaView()->getImage(), nullptr);

    // A wrong old password: the portal's refusal, the texts kept.
    form->getOldPasswordBox()->setText("khongphai");
    form->getNewPasswordBox()->setText("matkhau2");
    form->getRepeatBox()->setText("matkhau2");
    form->getEmailBox()->setText("tester@example.vn");
    form->getCaptchaView()->getEntryBox()->setText(codeOf(form->getCaptchaView()->getVerify()));
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/password_change_devserver.png"));
    tap(part(*form, "btnDoi"));
    waitForSpinner(*form);
    EXPECT_THAT(dialogTexts(*form), testing::Contains("Mật khẩu cũ không đúng."));
    EXPECT_EQ(form->getNewPasswordBox()->getText(), "matkhau2");
    closeMessage(*form);

    // The right one, with a fresh code: done, and OK closes the form.
    form->getOldPasswordBox()->setText("matkhau1");
    freshCode(*form);
    tap(part(*form, "btnDoi"));
    waitForSpinner(*form);
    EXPECT_THAT(dialogTexts(*form), testing::Contains("Đổi mật khẩu thành công."));
    tapOk(*form);
    EXPECT_EQ(form->getParent(), nullptr);

    // The portal takes the new password only.
    EXPECT_FALSE(login("Tester", "matkhau1").ok);
    EXPECT_TRUE(login("Tester", "matkhau2").ok);

    // Nothing on the device changed: the login form opens with the old remembered texts, which the
    // portal now refuses; the new password typed over them logs in.
    g_strCookie.clear();
    logins.clear();
    auto again = LoginLayer::create();
    scene->addChild(again, 30);
    EXPECT_EQ(again->getUserNameBox()->getText(), "Tester");
    EXPECT_EQ(again->getPasswordBox()->getText(), "matkhau1");
    again->btLoginTouch(nullptr, engine::ui::TouchPhase::Ended);
    waitForSpinner(*again);
    EXPECT_THAT(logins, testing::IsEmpty());
    again->removeFromParent();
    logInThroughTheForm("Tester", "matkhau2");
    EXPECT_THAT(logins, testing::ElementsAre("1"));
    EXPECT_EQ(engine::StoredSettings::instance().getSecret(stored::kPassword), "matkhau2");
}

TEST_F(PasswordFormsAgainstDevServer, AChangeWithoutASessionShowsNothingAndTheFormStays) {
    // No login: the portal refuses the change with an error status, which the form does not show.
    auto form = DoiMKLayer::create();
    scene->addChild(form, 100);
    waitForSpinner(*form);
    form->getOldPasswordBox()->setText("matkhau1");
    form->getNewPasswordBox()->setText("matkhau2");
    form->getRepeatBox()->setText("matkhau2");
    form->getEmailBox()->setText("tester@example.vn");
    form->getCaptchaView()->getEntryBox()->setText(codeOf(form->getCaptchaView()->getVerify()));
    tap(part(*form, "btnDoi"));
    waitForSpinner(*form);
    EXPECT_EQ(form->getChildByTag(kTagDialog), nullptr);
    EXPECT_NE(form->getParent(), nullptr);
    EXPECT_TRUE(login("Tester", "matkhau1").ok);
}

TEST_F(PasswordFormsAgainstDevServer, ASeededAccountRecoversItsPasswordByItsEmail) {
    // A stale session cookie would be refused by the portal: the recovery must not carry it.
    g_strCookie = " VSID=khong-con-hieu-luc";
    auto form = ForgotLayer::create();
    scene->addChild(form, 100);
    waitForSpinner(*form);
    ASSERT_NE(form->getCaptchaView()->getImage(), nullptr);
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    form->getUserNameBox()->setText("demo2");
    form->getEmailBox()->setText("sai@example.vn");
    form->getCaptchaView()->getEntryBox()->setText(codeOf(form->getCaptchaView()->getVerify()));
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/password_forgot_devserver.png"));

    // The wrong e-mail: refused with the portal's text.
    tap(part(*form, "btnLayMK"));
    waitForSpinner(*form);
    EXPECT_THAT(dialogTexts(*form), testing::Contains("Tên tài khoản hoặc email không đúng."));
    EXPECT_EQ(get(base() + "/dev/mail?email=sai%40example.vn").status, 404);
    closeMessage(*form);

    // The account's own e-mail, with a fresh code.
    form->getEmailBox()->setText("demo2@example.vn");
    freshCode(*form);
    tap(part(*form, "btnLayMK"));
    waitForSpinner(*form);
    EXPECT_THAT(dialogTexts(*form), testing::Contains("Mật khẩu mới đã được gửi tới email của bạn."));
    tapOk(*form);
    EXPECT_EQ(form->getParent(), nullptr);

    // The mail holds the new password: it logs in, the old one no longer does.
    const auto mail = parseJsonText(get(base() + "/dev/mail?email=demo2%40example.vn").body);
    ASSERT_TRUE(mail.IsObject() && mail.HasMember("text"));
    const std::string text = mail["text"].GetString();
    const auto at = text.rfind(" là ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string password = text.substr(at + std::string(" là ").size());
    EXPECT_EQ(password.size(), 8u) << text;
    g_strCookie.clear();
    EXPECT_FALSE(login("demo2", "demo123").ok);
    logInThroughTheForm("demo2", password);
    EXPECT_THAT(logins, testing::ElementsAre("1"));
}

}  // namespace
