#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "account/LoginLayer.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "app/StoredKeys.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "net/Encoding.h"
#include "rules/CredentialToken.h"
#include "tests/account/LoginTest.h"

namespace {

using logintest::kLoginPath;
using logintest::kSalt;
using logintest::LoginTest;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::CannedResponse;

engine::StoredSettings& settings() {
    return engine::StoredSettings::instance();
}

// The token in the clear, written out from the digests, not through the token code.
std::string plainToken(const std::string& password, const std::string& loweredName) {
    return md5(md5(password) + md5(kSalt) + loweredName) + "-" + loweredName;
}

CannedResponse withCookie(int status, std::string body) {
    auto reply = CannedResponse::text(status, std::move(body));
    reply.headers.push_back({"Set-Cookie", ".ASPXAUTH=ck-5e55; path=/; HttpOnly"});
    return reply;
}

TEST_F(LoginTest, BuildsTheFormFromItsLayoutWithTheRememberedTexts) {
    settings().setBool(stored::kRemember, true);
    settings().setString(stored::kUsername, "NguyenVan");
    settings().setSecret(stored::kPassword, "mk-bi-mat");
    auto form = openForm();

    auto& user = *form->getUserNameBox();
    auto& password = *form->getPasswordBox();
    EXPECT_EQ(user.getText(), "NguyenVan");
    EXPECT_EQ(password.getText(), "mk-bi-mat");
    EXPECT_EQ(user.getPlaceholder(), "Tên tài khoản");
    EXPECT_EQ(password.getPlaceholder(), "Mật khẩu");
    EXPECT_EQ(user.getInputFlag(), engine::ui::EditBox::InputFlag::Sensitive);
    EXPECT_EQ(password.getInputFlag(), engine::ui::EditBox::InputFlag::Password);
    for (auto* box : {&user, &password}) {
        EXPECT_EQ(box->getInputMode(), engine::ui::EditBox::InputMode::SingleLine);
        EXPECT_EQ(box->getReturnType(), engine::ui::EditBox::ReturnType::Done);
        EXPECT_EQ(box->getMaxLength(), 0);
        EXPECT_EQ(box->getBackground(), "dangnhap/edtLogin.png");
        EXPECT_EQ(box->getFontName(), "fonts/UTM Swiss Condensed.ttf");
        EXPECT_EQ(box->getFontSize(), 23);
        EXPECT_EQ(box->getFontColor(), (engine::Color3B{0, 0, 0}));
    }
    for (const char* name : {"imgEdt1", "imgEdt2"}) {
        auto& image = widget(*form, name);
        EXPECT_FALSE(image.isVisible()) << name;
        auto* box = name == std::string("imgEdt1") ? &user : &password;
        EXPECT_EQ(box->getContentSize().width, image.getContentSize().width);
        EXPECT_EQ(box->getPosition().x, image.getPosition().x);
        EXPECT_EQ(box->getPosition().y, image.getPosition().y);
    }
    EXPECT_TRUE(dynamic_cast<engine::ui::CheckBox&>(widget(*form, "chkRemember")).isSelected());
    EXPECT_THAT(loginRequests(), IsEmpty());
    // The layout names every widget the form needs and nothing the loader refuses.
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(LoginTest, ShowsTheAdsOnlyInTheFullLobby) {
    for (bool full : {false, true}) {
        g_bNewVersion = full;
        auto form = openForm();
        EXPECT_EQ(widget(*form, "imgAds").isVisible(), full);
    }
}

TEST_F(LoginTest, EmptyBoxesGiveTheirMessageAndSendNothing) {
    struct Case {
        std::string name, password, message;
    };
    const std::vector<Case> cases = {
        {"", "", "Bạn chưa nhập tên tài khoản!"},
        {"", "mk", "Bạn chưa nhập tên tài khoản!"},
        {"an", "", "Bạn chưa nhập mật khẩu"},
    };
    for (const auto& c : cases) {
        auto form = openForm();
        typeAndLogin(*form, c.name, c.password);
        EXPECT_THAT(messageTexts(*form), testing::Contains(c.message)) << c.name << "/" << c.password;
        EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr);
        form->removeFromParent();
    }
    EXPECT_EQ(sounds->effects().size(), cases.size());
    EXPECT_THAT(loginRequests(), IsEmpty());
    EXPECT_THAT(codes, IsEmpty());
}

TEST_F(LoginTest, SendsTheLoweredNameAfterTheDashAndNoCookie) {
    g_isEncrypt = false;
    g_strCookie = "old-session";
    g_cpID = "17";
    struct Case {
        std::string typed, lowered;
    };
    // Capitals are lowered; the bytes of Vietnamese letters go through as they are.
    const std::vector<Case> cases = {{"DemoUser", "demouser"}, {"Đăng", "Đăng"}, {"LÊ Văn", "lÊ văn"}};
    for (const auto& c : cases) {
        auto form = openForm();
        typeAndLogin(*form, c.typed, "Mk 123");
        EXPECT_NE(form->getChildByTag(kTagLoading), nullptr);
        waitForReplies();
        form->removeFromParent();
    }
    const auto requests = loginRequests();
    ASSERT_EQ(requests.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].body,
                  R"({"au":")" + plainToken("Mk 123", cases[i].lowered) + R"(","mc":17,"pl":1,"pr":28708})");
        EXPECT_THAT(requests[i].headerLines,
                    testing::Contains("Content-Type: application/json; charset=UTF-8"));
        for (const auto& line : requests[i].headerLines)
            EXPECT_EQ(line.rfind("Cookie", 0), std::string::npos);
    }
}

