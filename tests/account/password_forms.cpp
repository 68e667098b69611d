// The password change and password recovery forms headless, against a loopback portal that hands
// out numbered captchas ("tok-1", "tok-2", ...), answers the change at the configuration's
// "changePass" path and the recovery at the fixed reset path of the build settings, as each test
// asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/Captcha.h"
#include "account/DoiMKLayer.h"
#include "account/ForgotLayer.h"
#include "account/LoginLayer.h"
#include "app/BuildSettings.h"
#include "app/ScreenWidgets.h"
#include "app/StoredKeys.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EditBox.h"
#include "net/Encoding.h"
#include "tests/account/LoginTest.h"
#include "ui/DialogLayer.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;
using Flag = engine::ui::EditBox::InputFlag;

constexpr const char* kCaptchaPath = "/api/Captcha/Get";
constexpr const char* kChangePath = "/api/Account/ChangePassword";
constexpr const char* kResetPath = "/portal/api/Account/ResetPassword";
constexpr const char* kIncomplete = "Bạn chưa nhập đầy đủ thông tin!";
constexpr const char* kMismatch = "Mật khẩu cũ và nhập lại mật khẩu không giống nhau.";
constexpr const char* kChangeFailed = "Đổi mật khẩu không thành công.";
constexpr const char* kChangeDone = "Đổi mật khẩu thành công.";
constexpr const char* kResetFailed = "Lấy lại mật khẩu không thành công.";
constexpr const char* kResetDone = "Lấy lại mật khẩu thành công, mời bạn xem email.";

