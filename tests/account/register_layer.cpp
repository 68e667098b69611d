// The registration form and its captcha headless, against a loopback portal that hands out
// numbered captchas ("tok-1" with picture A, "tok-2" with picture B, ...) and answers the
// registration as each test asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "account/Captcha.h"
#include "account/DangKyLayer.h"
#include "account/LoginLayer.h"
#include "app/ScreenWidgets.h"
#include "app/StoredKeys.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "net/Encoding.h"
#include "tests/account/LoginTest.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;

constexpr const char* kCaptchaPath = "/api/Captcha/Get";
constexpr const char* kRegisterPath = "/api/Account/QuickRegister";

// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& asset) {
    std::ifstream in(std::string(VANTOR_BUILD_DIR) + "/assets/" + asset, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Nothing is escaped here, so both arguments must already be valid inside a JSON string.
// captchaJson("tok-1", "QUJD") gives ["tok-1","QUJD"].
std::string captchaJson(const std::string& token, const std::string& imageText) {
    return "[\"" + token + "\",\"" + imageText + "\"]";
}

// The base64 text cut into lines of 76 characters with "\r\n", written in JSON.
std::string brokenIntoLines(const std::string& text) {
    // The breaks go between lines only: 160 characters become lines of 76, 76 and 8 with two
    // breaks. Each break is written as backslash-r backslash-n, which the JSON parser turns into
    // the real control characters, so the base64 decoder meets them.
    std::string out;
    for (size_t i = 0; i < text.size(); i += 76)
        out += (i ? "\\r\\n" : "") + text.substr(i, 76);
    return out;
}

// The path and HttpOnly attributes are there to be dropped: a successful registration is expected
// to keep just " .ASPXAUTH=ck-dk77".
CannedResponse withCookie(int status, std::string body) {
    auto reply = CannedResponse::text(status, std::move(body));
    reply.headers.push_back({"Set-Cookie", ".ASPXAUTH=ck-dk77; path=/; HttpOnly"});
    return reply;
}

// Tests choose the portal's answers through answerRegister and answerCaptcha, open a form, act on
// it, and then compare the form, the globals and the requests the server recorded. Both routes
// read their answer at request time, so a change takes effect from the next request, even for a
// form that is already open.
class RegisterTest : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        pictureA = fileBytes("ui/btn_close.png");
        pictureB = fileBytes("ui/checkbox_on.png");
        server.route(kCaptchaPath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            // A fixed reply returns before the counter moves, so it uses up no number.
            if (m_captchaReply) return *m_captchaReply;
            ++m_captchaCount;
            // Odd numbers carry picture A and even ones B: tok-1 is A, tok-2 is B, tok-3 is A
            // again. Two neighbouring captchas therefore always differ in picture as well as in
            // token.
            const std::string& picture = m_captchaCount % 2 ? pictureA : pictureB;
            return CannedResponse::text(
                200, captchaJson("tok-" + std::to_string(m_captchaCount), brokenIntoLines(base64(picture))));
        });
        server.route(kRegisterPath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            return m_registerReply;
        });
        // The captcha address is a complete URL, while the registration address is given as a bare
        // path in the configuration document, here {"register":"/api/Account/QuickRegister"}.
        g_szUrlCaptcha = server.url(kCaptchaPath);
        g_rpDocumentInfo.Parse((std::string(R"({"register":")") + kRegisterPath + "\"}").c_str());
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kEventRegister,
            [this](const engine::CustomEvent& event) { registerCodes.emplace_back(event.data()); });
    }

    void answerRegister(CannedResponse reply) {
        std::lock_guard lock(m_mutex);
        m_registerReply = std::move(reply);
    }
    // Every captcha fetch from now on gets this reply; nullopt starts the numbered ones again.
    void answerCaptcha(std::optional<CannedResponse> reply) {
        std::lock_guard lock(m_mutex);
        // Restarting the count makes the next captcha tok-1 with picture A, whatever earlier forms
        // have fetched. Setting a fixed reply leaves the count alone.
        if (!reply) m_captchaCount = 0;
        m_captchaReply = std::move(reply);
    }

    // The form with its first captcha shown.
    std::shared_ptr<DangKyLayer> openRegister() {
        // The caller's pointer keeps the form alive after it leaves the scene, so a test can still
        // ask for its parent.
        auto form = DangKyLayer::create();
        scene->addChild(form);
        waitForReplies();
        return form;
    }

    // Looks through the widget trees directly under the form and takes the first match. A missing
    // name throws, so a renamed widget ends the test with its name instead of a null dereference.
    static engine::ui::Widget& part(const DangKyLayer& form, const std::string& name) {
        for (const auto& child : form.getChildren()) {
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child)) {
                if (auto found = root->getChildByNameRecursive(name)) return *found;
            }
        }
        throw std::runtime_error("no widget " + name);
    }

    static void type(DangKyLayer& form, const std::string& name, const std::string& password,
                     const std::string& repeat, const std::string& code) {
        form.getUserNameBox()->setText(name);
        form.getPasswordBox()->setText(password);
        form.getRepeatBox()->setText(repeat);
        form.getCaptchaView()->getEntryBox()->setText(code);
    }

    // Texts of all open dialogs end up in one list, so a match does not tell how many dialogs
    // there are; dialogCount answers that.
    static std::vector<std::string> dialogTexts(const DangKyLayer& form) {
        std::vector<std::string> texts;
        for (const auto& child : form.getChildren()) {
            if (child->getTag() == kTagDialog) collectTexts(*child, texts);
        }
        return texts;
    }

    static int dialogCount(const DangKyLayer& form) {
        int count = 0;
        for (const auto& child : form.getChildren())
            count += child->getTag() == kTagDialog;
        return count;
    }

    // The pixel width of the captcha picture shown: which of A and B it is.
    static int shownPictureWidth(const DangKyLayer& form) {
        const auto& image = form.getCaptchaView()->getImage();
        // No picture gives 0, while pictureWidth gives -1 for bytes that do not decode. The two
        // failures differ, so comparing the results cannot succeed when both sides have nothing.
        return image && image->getTexture() ? image->getTexture()->getPixelsWide() : 0;
    }

    // Widgets are left out even if they are sprites by type, and the walk covers the whole
    // subtree. The tests expect 1 for a form, the captcha picture, so a picture left behind under
    // a new one would show up as 2.
    static int spriteCount(const engine::Node& node) {
        int count =
            dynamic_cast<const engine::Sprite*>(&node) && !dynamic_cast<const engine::ui::Widget*>(&node);
        for (const auto& child : node.getChildren())
            count += spriteCount(*child);
        return count;
    }

    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<RecordedRequest> found;
        for (auto& request : server.requests()) {
            // The query is cut off before comparing. Without a '?' find returns npos and substr
            // keeps the whole target, so the same line serves the POST requests.
            if (request.target.substr(0, request.target.find('?')) == path) found.push_back(request);
        }
        return found;
    }

    int pictureWidth(const std::string& bytes) {
        auto texture = engine::TextureCache::instance().addImageBytes("test/picture", bytes);
        // The key is shared by all calls, so it is released at once; otherwise the entry of one
        // picture would still stand under it when the next is measured.
        engine::TextureCache::instance().removeTexture("test/picture");
        return texture ? texture->getPixelsWide() : -1;
    }

    std::string pictureA, pictureB;
    std::vector<std::string> registerCodes;