TEST_F(LoginTest, ScrambledTokensDifferAndDecodeBackToThePlainOne) {
    engine::Random::instance().seed(11);
    std::vector<std::string> tokens;
    for (int i = 0; i < 2; ++i) {
        auto form = openForm();
        typeAndLogin(*form, "DemoUser", "pw");
        waitForReplies();
        form->removeFromParent();
    }
    for (const auto& request : loginRequests()) {
        const std::string prefix = R"({"au":")";
        ASSERT_EQ(request.body.rfind(prefix, 0), 0u) << request.body;
        const std::string au =
            request.body.substr(prefix.size(), request.body.find('"', prefix.size()) - prefix.size());
        const std::string bytes = base64_decode(au);
        ASSERT_FALSE(bytes.empty());
        const int offset = static_cast<unsigned char>(bytes.back());
        EXPECT_GE(offset, 1);
        EXPECT_LE(offset, 99);
        std::string plain;
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            plain += static_cast<char>(
                (credential::unpermute(static_cast<unsigned char>(bytes[i])) - offset) & 0xff);
        EXPECT_EQ(plain, plainToken("pw", "demouser"));
        tokens.push_back(au);
    }
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_NE(tokens[0], tokens[1]);
}

TEST_F(LoginTest, EachReplyGivesItsMessageOrItsSession) {
    struct Case {
        const char* what;
        CannedResponse reply;
        std::string message;
        std::string portal = "";  // another portal address than the loopback one
    };
    const std::string long1024(1024, 'x');
    const std::string long1025(1025, 'x');
    const std::vector<Case> cases = {
        {"empty body", CannedResponse::text(200, ""), "Đăng nhập không thành công"},
        {"empty error body", CannedResponse::text(500, ""), "Đăng nhập không thành công"},
        {"portal's refusal", CannedResponse::text(400, "Mật khẩu không đúng"), "Mật khẩu không đúng"},
        {"error of 1024 bytes", CannedResponse::text(500, long1024), long1024},
        {"error of 1025 bytes", CannedResponse::text(500, long1025), "Lấy dữ liệu không thành công"},
        {"success that is not JSON", CannedResponse::text(200, "Hệ thống bảo trì"), "Hệ thống bảo trì"},
        {"refused connection", CannedResponse::text(200, "{}"), "Đăng nhập không thành công",
         "http://127.0.0.1:1"},
        // A success that names no account logs nobody in.
        {"empty object", withCookie(200, "{}"), "Đăng nhập không thành công"},
        {"no id", withCookie(200, R"({"UserName":"an","UserFullname":"An","TotalBit":500})"),
         "Đăng nhập không thành công"},
        {"id 0", withCookie(200, R"({"AccountID":0,"UserName":"an"})"), "Đăng nhập không thành công"},
        {"negative id", withCookie(200, R"({"AccountID":-4,"UserName":"an"})"), "Đăng nhập không thành công"},
        {"id as text", withCookie(200, R"({"AccountID":"42","UserName":"an"})"),
         "Đăng nhập không thành công"},
        {"id with a fraction", withCookie(200, R"({"AccountID":42.5})"), "Đăng nhập không thành công"},
        {"JSON array", withCookie(200, R"([{"AccountID":42}])"), "Đăng nhập không thành công"},
        {"JSON text", withCookie(200, R"("Đã đăng nhập")"), "Đăng nhập không thành công"},
    };
    for (const auto& c : cases) {
        g_nMyAccountId = 7;
        g_szUserName = "truoc";
        g_strCookie = "cu";
        settings().setBool(stored::kRemember, true);
        settings().setString(stored::kUsername, "ten-cu");
        answer(c.reply);
        g_szPortal = c.portal.empty() ? server.url("") : c.portal;
        auto form = openForm();
        typeAndLogin(*form, "an", "mk");
        waitForReplies();
        EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr) << c.what;
        EXPECT_THAT(messageTexts(*form), testing::Contains(c.message)) << c.what;
        EXPECT_EQ(messageCount(*form), 1) << c.what;
        EXPECT_NE(form->getParent(), nullptr) << c.what;
        EXPECT_EQ(form->getUserNameBox()->getText(), "an") << c.what;
        EXPECT_EQ(g_nMyAccountId, 7) << c.what;
        EXPECT_EQ(g_szUserName, "truoc") << c.what;
        EXPECT_EQ(g_strCookie, "cu") << c.what;
        EXPECT_EQ(settings().getString(stored::kUsername), "ten-cu") << c.what;
        form->removeFromParent();
    }
    EXPECT_THAT(codes, IsEmpty());
    EXPECT_THAT(bridgeMessages->messages(), IsEmpty());
}

