// The lobby's popups against a loopback portal: the gift-code form (its boxes and captcha, the
// request, every kind of reply, the one "EventGiftCode" it raises when it goes, a reply after it
// went) and the four information panels (titles, pages, the invitation through the host).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/lobby/PopupTest.h"

namespace popuptest {
namespace {

using testing::ElementsAre;

constexpr const char* kIncomplete = "Bạn chưa nhập đầy đủ thông tin!";

// The cast to a reference throws std::bad_cast when the named widget is no Text, so a layout that
// changes the widget's type fails the test instead of yielding some other string.
std::string textOf(const engine::Node& popup, const std::string& panel, const std::string& name) {
    return dynamic_cast<engine::ui::Text&>(PopupTest::in(popup, panel, name)).getString();
}

TEST_F(PopupTest, TheGiftCodeFormShowsItsPanelBoxesAndFirstCaptcha) {
    auto popup = open(PopupLayer::kTypeGiftCode);
    EXPECT_FALSE(widget(*popup, PopupLayer::kInfoPanel).isVisible());
    auto& panel = widget(*popup, PopupLayer::kGiftCodePanel);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isTouchEnabled());

    // What a box must take over from the layout and show itself. The gift code's maximum of 0
    // stands for no limit: the next test sends a code of 300 characters whole. The captcha's 3
    // agrees with the length=3 that its fetch asks for.
    struct Box {
        std::shared_ptr<engine::ui::EditBox> box;
        const char* placeholderImage;
        const char* placeholder;
        int maxLength;
    } boxes[] = {
        {popup->getGiftCodeBox(), "imgGiftCode", "Nhập GiftCode", 0},
        {popup->getCaptchaView()->getEntryBox(), "imgCaptcha", "Mã xác nhận", 3},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.placeholder);
        ASSERT_NE(b.box, nullptr);
        // The layout's image is a hidden template: the edit box takes its place, its size and its
        // parent. The parent is compared too because positions are relative to it, and equal
        // numbers under different parents would lie in different places.
        const auto& image = in(*popup, PopupLayer::kGiftCodePanel, b.placeholderImage);
        EXPECT_FALSE(image.isVisible());
        EXPECT_EQ(b.box->getPosition(), image.getPosition());
        EXPECT_EQ(b.box->getContentSize(), image.getContentSize());
        EXPECT_EQ(b.box->getParent(), image.getParent());
        EXPECT_EQ(b.box->getPlaceholder(), b.placeholder);
        EXPECT_EQ(b.box->getMaxLength(), b.maxLength);
        EXPECT_EQ(b.box->getInputFlag(), engine::ui::EditBox::InputFlag::Sensitive);
        EXPECT_EQ(b.box->getFontColor(), engine::Color3B::black());
    }
    // The captcha's place stays as the layout has it, the picture over it.
    const auto& placement = in(*popup, PopupLayer::kGiftCodePanel, "lbCaptcha");
    EXPECT_TRUE(placement.isVisible());
    const auto& image = popup->getCaptchaView()->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPosition(), placement.getPosition());
    EXPECT_EQ(popup->getCaptchaView()->getVerify(), "tok-1");
    // No wait is needed before counting, because the first captcha is already in when open()
    // returns. Later tests rely on this when they take captchaFetches() right after opening as
    // their starting count.
    const auto fetches = requestsTo(kCaptchaPath);
    ASSERT_EQ(fetches.size(), 1u);
    // With no earlier captcha there is no token to hand back, so verify is sent but stays empty.
    // The reload below fills it with tok-1.
    EXPECT_EQ(fetches[0].target, std::string(kCaptchaPath) + "?length=3&height=38&width=90&verify=");
    EXPECT_FALSE(isLoading(*popup));
    EXPECT_EQ(clicks(), 0);

    // A new captcha without the click sound, sending the token of the one it replaces.
    tap(in(*popup, PopupLayer::kGiftCodePanel, "btnReload"));
    waitForReplies();
    ASSERT_EQ(captchaFetches(), 2u);
    EXPECT_EQ(requestsTo(kCaptchaPath)[1].target,
              std::string(kCaptchaPath) + "?length=3&height=38&width=90&verify=tok-1");
    EXPECT_EQ(popup->getCaptchaView()->getVerify(), "tok-2");
    EXPECT_EQ(clicks(), 0);
    // A widget the popup misses need not fail the checks above, so the log is searched as well.
    // npos means that the text is absent, and a line that does contain it is printed with the
    // failure.
    for (const auto& line : logLines()) {
        EXPECT_EQ(line.find("LayerPopup"), std::string::npos) << line;
        EXPECT_EQ(line.find("no widget"), std::string::npos) << line;
    }
}

