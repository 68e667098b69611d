// The lobby's popups end to end against a vantor-devserver in this process: a seeded gift code
// redeemed from the home screen's button (the captcha read back through /dev/captcha by the verify
// token of the picture shown) reaches the Bit label, a second try is refused with a new captcha, and
// the money is conserved; the popups drawn over the lobby, saved as pictures, with no widget over
// another's text or button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/Captcha.h"
#include "app/DottedNumber.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "lobby/PopupLayer.h"
#include "net/Encoding.h"
#include "net/JsonReader.h"
#include "tests/lobby/HomeAgainstDevServer.h"

namespace {

using hometest::childOf;

class PopupAgainstDevServer : public HomeAgainstDevServer {
protected:
    // A GET to the dev server, its body once answered.
    std::string devText(const std::string& pathAndQuery) {
        std::string body;
        bool done = false;
        Http::httpGet(
            [&](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
                done = true;
                body = Http::getJson(response);
            },
            base() + pathAndQuery, "dev", Http::Cookie::None);
        EXPECT_TRUE(stepUntil([&] { return done; }));
        return body;
    }

    // The code of the captcha the popup shows.
    std::string captchaCode(const PopupLayer& popup) {
        const auto reply = JsonReader::parse(
            devText("/dev/captcha?verify=" + percentEncode(popup.getCaptchaView()->getVerify())));
        return JsonReader(reply).member("code").text();
    }

    void expectConserved(const std::string& when) {
        const auto totals = JsonReader::parse(devText("/dev/totals"));
        const JsonReader reader(totals);
        ASSERT_TRUE(reader.isObject()) << when;
        EXPECT_EQ(reader.member("holdings").int64(), reader.member("broughtIn").int64()) << when;
        EXPECT_EQ(reader.member("negativeWallets").int64(), 0) << when;
    }

    // The lobby with "demo1" logged in and the first-start page closed.
    std::shared_ptr<HomeLayer> loggedInHome() {
        auto home = openHome();
        closeStartPage(*home);
        tap(widget(*home, "btnLogin"));
        typeLogin(*home, "demo1", "demo123");
        return home;
    }

    std::shared_ptr<PopupLayer> openGiftCode(const HomeLayer& home) {
        tap(widget(home, "btnGiftCode"));
        waitForReplies();
        auto popup = childOf<PopupLayer>(home);
        EXPECT_EQ(popup ? popup->getLocalZOrder() : -1, 100);
        return popup;
    }

    static engine::ui::Widget& in(const engine::Node& popup, const std::string& name) {
        auto& panel = widget(popup, PopupLayer::kGiftCodePanel);
        return *panel.getChildByNameRecursive(name);
    }

    void redeem(const PopupLayer& popup, const std::string& giftCode) {
        popup.getGiftCodeBox()->setText(giftCode);
        popup.getCaptchaView()->getEntryBox()->setText(captchaCode(popup));
        tap(in(popup, "btnDone"));
        waitForReplies();
    }

    static void closeDialogOf(const engine::Node& popup) {
        auto dialog = popup.getChildByTag(kTagDialog);
        ASSERT_NE(dialog, nullptr);
        for (const auto& child : dialog->getChildren())
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child))
                if (auto close = root->getChildByNameRecursive("btnClose")) tap(*close);
        ASSERT_EQ(popup.getChildByTag(kTagDialog), nullptr);
    }
};