private:
    // Guards the three members below, which the route handlers read and the answer methods write
    // while the server is running.
    std::mutex m_mutex;
    int m_captchaCount = 0;
    std::optional<CannedResponse> m_captchaReply;
    // The default is a 200 that names no account, so an accepted request still ends as a failed
    // registration and the form stays open.
    CannedResponse m_registerReply = CannedResponse::text(200, "{}");
};

TEST_F(RegisterTest, BuildsTheFormAndShowsItsFirstCaptcha) {
    auto form = openRegister();
    struct Box {
        const engine::ui::EditBox* box;
        const char* placeholderImage;
        const char* placeholder;
        engine::ui::EditBox::InputFlag flag;
        int maxLength;
    };
    using Flag = engine::ui::EditBox::InputFlag;
    // The password boxes take 20 characters although the form accepts at most 18, so a password
    // that is too long can be typed and is answered with the length message. The name box stops at
    // 18.
    const std::vector<Box> boxes = {
        {form->getUserNameBox().get(), "imgTK", "Tên tài khoản", Flag::Sensitive, 18},
        {form->getPasswordBox().get(), "imgMK1", "Mật khẩu", Flag::Password, 20},
        {form->getRepeatBox().get(), "imgMK2", "Nhập lại mật khẩu", Flag::Password, 20},
        {form->getCaptchaView()->getEntryBox().get(), "imgCaptcha1", "Mã xác nhận", Flag::Sensitive, 3},
    };
    for (const auto& b : boxes) {
        ASSERT_NE(b.box, nullptr) << b.placeholder;
        // The placeholder image is hidden but not removed: its size and position are what the edit
        // box is laid out from.
        const auto& image = part(*form, b.placeholderImage);
        EXPECT_FALSE(image.isVisible()) << b.placeholderImage;
        EXPECT_EQ(b.box->getContentSize(), image.getContentSize()) << b.placeholderImage;
        EXPECT_EQ(b.box->getPosition(), image.getPosition()) << b.placeholderImage;
        EXPECT_EQ(b.box->getPlaceholder(), b.placeholder);
        EXPECT_EQ(b.box->getInputFlag(), b.flag) << b.placeholder;
        EXPECT_EQ(b.box->getMaxLength(), b.maxLength) << b.placeholder;
        EXPECT_EQ(b.box->getInputMode(), engine::ui::EditBox::InputMode::SingleLine);
        EXPECT_EQ(b.box->getReturnType(), engine::ui::EditBox::ReturnType::Done);
        EXPECT_EQ(b.box->getBackground(), "dangnhap/edtLogin.png");
        EXPECT_EQ(b.box->getFontName(), "fonts/UTM Swiss Condensed.ttf");
        EXPECT_EQ(b.box->getFontSize(), 23);
        EXPECT_EQ(b.box->getFontColor(), (engine::Color3B{0, 0, 0}));
    }
    const auto fetches = requestsTo(kCaptchaPath);
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].method, "GET");
    // No captcha has been shown yet, so the first request ends in an empty verify value.
    EXPECT_EQ(fetches[0].target, std::string(kCaptchaPath) + "?length=3&height=38&width=90&verify=");
    for (const auto& line : fetches[0].headerLines)
        EXPECT_EQ(line.rfind("Cookie", 0), std::string::npos);

    // The picture broken into lines decodes whole, and stands stretched at "imgCaptcha2".
    const auto& image = form->getCaptchaView()->getImage();
    ASSERT_NE(image, nullptr);
    // The texture's own pixel width identifies the picture. The sprite's content size could not,
    // since it is stretched to 131 x 60 for any picture.
    EXPECT_EQ(shownPictureWidth(*form), pictureWidth(pictureA));
    EXPECT_EQ(image->getContentSize(), (engine::Size{131, 60}));
    EXPECT_EQ(image->getPosition(), part(*form, "imgCaptcha2").getPosition());
    EXPECT_EQ(image->getLocalZOrder(), form->getCaptchaView()->getEntryBox()->getLocalZOrder());
    EXPECT_EQ(form->getCaptchaView()->getVerify(), "tok-1");
    EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr);
    EXPECT_THAT(requestsTo(kRegisterPath), IsEmpty());
}