TEST_F(PopupTest, TheCodeGoesWithTheCookieItsQueryInOrderAndPercentEncoded) {
    // The leading space is deliberate input. The header line expected below has two spaces after
    // the colon, one of the header itself and one of the value, which shows that the cookie goes
    // out untrimmed.
    g_strCookie = " VSID=ck-9";
    auto popup = open(PopupLayer::kTypeGiftCode);
    const std::string longCode(300, 'K');
    // The second case encodes UTF-8 byte by byte: "à" becomes %C3%A0 and "ế" becomes %E1%BA%BF. A
    // space becomes %20 and not a plus, and the plus in "a+b" becomes %2B, because many servers
    // read a bare plus in a query as a space. Left bare, "&" and "=" would split the code into
    // further parameters.
    struct Case {
        std::string giftCode, captcha, query;
    } cases[] = {
        {"VANTOR2024", "123", "giftcode=VANTOR2024&captcha=123&verifycaptcha=tok-1"},
        {"Quà tết/2024 &=?", "a+b",
         "giftcode=Qu%C3%A0%20t%E1%BA%BFt%2F2024%20%26%3D%3F&captcha=a%2Bb&verifycaptcha=tok-1"},
        // Any length: only emptiness is checked.
        {longCode, "7-9", "giftcode=" + longCode + "&captcha=7-9&verifycaptcha=tok-1"},
    };
    // A reply that is not JSON opens no dialog and fetches no new captcha, as the table in
    // EachReplyShowsWhatItMeans has it. So one popup can send all the cases in a row, and tok-1
    // remains the token in each expected query.
    answerGiftCode(CannedResponse::text(200, "not json"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].query);
        send(*popup, cases[i].giftCode, cases[i].captcha);
        EXPECT_TRUE(isLoading(*popup));
        waitForReplies();
        const auto requests = giftCodeRequests();
        // The portal's record grows over the loop, so case i finds its own request at index i. The
        // assertion must stop the test here, since the lines below index the vector.
        ASSERT_EQ(requests.size(), i + 1);
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, std::string(kGiftCodePath) + "?" + cases[i].query);
        EXPECT_THAT(requests[i].headerLines, testing::Contains("Cookie:  VSID=ck-9"));
        EXPECT_FALSE(isLoading(*popup));
    }
    // The address can be built without a popup or a request. The token is encoded like the typed
    // values, its "/" becoming %2F.
    EXPECT_EQ(PopupLayer::giftCodeAddress("a b", "1", "t/k"),
              server.url(kGiftCodePath) + "?giftcode=a%20b&captcha=1&verifycaptcha=t%2Fk");
}

