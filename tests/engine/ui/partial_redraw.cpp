// Drawing only what changed: a renderer that redraws the damaged part of its frame gives the same
// pixels as one that redraws the whole, frame after frame; a still scene is not drawn again, and
// any single change is.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action/FadeTo.h"
#include "engine/action/MoveBy.h"
#include "engine/render/ColorRect.h"
#include "engine/render/Label.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// The label, the text and the box are all given this absolute path, so the tests need the font
// installed there.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A scene with something of every kind: a stretched opaque background, translucent and tinted
// pictures, a fill, texts, a nine-slice, a clipping node with a picture reaching out of it, a
// turned picture, and widgets.
struct Gallery {
    // The changes reach the nodes through these pointers. clipped is a child of clip and not of
    // the scene, so its position is relative to clip.
    std::shared_ptr<Sprite> background, mover, turned, clipped;
    std::shared_ptr<ColorRect> veil;
    std::shared_ptr<Label> label;
    std::shared_ptr<NineSlice> slice;
    std::shared_ptr<Node> clip;
    std::shared_ptr<ui::Text> text;
    std::shared_ptr<ui::EditBox> box;

    explicit Gallery(Scene& scene) {
        // Opaque and small, stretched over the whole design area.
        background = Sprite::createWithTexture(makeTexture(37, 23, [](int x, int y) {
            // x reaches 36 and y 22, so the products end at 216 and 198 and fit a byte.
            // Neighbouring texels differ, so a sample taken from the wrong place shows as a wrong
            // colour.
            return Color4B{uint8_t(x * 6), uint8_t(y * 9), 90, 255};
        }));
        background->setAnchorPoint({0, 0});
        background->setContentSize({1280, 720});
        scene.addChild(background);

        const auto quadrants = makeTexture(24, 24, [](int x, int y) {
            Color4B c = quadrantColor(x, y, 24, 24);
            // The translucent texels lie on diagonals, such as (0, 0), (1, 4) and (2, 3). They
            // blend with what lies behind, so redrawing this picture over its own old pixels,
            // without the background first, would give other colours than a whole redraw.
            if ((x + y) % 5 == 0) c.a = 120;  // some translucent pixels
            return c;
        });
        mover = Sprite::createWithTexture(quadrants);
        // The picture is 24 * 2.5 = 60 units wide, so this position leaves its edges inside
        // pixels, and the damaged area has to take in the pixels that are only partly covered.
        mover->setPosition({200.5f, 300.25f});
        mover->setScale(2.5f);
        scene.addChild(mover, 2);

        turned = Sprite::createWithTexture(quadrants);
        turned->setPosition({900, 500});
        turned->setScale(3);
        // The square is 72 units wide, but turned by 30 degrees it fills an upright box of about
        // 98 units, 72 * (0.866 + 0.5). Damage measured from the unturned size would miss the
        // corners.
        turned->setRotation(30);
        scene.addChild(turned);

        veil = ColorRect::create({20, 40, 200, 100}, {300, 120});
        veil->setPosition({150, 250});
        // At 1 the veil lies over the pictures added without an order and under mover at 2. The
        // z-order change lifts it to 5, above mover, without moving either.
        scene.addChild(veil, 1);

        label = Label::createWithTTF("Thông báo: chào mừng", kFont, 22);
        label->setPosition({640, 660});
        scene.addChild(label);

        slice = NineSlice::createWithSpriteFrame(
            SpriteFrame::create(makeTexture(30, 30, [](int x, int y) { return quadrantColor(x, y, 30, 30); }),
                                Rect(0, 0, 30, 30)));
        // The insets cut the 30 by 30 picture into thirds. At 170 by 90 the corners stay 10 by 10
        // while the middle stretches to 150 by 70.
        slice->setCapInsets(Rect(10, 10, 10, 10));
        slice->setContentSize({170, 90});
        slice->setPosition({1000, 200});
        scene.addChild(slice);

        clip = Node::create();
        clip->setPosition({400, 80});
        clip->setContentSize({260, 60});
        clip->setClippingEnabled(true);
        scene.addChild(clip);
        clipped = Sprite::createWithTexture(quadrants);
        // At 100 units high the picture cannot fit into the clip's 60, so some of it is cut off
        // wherever it stands.
        clipped->setContentSize({120, 100});
        clipped->setPosition({30, 30});
        clip->addChild(clipped);

        text = ui::Text::create("Số dư 1.250.000", kFont, 26);
        text->setPosition({640, 400});
        scene.addChild(text);

        box = ui::EditBox::create({220, 44});
        box->setFontName(kFont);
        box->setFontSize(20);
        box->setPosition({640, 140});
        box->setText("Tester");
        scene.addChild(box);
    }
};