TEST_F(PopupAgainstDevServer, ASeededCodeReachesTheBitLabelOnceAndASecondTryIsRefused) {
    auto home = loggedInHome();
    const int64_t before = g_lTotalBit;
    ASSERT_GT(before, 0);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(before));
    expectConserved("before");

    auto popup = openGiftCode(*home);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getCaptchaView()->getImage(), nullptr);
    redeem(*popup, "VANTOR2024");
    EXPECT_EQ(dialogMessage(*popup), "Chúc mừng bạn đã nhận được\n50.000 KNB");
    // The balance changes only once the popup goes.
    EXPECT_EQ(g_lTotalBit, before);
    auto dialog = popup->getChildByTag(kTagDialog);
    ASSERT_NE(dialog, nullptr);
    for (const auto& child : dialog->getChildren())
        if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child))
            if (auto ok = root->getChildByNameRecursive("btnOK")) tap(*ok);
    EXPECT_EQ(childOf<PopupLayer>(*home), nullptr);
    EXPECT_EQ(g_lTotalBit, before + 50000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(before + 50000));
    expectConserved("after the code");

    // The same code again: the server's refusal, a new captcha, the code kept in its box.
    popup = openGiftCode(*home);
    ASSERT_NE(popup, nullptr);
    const std::string firstToken = popup->getCaptchaView()->getVerify();
    redeem(*popup, "VANTOR2024");
    EXPECT_EQ(dialogMessage(*popup), "Bạn đã sử dụng mã GiftCode này rồi.");
    EXPECT_FALSE(isLoading(*popup));
    EXPECT_NE(popup->getCaptchaView()->getVerify(), firstToken);
    EXPECT_FALSE(popup->getCaptchaView()->getVerify().empty());
    EXPECT_EQ(popup->getGiftCodeBox()->getText(), "VANTOR2024");
    // A wrong captcha is refused by the server in its own words.
    popup->getGiftCodeBox()->setText("CHAOMUNG");
    const std::string code = captchaCode(*popup);
    popup->getCaptchaView()->getEntryBox()->setText(code == "000" ? "111" : "000");
    closeDialogOf(*popup);
    tap(in(*popup, "btnDone"));
    waitForReplies();
    EXPECT_EQ(dialogMessage(*popup), "Mã xác nhận không đúng.");
    closeDialogOf(*popup);
    EXPECT_EQ(popup->getAmountReceived(), 0);

    // Closed: "0" is raised and the label stays.
    tap(in(*popup, "btnClose"));
    frames(1.0 / 60.0);
    EXPECT_EQ(childOf<PopupLayer>(*home), nullptr);
    EXPECT_EQ(g_lTotalBit, before + 50000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(before + 50000));
    expectConserved("after the refusals");
    // The screen listens no more: a stray event changes nothing.
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventGiftCode, "70000");
    EXPECT_EQ(g_lTotalBit, before + 50000);
}

TEST_F(PopupAgainstDevServer, ThePagesOfTheInformationPanelsAreServed) {
    // The build settings the dev server writes for the client, the pages under them.
    BuildSettings settings;
    std::string error;
    ASSERT_TRUE(parseBuildSettings(devServer->clientSettings(), settings, error)) << error;
    installBuildSettings(settings);
    for (int tag : {10, 11, 12}) {
        SCOPED_TRACE(tag);
        const std::string page = PopupLayer::pageOf(tag);
        ASSERT_EQ(page.rfind(base(), 0), 0u) << page;
        const std::string body = devText(page.substr(base().size()));
        EXPECT_NE(body.find("<h1>"), std::string::npos) << body;
    }
}

// ---- How the popups look over the lobby -----------------------------------------------------------

struct Box {
    std::string name;
    engine::Rect rect;
};

// The visible things the player reads or touches below `node`: texts with something written,
// buttons, edit boxes, pictures (but the frames made to lie under a picture) and sprites.
void collectBoxes(const engine::Node& node, std::vector<Box>& into) {
    if (!node.isVisible()) return;
    const bool text = dynamic_cast<const engine::ui::Text*>(&node) &&
                      !static_cast<const engine::ui::Text&>(node).getString().empty();
    const bool touched =
        dynamic_cast<const engine::ui::Button*>(&node) || dynamic_cast<const engine::ui::EditBox*>(&node);
    const bool picture = (dynamic_cast<const engine::ui::Image*>(&node) &&
                          node.getName().find("Frame") == std::string::npos) ||
                         dynamic_cast<const engine::Sprite*>(&node);
    if (text || touched || picture) {
        const auto size = node.getContentSize();
        const auto a = node.convertToWorldSpace(engine::Vec2(0, 0));
        const auto b = node.convertToWorldSpace(engine::Vec2(size.width, size.height));
        into.push_back({node.getName().empty() ? "(unnamed)" : node.getName(),
                        engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y)});
        // A button's title and an edit box's own labels are its own.
        if (touched) return;
    }
    for (const auto& child : node.getChildren())
        collectBoxes(*child, into);
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