std::string fileBytes(const std::string& asset) {
    std::ifstream in(std::string(VANTOR_BUILD_DIR) + "/assets/" + asset, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool carriesCookie(const RecordedRequest& request) {
    for (const auto& line : request.headerLines)
        if (line.rfind("Cookie", 0) == 0) return true;
    return false;
}

class PasswordFormsTest : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        m_picture = fileBytes("ui/btn_close.png");
        server.route(kCaptchaPath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            if (m_captchaReply) return *m_captchaReply;
            ++m_captchaCount;
            return CannedResponse::text(
                200, "[\"tok-" + std::to_string(m_captchaCount) + "\",\"" + base64(m_picture) + "\"]");
        });
        server.route(kChangePath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            return m_formReply;
        });
        server.route(kResetPath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            return m_formReply;
        });
        g_szUrlCaptcha = server.url(kCaptchaPath);
        // The login form's keys stay, for the check that it opens as before.
        const std::string config = std::string(R"({"lm":")") + logintest::kLoginPath +
                                   R"(","url":{"android":")" + credential::scrambleSalt(logintest::kSalt) +
                                   R"("},"changePass":")" + kChangePath + "\"}";
        g_rpDocumentInfo.Parse(config.c_str());
        BuildSettings settings;
        settings.passwordResetHost = "127.0.0.1";
        settings.passwordResetPort = server.port();
        installBuildSettings(settings);
        g_bNewVersion = true;
    }

    void TearDown() override {
        installBuildSettings(BuildSettings{});
        LoginTest::TearDown();
    }

    void answerForm(CannedResponse reply) {
        std::lock_guard lock(m_mutex);
        m_formReply = std::move(reply);
    }
    void answerCaptcha(std::optional<CannedResponse> reply) {
        std::lock_guard lock(m_mutex);
        m_captchaReply = std::move(reply);
    }

    // Each form with its first captcha shown.
    std::shared_ptr<DoiMKLayer> openChange() {
        auto form = DoiMKLayer::create();
        scene->addChild(form, 100);
        waitForReplies();
        return form;
    }
    std::shared_ptr<ForgotLayer> openForgot() {
        auto form = ForgotLayer::create();
        scene->addChild(form, 100);
        waitForReplies();
        return form;
    }

    static void type(DoiMKLayer& form, const std::string& old, const std::string& next,
                     const std::string& repeat, const std::string& email, const std::string& code) {
        form.getOldPasswordBox()->setText(old);
        form.getNewPasswordBox()->setText(next);
        form.getRepeatBox()->setText(repeat);
        form.getEmailBox()->setText(email);
        form.getCaptchaView()->getEntryBox()->setText(code);
    }
    static void type(ForgotLayer& form, const std::string& name, const std::string& email,
                     const std::string& code) {
        form.getUserNameBox()->setText(name);
        form.getEmailBox()->setText(email);
        form.getCaptchaView()->getEntryBox()->setText(code);
    }

    // The confirm or message dialog over the form; null when there is none.
    static DialogLayer* dialogOf(const engine::Node& form) {
        return dynamic_cast<DialogLayer*>(form.getChildByTag(kTagDialog).get());
    }
    static bool showsOk(const engine::Node& form) {
        auto* dialog = dialogOf(form);
        if (!dialog) return false;
        auto& ok = widget(*dialog, "btnOK");
        for (const engine::Node* node = &ok; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }

    static void expectBox(const engine::Node& form, const engine::ui::EditBox* box, const char* image,
                          const char* placeholder, Flag flag, int maxLength) {
        ASSERT_NE(box, nullptr) << placeholder;
        const auto& placeholderImage = widget(form, image);
        EXPECT_FALSE(placeholderImage.isVisible()) << image;
        EXPECT_EQ(box->getContentSize(), placeholderImage.getContentSize()) << image;
        EXPECT_EQ(box->getPosition(), placeholderImage.getPosition()) << image;
        EXPECT_EQ(box->getParent(), placeholderImage.getParent()) << image;
        EXPECT_EQ(box->getPlaceholder(), placeholder);
        EXPECT_EQ(box->getInputFlag(), flag) << placeholder;
        EXPECT_EQ(box->getMaxLength(), maxLength) << placeholder;
        EXPECT_EQ(box->getInputMode(), engine::ui::EditBox::InputMode::SingleLine);
        EXPECT_EQ(box->getReturnType(), engine::ui::EditBox::ReturnType::Done);
        EXPECT_EQ(box->getBackground(), "dangnhap/edtForgot.png");
        EXPECT_EQ(box->getFontName(), "fonts/UTM Swiss Condensed.ttf");
        EXPECT_EQ(box->getFontSize(), 23);
        EXPECT_EQ(box->getFontColor(), (engine::Color3B{0, 0, 0}));
    }

    static void expectCaptchaShown(const engine::Node& form, const Captcha* captcha) {
        ASSERT_NE(captcha, nullptr);
        const auto& placement = widget(form, "lbCaptcha");
        EXPECT_FALSE(placement.isVisible());
        const auto& image = captcha->getImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getContentSize(), (engine::Size{131, 60}));
        EXPECT_EQ(image->getPosition(), placement.getPosition());
        EXPECT_EQ(image->getParent(), captcha->getEntryBox()->getParent());
        EXPECT_EQ(captcha->getVerify(), "tok-1");
        EXPECT_EQ(form.getChildByTag(kTagLoading), nullptr);
    }

private:
    std::mutex m_mutex;
    int m_captchaCount = 0;
    std::string m_picture;
    std::optional<CannedResponse> m_captchaReply;
    CannedResponse m_formReply = CannedResponse::text(200, R"({"responseStatus":-1,"Message":"Không"})");
};

// ---- building -------------------------------------------------------------------------------------

TEST_F(PasswordFormsTest, TheChangeFormBuildsItsBoxesAndShowsItsFirstCaptcha) {
    auto form = openChange();
    EXPECT_NO_THROW(widget(*form, DoiMKLayer::kPanel));
    expectBox(*form, form->getOldPasswordBox().get(), "imgMKOld", "Mật khẩu cũ", Flag::Password, 20);
    expectBox(*form, form->getNewPasswordBox().get(), "imgMKNew", "Mật khẩu mới", Flag::Password, 20);
    expectBox(*form, form->getRepeatBox().get(), "imgRepeat", "Nhập lại mật khẩu", Flag::Password, 20);
    expectBox(*form, form->getEmailBox().get(), "imgEmail", "Email", Flag::Sensitive, 18);
    expectBox(*form, form->getCaptchaView()->getEntryBox().get(), "imgCaptcha", "Mã xác nhận",
              Flag::Sensitive, 3);
    expectCaptchaShown(*form, form->getCaptchaView());
    const auto fetches = requestsTo(kCaptchaPath);
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].target, std::string(kCaptchaPath) + "?length=3&height=38&width=90&verify=");
    EXPECT_FALSE(carriesCookie(fetches[0]));
    EXPECT_THAT(requestsTo(kChangePath), IsEmpty());
}