TEST_F(RegisterTest, ShowsTheAdsOnlyInTheFullLobby) {
    for (bool full : {false, true}) {
        // The flag is set before the form is opened, because the form is built according to it.
        g_bNewVersion = full;
        auto form = openRegister();
        EXPECT_EQ(part(*form, "imgAds").isVisible(), full);
        form->removeFromParent();
    }
}

TEST_F(RegisterTest, ChecksTheTextsInOrderBeforeSending) {
    struct Case {
        std::string name, password, repeat, code;
        std::string message;  // empty: the request goes out
    };
    const std::string full = "Bạn chưa nhập đầy đủ thông tin!";
    const std::string shortName = "Độ dài tên tài khoản cần tối thiểu 4 ký tự";
    const std::string badLength = "Mật khẩu phải 6 - 18 ký tự";
    const std::string differ = "Mật khẩu cũ và nhập lại mật khẩu không giống nhau.";
    // Rows that break several rules at once pin the order of the checks. "abc" with "12345", "9"
    // and no code gets the missing-entry message; with a code it gets the short-name one, although
    // password length and repeat are wrong too. In the last row " ab " counts as 4 and " 1234 " as
    // 6 only because the spaces are kept.
    const std::vector<Case> cases = {
        {"", "", "", "", full},
        {"abc", "12345", "9", "", full},
        {"", "matkhau", "matkhau", "123", full},
        {"abcd", "", "matkhau", "123", full},
        {"abcd", "matkhau", "", "123", full},
        {"abc", "12345", "1", "123", shortName},
        {"abcd", "12345", "12345", "123", badLength},
        {"abcd", std::string(19, 'm'), std::string(19, 'm'), "123", badLength},
        {"abcd", "matkhau", "matkhaU", "123", differ},
        {"abcd", "123456", "123456", "123", ""},
        {"Đă", std::string(18, 'm'), std::string(18, 'm'), "123", ""},  // 4 bytes of UTF-8
        {" ab ", " 1234 ", " 1234 ", " 1", ""},                         // nothing trimmed
    };
    // The server's record grows over the whole test, so this is a running total: a refused row
    // must leave it unchanged, and it ends at 3.
    size_t sent = 0;
    for (const auto& c : cases) {
        auto form = openRegister();
        type(*form, c.name, c.password, c.repeat, c.code);
        tap(part(*form, "btnDangKy"));
        if (c.message.empty()) {
            ++sent;
            EXPECT_NE(form->getChildByTag(kTagLoading), nullptr) << c.name;
            // The request has to have reached the server before the count below is taken. The
            // default reply registers nobody, so the form is still in the scene to be removed
            // afterwards.
            waitForReplies();
        } else {
            EXPECT_THAT(dialogTexts(*form), testing::Contains(c.message)) << c.name << "/" << c.password;
            EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr);
        }
        EXPECT_EQ(requestsTo(kRegisterPath).size(), sent) << c.name << "/" << c.password;
        form->removeFromParent();
    }
    // One sound per press, whether the texts were refused or sent.
    EXPECT_EQ(sounds->effects().size(), cases.size());
}

