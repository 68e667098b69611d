/*
 * Checks the dialog's layout file against the code that uses it. All three forms are built while
 * the log is captured, which must stay empty, and then the layout itself is searched for each
 * widget by panel, name, exact class and tag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "tests/ui/DialogTest.h"
#include "ui/DialogLayer.h"

namespace dialogtest {
namespace {

using DialogLayout = DialogTest;

TEST_F(DialogLayout, HoldsEveryWidgetTheDialogFindsWithItsArtAndFonts) {
    std::vector<std::string> logged;
    // The sink writes to a local vector, so the previous one is put back before the first ASSERT,
    // which could leave the function early.
    auto previous = engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    auto layout = engine::ui::LayoutLoader::load("Dialog.csb");
    // Every form, so that any widget the code misses is logged too.
    for (const auto& make :
         {std::function(DialogLayer::createDialogWaiting), std::function(DialogLayer::createDialogExit)})
        make();
    // The null arguments give the compiler nothing to deduce the target's type from, so it is
    // named.
    DialogLayer::createDialogConfirm<engine::Node>(nullptr, nullptr, nullptr, "Nội dung", "");
    engine::setLogSink(std::move(previous));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{});

    // Looks at direct children only, unlike the searches below, which go through all levels.
    const auto root = layout->getChildByName("LayoutDialog");
    ASSERT_NE(std::dynamic_pointer_cast<engine::ui::Panel>(root), nullptr) << "a direct child of the layout";
    struct Case {
        const char* panel;  // below the root panel when null
        const char* name;
        std::type_index kind;
        int tag;
    } cases[] = {
        {nullptr, "pnlNonify", typeid(engine::ui::Panel), -1},
        {nullptr, "pnlThoat", typeid(engine::ui::Panel), -1},
        {nullptr, "imgLoading", typeid(engine::ui::Image), -1},
        {"pnlNonify", "lblNotify", typeid(engine::ui::Text), -1},
        {"pnlNonify", "lbTitle", typeid(engine::ui::Text), -1},
        {"pnlNonify", "btnOK", typeid(engine::ui::Button), 2},
        {"pnlNonify", "btnClose", typeid(engine::ui::Button), -1},
        {"pnlThoat", "btnOk", typeid(engine::ui::Button), 1},
        {"pnlThoat", "btnPlay", typeid(engine::ui::Button), -1},
        {"pnlThoat", "btnClose", typeid(engine::ui::Button), -1},
    };
    for (const auto& c : cases) {
        auto found = c.panel ? widgetIn(*root, c.panel, c.name) : widget(*root, c.name);
        ASSERT_NE(found, nullptr) << c.name;
        const engine::Node& node = *found;
        // typeid on a reference gives the object's real class, so a subclass fails here where the
        // cast in widget() would accept it.
        EXPECT_EQ(std::type_index(typeid(node)), c.kind) << c.name;
        EXPECT_EQ(found->getTag(), c.tag) << c.name;
    }
}

}  // namespace
}  // namespace dialogtest