TEST_F(PasswordFormsTest, TheRecoveryFormBuildsItsBoxesAndShowsItsFirstCaptcha) {
    auto form = openForgot();
    EXPECT_NO_THROW(widget(*form, ForgotLayer::kPanel));
    expectBox(*form, form->getUserNameBox().get(), "imgUserName", "Tên tài khoản", Flag::Sensitive, 18);
    expectBox(*form, form->getEmailBox().get(), "imgEmail", "Email", Flag::Sensitive, 0);
    expectBox(*form, form->getCaptchaView()->getEntryBox().get(), "imgCaptcha", "Mã xác nhận",
              Flag::Sensitive, 3);
    expectCaptchaShown(*form, form->getCaptchaView());
    ASSERT_EQ(requestsTo(kCaptchaPath).size(), 1u);
    EXPECT_THAT(requestsTo(kResetPath), IsEmpty());
}

TEST_F(PasswordFormsTest, TheResetAddressIsTheSettingsHostAndPortWithTheFixedPath) {
    BuildSettings settings;
    settings.passwordResetHost = "id.portal.vn";
    settings.passwordResetPort = 8081;
    installBuildSettings(settings);
    EXPECT_EQ(ForgotLayer::resetAddress(), "http://id.portal.vn:8081/portal/api/Account/ResetPassword");
    settings.passwordResetHost = "https://id.portal.vn";
    installBuildSettings(settings);
    EXPECT_EQ(ForgotLayer::resetAddress(), "https://id.portal.vn:8081/portal/api/Account/ResetPassword");
}

// ---- checks ---------------------------------------------------------------------------------------

TEST_F(PasswordFormsTest, TheChangeFormChecksEveryBoxThenTheRepeatBeforeSending) {
    struct Case {
        std::string old, next, repeat, email, code;
        std::string message;  // empty: the request goes out
    };
    const std::string e = "a@b.vn";
    const std::vector<Case> cases = {
        {"", "", "", "", "", kIncomplete},
        {"", "moi", "moi", e, "123", kIncomplete},
        {"cu", "", "moi", e, "123", kIncomplete},
        {"cu", "moi", "", e, "123", kIncomplete},
        {"cu", "moi", "moi", "", "123", kIncomplete},
        {"cu", "moi", "moi", e, "", kIncomplete},
        {"cu", "moi", "khac", "", "123", kIncomplete},  // the empty box is told first
        {"cu", "moi", "khac", e, "123", kMismatch},
        {"cu", "matkhau", "matkhaU", e, "123", kMismatch},
        {"cu", "a", "a", e, "123", ""},                // one character: no length check
        {" ", " 1 ", " 1 ", " ", " 1", ""},            // nothing trimmed
        {"cu", "mật khẩu", "mật khẩu", e, "123", ""},  // byte for byte
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        auto form = openChange();
        sounds->clear();
        type(*form, c.old, c.next, c.repeat, c.email, c.code);
        tap(widget(*form, "btnDoi"));
        EXPECT_EQ(sounds->effects().size(), 1u);
        if (c.message.empty()) {
            ++sent;
            EXPECT_NE(form->getChildByTag(kTagLoading), nullptr) << c.next;
            waitForReplies();
            const auto requests = requestsTo(kChangePath);
            ASSERT_EQ(requests.size(), sent);
            EXPECT_NE(requests.back().body.find("\"NewPass\":\"" + c.next + "\""), std::string::npos);
        } else {
            EXPECT_THAT(messageTexts(*form), Contains(c.message)) << c.old << "/" << c.next;
            EXPECT_EQ(messageCount(*form), 1);
            EXPECT_FALSE(showsOk(*form));
            EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr);
        }
        EXPECT_EQ(requestsTo(kChangePath).size(), sent) << c.old << "/" << c.next;
        form->removeFromParent();
    }
}