TEST_F(PopupTest, AnEmptyBoxIsReportedAndNothingIsSent) {
    auto popup = open(PopupLayer::kTypeGiftCode);
    // Both boxes empty, then one at a time, so a check that looked at a single box, or that
    // complained just when both are empty, would fail a case.
    const struct {
        const char* giftCode;
        const char* captcha;
    } cases[] = {{"", ""}, {"VANTOR2024", ""}, {"", "123"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.giftCode) + "/" + c.captcha);
        const int clicksBefore = clicks();
        send(*popup, c.giftCode, c.captcha);
        EXPECT_EQ(clicks(), clicksBefore + 1);
        EXPECT_THAT(messageTexts(*popup), testing::Contains(kIncomplete));
        EXPECT_FALSE(isLoading(*popup));
        // The dialog has to go before the next case, or its message could still be found there and
        // pass for the new one.
        tap(dialogButton(*popup, "btnClose"));
        EXPECT_EQ(messageCount(*popup), 0);
    }
    // Waiting first gives a request sent by mistake the time to reach the portal; counted at once,
    // it could be missed. The one captcha fetch is that of opening, so an incomplete form does not
    // cost the player the picture.
    waitForReplies();
    EXPECT_TRUE(giftCodeRequests().empty());
    EXPECT_EQ(captchaFetches(), 1u);
}