// One named edit of the scene. apply also gets the scene because a node it adds or removes need
// not be in the gallery; PrintTo makes the test output show the name instead of raw bytes.
struct Change {
    std::string name;
    std::function<void(Gallery&, Scene&)> apply;
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

// Every change of the sequence, applied one after another to the same scene.
const std::vector<Change>& changes() {
    // The order matters when the list runs as a sequence: "a node removed" takes away what "a node
    // added" put in, and "clipping on" undoes "clipping off". The lambdas capture nothing, so the
    // one static list serves every gallery.
    static const std::vector<Change> list = {
        {"nothing", [](Gallery&, Scene&) {}},
        {"a move by a fraction of a pixel",
         [](Gallery& g, Scene&) {
             // A shift of (3.2, -1.35) leaves the old and the new place overlapping, and both have
             // to be redrawn.
             g.mover->setPosition({203.7f, 298.9f});
         }},
        {"a fade", [](Gallery& g, Scene&) { g.mover->setOpacity(140); }},
        {"a tint",
         [](Gallery& g, Scene&) {
             g.veil->setColor({255, 128, 0});
         }},
        {"a fill colour",
         [](Gallery& g, Scene&) {
             g.veil->setFillColor({200, 0, 0, 60});
         }},
        {"a text", [](Gallery& g, Scene&) { g.label->setString("Nổ hũ 50.000.000"); }},
        {"a longer text", [](Gallery& g, Scene&) { g.text->setString("Số dư 999.999.999.999"); }},
        {"typing", [](Gallery& g, Scene&) { g.box->setText("mật khẩu"); }},
        {"a node added",
         [](Gallery&, Scene& s) {
             auto added = ColorRect::create({0, 255, 0, 255}, {33, 17});
             added->setPosition({77.5f, 611.5f});
             // The gallery keeps no pointer to this node, so the removal that follows finds it by
             // name.
             added->setName("added");
             s.addChild(added, 3);
         }},
        {"a node removed", [](Gallery&, Scene& s) { s.removeChildByName("added"); }},
        {"a rotation", [](Gallery& g, Scene&) { g.turned->setRotation(47.5f); }},
        {"a scale", [](Gallery& g, Scene&) { g.mover->setScale(1.75f); }},
        {"a picture moved inside its clip",
         [](Gallery& g, Scene&) {
             g.clipped->setPosition({170, 10});
         }},
        {"the clip moved",
         [](Gallery& g, Scene&) {
             // The clip's side edges now fall on half units, and the picture inside moves along
             // with the clip although its own position stays the same.
             g.clip->setPosition({380.5f, 95});
         }},
        {"clipping off", [](Gallery& g, Scene&) { g.clip->setClippingEnabled(false); }},
        {"clipping on", [](Gallery& g, Scene&) { g.clip->setClippingEnabled(true); }},
        {"a z-order", [](Gallery& g, Scene&) { g.veil->setLocalZOrder(5); }},
        {"a nine-slice resized",
         [](Gallery& g, Scene&) {
             g.slice->setContentSize({240, 60});
         }},
        {"a widget hidden", [](Gallery& g, Scene&) { g.text->setVisible(false); }},
        {"a widget dimmed", [](Gallery& g, Scene&) { g.box->setBright(false); }},
        {"the background moved",
         [](Gallery& g, Scene&) {
             // This touches the whole frame and also bares strips at its edges: the picture now
             // ends at x = 1277 and starts at y = 2, and old pixels must not stay there.
             g.background->setPosition({-3, 2});
         }},
        {"two far apart",
         [](Gallery& g, Scene&) {
             // Two nodes change in one frame, so the damage has to hold the label's old and new
             // places as well as the slice, which stays where it is.
             g.label->setPosition({600, 650});
             g.slice->setOpacity(90);
         }},
    };
    return list;
}

// The parameter is the size of the frame in pixels, while the scene keeps its design size.
class PartialRedraw : public RenderTest, public ::testing::WithParamInterface<Size> {
protected:
    // Every pixel of the two frames, the first that differs reported.
    static ::testing::AssertionResult sameFrames(const Renderer& a, const Renderer& b) {
        // The bounds come from a alone, so b must be at least as large. The order of the arguments
        // counts too, since the message calls a's pixel partial and b's whole.
        for (int y = 0; y < a.getFrameHeight(); ++y) {
            for (int x = 0; x < a.getFrameWidth(); ++x) {
                const Color4B p = a.readPixel(x, y), q = b.readPixel(x, y);
                if (p != q) {
                    return ::testing::AssertionFailure()
                           << "at (" << x << ", " << y << "): " << ::testing::PrintToString(p) << " partial, "
                           << ::testing::PrintToString(q) << " whole";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// The frame of the design size, and a smaller one that stretches every drawing.
TEST_P(PartialRedraw, GivesTheWholeRedrawsPixelsFrameAfterFrame) {
    const Size frame = GetParam();
    // Both renderers show the same scene, so each must keep its own account of what it has drawn:
    // if drawing with one used up a change, the other would miss it.
    auto partial = Renderer::createHeadless(int(frame.width), int(frame.height));
    auto whole = Renderer::createHeadless(int(frame.width), int(frame.height));
    ASSERT_TRUE(partial && whole);
    whole->setPartialRedraw(false);
    Gallery gallery(*scene);
    const size_t framePixels = size_t(frame.width) * size_t(frame.height);

    // The first frame has no earlier one to build on, so both must draw. Comparing here shows that
    // the two agree before any change is applied.
    ASSERT_TRUE(partial->drawChanges());
    ASSERT_TRUE(whole->drawChanges());
    ASSERT_TRUE(sameFrames(*partial, *whole));
    size_t partialFrames = 0;
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        change.apply(gallery, *scene);
        testsupport::advance(1.0 / 60);
        // The results are not checked here, because "nothing" leaves nothing to draw.
        partial->drawChanges();
        whole->drawChanges();
        ASSERT_TRUE(sameFrames(*partial, *whole));
        const RenderStats& stats = partial->getLastFrameStats();
        // Only frames strictly between nothing and everything count, so a still frame or a full
        // redraw does not help to reach the bound below.
        if (stats.redrawnPixels > 0 && stats.redrawnPixels < framePixels) ++partialFrames;
    }
    // The sequence is made of small changes: most frames redraw a part of the frame only.
    EXPECT_GT(partialFrames, changes().size() / 2);
}

// Actions step nodes frame after frame: a picture sliding and fading, a text scrolling in a clip.
TEST_P(PartialRedraw, GivesTheWholeRedrawsPixelsWhileActionsRun) {
    const Size frame = GetParam();
    auto partial = Renderer::createHeadless(int(frame.width), int(frame.height));
    auto whole = Renderer::createHeadless(int(frame.width), int(frame.height));
    ASSERT_TRUE(partial && whole);
    whole->setPartialRedraw(false);
    Gallery gallery(*scene);
    gallery.mover->runAction(MoveBy::create(1, {173.3f, -41.7f}));
    gallery.turned->runAction(FadeTo::create(0.5, 30));
    // The picture slides from x = 30 to -220. Being 120 wide, it ends wholly outside the clip, so
    // the frames pass from partly cut to not visible at all.
    gallery.clipped->runAction(MoveBy::create(1, {-250, 13}));
    // Each frame is drawn before time advances, so the 26 frames run from 0 to 25/24 of a second,
    // past the end of the half-second fade and the one-second moves.
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        partial->drawChanges();
        whole->drawChanges();
        ASSERT_TRUE(sameFrames(*partial, *whole));
        testsupport::advance(1.0 / 24);
    }
}

// The small frame scales by 0.375, so even whole design units land between pixels: x = 150 becomes
// 56.25.
INSTANTIATE_TEST_SUITE_P(Frames, PartialRedraw, ::testing::Values(Size(1280, 720), Size(480, 270)),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// Each change runs on a fresh gallery here, so it must be visible without the others before it.
class StillScene : public RenderTest, public ::testing::WithParamInterface<Change> {};

TEST_P(StillScene, DrawsNothingUntilAnyChange) {
    Gallery gallery(*scene);
    // A timer that sets what is already shown changes nothing.
    scene->schedule([&gallery](double) { gallery.label->setString(gallery.label->getString()); }, 0.1,
                    "same");
    ASSERT_TRUE(renderer->drawChanges());
    EXPECT_EQ(renderer->getLastFrameStats().redrawnPixels, size_t(1280 * 720));
    // The 30 steps make half a second, enough for the 0.1-second timer to fire several times. The
    // box has no focus, so no caret blinks meanwhile.
    for (int i = 0; i < 30; ++i) {
        testsupport::advance(1.0 / 60);
        ASSERT_FALSE(renderer->drawChanges()) << "frame " << i;
        const RenderStats& still = renderer->getLastFrameStats();
        EXPECT_EQ(still.drawn, 0u);
        EXPECT_EQ(still.redrawnPixels, 0u);
    }

    GetParam().apply(gallery, *scene);
    // Starting an action moves nothing by itself; this step lets it take effect before the draw.
    testsupport::advance(1.0 / 60);
    EXPECT_TRUE(renderer->drawChanges());
    const RenderStats& changed = renderer->getLastFrameStats();
    EXPECT_GT(changed.drawn, 0u);
    EXPECT_GT(changed.redrawnPixels, 0u);
    // No time has passed since the last draw, so the change is used up and even a running action
    // has not moved on.
    EXPECT_FALSE(renderer->drawChanges());

    // Asked to, it draws the whole frame anyway.
    renderer->drawFrame();
    EXPECT_EQ(renderer->getLastFrameStats().redrawnPixels, size_t(1280 * 720));
}

// Leaves out the changes that show nothing on a fresh gallery: there is no added node to remove
// yet, and clipping is already on. Test names must be unique, so "a node removed" can return
// below, now removing the veil, only because the first one was filtered out.
std::vector<Change> singleChanges() {
    std::vector<Change> list;
    for (const Change& c : changes()) {
        if (c.name != "nothing" && c.name != "a node removed" && c.name != "clipping on") list.push_back(c);
    }
    list.push_back({"an action's step", [](Gallery& g, Scene&) {
                        // At 60 units a second, the single step of 1/60 s shifts the picture by
                        // about one unit.
                        g.mover->runAction(MoveBy::create(1, {60, 0}));
                    }});
    list.push_back({"a box focused", [](Gallery& g, Scene&) { g.box->setFocused(true); }});
    list.push_back({"a node removed", [](Gallery& g, Scene&) { g.veil->removeFromParent(); }});
    // clip is a plain node with no picture of its own, so anything is drawn only if the colour
    // reaches its child.
    list.push_back({"a colour of a parent", [](Gallery& g, Scene&) { g.clip->setColor({0, 0, 255}); }});
    return list;
}

// The caret of a focused box blinks: each blink is drawn, and nothing between blinks.
TEST_F(RenderTest, DrawsEachBlinkOfTheCaret) {
    Gallery gallery(*scene);
    gallery.box->setFocused(true);
    ASSERT_TRUE(renderer->drawChanges());
    for (int blink = 0; blink < 4; ++blink) {
        SCOPED_TRACE("blink " + std::to_string(blink));
        // Stops one frame short of the blink, where nothing may be drawn yet. The step of 1/60 s
        // below completes the period, so the caret changes within exactly that step.
        testsupport::advance(ui::EditBox::kCaretBlinkSeconds - 1.0 / 60);
        EXPECT_FALSE(renderer->drawChanges());
        testsupport::advance(1.0 / 60);
        EXPECT_TRUE(renderer->drawChanges());
        EXPECT_GT(renderer->getLastFrameStats().redrawnPixels, 0u);
        // The bound is 92160 pixels. The whole box covers only 220 * 44 = 9680, so a blink that
        // redraws much more than the box fails.
        EXPECT_LT(renderer->getLastFrameStats().redrawnPixels, size_t(1280 * 720 / 10));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, StillScene, ::testing::ValuesIn(singleChanges()),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             // Test names cannot hold spaces or apostrophes, so "an action's step"
                             // becomes "an_action_s_step". The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace engine