TEST_F(PasswordFormsTest, TheRecoveryFormChecksEveryBoxBeforeSending) {
    struct Case {
        std::string name, email, code;
        std::string message;
    };
    const std::string longEmail = std::string(60, 'a') + "@example.vn";
    const std::vector<Case> cases = {
        {"", "", "", kIncomplete},
        {"", "a@b.vn", "123", kIncomplete},
        {"demo1", "", "123", kIncomplete},
        {"demo1", "a@b.vn", "", kIncomplete},
        {"demo1", longEmail, "123", ""},  // no limit on the e-mail box
        {"d", "x", "1", ""},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        auto form = openForgot();
        type(*form, c.name, c.email, c.code);
        tap(widget(*form, "btnLayMK"));
        if (c.message.empty()) {
            ++sent;
            EXPECT_NE(form->getChildByTag(kTagLoading), nullptr);
            waitForReplies();
        } else {
            EXPECT_THAT(messageTexts(*form), Contains(c.message)) << c.name;
            EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr);
        }
        EXPECT_EQ(requestsTo(kResetPath).size(), sent) << c.name;
        form->removeFromParent();
    }
    const auto requests = requestsTo(kResetPath);
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].body.find("\"Email\":\"" + longEmail + "\""), std::string::npos);
}

// ---- requests -------------------------------------------------------------------------------------

TEST_F(PasswordFormsTest, TheChangeSendsItsFieldsInOrderEscapedWithTheCookie) {
    g_strCookie = " .ASPXAUTH=ck-doi";
    auto form = openChange();
    type(*form, "cu\"1\\", "mới\"2", "mới\"2", "a@b.vn", "7a9");
    tap(widget(*form, "btnDoi"));
    waitForReplies();
    const auto requests = requestsTo(kChangePath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kChangePath);
    EXPECT_EQ(
        requests[0].body,
        "{\"NewPass\":\"mới\\\"2\",\"OldPass\":\"cu\\\"1\\\\\",\"captcha\":\"7a9\",\"verify\":\"tok-1\","
        "\"Email\":\"a@b.vn\"}");
    EXPECT_THAT(requests[0].headerLines, Contains(testing::HasSubstr("ck-doi")));
    EXPECT_TRUE(carriesCookie(requests[0]));
    // The cookie belongs to the change alone: the captcha fetches go without it.
    for (const auto& fetch : requestsTo(kCaptchaPath))
        EXPECT_FALSE(carriesCookie(fetch));
}

TEST_F(PasswordFormsTest, TheChangeCarriesTheCookieEvenWhenItIsEmpty) {
    auto form = openChange();
    type(*form, "cu", "moi", "moi", "a@b.vn", "123");
    tap(widget(*form, "btnDoi"));
    waitForReplies();
    const auto requests = requestsTo(kChangePath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(carriesCookie(requests[0]));
}

TEST_F(PasswordFormsTest, TheRecoverySendsItsFieldsInOrderToTheResetHostWithoutCookie) {
    g_strCookie = " .ASPXAUTH=ck-quen";
    auto form = openForgot();
    // The refresh first: the request sends the token of the picture shown.
    tap(widget(*form, "btnReload"));
    waitForReplies();
    type(*form, "Ng\"uyen", "a\\b@c.vn", "4x2");
    tap(widget(*form, "btnLayMK"));
    waitForReplies();
    const auto requests = requestsTo(kResetPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kResetPath);
    EXPECT_EQ(requests[0].body,
              R"({"AccountName":"Ng\"uyen","Email":"a\\b@c.vn","Token":"tok-2","Captcha":"4x2","Type":2})");
    EXPECT_FALSE(carriesCookie(requests[0]));
    EXPECT_THAT(requests[0].rawHeader, testing::Not(testing::HasSubstr("ck-quen")));
    const auto fetches = requestsTo(kCaptchaPath);
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_THAT(fetches[1].target, testing::EndsWith("verify=tok-1"));
}

// ---- replies --------------------------------------------------------------------------------------