TEST_F(RegisterTest, SendsTheFieldsInOrderAsTypedWithoutCookie) {
    g_cpID = "17";
    g_strCookie = "old-session";
    auto form = openRegister();
    // The password typed is mk"12\3, seven characters. In the body the quote and the backslash
    // must each gain a JSON escape, giving mk\"12\\3.
    type(*form, "NguyenVan", "mk\"12\\3", "mk\"12\\3", "a7Z");
    tap(part(*form, "btnDangKy"));
    waitForReplies();
    const auto requests = requestsTo(kRegisterPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The body is compared as text, so the order of the fields, the absence of spaces and the
    // types count too: the ids 1 and 17 go out as strings, the service id as a number.
    EXPECT_EQ(requests[0].body,
              R"({"username":"NguyenVan","password":"mk\"12\\3","verify":"tok-1","captcha":"a7Z",)"
              R"("Email":"","PlatformID":"1","MerchantID":"17","ServiceID":28708})");
    // Position 0 limits the search to the start of the line, so this asks that no header begins
    // with Cookie, even though an old session is set.
    for (const auto& line : requests[0].headerLines)
        EXPECT_EQ(line.rfind("Cookie", 0), std::string::npos);
}

// The captcha moves on three times: the change button brings tok-2, the first refusal tok-3 and
// the second refusal a fourth. Each fetch names the token it replaces, and each registration must
// name the one on screen.
TEST_F(RegisterTest, SendsTheVerifyTokenOfThePictureShown) {
    answerRegister(CannedResponse::text(400, "Mã xác nhận không đúng."));
    auto form = openRegister();
    tap(part(*form, "btnChange"));
    EXPECT_NE(form->getChildByTag(kTagLoading), nullptr);
    waitForReplies();
    EXPECT_EQ(shownPictureWidth(*form), pictureWidth(pictureB));
    EXPECT_EQ(form->getCaptchaView()->getVerify(), "tok-2");
    // One picture at a time, however many came.
    EXPECT_EQ(spriteCount(*form), 1);
    type(*form, "NguyenVan", "matkhau", "matkhau", "111");
    tap(part(*form, "btnDangKy"));
    waitForReplies();
    // The refusal brought a fresh captcha; the next try sends its token.
    EXPECT_EQ(shownPictureWidth(*form), pictureWidth(pictureA));
    // The message covers the button now; the handler is what a tap would run.
    weakClick(*form, &DangKyLayer::touchRegister)(nullptr, engine::ui::TouchPhase::Ended);
    waitForReplies();

    std::vector<std::string> fetched, sent;
    for (const auto& request : requestsTo(kCaptchaPath))
        fetched.push_back(request.target.substr(request.target.find("verify=")));
    for (const auto& request : requestsTo(kRegisterPath)) {
        // The 10 is the length of "verify":" with its quotes and colon, so `at` is the first
        // character of the token, which then runs to the next quote.
        const auto at = request.body.find("\"verify\":\"") + 10;
        sent.push_back(request.body.substr(at, request.body.find('"', at) - at));
    }
    EXPECT_THAT(fetched, ElementsAre("verify=", "verify=tok-1", "verify=tok-2", "verify=tok-3"));
    EXPECT_THAT(sent, ElementsAre("tok-2", "tok-3"));
    // The width comparisons above tell the pictures apart only while the two files differ in
    // width; replacing an asset could break that unnoticed without this check.
    EXPECT_NE(pictureWidth(pictureA), pictureWidth(pictureB));
    // Two taps and one direct handler call make three, so the sound comes with the handler and not
    // just with the tap.
    EXPECT_EQ(sounds->effects().size(), 3u);
}

