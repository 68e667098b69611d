// What the mini games do to the parts of their panels, each part found by name when the panel was
// built and so possibly missing (a layout without it): nothing happens to a part that is not there.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace panelparts {

inline void setShown(const std::shared_ptr<engine::ui::Widget>& widget, bool shown) {
    if (widget) widget->setVisible(shown);
}

inline void setString(const std::shared_ptr<engine::ui::Text>& label, const std::string& text) {
    if (label) label->setString(text);
}

inline void setColour(const std::shared_ptr<engine::ui::Text>& label, engine::Color3B colour) {
    if (label) label->setTextColor(colour);
}

inline void setTouchable(const std::shared_ptr<engine::ui::Widget>& widget, bool touchable) {
    if (widget) widget->setTouchEnabled(touchable);
}

}  // namespace panelparts
