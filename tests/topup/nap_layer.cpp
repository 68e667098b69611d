// The top-up form headless, against a loopback portal that answers the card top-up and the account
// information as each test asks (and can hold a reply back until the test lets it go), with the
// bridge and the sounds recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Events.h"
#include "engine/base/MainQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "support/ScreenTest.h"
#include "topup/NapLayer.h"

namespace {

using engine::BridgeValues;
using engine::Color3B;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;
using Flag = engine::ui::EditBox::InputFlag;

// Both paths serve twice: the loopback server answers on them, and SetUp writes them into the
// configuration, from which the form has to take them.
constexpr const char* kTopupPath = "/api/Payment/TopupCard";
constexpr const char* kAccInfoPath = "/api/Account/GetAccountInfo";
constexpr const char* kIncomplete = "Bạn chưa nhập đầy đủ thông tin!";
constexpr const char* kFailed = "Nạp thẻ không thành công. Bạn vui lòng thử lại.";
constexpr const char* kClick = "sound/button_click.mp3";
constexpr Color3B kWhite{255, 255, 255};
constexpr Color3B kGrey{128, 128, 128};

// A reply the portal keeps until the test opens the gate.
class Gate {
public:
    // Holds back only the replies that reach pass() afterwards.
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open() {
        {
            // The lock ends with this block, before the waiting threads are woken, so they can
            // take the mutex at once.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(m_mutex);
        // The condition is tested before waiting and after each wake-up, so an open gate lets a
        // reply through at once and a spurious wake-up does not.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Open from the start, so only the tests that hold a reply back need to touch the gate.
    bool m_open = true;
};

// Runs the form in a scene against a server whose replies the test sets. The test thread changes
// the replies while the server reads them, so m_mutex guards both. The gates are separate, so that
// a test can stop the exchange before the card's reply or before the balance's.
class NapLayerTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        server.route(kTopupPath, [this](const RecordedRequest&) {
            // The gate is passed before m_mutex is taken. The other way round, a held reply would
            // keep the mutex and block answerTopup and answerAccInfo. It also means that the reply
            // is read when the gate opens, not when the request came in.
            m_topupGate.pass();
            std::lock_guard lock(m_mutex);
            return m_topupReply;
        });
        server.route(kAccInfoPath, [this](const RecordedRequest&) {
            m_accInfoGate.pass();
            std::lock_guard lock(m_mutex);
            return m_accInfoReply;
        });
        // Gives {"topup":"/api/Payment/TopupCard","accInfo":"/api/Account/GetAccountInfo"}. It has
        // to be parsed before a form sends anything.
        const std::string config =
            std::string(R"({"topup":")") + kTopupPath + R"(","accInfo":")" + kAccInfoPath + "\"}";
        g_rpDocumentInfo.Parse(config.c_str());
        g_szUserName = "lan99";
        // This number comes back in the card query as _accountid and at the end of the SMS texts.
        g_nMyAccountId = 4321;
        // The leading space is kept on purpose by the header check further down.
        g_strCookie = " VSID=ck-9";
        g_lTotalBit = 1000;
    }

    void TearDown() override {
        // A server thread still waiting at a closed gate would never finish its reply, so both are
        // opened before the base class tears down. This also covers tests that stopped early at a
        // failed ASSERT.
        m_topupGate.open();
        m_accInfoGate.open();
        ScreenTest::TearDown();
    }

    void answerTopup(CannedResponse reply) {
        // Replaces the reply for all later requests, until it is set again.
        std::lock_guard lock(m_mutex);
        m_topupReply = std::move(reply);
    }
    void answerAccInfo(CannedResponse reply) {
        std::lock_guard lock(m_mutex);
        m_accInfoReply = std::move(reply);
    }

    std::shared_ptr<NapLayer> open() {
        auto form = NapLayer::create();
        // The scene shares ownership with the returned pointer, so a test that wants the form
        // destroyed must both remove it and drop its own pointer.
        scene->addChild(form, 100);
        return form;
    }

    // Types a card and taps "btnNapCrad".
    static void sendCard(NapLayer& form, const std::string& serial, const std::string& pin,
                         const std::string& email = "") {
        form.getSerialBox()->setText(serial);
        form.getCodeBox()->setText(pin);
        // Set even when it is empty, so no address stays from an earlier call on the same form.
        form.getEmailBox()->setText(email);
        tap(widget(form, "btnNapCrad"));
    }

