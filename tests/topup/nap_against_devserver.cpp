// The top-up form end to end against a vantor-devserver in this process: opened from the lobby and
// from the slot screen of a paid room, the seeded test cards credited once, the money conserved,
// an SMS carried by the desktop host to the server's SMS number, and a look at both tabs over the
// lobby.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/DottedNumber.h"
#include "desktop/DesktopHost.h"
#include "engine/host/Bridge.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "net/Http.h"
#include "net/JsonReader.h"
#include "slot/RodEvedLayer.h"
#include "tests/lobby/HomeAgainstDevServer.h"
#include "topup/NapLayer.h"

namespace {

using hometest::childOf;
using testing::Contains;

// Compared as a whole text with the messages on the form, so it must match the refusal exactly.
constexpr const char* kUsed = "Thẻ đã được sử dụng.";

// Builds the full success message, with the amount grouped by dots: 50000 becomes "50.000".
std::string credited(int64_t amount) {
    return "Nạp KNB thành công, tài khoản của bạn có thêm: " + formatDotted(amount) + " KNB";
}

// Drives the real screens against the server and reads the results from three places that must
// agree: the client's globals and labels, the player's account on the portal, and the server's
// totals over the whole run.
class NapAgainstDevServer : public HomeAgainstDevServer {
protected:
    struct Totals {
        // The tests want holdings equal to broughtIn, which shows that a top-up neither creates
        // nor loses money, and negativeWallets at 0.
        int64_t holdings = -1, broughtIn = -1, negativeWallets = -1;
    };

    void TearDown() override {
        // m_previousBridge is set only by useDesktopHost, so tests that keep the recording bridge
        // skip this. The old backend goes back before the base class tears down the rest.
        if (m_previousBridge) engine::Bridge::instance().setBackend(std::move(m_previousBridge));
        HomeAgainstDevServer::TearDown();
    }

    // The lobby with the player logged in and the first-start page closed.
    std::shared_ptr<HomeLayer> loggedIn(const std::string& name, const std::string& password) {
        auto home = openHome();
        closeStartPage(*home);
        tap(widget(*home, "btnLogin"));
        typeLogin(*home, name, password);
        return home;
    }

    // Taps the screen's top-up button; the form it opened.
    static std::shared_ptr<NapLayer> openForm(engine::Node& screen) {
        tap(widget(screen, "btnPayment"));
        auto form = childOf<NapLayer>(screen);
        // The form may be missing, so the layer order is checked only when there is one; callers
        // assert on the returned pointer themselves.
        if (form) {
            EXPECT_EQ(form->getLocalZOrder(), 100);
        }
        return form;
    }

    // Chooses the card type, types the card, sends it and takes the replies.
    void topUp(NapLayer& form, int typeButton, const std::string& serial, const std::string& pin) {
        // The buttons are numbered from 1 to 3, so typeButton 2 taps "btn2".
        tap(widget(form, "btn" + std::to_string(typeButton)));
        form.getSerialBox()->setText(serial);
        form.getCodeBox()->setText(pin);
        tap(widget(form, "btnNapCrad"));
        // A credit sets off a second request for the balance. The wait has to cover both, because
        // the waiting dialog is expected to be gone right after it.
        waitForReplies();
        EXPECT_FALSE(isLoading(form));
    }

    // Closes the message dialog over the form by its own button.
    static void closeMessage(NapLayer& form) {
        auto dialog = form.getChildByTag(kTagDialog);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(dialog, nullptr);
        tap(widget(*dialog, "btnClose"));
        ASSERT_EQ(form.getChildByTag(kTagDialog), nullptr);
    }

    // A JSON reply of the dev server, taken before it returns.
    std::string devText(const std::string& pathAndQuery, bool withCookie = false) {
        // Turns the asynchronous request into a plain return value: the callback fills the locals
        // while stepUntil keeps this function running. A reply that did not succeed leaves the
        // body empty.
        std::string body;
        bool done = false;
        Http::httpGet(
            [&](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
                done = true;
                if (response && response->succeeded()) body = response->body();
            },
            base() + pathAndQuery, "dev", withCookie ? Http::Cookie::Sent : Http::Cookie::None);
        EXPECT_TRUE(stepUntil([&] { return done; })) << pathAndQuery;
        return body;
    }