struct ReplyCase {
    const char* what;
    CannedResponse reply;
    std::string message;  // empty: nothing shown
    bool done;            // the confirm dialog whose OK closes the form
};

std::vector<ReplyCase> replyCases(bool change) {
    const std::string failed = change ? kChangeFailed : kResetFailed;
    const std::string done = change ? kChangeDone : kResetDone;
    return {
        {"empty body", CannedResponse::text(200, ""), change ? kChangeFailed : "", false},
        {"empty error body", CannedResponse::text(500, ""), change ? kChangeFailed : "", false},
        {"error with a body", CannedResponse::text(401, "Bạn chưa đăng nhập."), "", false},
        {"not JSON", CannedResponse::text(200, "Hệ thống bảo trì"), "", false},
        {"refused", CannedResponse::text(200, R"({"responseStatus":-1,"Message":"Mật khẩu cũ không đúng."})"),
         "Mật khẩu cũ không đúng.", false},
        {"refused far below", CannedResponse::text(200, R"({"responseStatus":-2147483648,"Message":"Lỗi"})"),
         "Lỗi", false},
        {"done at 0", CannedResponse::text(200, R"({"responseStatus":0,"Message":"Thành công rồi."})"),
         "Thành công rồi.", true},
        {"done above 0", CannedResponse::text(200, R"({"Message":"Xong.","responseStatus":7})"), "Xong.",
         true},
        // The portal's word is needed: without an integer status nothing counts as done.
        {"no status", CannedResponse::text(200, R"({"Message":"Xong."})"), failed, false},
        {"empty object", CannedResponse::text(200, "{}"), failed, false},
        {"status as text", CannedResponse::text(200, R"({"responseStatus":"0","Message":"Xong."})"), failed,
         false},
        {"status as fraction", CannedResponse::text(200, R"({"responseStatus":0.5,"Message":"Xong."})"),
         failed, false},
        {"status past 32 bits",
         CannedResponse::text(200, R"({"responseStatus":4294967296,"Message":"Xong."})"), failed, false},
        {"status as true", CannedResponse::text(200, R"({"responseStatus":true,"Message":"Xong."})"), failed,
         false},
        {"other case", CannedResponse::text(200, R"({"ResponseStatus":0,"Message":"Xong."})"), failed, false},
        {"an array", CannedResponse::text(200, R"([0,"Xong."])"), failed, false},
        {"a number", CannedResponse::text(200, "0"), failed, false},
        {"refused without text", CannedResponse::text(200, R"({"responseStatus":-1})"), failed, false},
        {"refused with a number", CannedResponse::text(200, R"({"responseStatus":-1,"Message":5})"), failed,
         false},
        {"done without text", CannedResponse::text(200, R"({"responseStatus":0})"), done, true},
        {"done with empty text", CannedResponse::text(200, R"({"responseStatus":1,"Message":""})"), done,
         true},
    };
}

TEST_F(PasswordFormsTest, EachChangeReplyGivesItsMessage) {
    for (const auto& c : replyCases(true)) {
        answerForm(c.reply);
        auto form = openChange();
        type(*form, "matkhau-cu", "matkhau-moi", "matkhau-moi", "a@b.vn", "123");
        tap(widget(*form, "btnDoi"));
        waitForReplies();
        EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr) << c.what;
        EXPECT_NE(form->getParent(), nullptr) << c.what;
        EXPECT_EQ(messageCount(*form), c.message.empty() ? 0 : 1) << c.what;
        if (!c.message.empty()) {
            EXPECT_THAT(messageTexts(*form), Contains(c.message)) << c.what;
        }
        EXPECT_EQ(showsOk(*form), c.done) << c.what;
        // The texts stay for another try, whatever came.
        EXPECT_EQ(form->getOldPasswordBox()->getText(), "matkhau-cu") << c.what;
        EXPECT_EQ(form->getNewPasswordBox()->getText(), "matkhau-moi") << c.what;
        EXPECT_EQ(form->getEmailBox()->getText(), "a@b.vn") << c.what;
        form->removeFromParent();
        testsupport::advance(1.0 / 60.0);
    }
}