TEST_F(RegisterTest, ALongCaptchaAddressAndTokenGoOutWhole) {
    // Both the configured path and the server's token are outside the client's hands; together they
    // are well past any fixed buffer a request address might be built in.
    const std::string longPath = "/api/" + std::string(2100, 'c') + "/Get";
    // The path has 5 + 2100 + 4 = 2109 characters, the fixed query text 36 and the token 1504, so
    // the second request address is 3649 characters long. The token uses only letters, digits and
    // a hyphen, which percent-encoding leaves as they are, so it can be compared directly.
    const std::string longToken = "tok-" + std::string(1500, 'v');
    // Every fetch here returns the same token, so the second request can be predicted. No lock is
    // needed because the handler reads only values that stay fixed after set-up.
    server.route(longPath, [this, longToken](const RecordedRequest&) {
        return CannedResponse::text(200, captchaJson(longToken, base64(pictureA)));
    });
    g_szUrlCaptcha = server.url(longPath);
    auto form = openRegister();
    EXPECT_EQ(form->getCaptchaView()->getVerify(), longToken);
    tap(part(*form, "btnChange"));
    waitForReplies();
    const auto fetches = requestsTo(longPath);
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[0].target, longPath + "?length=3&height=38&width=90&verify=");
    EXPECT_EQ(fetches[1].target, longPath + "?length=3&height=38&width=90&verify=" + longToken);
}

