/*
 * Turns a layout into a working screen: loadScreenPanel attaches the layout's root and hands back
 * the panel, which bindCallback and createFormEditBoxIn then search by widget name. A missing name
 * is logged and gives null instead of stopping the screen. Callers therefore check the result or,
 * for form boxes, read through textOf, which accepts null.
 */
#include "app/ScreenWidgets.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/ui/LayoutLoader.h"

namespace {

constexpr const char* kFormFont = "fonts/UTM Swiss Condensed.ttf";
constexpr float kFormFontSize = 23;

}  // namespace

std::shared_ptr<engine::ui::Widget> loadScreenPanel(engine::Node& screen, const char* layout,
                                                    const char* panelName, int zOrder, int tag) {
    auto root = engine::ui::LayoutLoader::load(layout);
    if (!root) return nullptr;  // the loader logged why
    // The cast also gives null when the child exists but is no Widget, and that case is logged as
    // a missing panel too.
    auto panel = std::dynamic_pointer_cast<engine::ui::Widget>(root->getChildByName(panelName));
    if (!panel) {
        engine::log("%s has no panel %s", layout, panelName);
        return nullptr;
    }
    // The root joins the screen only now that the panel is found, so a failure leaves the screen
    // untouched. The root, not the returned panel, carries zOrder and tag.
    if (tag != engine::Node::kInvalidTag)
        screen.addChild(root, zOrder, tag);
    else
        screen.addChild(root, zOrder);
    return panel;
}

std::shared_ptr<engine::ui::Widget> bindCallback(engine::ui::Widget& panel, const char* name,
                                                 engine::ui::Widget::TouchCallback callback) {
    auto widget = panel.getChildByNameRecursive(name);
    if (widget)
        widget->setTouchCallback(std::move(callback));
    else
        engine::log("%s: no widget %s", panel.getName().c_str(), name);
    return widget;
}

std::shared_ptr<engine::ui::EditBox> createFormEditBox(engine::ui::Widget& placeholder,
                                                       const std::string& background,
                                                       const std::string& placeholderText, bool password,
                                                       int maxLength, engine::Color3B textColor) {
    using engine::ui::EditBox;
    auto box = EditBox::createOver(placeholder, background);
    box->setPlaceholder(placeholderText);
    // A length of zero or less skips the call and leaves the box with its own default.
    if (maxLength > 0) box->setMaxLength(maxLength);
    box->setFontName(kFormFont);
    box->setFontSize(kFormFontSize);
    box->setPlaceholderFontName(kFormFont);
    box->setPlaceholderFontSize(kFormFontSize);
    box->setFontColor(textColor);
    box->setInputMode(EditBox::InputMode::SingleLine);
    box->setInputFlag(password ? EditBox::InputFlag::Password : EditBox::InputFlag::Sensitive);
    box->setReturnType(EditBox::ReturnType::Done);
    // Without a parent the box is returned unattached, and the caller's pointer is then what keeps
    // it.
    if (auto* parent = placeholder.getParent()) parent->addChild(box);
    return box;
}

std::string textOf(const std::shared_ptr<engine::ui::EditBox>& box) {
    return box ? box->getText() : "";
}

// No colour can be given here, so the text takes the default black; a form on a dark background
// calls createFormEditBox itself with its textColor.
std::shared_ptr<engine::ui::EditBox> createFormEditBoxIn(engine::ui::Widget& panel,
                                                         const char* placeholderName,
                                                         const std::string& background,
                                                         const std::string& placeholderText, bool password,
                                                         int maxLength) {
    auto placeholder = panel.getChildByNameRecursive(placeholderName);
    if (!placeholder) {
        engine::log("%s has no %s", panel.getName().c_str(), placeholderName);
        return nullptr;
    }
    return createFormEditBox(*placeholder, background, placeholderText, password, maxLength);
}