    Totals totals() {
        // Asked without the session cookie, unlike the account information below.
        const auto document = JsonReader::parse(devText("/dev/totals"));
        const JsonReader reply(document);
        return {reply.member("holdings").int64(), reply.member("broughtIn").int64(),
                reply.member("negativeWallets").int64()};
    }

    // The player's Bit balance as the portal holds it.
    int64_t serverBalance() {
        // The cookie tells the portal whose account is meant. Reading it from the server keeps the
        // check independent of g_lTotalBit, which the form writes itself.
        const auto document = JsonReader::parse(devText("/api/Account/GetAccountInfo", true));
        return JsonReader(document).member("TotalBit").int64();
    }

    // The desktop program's host in place of the recording one, with the settings the server writes.
    void useDesktopHost() {
        BuildSettings settings;
        std::string error;
        ASSERT_TRUE(parseBuildSettings(devServer->clientSettings(), settings, error)) << error;
        // Makes sure the messages will go to the server in this process before the host that sends
        // them is installed.
        ASSERT_EQ(settings.smsGateway, base() + "/dev/sms");
        // Keeping the returned backend holds it alive until TearDown puts it back.
        m_previousBridge = engine::Bridge::instance().setBackend(std::make_unique<DesktopHost>(settings));
    }

private:
    std::unique_ptr<engine::BridgeBackend> m_previousBridge;
};

TEST_F(NapAgainstDevServer, ATestCardTopsUpOnceAndTheLobbyShowsTheBalanceOfTheAccountReply) {
    auto home = loggedIn("demo1", "demo123");
    ASSERT_EQ(g_lTotalBit, 5000000);
    const Totals before = totals();
    ASSERT_EQ(before.holdings, before.broughtIn);
    auto form = openForm(*home);
    ASSERT_NE(form, nullptr);

    // The rows run in order on one form and one account, so each depends on those before it: a
    // card is credited once and refused the second time, and the same numbers under another card
    // type are not valid. The balance goes 5000000, 5050000 after the first card, and 5070000
    // after the fourth row.
    const struct {
        int typeButton;
        const char* serial;
        const char* pin;
        std::string message;
        int64_t balance;
    } cases[] = {
        {1, "10000000002", "222222222222", credited(50000), 5050000},
        {1, "10000000002", "222222222222", kUsed, 5050000},
        {3, "10000000002", "222222222222", "Thẻ không hợp lệ. Vui lòng kiểm tra lại serial và mã thẻ.",
         5050000},
        {2, "20000000001", "333333333333", credited(20000), 5070000},
        {2, "20000000001", "333333333333", kUsed, 5070000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Messages pile up over the whole test, so each row compares with the count taken just
        // before it.
        const size_t tracked = bridgeMessages->messages().size();
        topUp(*form, c.typeButton, c.serial, c.pin);
        EXPECT_THAT(messageTexts(*form), Contains(c.message));
        EXPECT_EQ(g_lTotalBit, c.balance);
        EXPECT_EQ(serverBalance(), c.balance);
        // rfind with position 0 tests for a prefix. Credits begin with "Nạp KNB" and refusals do
        // not, so only credits may add a tracking message.
        EXPECT_EQ(bridgeMessages->messages().size(), tracked + (c.message.rfind("Nạp KNB", 0) == 0 ? 1 : 0))
            << "one tracking message for each credit";
        closeMessage(*form);
    }
    // By now g_lTotalBit is 5070000, while the label still shows the balance from the login.
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "5.000.000") << "the lobby waits for the form to close";
    tap(widget(*form, "btnClose"));
    EXPECT_EQ(childOf<NapLayer>(*home), nullptr);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "5.070.000");