TEST_F(RegisterTest, EachRegisterReplyGivesItsMessageOrItsSession) {
    struct Case {
        const char* what;
        CannedResponse reply;
        std::string message;  // empty: registered
        bool newCaptcha;
    };
    // Only a JSON object with a non-zero numeric AccountID counts as registered; the rows before
    // it vary one thing at a time and most carry a cookie, to show that a rejected success leaves
    // no session behind. The plain-text 200 is the one failure that keeps the current captcha.
    const std::vector<Case> cases = {
        {"empty body", CannedResponse::text(200, ""), "Đăng ký không thành công", true},
        {"empty error body", CannedResponse::text(500, ""), "Đăng ký không thành công", true},
        {"portal's refusal", CannedResponse::text(409, "Tên tài khoản đã tồn tại."),
         "Tên tài khoản đã tồn tại.", true},
        // Unlike the login form, registration shows a long refusal as sent too.
        {"long refusal", CannedResponse::text(502, std::string(2000, 'x')), std::string(2000, 'x'), true},
        {"good reply not JSON", CannedResponse::text(200, "Hệ thống bảo trì"), "Hệ thống bảo trì", false},
        // A success that names no account registered nobody to play as.
        {"empty object", withCookie(200, "{}"), "Đăng ký không thành công", true},
        {"no id", withCookie(200, R"({"UserName":"NguyenVan","TotalBit":5000})"), "Đăng ký không thành công",
         true},
        {"id 0", withCookie(200, R"({"AccountID":0,"UserName":"NguyenVan"})"), "Đăng ký không thành công",
         true},
        {"id as text", withCookie(200, R"({"AccountID":"77"})"), "Đăng ký không thành công", true},
        {"JSON array", withCookie(200, R"([77])"), "Đăng ký không thành công", true},
        {"registered",
         withCookie(200, R"({"AccountID":77,"UserName":"NguyenVan","TotalBit":5000,"TotalBac":9})"), "",
         false},
    };
    for (const auto& c : cases) {
        // Everything a registration writes is reset for each row, so the checks for failures show
        // that this reply wrote nothing, and those for the success that it wrote it all.
        g_strCookie.clear();
        g_nMyAccountId = 0;
        engine::StoredSettings::instance().setString(stored::kUsername, "");
        bridgeMessages->clear();
        registerCodes.clear();
        answerRegister(c.reply);
        auto form = openRegister();
        // The captcha count runs on across the rows, so a fresh captcha always has a token
        // different from this one.
        const std::string verifyBefore = form->getCaptchaView()->getVerify();
        type(*form, "NguyenVan", "matkhau1", "matkhau1", "123");
        tap(part(*form, "btnDangKy"));
        // The spinner is gone as soon as the reply is in, even while a fresh captcha loads.
        engine::MainQueue::instance().drain();
        waitForReplies();
        if (c.message.empty()) {
            EXPECT_THAT(registerCodes, ElementsAre("1")) << c.what;
            EXPECT_EQ(form->getParent(), nullptr) << c.what;
            EXPECT_EQ(g_strCookie, " .ASPXAUTH=ck-dk77");
            EXPECT_EQ(g_nMyAccountId, 77);
            EXPECT_EQ(g_szUserName, "NguyenVan");
            EXPECT_EQ(g_lTotalBit, 5000);
            EXPECT_EQ(g_lTotalBac, 9);
            EXPECT_EQ(engine::StoredSettings::instance().getString(stored::kUsername), "NguyenVan");
            // The name is stored as a plain setting but the password is read back through
            // getSecret.
            EXPECT_EQ(engine::StoredSettings::instance().getSecret(stored::kPassword), "matkhau1");
            ASSERT_EQ(bridgeMessages->messages().size(), 1u);
            EXPECT_EQ(bridgeMessages->messages()[0].name, "appTracking");
            EXPECT_EQ(bridgeMessages->messages()[0].values,
                      (engine::BridgeValues{
                          {"eventName", "ĐĂNG KÝ"}, {"eventType", 0}, {"value", 0}, {"opt", ""}}));
            // The form has already left the scene on success, so the removal at the end of the
            // loop is for the failures only.
            continue;
        }
        EXPECT_THAT(registerCodes, IsEmpty()) << c.what;
        EXPECT_NE(form->getParent(), nullptr) << c.what;
        EXPECT_EQ(dialogCount(*form), 1) << c.what;
        EXPECT_THAT(dialogTexts(*form), testing::Contains(c.message)) << c.what;
        EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr) << c.what;
        EXPECT_EQ(form->getCaptchaView()->getVerify() != verifyBefore, c.newCaptcha) << c.what;
        EXPECT_EQ(form->getUserNameBox()->getText(), "NguyenVan") << c.what;
        EXPECT_EQ(g_strCookie, "") << c.what;
        EXPECT_EQ(g_nMyAccountId, 0) << c.what;
        EXPECT_EQ(engine::StoredSettings::instance().getString(stored::kUsername), "") << c.what;
        EXPECT_THAT(bridgeMessages->messages(), IsEmpty()) << c.what;
        form->removeFromParent();
        // A removed form is released at the end of a frame, so one frame is run before the next
        // row opens its own.
        testsupport::advance(1.0 / 60.0);
    }
}

