/*
 * Loads a complete layout from the build's assets and checks it twice: first as a tree, for its
 * widget kinds, names and loaded states, then as a drawn screen. The fixture loads the layout anew
 * for each test and attaches it to the running scene. Both tests finish by requiring an empty log,
 * so a complaint logged while loading or drawing fails them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Assets.h"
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

// The shipped gallery layout, with the generated art of this build.
class Gallery : public UiTest {
protected:
    // The base goes first because it installs the log sink; messages from the load below must
    // already land in `logLines`.
    void SetUp() override {
        UiTest::SetUp();
        Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        root = LayoutLoader::load("Gallery.csb");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `root` without checking it.
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
    }
    // The asset root is shared by the whole process, so it is reset here to keep it from reaching
    // later tests.
    void TearDown() override {
        Assets::setRoot("");
        UiTest::TearDown();
    }

    std::shared_ptr<Panel> root;
};

// typeid compares exact classes, so a widget derived from Panel does not count as a Panel. A
// repeated name fails too, because lookup by name could then find the wrong node.
TEST_F(Gallery, LoadsEveryKindWithEveryPictureAndFont) {
    std::set<std::type_index> kinds;
    std::set<std::string> names;
    root->visitInDrawOrder([&](Node& node) {
        kinds.insert(typeid(node));
        if (!node.getName().empty()) {
            EXPECT_TRUE(names.insert(node.getName()).second) << node.getName();
        }
    });
    for (const std::type_index kind :
         {std::type_index(typeid(Panel)), std::type_index(typeid(Button)), std::type_index(typeid(Text)),
          std::type_index(typeid(Image)), std::type_index(typeid(CheckBox)), std::type_index(typeid(EditBox)),
          std::type_index(typeid(ListView)), std::type_index(typeid(PageView))}) {
        EXPECT_TRUE(kinds.contains(kind)) << kind.name();
    }
    EXPECT_TRUE(root->getChildByNameRecursive<Panel>("pnlClip")->isClippingEnabled());
    EXPECT_FALSE(root->getChildByNameRecursive<Button>("btnTopupOff")->isBright());
    EXPECT_TRUE(root->getChildByNameRecursive<CheckBox>("chkRemember")->isSelected());
    EXPECT_FALSE(root->getChildByNameRecursive<CheckBox>("chkAgree")->isSelected());
    EXPECT_GE(root->getChildByNameRecursive<ListView>("lvRows")->getItems().size(), 5u);
    EXPECT_EQ(root->getChildByNameRecursive<PageView>("pgvPages")->getPages().size(), 3u);
    // Nothing missing: every picture and font was found.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(Gallery, DrawsATidyScreenThatIsNotBlank) {
    // As a login form does: an edit box over the placeholder image, with some text typed.
    auto placeholder = root->getChildByNameRecursive<Image>("imgEdtUser");
    auto user = EditBox::createOver(*placeholder, "dangnhap/edtLogin.png");
    user->setFontName("fonts/UTM Swiss Condensed.ttf");
    user->setFontSize(24);
    user->setFontColor(Color3B::black());
    user->setPlaceholder("Tên đăng nhập");
    placeholder->getParent()->addChild(user);
    user->insertText("vantor_vip");
    root->getChildByNameRecursive<EditBox>("edtPassword")->insertText("mậtkhẩu");

    drawFrame();
    const std::string shot = std::string(VANTOR_BUILD_DIR) + "/gallery.png";
    // Saved before the colours are checked, so a failure there leaves a picture to look at.
    ASSERT_TRUE(renderer->saveScreenshot(shot));
    // Samples every fourth pixel in both directions and packs red, green and blue into one number,
    // ignoring alpha. A blank screen would give very few distinct values.
    std::set<uint32_t> colours;
    for (int y = 0; y < renderer->getFrameHeight(); y += 4) {
        for (int x = 0; x < renderer->getFrameWidth(); x += 4) {
            const Color4B c = renderer->readPixel(x, y);
            colours.insert((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
        }
    }
    EXPECT_GT(colours.size(), 500u);
    // The password shows masked.
    EXPECT_EQ(root->getChildByNameRecursive<EditBox>("edtPassword")->getDisplayedText(), "*******");
    // The message is built only when the check fails, so front() is called only on a list that has
    // a line.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

}  // namespace
}  // namespace uitest