TEST_F(PopupTest, EachReplyShowsWhatItMeans) {
    const std::string refusedNoMessage = PopupLayer::kMessageNotRedeemed;
    // The status line holds no status code and the connection closes after it, so the request
    // fails below HTTP, unlike the 500 case, which arrives as a proper response.
    CannedResponse dropped;
    dropped.raw = "HTTP/1.1 garbled";
    dropped.closeAfter = true;
    // Three outcomes. A whole ResponseStatus above 0 that fits 32 bits is the amount credited,
    // shown with dots between thousands (50000 as 50.000), and any Message beside it is ignored.
    // Other JSON is a refusal: its Message if that is non-empty text, otherwise the standard one,
    // and a new captcha. A failed request or a body that is not JSON shows nothing and keeps the
    // captcha. 5e4 equals 50000 but is not written as an integer, and 4294967296 is 2 to the power
    // 32, so both are refused.
    const struct Case {
        const char* name;
        CannedResponse reply;
        std::string shown;  // the message of the dialog over the popup; empty: no dialog
        int amount;
        bool newCaptcha;
    } cases[] = {
        {"credited",
         CannedResponse::text(200, R"({"ResponseStatus":50000,"Message":""})"),
         {"Chúc mừng bạn đã nhận được\n50.000 KNB"},
         50000,
         false},
        {"credited without a message",
         CannedResponse::text(200, R"({"ResponseStatus":1000})"),
         {"Chúc mừng bạn đã nhận được\n1.000 KNB"},
         1000,
         false},
        {"credited one",
         CannedResponse::text(200, R"({"ResponseStatus":1,"Message":"x"})"),
         {"Chúc mừng bạn đã nhận được\n1 KNB"},
         1,
         false},
        {"refused with 0",
         CannedResponse::text(200, R"({"ResponseStatus":0,"Message":"Mã đã hết hạn."})"),
         {"Mã đã hết hạn."},
         0,
         true},
        {"refused below 0",
         CannedResponse::text(200, R"({"ResponseStatus":-1,"Message":"Mã GiftCode không tồn tại."})"),
         {"Mã GiftCode không tồn tại."},
         0,
         true},
        {"refused without a message",
         CannedResponse::text(200, R"({"ResponseStatus":-1})"),
         {refusedNoMessage},
         0,
         true},
        {"refused with an empty message",
         CannedResponse::text(200, R"({"ResponseStatus":-2,"Message":""})"),
         {refusedNoMessage},
         0,
         true},
        {"a message of another type",
         CannedResponse::text(200, R"({"ResponseStatus":-1,"Message":7})"),
         {refusedNoMessage},
         0,
         true},
        {"no status",
         CannedResponse::text(200, R"({"Message":"Lỗi hệ thống."})"),
         {refusedNoMessage},
         0,
         true},
        {"a status as text",
         CannedResponse::text(200, R"({"ResponseStatus":"50000","Message":""})"),
         {refusedNoMessage},
         0,
         true},
        {"a status with a fraction",
         CannedResponse::text(200, R"({"ResponseStatus":5e4,"Message":""})"),
         {refusedNoMessage},
         0,
         true},
        {"a status beyond 32 bits",
         CannedResponse::text(200, R"({"ResponseStatus":4294967296})"),
         {refusedNoMessage},
         0,
         true},
        {"an array", CannedResponse::text(200, "[50000]"), {refusedNoMessage}, 0, true},
        {"not JSON", CannedResponse::text(200, "<html>50000</html>"), "", 0, false},
        {"an empty body", CannedResponse::text(200, ""), "", 0, false},
        {"a failed request with a body", CannedResponse::text(500, R"({"ResponseStatus":50000})"), "", 0,
         false},
        {"a dropped connection", dropped, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = open(PopupLayer::kTypeGiftCode);
        // Taken after opening, so the popup's own first captcha is in the count and just a fetch
        // caused by the reply can raise it.
        const size_t fetchesBefore = captchaFetches();
        answerGiftCode(c.reply);
        send(*popup, "VANTOR2024", "123");
        waitForReplies();
        EXPECT_FALSE(isLoading(*popup));
        EXPECT_EQ(messageCount(*popup), c.shown.empty() ? 0 : 1);
        // Compared in the cases without a dialog too, where dialogMessage must give an empty
        // string.
        EXPECT_EQ(dialogMessage(*popup), c.shown);
        EXPECT_EQ(popup->getAmountReceived(), c.amount);
        EXPECT_EQ(captchaFetches(), fetchesBefore + (c.newCaptcha ? 1 : 0));
        // The popup stays, the code in its box, and nothing is raised before it goes.
        EXPECT_EQ(popup->getParent(), scene.get());
        EXPECT_EQ(popup->getGiftCodeBox()->getText(), "VANTOR2024");
        EXPECT_TRUE(giftCodeEvents.empty());
        // Taking the popup out of the scene directly, without its close button, raises no event.
        // This loop never clears giftCodeEvents, so an event raised here would fail the check in
        // the next case.
        popup->removeFromParent();
    }
}

TEST_F(PopupTest, TheGiftCodeFormRaisesItsEventOnceWhenItGoes) {
    // The ways the form can go. After a credit there are two: OK on the congratulation takes the
    // popup along, while closing the dialog leaves the popup to be closed by itself. Both must
    // raise the same amount, once.
    enum class Way { Close, RefusedThenClose, OkOfTheCongratulation, DialogClosedThenClose };
    const struct {
        const char* name;
        Way way;
        const char* raised;
    } cases[] = {
        {"closed without redeeming", Way::Close, "0"},
        {"closed after a refusal", Way::RefusedThenClose, "0"},
        {"the OK of the congratulation", Way::OkOfTheCongratulation, "50000"},
        {"the congratulation closed, then the popup", Way::DialogClosedThenClose, "50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left its event in the list, and ElementsAre below demands exactly
        // one.
        giftCodeEvents.clear();
        auto popup = open(PopupLayer::kTypeGiftCode);
        auto& close = in(*popup, PopupLayer::kGiftCodePanel, "btnClose");
        if (c.way != Way::Close) {
            answerGiftCode(CannedResponse::text(200, c.way == Way::RefusedThenClose
                                                         ? R"({"ResponseStatus":-1,"Message":"Sai mã."})"
                                                         : R"({"ResponseStatus":50000,"Message":""})"));
            send(*popup, "VANTOR2024", "123");
            waitForReplies();
            ASSERT_EQ(messageCount(*popup), 1);
        }
        // Even a credited amount is held back until the popup goes: the reply alone raises
        // nothing.
        EXPECT_TRUE(giftCodeEvents.empty());
        const int clicksBefore = clicks();
        if (c.way == Way::OkOfTheCongratulation) {
            tap(dialogButton(*popup, "btnOK"));
        } else {
            // The dialog of a refusal or of a congratulation lies over the popup and is closed
            // first. That must leave the popup in the scene, or the tap on its own button would
            // test nothing.
            if (c.way != Way::Close) {
                tap(dialogButton(*popup, "btnClose"));
                EXPECT_EQ(messageCount(*popup), 0);
                EXPECT_EQ(popup->getParent(), scene.get());
            }
            tap(close);
        }
        // Some ways take one tap and others two, so the test asks for more clicks than before and
        // not for a fixed number.
        EXPECT_GT(clicks(), clicksBefore);
        // The local shared pointer keeps the popup alive after the scene has let go of it, so the
        // direct calls below reach a live object.
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_THAT(giftCodeEvents, ElementsAre(c.raised));
        // A popup that has gone raises nothing more, whatever still reaches it.
        popup->touchClose();
        popup->closePopup();
        EXPECT_THAT(giftCodeEvents, ElementsAre(c.raised));
    }
}

TEST_F(PopupTest, AReplyAfterThePopupWentIsDropped) {
    // One reply would credit an amount, the other would show a message and fetch a new captcha, so
    // together they cover what a late reply could wrongly set off.
    for (const char* reply :
         {R"({"ResponseStatus":50000})", R"({"ResponseStatus":-1,"Message":"Sai mã."})"}) {
        SCOPED_TRACE(reply);
        auto popup = open(PopupLayer::kTypeGiftCode);
        const size_t fetchesBefore = captchaFetches();
        const size_t requestsBefore = giftCodeRequests().size();
        answerGiftCode(CannedResponse::text(200, reply));
        send(*popup, "VANTOR2024", "123");
        // The request must still be under way when the popup is removed; otherwise this would be
        // the ordinary reply case.
        ASSERT_TRUE(isLoading(*popup));
        popup->removeFromParent();
        waitForReplies();
        // Proves that the request did reach the portal. Without it, the checks below would also
        // pass if nothing had been sent.
        ASSERT_EQ(giftCodeRequests().size(), requestsBefore + 1);
        // Untouched: its waiting dialog still there, no dialog, no amount, no new captcha, no event.
        EXPECT_TRUE(isLoading(*popup));
        EXPECT_EQ(messageCount(*popup), 0);
        EXPECT_EQ(popup->getAmountReceived(), 0);
        EXPECT_EQ(captchaFetches(), fetchesBefore);
        EXPECT_TRUE(giftCodeEvents.empty());
    }
}

// ---- The information panels -----------------------------------------------------------------------

struct Information {
    int type;
    const char* panel;
    const char* title;
    const char* button;
    std::string page;  // empty: the invitation
};

std::vector<Information> informationPanels() {
    return {
        {PopupLayer::kTypeEvent, "pnlEventHot", "sự kiện hot", "btnEvent",
         std::string(kMobileSite) + "/event_slot"},
        {PopupLayer::kTypeCardExchange, "pnlDoiThe", "đổi thể cào", "btnDoiThe", kPaymentSite},
        {PopupLayer::kTypeMoneyExchange, "pnlDoiTien", "đổi thẻ cào sang tiền mặt", "btnXem",
         std::string(kMobileSite) + "/guide"},
        {PopupLayer::kTypeInvite, "pnlMoiBan", "mời bạn bè", "btnMoiBan", ""},
    };
}

TEST_F(PopupTest, EachInformationPanelShowsItsTitleAndOnlyItsPanel) {
    const auto panels = informationPanels();
    for (const auto& shown : panels) {
        SCOPED_TRACE(shown.panel);
        auto popup = open(shown.type);
        EXPECT_TRUE(widget(*popup, PopupLayer::kInfoPanel).isVisible());
        EXPECT_FALSE(widget(*popup, PopupLayer::kGiftCodePanel).isVisible());
        EXPECT_EQ(textOf(*popup, PopupLayer::kInfoPanel, "lbTitle"), shown.title);
        EXPECT_EQ(PopupLayer::titleOf(shown.type), shown.title);
        // The four panels exist side by side in each popup, whatever its type, so all are looked
        // up and just the one of the opened type may be visible.
        for (const auto& other : panels)
            EXPECT_EQ(in(*popup, PopupLayer::kInfoPanel, other.panel).isVisible(), other.type == shown.type)
                << other.panel;
        // The web-page buttons carry the tags that choose their pages.
        EXPECT_EQ(in(*popup, PopupLayer::kInfoPanel, "btnEvent").getTag(), 10);
        EXPECT_EQ(in(*popup, PopupLayer::kInfoPanel, "btnDoiThe").getTag(), 11);
        EXPECT_EQ(in(*popup, PopupLayer::kInfoPanel, "btnXem").getTag(), 12);
        // The captcha and the code box belong to the gift-code form; for the other types both
        // getters return null, which callers have to expect.
        EXPECT_EQ(popup->getCaptchaView(), nullptr);
        EXPECT_EQ(popup->getGiftCodeBox(), nullptr);
        popup->removeFromParent();
    }
    waitForReplies();
    EXPECT_EQ(captchaFetches(), 0u);
    EXPECT_TRUE(giftCodeEvents.empty());
}

TEST_F(PopupTest, TheWebButtonsOpenThreeDifferentPagesAndCloseThePopup) {
    std::vector<std::string> pages;
    for (const auto& shown : informationPanels()) {
        if (shown.page.empty()) continue;
        SCOPED_TRACE(shown.panel);
        // Emptied for each page, so ElementsAre proves that this tap opened one address and no
        // second one.
        opened.clear();
        auto popup = open(shown.type);
        const int clicksBefore = clicks();
        tap(in(*popup, PopupLayer::kInfoPanel, shown.button));
        EXPECT_EQ(clicks(), clicksBefore + 1);
        EXPECT_THAT(opened, ElementsAre(shown.page));
        EXPECT_EQ(popup->getParent(), nullptr);
        pages.push_back(shown.page);
    }
    // An assertion, because the comparisons below index up to pages[2].
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0], pages[1]);
    EXPECT_NE(pages[1], pages[2]);
    EXPECT_NE(pages[0], pages[2]);
    // 13 is the number after the buttons' tags 10 to 12. A tag without a page gives an empty
    // address.
    EXPECT_EQ(PopupLayer::pageOf(13), "");
    EXPECT_TRUE(giftCodeEvents.empty());
    EXPECT_TRUE(bridgeMessages->messages().empty());
}