TEST_F(RegisterTest, EachCaptchaReplyGivesItsMessageAndKeepsTheOldOneOnFailure) {
    struct Case {
        const char* what;
        CannedResponse reply;
        std::string message;  // empty: nothing shown
        bool replaced;
    };
    // An empty body or a refusal is shown to the player; a reply that cannot be used as a captcha
    // is passed over silently. In the "not a picture" row a new token does arrive, yet it must not
    // be taken: token and picture change together or not at all, or the player would type the code
    // of one picture against the token of another.
    const std::vector<Case> cases = {
        {"empty body", CannedResponse::text(200, ""), "Lấy dữ liệu không thành công", false},
        {"refusal", CannedResponse::text(429, "Thử lại sau ít phút."), "Thử lại sau ít phút.", false},
        {"not JSON", CannedResponse::text(200, "<html>"), "", false},
        {"one string", CannedResponse::text(200, R"(["tok-x"])"), "", false},
        {"not a picture", CannedResponse::text(200, captchaJson("tok-x", base64("khong phai anh"))), "",
         false},
        {"unbroken picture", CannedResponse::text(200, captchaJson("tok-x", base64(pictureB))), "", true},
    };
    for (const auto& c : cases) {
        // The numbered captchas must be back before the form opens, so that it starts from picture
        // A, and the row's reply is set only after that. Otherwise the previous row's reply would
        // answer the opening fetch.
        answerCaptcha(std::nullopt);
        auto form = openRegister();
        const std::string verifyBefore = form->getCaptchaView()->getVerify();
        const int widthBefore = shownPictureWidth(*form);
        ASSERT_EQ(widthBefore, pictureWidth(pictureA));
        answerCaptcha(c.reply);
        tap(part(*form, "btnChange"));
        waitForReplies();
        EXPECT_EQ(form->getChildByTag(kTagLoading), nullptr) << c.what;
        EXPECT_EQ(dialogCount(*form), c.message.empty() ? 0 : 1) << c.what;
        if (!c.message.empty()) {
            EXPECT_THAT(dialogTexts(*form), testing::Contains(c.message)) << c.what;
        }
        EXPECT_EQ(form->getCaptchaView()->getVerify(), c.replaced ? "tok-x" : verifyBefore) << c.what;
        EXPECT_EQ(shownPictureWidth(*form), c.replaced ? pictureWidth(pictureB) : widthBefore) << c.what;
        // Holds for the replaced picture too: the new sprite takes the old one's place instead of
        // being laid over it.
        EXPECT_EQ(spriteCount(*form), 1) << c.what;
        form->removeFromParent();
        testsupport::advance(1.0 / 60.0);
    }
}

TEST_F(RegisterTest, CloseHandsBackTwo) {
    auto form = openRegister();
    // Drops whatever was recorded while opening, so the count below is for the close button alone.
    sounds->clear();
    tap(part(*form, "btnClose"));
    // The listener tells the outcomes apart by this text: "1" is a completed registration, "2" a
    // form closed without one.
    EXPECT_THAT(registerCodes, ElementsAre("2"));
    EXPECT_EQ(form->getParent(), nullptr);
    EXPECT_EQ(sounds->effects().size(), 1u);
    EXPECT_THAT(requestsTo(kRegisterPath), IsEmpty());
}