    // Takes what the network delivers until `done`; false after 10 s of real time.
    static bool deliverUntil(const std::function<bool()>& done) {
        // Uses the real clock, because the server answers on its own threads and does not follow
        // the test's simulated time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Replies take effect only when the main queue is drained, here on the test thread.
            // This lets a test stop at a state in the middle of the exchange, such as a credit
            // shown while the balance is still held back.
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Returns copies in the order they were sent, so the result stays valid after bridgeMessages
    // is cleared.
    std::vector<engine::RecordingBridgeBackend::Message> sent(const std::string& name) const {
        std::vector<engine::RecordingBridgeBackend::Message> found;
        for (const auto& message : bridgeMessages->messages())
            if (message.name == name) found.push_back(message);
        return found;
    }

    static std::string text(const engine::Node& form, const std::string& name) {
        // The cast to a reference throws if the widget is not a text, which fails the test instead
        // of reading a wrong object.
        return dynamic_cast<engine::ui::Text&>(widget(form, name)).getString();
    }

    Gate m_topupGate;
    Gate m_accInfoGate;

private:
    std::mutex m_mutex;
    // Unless a test says otherwise, a card is refused with amount 0, and the account reply repeats
    // the balance that SetUp put in g_lTotalBit.
    CannedResponse m_topupReply = CannedResponse::text(200, R"({"amount":0})");
    CannedResponse m_accInfoReply = CannedResponse::text(200, R"({"TotalBit":1000})");
};

// ---- building, tabs and choices ---------------------------------------------------------------

TEST_F(NapLayerTest, BuildsItsBoxesOverTheirPlaceholdersWithTheCardTabShown) {
    auto form = open();
    struct Box {
        const engine::ui::EditBox* box;
        const char* image;
        const char* placeholder;
        int maxLength;
    } boxes[] = {
        {form->getSerialBox().get(), "imgSerial", "Serial", 20},
        {form->getCodeBox().get(), "imgMaThe", "Mã thẻ", 18},
        {form->getEmailBox().get(), "imgEmail", "nhập Email nhằm bảo vệ TK (tuỳ chọn)", 0},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.placeholder);
        ASSERT_NE(b.box, nullptr);
        const auto& image = widget(*form, b.image);
        // The layout's image only marks the place: the edit box takes over its size, position and
        // parent, and the image is hidden so that the two are not drawn on top of each other.
        EXPECT_FALSE(image.isVisible());
        EXPECT_EQ(b.box->getContentSize(), image.getContentSize());
        EXPECT_EQ(b.box->getPosition(), image.getPosition());
        EXPECT_EQ(b.box->getParent(), image.getParent());
        EXPECT_EQ(b.box->getPlaceholder(), b.placeholder);
        EXPECT_EQ(b.box->getMaxLength(), b.maxLength);
        EXPECT_EQ(b.box->getInputFlag(), Flag::Sensitive);
        EXPECT_EQ(b.box->getInputMode(), engine::ui::EditBox::InputMode::SingleLine);
        EXPECT_EQ(b.box->getReturnType(), engine::ui::EditBox::ReturnType::Done);
        EXPECT_EQ(b.box->getBackground(), "popup/edtNap.png");
        EXPECT_EQ(b.box->getFontName(), "fonts/UTM Swiss Condensed.ttf");
        EXPECT_EQ(b.box->getFontSize(), 23);
        EXPECT_EQ(b.box->getFontColor(), (Color3B{0, 0, 0}));
        EXPECT_TRUE(b.box->getText().empty());
    }
    EXPECT_EQ(widget(*form, "btnNapThe").getTag(), NapLayer::kTagCardTab);
    EXPECT_EQ(widget(*form, "btnNapSMS").getTag(), NapLayer::kTagSmsTab);
    EXPECT_TRUE(widget(*form, "btnNapThe").isBright());
    EXPECT_FALSE(widget(*form, "btnNapSMS").isBright());
    EXPECT_TRUE(widget(*form, "pnlNapCard").isVisible());
    EXPECT_FALSE(widget(*form, "pnlNapSms").isVisible());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(widget(*form, "btn" + std::to_string(i)).getTag(), i);
        EXPECT_EQ(widget(*form, "btnSms" + std::to_string(i)).getTag(), i);
        // The choices are marked in different ways. The chosen SMS operator is white among grey
        // ones, and the chosen card type has the one bright mark.
        EXPECT_EQ(widget(*form, "btnSms" + std::to_string(i)).getColor(), i == 1 ? kWhite : kGrey) << i;
        EXPECT_EQ(widget(*form, "btnS" + std::to_string(i)).isBright(), i == 1) << i;
    }
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(widget(*form, "lbMG" + std::to_string(i)).getTag(), i);
        EXPECT_TRUE(widget(*form, "lbMG" + std::to_string(i)).isTouchEnabled());
        // Here it is the other way round: the chosen amount is the plate that is not bright.
        EXPECT_EQ(widget(*form, "btnMG" + std::to_string(i)).isBright(), i != 1) << i;
    }
    // The first amount is chosen at the start: 10000 gives 4000 KNB.
    EXPECT_EQ(text(*form, "lbMoney"), "4.000 KNB");
    EXPECT_EQ(form->getCardType(), "VIETTEL");
    EXPECT_EQ(form->getSmsOperator(), 1);
    EXPECT_EQ(form->getSmsAmount(), 10000);
}