    const Totals after = totals();
    // Compared as a difference, so money already on the server does not matter: 50000 + 20000 =
    // 70000, and the three refused rows add nothing.
    EXPECT_EQ(after.broughtIn - before.broughtIn, 70000);
    EXPECT_EQ(after.holdings, after.broughtIn);
    EXPECT_EQ(after.negativeWallets, 0);
}

TEST_F(NapAgainstDevServer, TheSlotScreenOpensTheFormAndShowsTheNewBalanceWhenItCloses) {
    // Stands in for the lobby's way of making the slot scene and notes the test clock at each
    // call, so that the delay after the tap can be checked.
    HomeLayer::setSlotSceneFactory([this] {
        slotAskedAt.push_back(clock);
        return RodEvedLayer::createScene();
    });
    recordOpened();
    auto home = loggedIn("demo2", "demo123");
    tap(widget(*home, "btn3"));
    expectSlotOneSecondAfterOpened();
    // The slot screen is looked up in the running scene, because by now it has replaced the lobby
    // there.
    auto slot = childOf<RodEvedLayer>(*engine::Director::instance().runningScene());
    ASSERT_NE(slot, nullptr);
    // The room's join comes over the hub, not as an HTTP reply: wait for it and its waiting dialog.
    ASSERT_TRUE(
        stepUntil([&] { return labelText(*slot, "lblTotalStar") == "5.000.000" && !isLoading(*slot); }));

    auto form = openForm(*slot);
    ASSERT_NE(form, nullptr);
    topUp(*form, 3, "30000000001", "444444444444");
    EXPECT_THAT(messageTexts(*form), Contains(credited(100000)));
    // The card is worth 100000, so 5000000 becomes 5100000 in the global first and on the slot's
    // label only after the form closes.
    EXPECT_EQ(g_lTotalBit, 5100000);
    closeMessage(*form);
    tap(widget(*form, "btnClose"));
    EXPECT_EQ(childOf<NapLayer>(*slot), nullptr);
    EXPECT_EQ(labelText(*slot, "lblTotalStar"), "5.100.000");
    // With the form closed nothing may still listen for the payment event, or a later closing
    // could be answered by a leftover listener.
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventPayment), 0u);
    const Totals after = totals();
    EXPECT_EQ(after.holdings, after.broughtIn);
}

TEST_F(NapAgainstDevServer, AnSmsSentThroughTheDesktopHostCreditsTheAccountItNames) {
    // Installed before anything is sent, so that the messages leave through the desktop host and
    // not into the recording bridge.
    useDesktopHost();
    auto home = loggedIn("demo1", "demo123");
    const Totals before = totals();
    auto form = openForm(*home);
    ASSERT_NE(form, nullptr);
    tap(widget(*form, "btnNapSMS"));
    // The credits are 40 percent of the amounts the labels stand for: 10000 gives 4000, 50000
    // gives 20000 and 20000 gives 8000.
    const struct {
        int operatorButton, amountLabel;
        int64_t credit;
    } cases[] = {{1, 1, 4000}, {3, 4, 20000}, {2, 2, 8000}};
    // Starts from what the server holds and grows with each row, so a message credited twice or
    // not at all shows at its own row.
    int64_t expected = serverBalance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credit);
        tap(widget(*form, "btnSms" + std::to_string(c.operatorButton)));
        tap(widget(*form, "lbMG" + std::to_string(c.amountLabel)));
        tap(widget(*form, "btnNapSms"));
        // The host passes the SMS on over the network, so the balance may be read only once that
        // traffic is done.
        waitForReplies();
        expected += c.credit;
        EXPECT_EQ(serverBalance(), expected);
    }
    const auto lines = logLines();
    // This is the line of the second row: operator button 3 with amount label 4 gives "NAP50",
    // followed by the number of the account to credit.
    EXPECT_THAT(lines, Contains("host: sendSMS {msg: \"MW TAVO NAP50 " + std::to_string(g_nMyAccountId) +
                                "\", phoneNumer: \"9029\"}"));
    // One delivery for each row; fewer would mean that a message was sent but not taken.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "host: the SMS to 9029 was delivered"), 3);
    const Totals after = totals();
    // 4000 + 20000 + 8000 = 32000.
    EXPECT_EQ(after.broughtIn - before.broughtIn, 32000);
    EXPECT_EQ(after.holdings, after.broughtIn);
}