void expectNothingCovered(const engine::Node& popup) {
    std::vector<Box> boxes;
    collectBoxes(popup, boxes);
    EXPECT_GE(boxes.size(), 4u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& r = boxes[i].rect;
        EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + r.size.width <= 1280 &&
                    r.origin.y + r.size.height <= 720)
            << boxes[i].name << " leaves the screen";
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(overlap(r, boxes[j].rect)) << boxes[i].name << " covers " << boxes[j].name;
    }
}

TEST_F(PopupAgainstDevServer, EveryPopupOverTheLobbyLeavesEachTextAndButtonClear) {
    auto home = loggedInHome();
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    auto pixelAt = [&](engine::Vec2 at) {
        return renderer->readPixel(static_cast<int>(at.x),
                                   renderer->getFrameHeight() - 1 - static_cast<int>(at.y));
    };
    const size_t logged = logLines().size();

    auto giftCode = openGiftCode(*home);
    ASSERT_NE(giftCode, nullptr);
    ASSERT_NE(giftCode->getCaptchaView()->getImage(), nullptr);
    giftCode->getGiftCodeBox()->setText("VANTOR2024");
    frames(1.0 / 60.0);
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/popup_giftcode.png"));
    expectNothingCovered(*giftCode);
    // The captcha picture is drawn over its frame: the dev server's digits are dark on light.
    const auto& image = giftCode->getCaptchaView()->getImage();
    const auto corner = pixelAt(image->convertToWorldSpace(engine::Vec2(3, 3)));
    EXPECT_GT(corner.r + corner.g + corner.b, 3 * 150);
    tap(in(*giftCode, "btnClose"));
    frames(1.0 / 60.0);

    const struct {
        int type;
        const char* file;
        const char* icon;
    } panels[] = {
        {PopupLayer::kTypeEvent, "popup_event.png", "imgEventHot"},
        {PopupLayer::kTypeCardExchange, "popup_doithe.png", "imgDoiThe"},
        {PopupLayer::kTypeMoneyExchange, "popup_doitien.png", "imgDoiTien"},
        {PopupLayer::kTypeInvite, "popup_moiban.png", "imgMoiBan"},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.file);
        auto popup = PopupLayer::create(p.type);
        home->addChild(popup, 100);
        frames(1.0 / 60.0);
        renderer->drawFrame();
        EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/" + p.file));
        expectNothingCovered(*popup);
        // The title fits its ribbon, half the frame's width, with a margin.
        auto& frame = widget(*popup, PopupLayer::kInfoPanel);
        EXPECT_LE(frame.getChildByNameRecursive("lbTitle")->getContentSize().width,
                  frame.getContentSize().width / 2 - 40);
        // The panel's emblem is drawn, not a gap: the middle of its plate is opaque colour.
        auto& icon = *widget(*popup, PopupLayer::kInfoPanel).getChildByNameRecursive(p.icon);
        const auto size = icon.getContentSize();
        EXPECT_EQ(size.width, 140);
        const auto rim = pixelAt(icon.convertToWorldSpace(engine::Vec2(size.width / 2, size.height - 5)));
        EXPECT_GT(rim.r, 180) << "the gold rim";
        EXPECT_GT(rim.g, 120) << "the gold rim";
        popup->removeFromParent();
        frames(1.0 / 60.0);
    }
    const auto lines = logLines();
    for (size_t i = logged; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("layout"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("no widget"), std::string::npos) << lines[i];
    }
}

}  // namespace