TEST_F(NapLayerTest, TheTabsSwitchPanelsBoxesAndBrightnessWithoutAClick) {
    auto form = open();
    // The order taps a tab that is already chosen, which must change nothing, and then goes both
    // ways more than once.
    for (const char* tab : {"btnNapSMS", "btnNapSMS", "btnNapThe", "btnNapSMS", "btnNapThe"}) {
        SCOPED_TRACE(tab);
        tap(widget(*form, tab));
        const bool card = std::string(tab) == "btnNapThe";
        EXPECT_EQ(widget(*form, "pnlNapCard").isVisible(), card);
        // The boxes are checked apart from the panel, so that none stays on the screen after its
        // tab is left.
        EXPECT_EQ(form->getSerialBox()->isVisible(), card);
        EXPECT_EQ(form->getCodeBox()->isVisible(), card);
        EXPECT_EQ(form->getEmailBox()->isVisible(), card);
        EXPECT_EQ(widget(*form, "btnNapThe").isBright(), card);
        EXPECT_EQ(widget(*form, "pnlNapSms").isVisible(), !card);
        EXPECT_EQ(widget(*form, "btnNapSMS").isBright(), !card);
    }
    EXPECT_THAT(sounds->effects(), IsEmpty());
}

TEST_F(NapLayerTest, ACardTypeButtonChoosesItsTypeAndBrightensOnlyItsMark) {
    auto form = open();
    // The first type is the choice a new form starts with, so it is tapped only after others,
    // where a button that does nothing would show.
    const struct {
        int button;
        const char* type;
    } cases[] = {{2, "VNP"}, {3, "VMS"}, {1, "VIETTEL"}, {3, "VMS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Cleared for each row, so that exactly one click can be expected.
        sounds->clear();
        tap(widget(*form, "btn" + std::to_string(c.button)));
        EXPECT_EQ(form->getCardType(), c.type);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(widget(*form, "btnS" + std::to_string(i)).isBright(), i == c.button) << i;
        EXPECT_THAT(sounds->effects(), ElementsAre(kClick));
    }
}

// ---- the SMS tab ------------------------------------------------------------------------------

TEST_F(NapLayerTest, TheFirstSmsWithoutAChoiceIsTheFirstOperatorsForTenThousand) {
    auto form = open();
    tap(widget(*form, "btnNapSMS"));
    tap(widget(*form, "btnNapSms"));
    const auto sms = sent("sendSMS");
    ASSERT_EQ(sms.size(), 1u);
    // With nothing chosen the form uses operator 1 and 10000. The key "phoneNumer" is spelled the
    // way the bridge message carries it.
    EXPECT_EQ(sms[0].values, (BridgeValues{{"phoneNumer", "9029"}, {"msg", "MW 10000 TAVO NAP 4321"}}));
    EXPECT_THAT(sounds->effects(), IsEmpty());
}

TEST_F(NapLayerTest, EveryOperatorAndAmountGivesItsTextAndItsKnb) {
    g_nMyAccountId = 123;
    const struct {
        int operatorButton, amountLabel;
        const char* text;
        const char* knb;
    } cases[] = {
        {1, 1, "MW 10000 TAVO NAP 123", "4.000 KNB"},  {1, 2, "MW 20000 TAVO NAP 123", "8.000 KNB"},
        {1, 3, "MW 30000 TAVO NAP 123", "12.000 KNB"}, {1, 4, "MW 50000 TAVO NAP 123", "20.000 KNB"},
        {2, 1, "MW TAVO NAP10 123", "4.000 KNB"},      {2, 2, "MW TAVO NAP20 123", "8.000 KNB"},
        {2, 3, "MW TAVO NAP30 123", "12.000 KNB"},     {2, 4, "MW TAVO NAP50 123", "20.000 KNB"},
        {3, 1, "MW TAVO NAP10 123", "4.000 KNB"},      {3, 2, "MW TAVO NAP20 123", "8.000 KNB"},
        {3, 3, "MW TAVO NAP30 123", "12.000 KNB"},     {3, 4, "MW TAVO NAP50 123", "20.000 KNB"},
    };
    // One form serves all twelve rows, so each choice must replace the one before. The fifth row,
    // for example, goes from operator 1 with 50000 to operator 2 with 10000.
    auto form = open();
    tap(widget(*form, "btnNapSMS"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sounds->clear();
        // Without this the messages of earlier rows would be counted below.
        bridgeMessages->clear();
        tap(widget(*form, "btnSms" + std::to_string(c.operatorButton)));
        EXPECT_THAT(sounds->effects(), ElementsAre(kClick)) << "the operator clicks";
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(widget(*form, "btnSms" + std::to_string(i)).getColor(),
                      i == c.operatorButton ? kWhite : kGrey)
                << i;
        tap(widget(*form, "lbMG" + std::to_string(c.amountLabel)));
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(widget(*form, "btnMG" + std::to_string(i)).isBright(), i != c.amountLabel) << i;
        EXPECT_EQ(text(*form, "lbMoney"), c.knb);
        tap(widget(*form, "btnNapSms"));
        // The sounds are not cleared since the operator's tap, so a single click here proves that
        // the two later taps made none.
        EXPECT_THAT(sounds->effects(), ElementsAre(kClick)) << "the amount and the send are silent";
        const auto sms = sent("sendSMS");
        ASSERT_EQ(sms.size(), 1u);
        EXPECT_EQ(sms[0].values, (BridgeValues{{"phoneNumer", "9029"}, {"msg", c.text}}));
        // Buttons 2 and 3 share one syntax, so the form keeps 2 for both, while the colour still
        // marks the button that was tapped.
        EXPECT_EQ(form->getSmsOperator(), c.operatorButton == 3 ? 2 : c.operatorButton);
    }
    // Sending an SMS must not touch the card top-up.
    EXPECT_TRUE(requestsTo(kTopupPath).empty());
}

TEST_F(NapLayerTest, SmsTextsOfTheTwoSyntaxes) {
    // Operator 1 gets the full amount, operator 2 the amount in whole thousands with the rest cut
    // off: 10999 gives 10 and 999 gives 0. Neither the amount nor the account number is checked
    // for range, so account 0 is written as it is.
    const struct {
        int smsOperator, amount, account;
        const char* text;
    } cases[] = {
        {1, 10000, 123, "MW 10000 TAVO NAP 123"}, {2, 10000, 123, "MW TAVO NAP10 123"},
        {2, 50000, 7, "MW TAVO NAP50 7"},         {2, 10999, 1, "MW TAVO NAP10 1"},
        {1, 30000, 0, "MW 30000 TAVO NAP 0"},     {2, 999, 5, "MW TAVO NAP0 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NapLayer::smsText(c.smsOperator, c.amount, c.account), c.text);
}

// ---- the card request -------------------------------------------------------------------------

TEST_F(NapLayerTest, TheCardRequestCarriesItsNineValuesInOrderPercentEncoded) {
    // The first row is plain. In the second, an "&" left as it is would end the code early and
    // start another _accountid, and a bare "+" could be read as a space; letters outside ASCII go
    // out as their UTF-8 bytes. In the third, the characters - _ . ~ stay unescaped, while # ? and
    // / do not.
    const struct {
        int typeButton;
        std::string serial, pin, email, userName;
        int account;
        std::string query;
    } cases[] = {
        {1, "10000000002", "222222222222", "", "lan99", 4321,
         "_card_type=VIETTEL&_card_seri=10000000002&_card_pin=222222222222&_uname=lan99&_email=&_captcha=&"
         "_verify=&_accountid=4321&_platformId=1"},
        {2, "2000 0001", "33&_accountid=1", "a+b@c.vn", "Người Thử", 77,
         "_card_type=VNP&_card_seri=2000%200001&_card_pin=33%26_accountid%3D1&_uname=Ng%C6%B0%E1%BB%9Di%20Th%"
         "E1%BB%AD&"
         "_email=a%2Bb%40c.vn&_captcha=&_verify=&_accountid=77&_platformId=1"},
        {3, "x-y_z.~", "#?/", "lan@vantor.vn", "a b", 5,
         "_card_type=VMS&_card_seri=x-y_z.~&_card_pin=%23%3F%2F&_uname=a%20b&_email=lan%40vantor.vn&_captcha="
         "&"
         "_verify=&_accountid=5&_platformId=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The name and account are set before the form is made, so the row holds whether they are
        // read at opening or at sending.
        g_szUserName = c.userName;
        g_nMyAccountId = c.account;
        auto form = open();
        tap(widget(*form, "btn" + std::to_string(c.typeButton)));
        // The server keeps the requests of all rows, so the new one is found by the growth of the
        // list.
        const size_t before = requestsTo(kTopupPath).size();
        sendCard(*form, c.serial, c.pin, c.email);
        // The waiting dialog has to be up as soon as the card is sent, before any reply is taken.
        EXPECT_TRUE(isLoading(*form));
        waitForReplies();
        const auto requests = requestsTo(kTopupPath);
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, std::string(kTopupPath) + "?" + c.query);
        // One space comes from the header line and the second from the start of g_strCookie.
        EXPECT_THAT(request.headerLines, testing::Contains("Cookie:  VSID=ck-9"));
        EXPECT_THAT(request.headerLines, testing::Contains("X-Qorv-API-Key:1"));
        form->removeFromParent();
    }
    // The card's code never reaches the log.
    for (const auto& line : logLines()) {
        // Searches for the code of the first row as typed and, below, for the start of the second
        // row's code in its encoded form, as it would look in a logged address.
        EXPECT_EQ(line.find("222222222222"), std::string::npos) << line;
        EXPECT_EQ(line.find("33%26"), std::string::npos) << line;
    }
}

TEST_F(NapLayerTest, AMissingSerialOrCodeIsToldAndSendsNothing) {
    const struct {
        const char* serial;
        const char* pin;
    } cases[] = {{"", "222222222222"}, {"10000000002", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + "/" + c.pin);
        auto form = open();
        // The e-mail is filled in to show that it does not make up for a missing serial or code.
        sendCard(*form, c.serial, c.pin, "lan@vantor.vn");
        EXPECT_THAT(messageTexts(*form), testing::Contains(kIncomplete));
        EXPECT_FALSE(isLoading(*form));
        EXPECT_THAT(sounds->effects(), IsEmpty());
        form->removeFromParent();
    }
    // Gives a request sent by mistake the time to arrive before the list is expected to be empty.
    waitForReplies();
    EXPECT_TRUE(requestsTo(kTopupPath).empty());
}

// ---- the replies --------------------------------------------------------------------------------

TEST_F(NapLayerTest, EachTopupReplyEndsInItsMessageAndBalance) {
    // Only a positive whole number in "amount" is a credit; a negative, a fraction, a text or a
    // missing amount is a refusal. A refusal shows the description if it is a text that is not
    // empty, and the general message otherwise. An empty body or a 500 status adds no message to
    // the form, even if the body names an amount.
    const struct {
        const char* what;
        CannedResponse reply;
        std::vector<std::string> messages;
        int credited;  // 0: the balance is not asked for
    } cases[] = {
        {"credited",
         CannedResponse::text(200, R"({"amount":10000})"),
         {"Nạp KNB thành công, tài khoản của bạn có thêm: 10.000 KNB"},
         10000},
        {"a thousand",
         CannedResponse::text(200, R"({"amount":1000})"),
         {"Nạp KNB thành công, tài khoản của bạn có thêm: 1.000 KNB"},
         1000},
        {"below a thousand",
         CannedResponse::text(200, R"({"amount":999})"),
         {"Nạp KNB thành công, tài khoản của bạn có thêm: 999 KNB"},
         999},
        {"refused with a reason",
         CannedResponse::text(200, R"({"amount":0,"description":"Thẻ đã được sử dụng."})"),
         {"Thẻ đã được sử dụng."},
         0},
        {"refused with a number",
         CannedResponse::text(200, R"({"amount":0,"description":12})"),
         {kFailed},
         0},
        {"refused with an empty reason",
         CannedResponse::text(200, R"({"amount":0,"description":""})"),
         {kFailed},
         0},
        {"negative", CannedResponse::text(200, R"({"amount":-5,"description":"Không"})"), {"Không"}, 0},
        {"a fraction", CannedResponse::text(200, R"({"amount":5.5})"), {kFailed}, 0},
        {"an amount as text", CannedResponse::text(200, R"({"amount":"10000"})"), {kFailed}, 0},
        {"no amount", CannedResponse::text(200, R"([10000])"), {kFailed}, 0},
        {"not JSON", CannedResponse::text(200, "<html>"), {kFailed}, 0},
        {"empty body", CannedResponse::text(200, ""), {}, 0},
        {"server error", CannedResponse::text(500, R"({"amount":10000})"), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answerTopup(c.reply);
        // 777000 cannot come from adding the credit to the old balance (1000 + 10000 = 11000), so
        // it shows that the balance is taken from the account reply. TotalBac is sent with another
        // value than the global to show that it is ignored.
        answerAccInfo(CannedResponse::text(200, R"({"TotalBit":777000,"TotalBac":5})"));
        g_lTotalBit = 1000;
        g_lTotalBac = 9;
        bridgeMessages->clear();
        const size_t asked = requestsTo(kAccInfoPath).size();
        auto form = open();
        // Chooses VMS, which the tracking message has to carry as "opt".
        tap(widget(*form, "btn3"));
        sendCard(*form, "30000000001", "444444444444");
        waitForReplies();
        // Counted as well as compared, since Contains would also pass with an extra message beside
        // the expected one.
        EXPECT_EQ(messageCount(*form), static_cast<int>(c.messages.size()));
        for (const auto& message : c.messages)
            EXPECT_THAT(messageTexts(*form), testing::Contains(message));
        EXPECT_FALSE(isLoading(*form));
        // The balance is asked for once after a credit and not at all after a refusal.
        EXPECT_EQ(requestsTo(kAccInfoPath).size(), asked + (c.credited ? 1 : 0));
        EXPECT_EQ(g_lTotalBit, c.credited ? 777000 : 1000);
        EXPECT_EQ(g_lTotalBac, 9) << "the Bac balance is not the form's";
        const auto tracking = sent("appTracking");
        if (c.credited) {
            ASSERT_EQ(tracking.size(), 1u);
            EXPECT_EQ(engine::valueOf(tracking[0].values, "eventName").text(), "NẠP BIT");
            EXPECT_EQ(engine::valueOf(tracking[0].values, "eventType").integer(), 1);
            // The value must travel as a number, not as its text.
            EXPECT_TRUE(engine::valueOf(tracking[0].values, "value").isInteger());
            EXPECT_EQ(engine::valueOf(tracking[0].values, "value").integer(), c.credited);
            EXPECT_EQ(engine::valueOf(tracking[0].values, "opt").text(), "VMS");
            EXPECT_EQ(tracking[0].values.size(), 4u);
        } else {
            EXPECT_TRUE(tracking.empty());
        }
        form->removeFromParent();
    }
}

TEST_F(NapLayerTest, TheWaitingDialogStaysOverTheCreditUntilTheBalanceIsKnown) {
    answerTopup(CannedResponse::text(200, R"({"amount":50000})"));
    answerAccInfo(CannedResponse::text(200, R"({"TotalBit":1050000})"));
    // Closed before the card is sent, so that the balance request is certain to be held.
    m_accInfoGate.close();
    auto form = open();
    sendCard(*form, "10000000002", "222222222222");
    ASSERT_TRUE(deliverUntil([&] { return messageCount(*form) == 1; }));
    EXPECT_THAT(messageTexts(*form),
                testing::Contains("Nạp KNB thành công, tài khoản của bạn có thêm: 50.000 KNB"));
    // The credit's message is already up, but the form stays covered while the balance is unknown,
    // and g_lTotalBit keeps its old value.
    EXPECT_TRUE(isLoading(*form));
    EXPECT_EQ(g_lTotalBit, 1000);
    m_accInfoGate.open();
    waitForReplies();
    EXPECT_FALSE(isLoading(*form));
    EXPECT_EQ(g_lTotalBit, 1050000);
    // The balance's arrival adds no second message.
    EXPECT_EQ(messageCount(*form), 1);
}

TEST_F(NapLayerTest, AnAccountReplyThatIsNotJsonOrFailedLeavesTheBalance) {
    // The first row is a good reply, which shows that the balance does change when it can; in the
    // others it has to stay at 1000.
    const struct {
        CannedResponse reply;
        int64_t balance;
    } cases[] = {
        {CannedResponse::text(200, R"({"TotalBit":250000})"), 250000},
        {CannedResponse::text(200, "not json"), 1000},
        {CannedResponse::text(200, ""), 1000},
        {CannedResponse::text(503, R"({"TotalBit":9})"), 1000},
    };
    answerTopup(CannedResponse::text(200, R"({"amount":10000})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        // Without the reset the 250000 of the first row would carry over into the next ones.
        g_lTotalBit = 1000;
        answerAccInfo(c.reply);
        auto form = open();
        sendCard(*form, "10000000001", "111111111111");
        waitForReplies();
        EXPECT_FALSE(isLoading(*form));
        EXPECT_EQ(g_lTotalBit, c.balance);
        // Only the credit's message is there: a failed balance request is not told to the player.
        EXPECT_EQ(messageCount(*form), 1);
        form->removeFromParent();
    }
}

TEST_F(NapLayerTest, RepliesAfterTheFormClosedAreDropped) {
    // The waiting dialog covers the form, so it goes with its opener (the slot screen left, the
    // session ended): first before the card's reply, then before the balance's.
    answerTopup(CannedResponse::text(200, R"({"amount":10000})"));
    answerAccInfo(CannedResponse::text(200, R"({"TotalBit":99})"));
    m_topupGate.close();
    auto form = open();
    std::weak_ptr<NapLayer> gone = form;
    sendCard(*form, "10000000001", "111111111111");
    // Waits until the card request has reached the server, so that the form is closed with its
    // reply really on the way.
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
    form->removeFromParent();
    // Drops the test's own pointer; otherwise the form would live on and the check below would say
    // nothing.
    form.reset();
    testsupport::advance(1.0 / 60.0);
    // Shows that the request under way does not keep the form alive.
    EXPECT_TRUE(gone.expired());
    m_topupGate.open();
    waitForReplies();
    // The late reply is a credit, yet it must neither ask for the balance nor be tracked once its
    // form is gone.
    EXPECT_TRUE(requestsTo(kAccInfoPath).empty());
    EXPECT_TRUE(sent("appTracking").empty());

    // The second half holds the balance's reply instead, with the card's gate already open.
    m_accInfoGate.close();
    auto second = open();
    gone = second;
    sendCard(*second, "10000000001", "111111111111");
    // The credit's message marks the moment when the card's reply is done and only the balance is
    // outstanding.
    ASSERT_TRUE(deliverUntil([&] { return messageCount(*second) == 1; }));
    second->removeFromParent();
    second.reset();
    testsupport::advance(1.0 / 60.0);
    EXPECT_TRUE(gone.expired());
    m_accInfoGate.open();
    waitForReplies();
    // The held reply carried 99, so an unchanged 1000 shows that it was dropped.
    EXPECT_EQ(g_lTotalBit, 1000);
}

// ---- closing ------------------------------------------------------------------------------------

TEST_F(NapLayerTest, ClosingWithoutAnythingDoneRaisesEventPaymentOnceAndRemovesTheForm) {
    std::vector<std::string> heard;
    // Collects the data of each event, so comparing the list with a single entry checks both that
    // it was raised once and what it carried.
    engine::EventDispatcher::instance().addCustomEventListener(
        events::kEventPayment, [&](const engine::CustomEvent& event) { heard.emplace_back(event.data()); });
    auto form = open();
    tap(widget(*form, "btnClose"));
    EXPECT_EQ(heard, std::vector<std::string>{""});
    // The test still holds its pointer, so the form can be looked at after it has left the scene.
    EXPECT_EQ(form->getParent(), nullptr);
    EXPECT_THAT(sounds->effects(), ElementsAre(kClick));
    EXPECT_TRUE(bridgeMessages->messages().empty());
    // Any request that the closing set off would arrive during this wait and show in the list
    // below.
    waitForReplies();
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