TEST_F(LoginTest, ASuccessFillsTheSessionTracksAndClosesWithCodeOne) {
    struct Case {
        int previousId;
        std::string body;
        int id;
        std::string user, fullName;
        int64_t bit, bac;
    };
    const std::vector<Case> cases = {
        {0,
         R"({"AccountID":42,"UserName":"demouser","UserFullname":"Người Chơi","TotalBit":150000,"TotalBac":20})",
         42, "demouser", "Người Chơi", 150000, 20},
        // Balances past 32 bits arrive whole.
        {9,
         R"({"AccountID":8,"UserName":"b","UserFullname":"","TotalBit":2147483648,"TotalBac":1099511627776})",
         8, "b", "", INT64_C(2147483648), INT64_C(1099511627776)},
        // Keys missing or of another type read as 0 or empty.
        {3, R"({"AccountID":12,"UserName":5,"TotalBit":"1"})", 12, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        g_strCookie.clear();
        g_nMyAccountId = c.previousId;
        g_szUSerFullName = "truoc";
        codes.clear();
        bridgeMessages->clear();
        answer(withCookie(200, c.body));
        auto form = openForm();
        typeAndLogin(*form, "DemoUser", "mk");
        waitForReplies();
        EXPECT_THAT(codes, ElementsAre("1")) << c.body;
        EXPECT_EQ(form->getParent(), nullptr) << c.body;
        EXPECT_EQ(g_strCookie, " .ASPXAUTH=ck-5e55") << c.body;
        EXPECT_EQ(g_nMyAccountId, c.id) << c.body;
        EXPECT_EQ(g_szUserName, c.user) << c.body;
        EXPECT_EQ(g_szUSerFullName, c.fullName) << c.body;
        EXPECT_EQ(g_lTotalBit, c.bit) << c.body;
        EXPECT_EQ(g_lTotalBac, c.bac) << c.body;
        ASSERT_EQ(bridgeMessages->messages().size(), 1u) << c.body;
        const auto& tracking = bridgeMessages->messages()[0];
        EXPECT_EQ(tracking.name, "appTracking");
        EXPECT_EQ(
            tracking.values,
            (engine::BridgeValues{{"eventName", "ĐĂNG NHẬP"}, {"eventType", 0}, {"value", 0}, {"opt", ""}}));
    }
}

TEST_F(LoginTest, RemembersTheTextsAsTypedWithThePasswordEncrypted) {
    struct Case {
        bool remember;
        std::string user, password;  // what the next form opens with
    };
    const std::vector<Case> cases = {{true, "DemoUser", "Mật-khẩu 1"}, {false, "", ""}};
    for (const auto& c : cases) {
        settings().setBool(stored::kRemember, c.remember);
        settings().setString(stored::kUsername, "cu");
        settings().setString(stored::kPassword, "cu");
        answer(CannedResponse::text(200, R"({"AccountID":1})"));
        auto form = openForm();
        typeAndLogin(*form, "DemoUser", "Mật-khẩu 1");
        waitForReplies();
        ASSERT_THAT(codes, testing::Contains("1"));

        EXPECT_EQ(settings().getString(stored::kUsername), c.user);
        const std::string stored = settings().getString(stored::kPassword);
        if (c.remember) {
            EXPECT_EQ(stored.find("Mật-khẩu"), std::string::npos);
            EXPECT_EQ(stored.rfind(engine::StoredSettings::kSecretPrefix, 0), 0u);
        } else {
            EXPECT_EQ(stored, "");
        }
        auto next = openForm();
        EXPECT_EQ(next->getUserNameBox()->getText(), c.user);
        EXPECT_EQ(next->getPasswordBox()->getText(), c.password);
        next->removeFromParent();
    }
}

TEST_F(LoginTest, APasswordStoredInTheClearIsStillPrefilled) {
    settings().setString(stored::kPassword, "cu-ro-rang");
    EXPECT_EQ(openForm()->getPasswordBox()->getText(), "cu-ro-rang");
}

TEST_F(LoginTest, TogglingRememberStoresOnlyTheFlag) {
    auto form = openForm();
    auto& box = dynamic_cast<engine::ui::CheckBox&>(widget(*form, "chkRemember"));
    const std::vector<bool> expected = {true, false, true};
    for (bool on : expected) {
        tap(box);
        EXPECT_EQ(settings().getBool(stored::kRemember, !on), on);
        EXPECT_EQ(box.isSelected(), on);
        EXPECT_EQ(form->isRemember(), on);
    }
    EXPECT_EQ(settings().getString(stored::kUsername, "absent"), "absent");
    EXPECT_EQ(settings().getString(stored::kPassword, "absent"), "absent");
    EXPECT_EQ(sounds->effects().size(), expected.size());
    EXPECT_THAT(loginRequests(), IsEmpty());
}

TEST_F(LoginTest, TheOtherButtonsHandBackTheirCode) {
    struct Case {
        const char* button;
        const char* code;
        bool clicks;
    };
    const std::vector<Case> cases = {
        {"btnClose", "2", true}, {"btnFB", "3", false}, {"btnForgot", "4", true}};
    for (const auto& c : cases) {
        codes.clear();
        sounds->clear();
        auto form = openForm();
        tap(widget(*form, c.button));
        EXPECT_THAT(codes, ElementsAre(c.code)) << c.button;
        EXPECT_EQ(form->getParent(), nullptr) << c.button;
        EXPECT_EQ(sounds->effects().size(), c.clicks ? 1u : 0u) << c.button;
        testsupport::advance(1.0 / 60.0);
    }
    EXPECT_THAT(loginRequests(), IsEmpty());
}

TEST_F(LoginTest, AutoLoginAndReloginEachLogInOnce) {
    struct Case {
        bool autoLogin, disconnected;
        size_t requests;
    };
    const std::vector<Case> cases = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 2}};
    for (const auto& c : cases) {
        // A login that went through leaves the texts empty (remember is off); put them back.
        settings().setString(stored::kUsername, "DemoUser");
        settings().setSecret(stored::kPassword, "mk");
        settings().setBool(stored::kAutoLogin, c.autoLogin);
        g_bDisconnected = c.disconnected;
        const size_t before = loginRequests().size();
        auto form = openForm();
        waitForReplies();
        EXPECT_EQ(loginRequests().size() - before, c.requests) << c.autoLogin << c.disconnected;
        EXPECT_FALSE(settings().getBool(stored::kAutoLogin, true));
        EXPECT_FALSE(g_bDisconnected);
        form->removeFromParent();
        // The one-shot is spent: the next form waits for the player.
        auto next = openForm();
        waitForReplies();
        EXPECT_EQ(loginRequests().size() - before, c.requests);
        next->removeFromParent();
    }
}