TEST_F(PasswordFormsTest, EachRecoveryReplyGivesItsMessage) {
    for (const auto& c : replyCases(false)) {
        answerForm(c.reply);
        auto form = openForgot();
        type(*form, "demo1", "demo1@example.vn", "123");
        tap(widget(*form, "btnLayMK"));
        waitForReplies();
        EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr) << c.what;
        EXPECT_NE(form->getParent(), nullptr) << c.what;
        EXPECT_EQ(messageCount(*form), c.message.empty() ? 0 : 1) << c.what;
        if (!c.message.empty()) {
            EXPECT_THAT(messageTexts(*form), Contains(c.message)) << c.what;
        }
        EXPECT_EQ(showsOk(*form), c.done) << c.what;
        EXPECT_EQ(form->getUserNameBox()->getText(), "demo1") << c.what;
        form->removeFromParent();
        testsupport::advance(1.0 / 60.0);
    }
}

TEST_F(PasswordFormsTest, StatusZeroIsDoneAndItsOkClosesEachForm) {
    answerForm(CannedResponse::text(200, R"({"responseStatus":0,"Message":"Đổi mật khẩu thành công."})"));
    auto change = openChange();
    type(*change, "cu", "moi", "moi", "a@b.vn", "123");
    tap(widget(*change, "btnDoi"));
    waitForReplies();
    ASSERT_TRUE(showsOk(*change));
    sounds->clear();
    tap(widget(*dialogOf(*change), "btnOK"));
    EXPECT_EQ(change->getParent(), nullptr);
    EXPECT_EQ(sounds->effects().size(), 1u);

    answerForm(CannedResponse::text(200, R"({"responseStatus":0,"Message":"Đã gửi."})"));
    auto forgot = openForgot();
    type(*forgot, "demo1", "demo1@example.vn", "123");
    tap(widget(*forgot, "btnLayMK"));
    waitForReplies();
    ASSERT_TRUE(showsOk(*forgot));
    tap(widget(*dialogOf(*forgot), "btnOK"));
    EXPECT_EQ(forgot->getParent(), nullptr);
}

TEST_F(PasswordFormsTest, InTheReducedLobbyTheSuccessDialogClosesAloneAndTheFormStays) {
    g_bNewVersion = false;
    answerForm(CannedResponse::text(200, R"({"responseStatus":0,"Message":"Đổi mật khẩu thành công."})"));
    auto form = openChange();
    type(*form, "cu", "moi", "moi", "a@b.vn", "123");
    tap(widget(*form, "btnDoi"));
    waitForReplies();
    ASSERT_NE(dialogOf(*form), nullptr);
    EXPECT_FALSE(showsOk(*form));
    tap(widget(*dialogOf(*form), "btnClose"));
    EXPECT_EQ(dialogOf(*form), nullptr);
    EXPECT_NE(form->getParent(), nullptr);
    tap(widget(*form, "btnClose"));
    EXPECT_EQ(form->getParent(), nullptr);
}

TEST_F(PasswordFormsTest, ARefusedChangeKeepsTheTextsAndTheCaptcha) {
    answerForm(CannedResponse::text(200, R"({"responseStatus":-1,"Message":"Mật khẩu cũ không đúng."})"));
    auto form = openChange();
    type(*form, "sai-roi", "moi123", "moi123", "a@b.vn", "123");
    tap(widget(*form, "btnDoi"));
    waitForReplies();
    EXPECT_THAT(messageTexts(*form), Contains("Mật khẩu cũ không đúng."));
    EXPECT_EQ(form->getOldPasswordBox()->getText(), "sai-roi");
    EXPECT_EQ(form->getNewPasswordBox()->getText(), "moi123");
    EXPECT_EQ(form->getRepeatBox()->getText(), "moi123");
    EXPECT_EQ(form->getEmailBox()->getText(), "a@b.vn");
    EXPECT_EQ(form->getCaptchaView()->getEntryBox()->getText(), "123");
    // No fresh captcha by itself: the player touches refresh.
    EXPECT_EQ(requestsTo(kCaptchaPath).size(), 1u);
    EXPECT_EQ(form->getCaptchaView()->getVerify(), "tok-1");
    // The message closes and the form takes another try.
    tap(widget(*dialogOf(*form), "btnClose"));
    answerForm(CannedResponse::text(200, R"({"responseStatus":0,"Message":"Được rồi."})"));
    form->getOldPasswordBox()->setText("dung-roi");
    tap(widget(*form, "btnDoi"));
    waitForReplies();
    EXPECT_TRUE(showsOk(*form));
    EXPECT_EQ(requestsTo(kChangePath).size(), 2u);
}

