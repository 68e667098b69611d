/*
 * Feeds layout JSON to LayoutLoader and checks the widget tree that comes back and the lines that
 * are logged. The LayoutLoading tests share one good layout, loaded anew in SetUp, and read its
 * widgets through find(). The BadLayout cases expect null plus a logged reason, while the later
 * tests expect a tree that survives wrong keys, deep nesting or pictures that cannot be opened.
 * The tests that read from disk point the Assets root at a temporary folder, load, and move the
 * root away again before they assert.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/storage/TempFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

// One widget of each kind, with the keys of its kind set to something other than the defaults.
constexpr const char* kEveryKind = R"({
  "format": "vantor-layout/1",
  "name": "Root",
  "size": [800, 600],
  "children": [
    { "type": "Panel", "name": "pnlMain", "position": [10, 20], "size": [700, 500], "anchor": [0, 0],
      "tag": 7, "zOrder": 3, "opacity": 128, "color": "#ff8000", "clipping": true, "touchable": true,
      "background": { "color": [0, 0, 255], "opacity": 100 },
      "children": [
        { "type": "Button", "name": "btnOK", "frame": "layout/button", "title": "Đăng nhập",
          "font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fontSize": 28, "titleColor": [255, 255, 0], "position": [100, 50],
          "bright": false, "tag": 2 },
        { "type": "Text", "name": "lbTitle", "text": "Mật khẩu", "fontSize": 24, "textColor": "#00ff00",
          "align": "right", "valign": "bottom", "size": [200, 60], "visible": false },
        { "type": "Image", "name": "imgIcon", "frame": "layout/icon", "size": [64, 32], "scale": [2, 3],
          "rotation": 90 },
        { "type": "CheckBox", "name": "chkRemember", "frame": "layout/off", "selectedFrame": "layout/on",
          "selected": true, "touchable": false },
        { "type": "EditBox", "name": "edtUser", "size": [300, 50], "frame": "layout/button",
          "placeholder": "Tên đăng nhập", "maxLength": 16, "inputMode": "singleLine",
          "inputFlag": "password", "returnType": "done", "textColor": [0, 0, 0], "text": "abc" },
        { "type": "ListView", "name": "lvList", "size": [200, 300], "itemMargin": 4, "gravity": "left",
          "items": [ { "type": "Text", "name": "item0", "text": "a" }, { "type": "Text", "name": "item1", "text": "b" } ] },
        { "type": "PageView", "name": "pgvPages", "size": [300, 200], "page": 1,
          "pages": [ { "name": "page0" }, { "name": "page1", "children": [ { "type": "Widget", "name": "deep" } ] } ] }
      ] }
  ]
})";

class LayoutLoading : public UiTest {
protected:
    // The frames are registered before the load because the layout names them, and a missing one
    // would be logged and break the empty-log check in the first test. Their sizes matter too:
    // widgets without a "size" key are expected to take them. A fatal failure in SetUp keeps the
    // test body from running, so the tests use root without checking it for null.
    void SetUp() override {
        UiTest::SetUp();
        addSolidFrame("layout/button", 120, 40, rendertest::kWhite);
        addSolidFrame("layout/icon", 16, 16, rendertest::kWhite);
        addSolidFrame("layout/off", 30, 30, rendertest::kWhite);
        addSolidFrame("layout/on", 30, 30, rendertest::kWhite);
        root = LayoutLoader::loadFromText(kEveryKind, "test");
        ASSERT_NE(root, nullptr);
    }

    // Looks the widget up at any depth below root and by type, so a widget of the right name but
    // the wrong kind counts as a miss. A miss is recorded as a failure under the widget's name,
    // and the null is still returned to the caller.
    template <class T>
    std::shared_ptr<T> find(const std::string& name) {
        auto widget = root->getChildByNameRecursive<T>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::shared_ptr<Panel> root;
};

TEST_F(LayoutLoading, EveryWidgetIsFoundByNameAsItsKind) {
    EXPECT_EQ(root->getName(), "Root");
    EXPECT_EQ(root->getContentSize(), Size(800, 600));
    EXPECT_NE(find<Panel>("pnlMain"), nullptr);
    EXPECT_NE(find<Button>("btnOK"), nullptr);
    EXPECT_NE(find<Text>("lbTitle"), nullptr);
    EXPECT_NE(find<Image>("imgIcon"), nullptr);
    EXPECT_NE(find<CheckBox>("chkRemember"), nullptr);
    EXPECT_NE(find<EditBox>("edtUser"), nullptr);
    EXPECT_NE(find<ListView>("lvList"), nullptr);
    EXPECT_NE(find<PageView>("pgvPages"), nullptr);
    EXPECT_NE(find<Text>("item1"), nullptr);
    EXPECT_NE(find<Panel>("page1"), nullptr);
    EXPECT_NE(find<Widget>("deep"), nullptr);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list. An empty log means that each key used in kEveryKind is known and of the right
    // type. A key added to that layout has to be known to the loader as well.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// Covers the keys that do not belong to one kind of widget, spread over several widgets so that
// both values of the flags appear: touch is on for pnlMain and off for chkRemember.
TEST_F(LayoutLoading, AppliesTheCommonKeys) {
    auto panel = find<Panel>("pnlMain");
    EXPECT_EQ(panel->getPosition(), Vec2(10, 20));
    EXPECT_EQ(panel->getContentSize(), Size(700, 500));
    EXPECT_EQ(panel->getTag(), 7);
    EXPECT_EQ(panel->getLocalZOrder(), 3);
    EXPECT_EQ(panel->getOpacity(), 128);
    // "#ff8000" reads as red ff = 255, green 80 = 128 and blue 00 = 0.
    EXPECT_EQ(panel->getColor(), (Color3B{255, 128, 0}));
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_TRUE(panel->isTouchEnabled());
    // The background has an opacity of its own: its 100 becomes the fourth channel of the colour,
    // apart from the panel's own opacity of 128.
    EXPECT_EQ(panel->getBackgroundColor(), (std::optional<Color4B>(Color4B{0, 0, 255, 100})));
    EXPECT_FALSE(find<Text>("lbTitle")->isVisible());
    EXPECT_FALSE(find<Button>("btnOK")->isBright());
    EXPECT_FALSE(find<CheckBox>("chkRemember")->isTouchEnabled());
    auto image = find<Image>("imgIcon");
    EXPECT_EQ(image->getScaleX(), 2);
    EXPECT_EQ(image->getScaleY(), 3);
    EXPECT_EQ(image->getRotation(), 90);
    // Kinds keep their own anchors unless told otherwise.
    EXPECT_EQ(image->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(LayoutLoading, AppliesTheKeysOfEachKind) {
    auto button = find<Button>("btnOK");
    EXPECT_EQ(button->getNormalImage(), "layout/button");
    // btnOK has no "size" key, so it keeps the 120 x 40 of its frame. imgIcon below does have one,
    // and its 16 x 16 frame is stretched.
    EXPECT_EQ(button->getContentSize(), Size(120, 40));
    EXPECT_EQ(button->getTitleText(), "Đăng nhập");
    EXPECT_EQ(button->getTitleFontName(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(button->getTitleFontSize(), 28);
    EXPECT_EQ(button->getTitleColor(), (Color3B{255, 255, 0}));
    EXPECT_TRUE(button->isZoomOnPress());  // it has no pressed image

    auto text = find<Text>("lbTitle");
    EXPECT_EQ(text->getString(), "Mật khẩu");
    EXPECT_EQ(text->getFontSize(), 24);
    EXPECT_EQ(text->getTextColor(), (Color3B{0, 255, 0}));
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::Right);
    EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::Bottom);
    // For a text, "size" sets the area in which the string is aligned as well as the content size.
    // Without such an area, the right and bottom alignment above would have no room to show.
    EXPECT_EQ(text->getTextAreaSize(), Size(200, 60));
    EXPECT_EQ(text->getContentSize(), Size(200, 60));

    auto image = find<Image>("imgIcon");
    EXPECT_EQ(image->getImageName(), "layout/icon");
    EXPECT_EQ(image->getContentSize(), Size(64, 32));  // stretched to the size given

    auto box = find<CheckBox>("chkRemember");
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(box->getOnImage(), "layout/on");

    auto edit = find<EditBox>("edtUser");
    EXPECT_EQ(edit->getContentSize(), Size(300, 50));
    EXPECT_EQ(edit->getBackground(), "layout/button");
    EXPECT_EQ(edit->getPlaceholder(), "Tên đăng nhập");
    EXPECT_EQ(edit->getMaxLength(), 16);
    EXPECT_EQ(edit->getInputMode(), EditBox::InputMode::SingleLine);
    EXPECT_EQ(edit->getInputFlag(), EditBox::InputFlag::Password);
    EXPECT_EQ(edit->getReturnType(), EditBox::ReturnType::Done);
    EXPECT_EQ(edit->getFontColor(), (Color3B{0, 0, 0}));
    EXPECT_EQ(edit->getText(), "abc");

    auto list = find<ListView>("lvList");
    // This has to be fatal, because getItem(1) below needs two items. The same holds for the page
    // count further down.
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(1)->getName(), "item1");
    EXPECT_EQ(list->getItemsMargin(), 4);
    EXPECT_EQ(list->getGravity(), ListView::Gravity::Left);

    auto pages = find<PageView>("pgvPages");
    ASSERT_EQ(pages->getPages().size(), 2u);
    // "page" stands before "pages" in the layout and still takes effect, so the loader must not
    // lose the index for want of pages at that point.
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
    // page0 gives no size of its own and takes the 300 x 200 of its view.
    EXPECT_EQ(pages->getPage(0)->getContentSize(), Size(300, 200));
}

TEST_F(LayoutLoading, EachLoadBuildsAFreshTree) {
    auto again = LayoutLoader::loadFromText(kEveryKind, "test");
    ASSERT_NE(again, nullptr);
    // Compares the widgets themselves, not their contents: a cached or shared tree would give the
    // same button twice. Two failed lookups would also compare equal and fail here.
    EXPECT_NE(again->findDescendantByName("btnOK"), root->findDescendantByName("btnOK"));
}

// ---- Bad input ----------------------------------------------------------------------------------

struct BadCase {
    // Also becomes the last part of the test's name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    std::string name;
    std::string text;
    // What logged() is asked for. Some cases give only part of the message, where the rest adds
    // nothing to the case.
    std::string logged;
    // GoogleTest finds this by argument-dependent lookup and prints the name in place of a dump of
    // the struct's bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadLayout : public UiTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadLayout, IsALoggedErrorAndNoTree) {
    // The second argument is not opened as a file. It is the name the messages use for the layout,
    // which is why some cases expect "bad.csb" in the log.
    EXPECT_EQ(LayoutLoader::loadFromText(GetParam().text, "bad.csb"), nullptr);
    EXPECT_TRUE(logged(GetParam().logged)) << (logLines.empty() ? "nothing logged" : logLines.front());
}

// The cases go from text that does not parse, through JSON of the wrong shape, to an object with a
// missing or foreign format. BinaryBytes passes its length of 4 because a string built from the
// literal alone would end at the leading zero byte and merely repeat the Empty case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayout,
    ::testing::Values(BadCase{"Empty", "", "bad.csb is not JSON"},
                      BadCase{"Truncated", R"({"format": "vantor-layout/1", "children": [)",
                              "bad.csb is not JSON"},
                      BadCase{"NotAnObject", "[1, 2]", "should be a JSON object"},
                      BadCase{"NoFormat", R"({"children": []})", "\"format\" should be \"vantor-layout/1\""},
                      BadCase{"OtherFormat", R"({"format": "vantor-atlas/1"})", "\"format\" should be"},
                      BadCase{"BinaryBytes", std::string("\x00\xff\xfe{", 4), "is not JSON"}),
    [](const auto& info) { return info.param.name; });

// Mistakes inside a well-formed layout cost only the value or the entry concerned. Each wrong
// value falls back to the default: "seven" is no number, 1 is no boolean, [1] lacks a second
// coordinate and "#12345" is a digit short. The bare 7 among the children is logged and the rest
// of the tree still loads.
TEST_F(UiTest, UnknownKeysAndTypesAreLoggedAndWrongTypesReadAsDefaults) {
    auto root = LayoutLoader::loadFromText(R"({
      "format": "vantor-layout/1", "colour": "#fff",
      "children": [
        { "type": "Button", "name": "btn", "tag": "seven", "visible": 1, "position": [1], "flashy": true,
          "title": 5, "opacity": 900 },
        { "type": "Slider", "name": "odd", "children": [ { "type": "Text", "name": "inside" } ] },
        { "type": "Text", "name": "txt", "align": "middle", "textColor": "#12345" },
        7
      ]
    })",
                                           "odd.csb");
    ASSERT_NE(root, nullptr);
    auto button = root->getChildByNameRecursive<Button>("btn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), Node::kInvalidTag);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getPosition(), Vec2());
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_EQ(button->getOpacity(), 255);  // clamped
    // An unknown kind is built as a panel, so that what it holds still loads.
    EXPECT_NE(root->getChildByNameRecursive<Panel>("odd"), nullptr);
    EXPECT_NE(root->getChildByNameRecursive<Text>("inside"), nullptr);
    auto text = root->getChildByNameRecursive<Text>("txt");
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::Left);
    EXPECT_EQ(text->getTextColor(), Color3B::white());
    // Each mistake must be named on its own, so the first one may not end the reading. "type"
    // stands for the Slider, and the last entry for the bare 7.
    for (const char* line :
         {"unknown key \"colour\"", "unknown key \"flashy\"", "\"tag\" should be", "\"visible\" should be",
          "\"position\" should be", "\"title\" should be", "\"type\" should be one of", "\"align\" should be",
          "\"textColor\" should be", "a widget should be an object"}) {
        EXPECT_TRUE(logged(line)) << line;
    }
}

TEST_F(UiTest, AbsurdlyDeepNestingIsCutOffNotACrash) {
    std::string text = R"({"format": "vantor-layout/1", "children": [)";
    for (int i = 0; i < 5000; ++i) {
        text += R"({"children": [)";
    }
    // One "]}" for each level opened, and one more below for the root. The text is then
    // well-formed JSON, so it is the depth that is tested and not the "is not JSON" error.
    for (int i = 0; i < 5000; ++i) {
        text += "]}";
    }
    text += "]}";
    auto root = LayoutLoader::loadFromText(text, "deep.csb");
    // The levels above the limit are kept, so the result is a shortened tree and not null as for
    // the bad layouts.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged("nested deeper than"));
}

// The name passed to load() maps to a path under the root: "popup/Small.csb" is read from
// "layouts/popup/Small.layout.json".
TEST_F(UiTest, ALayoutIsReadFromItsFileByTheNameTheCodeUses) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("layouts/popup"));
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before load() reads it.
    std::ofstream(folder.file("layouts/popup/Small.layout.json"))
        << R"({"format": "vantor-layout/1", "children": [{"type": "Text", "name": "lbHello", "text": "Xin chào"}]})";
    Assets::setRoot(folder.path());
    auto root = LayoutLoader::load("popup/Small.csb");
    auto missing = LayoutLoader::load("popup/Missing.csb");
    // Done before the assertions because a failing ASSERT_NE returns at once and would leave the
    // root on a folder that belongs to this test alone.
    Assets::setRoot("");
    ASSERT_NE(root, nullptr);
    // The layout has no "size", so its root takes the design size of the display.
    EXPECT_EQ(root->getContentSize(), Director::instance().displayConfig().designSize);
    EXPECT_EQ(root->getChildByNameRecursive<Text>("lbHello")->getString(), "Xin chào");
    EXPECT_EQ(missing, nullptr);
    // The message gives the name the caller passed, not the path that was tried on disk.
    EXPECT_TRUE(logged("cannot open the layout \"popup/Missing.csb\""));
}

TEST_F(UiTest, PicturesAndAtlasesNamingAFolderAreMissingPicturesNotAnEnd) {
    TempFolder folder;
    // Makes a directory where the atlas file is looked for, since "ui/sub.plist" maps to
    // "ui/sub.atlas.json". It also makes "ui" itself a folder, for the pictures below. A check
    // that the path exists would pass here, so the loader has to cope with a path that exists but
    // cannot be read as a file.
    std::filesystem::create_directories(folder.file("ui/sub.atlas.json"));
    Assets::setRoot(folder.path());
    auto root = LayoutLoader::loadFromText(R"({"format": "vantor-layout/1", "atlases": ["ui/sub.plist"],
        "background": {"image": "ui"}, "children": [
        {"type": "Image", "name": "imgFolder", "image": "ui"},
        {"type": "Button", "name": "btnFolder", "image": "ui/", "pressedImage": "."}]})",
                                           "folders.csb");
    Assets::setRoot("");
    ASSERT_NE(root, nullptr);
    // The widgets stay in the tree without their pictures, so code that looks them up by name
    // still finds them.
    EXPECT_NE(root->getChildByNameRecursive("imgFolder"), nullptr);
    EXPECT_NE(root->getChildByNameRecursive("btnFolder"), nullptr);
    EXPECT_TRUE(logged("cannot open atlas \"ui/sub.plist\""));
    EXPECT_TRUE(logged("cannot open \"ui\""));
}

}  // namespace
}  // namespace uitest