TEST_F(LoginTest, AReplyForARemovedFormIsDropped) {
    server.route(kLoginPath, [](const testsupport::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return withCookie(200, R"({"AccountID":42,"UserName":"x"})");
    });
    {
        auto form = openForm();
        typeAndLogin(*form, "an", "mk");
        form->removeFromParent();
    }
    testsupport::advance(1.0 / 60.0);  // the removed form is released at the end of the frame
    waitForReplies();
    EXPECT_THAT(codes, IsEmpty());
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_EQ(g_strCookie, "");
    EXPECT_THAT(bridgeMessages->messages(), IsEmpty());
}

TEST_F(LoginTest, TheLogCarriesNeitherPasswordNorTokenNorCookie) {
    settings().setBool(stored::kRemember, true);
    answer(withCookie(200, R"({"AccountID":42,"UserName":"demouser"})"));
    auto form = openForm();
    typeAndLogin(*form, "DemoUser", "matkhau-rieng");
    waitForReplies();
    ASSERT_THAT(codes, ElementsAre("1"));
    const auto requests = loginRequests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string body = requests[0].body;
    const std::string au = body.substr(7, body.find('"', 7) - 7);
    ASSERT_GT(au.size(), 20u);
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        for (const std::string& secret :
             {std::string("matkhau-rieng"), au, md5("matkhau-rieng"), std::string("ck-5e55")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(LoginTest, LooksFinishedAtTheDesignSize) {
    g_bNewVersion = true;
    settings().setString(stored::kUsername, "DemoUser");
    auto form = openForm();
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/login_layer.png"));
    auto pixelAt = [&](const engine::Node& node) {
        const auto size = node.getContentSize();
        const engine::Vec2 at = node.convertToWorldSpace(engine::Vec2(size.width * 0.9f, size.height / 2));
        return renderer->readPixel(static_cast<int>(at.x),
                                   renderer->getFrameHeight() - 1 - static_cast<int>(at.y));
    };
    // The light boxes stand where their placeholders were, on the dark form.
    for (const auto* box : {form->getUserNameBox().get(), form->getPasswordBox().get()}) {
        const auto pixel = pixelAt(*box);
        EXPECT_GT(pixel.r + pixel.g + pixel.b, 600);
    }
    const auto panel = pixelAt(widget(*form, "LayoutDangNhap"));
    EXPECT_LT(panel.r + panel.g + panel.b, 400);
}

}  // namespace