TEST_F(PasswordFormsTest, CaptchaRepliesGoToTheCaptcha) {
    auto form = openChange();
    answerCaptcha(CannedResponse::text(429, "Thử lại sau ít phút."));
    tap(widget(*form, "btnReload"));
    EXPECT_NE(form->getChildByTag(kTagLoading), nullptr);
    waitForReplies();
    EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr);
    EXPECT_THAT(messageTexts(*form), Contains("Thử lại sau ít phút."));
    EXPECT_EQ(form->getCaptchaView()->getVerify(), "tok-1");
    tap(widget(*dialogOf(*form), "btnClose"));

    answerCaptcha(CannedResponse::text(200, ""));
    tap(widget(*form, "btnReload"));
    waitForReplies();
    EXPECT_THAT(messageTexts(*form), Contains("Lấy dữ liệu không thành công"));
    tap(widget(*dialogOf(*form), "btnClose"));

    answerCaptcha(std::nullopt);
    tap(widget(*form, "btnReload"));
    waitForReplies();
    EXPECT_EQ(messageCount(*form), 0);
    EXPECT_EQ(form->getCaptchaView()->getVerify(), "tok-2");
    EXPECT_THAT(requestsTo(kCaptchaPath).back().target, testing::EndsWith("verify=tok-1"));
}

TEST_F(PasswordFormsTest, CloseRemovesEachFormWithAClick) {
    auto change = openChange();
    auto forgot = openForgot();
    sounds->clear();
    tap(widget(*forgot, "btnClose"));
    EXPECT_EQ(forgot->getParent(), nullptr);
    tap(widget(*change, "btnClose"));
    EXPECT_EQ(change->getParent(), nullptr);
    EXPECT_EQ(sounds->effects().size(), 2u);
    EXPECT_THAT(requestsTo(kChangePath), IsEmpty());
    EXPECT_THAT(requestsTo(kResetPath), IsEmpty());
}

TEST_F(PasswordFormsTest, RepliesForARemovedFormAreDropped) {
    auto slow = [](const RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return CannedResponse::text(200, R"({"responseStatus":0,"Message":"Xong."})");
    };
    server.route(kChangePath, slow);
    server.route(kResetPath, slow);
    std::weak_ptr<engine::Node> changeGone, forgotGone;
    {
        auto change = openChange();
        type(*change, "cu", "moi", "moi", "a@b.vn", "123");
        tap(widget(*change, "btnDoi"));
        weakClick(*change, &DoiMKLayer::touchReload)(nullptr, engine::ui::TouchPhase::Ended);
        auto forgot = openForgot();
        type(*forgot, "demo1", "a@b.vn", "123");
        tap(widget(*forgot, "btnLayMK"));
        changeGone = change;
        forgotGone = forgot;
        change->removeFromParent();
        forgot->removeFromParent();
    }
    testsupport::advance(1.0 / 60.0);  // the removed forms are released at the end of the frame
    // The requests in flight keep neither form alive.
    EXPECT_TRUE(changeGone.expired());
    EXPECT_TRUE(forgotGone.expired());
    waitForReplies();
    EXPECT_EQ(requestsTo(kChangePath).size(), 1u);
    EXPECT_EQ(requestsTo(kResetPath).size(), 1u);
    EXPECT_EQ(scene->getChildByTag(kTagDialog), nullptr);
}

