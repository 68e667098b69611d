/*
 * Checks how a check box changes state, whom it tells and what it draws. The fixture puts one box
 * in the scene and listens twice: the selection callback writes to `changes` and `heard`, the
 * touch callback to `heard` alone, so one list shows the order in which the two fire.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/CheckBox.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using rendertest::kBlue;
using rendertest::kRed;

class CheckBoxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addSolidFrame("check/off", 30, 30, kRed);
        addSolidFrame("check/on", 30, 30, kBlue);
        box = CheckBox::create("check/off", "check/on", ImageSource::Frame);
        box->setPosition({100, 100});
        box->setSelectionCallback([this](CheckBox*, bool selected) {
            changes.push_back(selected);
            heard.push_back(selected ? "selected" : "unselected");
        });
        record(*box, "box");
        scene->addChild(box);
    }

    std::shared_ptr<CheckBox> box;
    std::vector<bool> changes;
};

TEST_F(CheckBoxTest, EachTapTurnsItOverAndTellsTheNewState) {
    tap({100, 100});
    EXPECT_TRUE(box->isSelected());
    tap({105, 95});
    EXPECT_FALSE(box->isSelected());
    tap({100, 100});
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    // The selection is told before the touch callback hears the end.
    EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 6),
              (std::vector<std::string>{"box began", "selected", "box ended", "box began", "unselected",
                                        "box ended"}));
}

// The 30 x 30 box spans 85 to 115, so the drag to x = 300 ends outside it. The tap that follows is
// on the box but finds touches disabled.
TEST_F(CheckBoxTest, ATouchThatEndsOutsideOrATouchOffBoxChangesNothing) {
    drag({100, 100}, {300, 100});
    box->setTouchEnabled(false);
    tap({100, 100});
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(changes.empty());
}

// Setting the state by code must not call the selection callback, so `changes` stays empty
// although the picture turns from red to blue.
TEST_F(CheckBoxTest, SettingTheStateByCodeIsSilentAndShowsTheOnImage) {
    drawFrame();
    EXPECT_TRUE(near(pixelAt(100, 100), kRed));
    box->setSelected(true);
    drawFrame();
    EXPECT_TRUE(near(pixelAt(100, 100), kBlue));
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace uitest
