// Builds widget trees from layout files, our own JSON format (docs/layout-format.md). Main thread
// only.
//
// A layout is asked for by the name the code uses ("Dialog.csb"); the asset resolver maps it to
// its file ("layouts/Dialog.layout.json"). Every load builds a fresh tree, so a layout may serve
// as the template of list rows. The root is a panel of the layout's size (by default the
// director's design size); every widget is found by name below it.
//
// Bad input never crashes: a missing file, text that is not JSON, or a root that is not a layout
// is a logged error and gives null; an unknown key or type is logged and ignored, and a value of
// the wrong type is logged and read as the default.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Panel.h"

namespace engine::ui {

class LayoutLoader {
public:
    static constexpr const char* kFormat = "vantor-layout/1";

    static std::shared_ptr<Panel> load(const std::string& name);
    // A layout given as text; `what` names it in the log.
    static std::shared_ptr<Panel> loadFromText(std::string_view json, const std::string& what);
};

}  // namespace engine::ui