TEST_F(PasswordFormsTest, TheLogCarriesNoPassword) {
    g_strCookie = " .ASPXAUTH=ck-bi-mat";
    answerForm(CannedResponse::text(
        200, R"({"responseStatus":0,"Message":"Mật khẩu mới là moi-bi-mat, cũ là cu-bi-mat"})"));
    auto change = openChange();
    type(*change, "cu-bi-mat", "moi-bi-mat", "moi-bi-mat", "a@b.vn", "123");
    tap(widget(*change, "btnDoi"));
    waitForReplies();
    ASSERT_TRUE(showsOk(*change));
    answerForm(CannedResponse::text(200, R"({"responseStatus":0,"Message":"Mật khẩu mới: 83920177"})"));
    auto forgot = openForgot();
    type(*forgot, "demo1", "a@b.vn", "123");
    tap(widget(*forgot, "btnLayMK"));
    waitForReplies();
    ASSERT_TRUE(showsOk(*forgot));
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    bool postsLogged = false;
    for (const auto& line : lines) {
        postsLogged |= line.find("httpPost changePass") != std::string::npos;
        for (const char* secret : {"cu-bi-mat", "moi-bi-mat", "83920177", "ck-bi-mat"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_TRUE(postsLogged);
}

TEST_F(PasswordFormsTest, AfterAChangeTheLoginFormOpensWithTheRememberedTexts) {
    auto& settings = engine::StoredSettings::instance();
    settings.setString(stored::kUsername, "NguyenVan");
    settings.setSecret(stored::kPassword, "matkhau-cu");
    answerForm(CannedResponse::text(200, R"({"responseStatus":0,"Message":"Đổi mật khẩu thành công."})"));
    auto form = openChange();
    type(*form, "matkhau-cu", "matkhau-moi", "matkhau-moi", "a@b.vn", "123");
    tap(widget(*form, "btnDoi"));
    waitForReplies();
    tap(widget(*dialogOf(*form), "btnOK"));
    ASSERT_EQ(form->getParent(), nullptr);
    EXPECT_EQ(settings.getString(stored::kUsername), "NguyenVan");
    EXPECT_EQ(settings.getSecret(stored::kPassword), "matkhau-cu");
    auto login = openForm();
    EXPECT_EQ(login->getUserNameBox()->getText(), "NguyenVan");
    EXPECT_EQ(login->getPasswordBox()->getText(), "matkhau-cu");
}

// ---- looks ----------------------------------------------------------------------------------------

TEST_F(PasswordFormsTest, BothFormsLookFinishedAtTheDesignSize) {
    for (const bool change : {true, false}) {
        std::shared_ptr<engine::Node> form;
        std::vector<const engine::Node*> boxes;
        if (change) {
            auto f = openChange();
            f->getOldPasswordBox()->setText("matkhau");
            f->getEmailBox()->setText("demo1@example.vn");
            boxes = {f->getOldPasswordBox().get(), f->getNewPasswordBox().get(), f->getRepeatBox().get(),
                     f->getEmailBox().get(), f->getCaptchaView()->getEntryBox().get()};
            form = f;
        } else {
            auto f = openForgot();
            f->getUserNameBox()->setText("demo1");
            boxes = {f->getUserNameBox().get(), f->getEmailBox().get(),
                     f->getCaptchaView()->getEntryBox().get()};
            form = f;
        }
        auto renderer = engine::Renderer::createHeadless();
        ASSERT_NE(renderer, nullptr);
        renderer->drawFrame();
        EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) +
                                             (change ? "/password_change.png" : "/password_forgot.png")));
        auto pixelAt = [&](const engine::Node& node, float fx) {
            const auto size = node.getContentSize();
            const engine::Vec2 at = node.convertToWorldSpace(engine::Vec2(size.width * fx, size.height / 2));
            return renderer->readPixel(static_cast<int>(at.x),
                                       renderer->getFrameHeight() - 1 - static_cast<int>(at.y));
        };
        for (const auto* box : boxes) {
            const auto pixel = pixelAt(*box, 0.9f);
            EXPECT_GT(pixel.r + pixel.g + pixel.b, 600) << change;
        }
        const auto panel = pixelAt(widget(*form, change ? "pnlDoiPass" : "pnlQuenMK"), 0.05f);
        EXPECT_LT(panel.r + panel.g + panel.b, 400);
        form->removeFromParent();
        testsupport::advance(1.0 / 60.0);
    }
}

}  // namespace