TEST_F(PopupTest, TheInvitationGoesToTheHostAndThePopupStays) {
    auto popup = open(PopupLayer::kTypeInvite);
    auto& invite = in(*popup, PopupLayer::kInfoPanel, "btnMoiBan");
    // Tapped twice to show that the button is not used up: the same message goes out each time.
    tap(invite);
    tap(invite);
    // Name and arguments are compared as a whole, so the spelling of the name counts. The explicit
    // std::string makes the first value text; a bare literal is a pointer, which C++ can also
    // convert to a bool.
    const engine::RecordingBridgeBackend::Message expected{
        "inviteFrinends", {{"call", std::string("onInviteFriends")}, {"logged", true}}};
    EXPECT_THAT(bridgeMessages->messages(), ElementsAre(expected, expected));
    EXPECT_EQ(popup->getParent(), scene.get());
    // Unlike the web-page buttons, the invitation makes no click sound.
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(PopupTest, ClosingAnInformationPanelRaisesNoEvent) {
    for (const auto& shown : informationPanels()) {
        SCOPED_TRACE(shown.panel);
        auto popup = open(shown.type);
        const int clicksBefore = clicks();
        tap(in(*popup, PopupLayer::kInfoPanel, "btnClose"));
        EXPECT_EQ(clicks(), clicksBefore + 1);
        EXPECT_EQ(popup->getParent(), nullptr);
    }
    // One more frame, so that anything put off to the next frame would have happened before the
    // lists are checked.
    testsupport::advance(1.0 / 60.0);
    EXPECT_TRUE(giftCodeEvents.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(bridgeMessages->messages().empty());
}

}  // namespace
}  // namespace popuptest