// ---- a look at the form ------------------------------------------------------------------------

// A widget the player reads or presses, and where it lies on the screen.
struct Shown {
    std::string name;
    engine::Rect box;
};

// Maps two opposite corners to the screen and orders them with min and abs, so the size stays
// positive even for a mirrored node. Two corners are enough as long as the node is not rotated.
engine::Rect worldBox(const engine::Node& node) {
    const auto size = node.getContentSize();
    const engine::Vec2 a = node.convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = node.convertToWorldSpace(engine::Vec2(size.width, size.height));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The visible texts, buttons and edit boxes below `node` (not the parts inside a button or a box).
void collectShown(const engine::Node& node, std::vector<Shown>& into) {
    // A hidden node ends the walk here, so the panel of the tab not chosen adds nothing, even
    // where its own children are marked visible.
    if (!node.isVisible()) return;
    const bool kind = dynamic_cast<const engine::ui::Text*>(&node) ||
                      dynamic_cast<const engine::ui::Button*>(&node) ||
                      dynamic_cast<const engine::ui::EditBox*>(&node);
    if (kind) {
        into.push_back({node.getName(), worldBox(node)});
        // Stops at the widget itself, so a button and the label inside it are not reported as
        // overlapping.
        return;
    }
    for (const auto& child : node.getChildren())
        collectShown(*child, into);
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict, so boxes that only share an edge do not overlap: one from 0 to
    // 10 and one from 10 to 20 are apart.
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

TEST_F(NapAgainstDevServer, BothTabsOverTheLobbyShowEveryTextAndButtonUncovered) {
    auto home = loggedIn("demo1", "demo123");
    auto form = openForm(*home);
    ASSERT_NE(form, nullptr);
    // The exact counts keep the loops below from passing on an empty or shortened list. A widget
    // added to a tab has to be counted here.
    const struct {
        const char* tab;
        const char* file;
        size_t count;
    } tabs[] = {{"btnNapThe", "/topup_card_tab.png", 18}, {"btnNapSMS", "/topup_sms_tab.png", 21}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        tap(widget(*form, t.tab));
        // Runs a frame after the tap, before the picture is drawn and the boxes are measured.
        frames(1.0 / 60.0);
        auto renderer = engine::Renderer::createHeadless();
        ASSERT_NE(renderer, nullptr);
        renderer->drawFrame();
        // The picture is for a person to look at; the test only checks that it could be written.
        EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + t.file));

        std::vector<Shown> shown;
        collectShown(*form, shown);
        EXPECT_EQ(shown.size(), t.count);
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto& a = shown[i];
            // The panel spans x from 190 to 1090, and nothing may start below y 50.
            EXPECT_GE(a.box.origin.x, 190) << a.name << " leaves the panel";
            EXPECT_LE(a.box.origin.x + a.box.size.width, 1090) << a.name << " leaves the panel";
            EXPECT_GE(a.box.origin.y, 50) << a.name << " leaves the panel";
            // Starting at i + 1 visits each pair once and never compares a widget with itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const auto& b = shown[j];
                // An amount's label lies on its own plate.
                const bool plate = a.name.rfind("btnMG", 0) == 0 && b.name == "lbMG" + a.name.substr(5);
                // Only a plate and the label with the same number may overlap: "btnMG3" goes with
                // "lbMG3". The test relies on the plate coming before its label in the walk.
                if (!plate) {
                    EXPECT_FALSE(overlap(a.box, b.box)) << a.name << " and " << b.name;
                }
            }
        }
    }
}

}  // namespace