TEST_F(RegisterTest, RepliesForARemovedFormAreDropped) {
    server.route(kRegisterPath, [](const RecordedRequest&) {
        // The delay keeps the reply on its way until the form is gone. It is a valid registration
        // with id 42, so if it were still handled the globals, the settings and the event list
        // would all change.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return withCookie(200, R"({"AccountID":42,"UserName":"x"})");
    });
    {
        // The inner scope ends the test's own hold on the form. Without it the form would live on
        // through this pointer and the replies would find it still there.
        auto form = openRegister();
        type(*form, "NguyenVan", "matkhau", "matkhau", "123");
        tap(part(*form, "btnDangKy"));
        // The waiting dialog covers the button now; the handler is what a tap would run.
        weakClick(*form, &DangKyLayer::touchRefreshCaptcha)(nullptr, engine::ui::TouchPhase::Ended);
        form->removeFromParent();
    }
    testsupport::advance(1.0 / 60.0);  // the removed form is released at the end of the frame
    waitForReplies();
    // Shows that the request really was sent, so the empty results below come from a dropped reply
    // and not from a tap that did nothing.
    EXPECT_EQ(requestsTo(kRegisterPath).size(), 1u);
    EXPECT_THAT(registerCodes, IsEmpty());
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_EQ(g_strCookie, "");
    // The fallback "absent" comes back only when nothing is stored; an empty name written by the
    // form would be told apart from it.
    EXPECT_EQ(engine::StoredSettings::instance().getString(stored::kUsername, "absent"), "absent");
    EXPECT_THAT(bridgeMessages->messages(), IsEmpty());
}

TEST_F(RegisterTest, TheLogCarriesNeitherPasswordNorCookie) {
    // The reply repeats the password, so a log line with the response body would be caught as well
    // as one with the request.
    answerRegister(withCookie(200, R"({"AccountID":42,"UserName":"NguyenVan","Password":"matkhau-rieng"})"));
    auto form = openRegister();
    type(*form, "NguyenVan", "matkhau-rieng", "matkhau-rieng", "123");
    tap(part(*form, "btnDangKy"));
    waitForReplies();
    ASSERT_THAT(registerCodes, ElementsAre("1"));
    const auto lines = logLines();
    // With no lines the loop below would pass without checking anything. The registration is
    // asserted first for the same reason: the whole path must have run.
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        for (const std::string& secret : {std::string("matkhau-rieng"), std::string("ck-dk77")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(RegisterTest, LooksFinishedAtTheDesignSize) {
    g_bNewVersion = true;
    auto form = openRegister();
    form->getUserNameBox()->setText("NguyenVan");
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    // The frame has to be drawn before the screenshot and the pixel reads, which look at its
    // result.
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/register_layer.png"));
    auto pixelAt = [&](const engine::Node& node) {
        const auto size = node.getContentSize();
        // Samples near the right end at half height. World y counts up from the bottom and the
        // pixel rows down from the top, hence the flip: in a frame 640 high, y = 100 is row 539.
        const engine::Vec2 at = node.convertToWorldSpace(engine::Vec2(size.width * 0.9f, size.height / 2));
        return renderer->readPixel(static_cast<int>(at.x),
                                   renderer->getFrameHeight() - 1 - static_cast<int>(at.y));
    };
    // The light boxes stand where their placeholders were, on the dark form.
    for (const auto* box : {form->getUserNameBox().get(), form->getPasswordBox().get(),
                            form->getRepeatBox().get(), form->getCaptchaView()->getEntryBox().get()}) {
        const auto pixel = pixelAt(*box);
        // The three channels add up to at most 765, so more than 600 means an average above 200
        // per channel; the panel's limit of 400 is an average of about 133.
        EXPECT_GT(pixel.r + pixel.g + pixel.b, 600);
    }
    const auto panel = pixelAt(part(*form, "LayoutDangKy"));
    EXPECT_LT(panel.r + panel.g + panel.b, 400);
}

}  // namespace
