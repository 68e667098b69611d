// The payline panel of the slot screen: twenty toggles (one per payline, shown at full opacity
// when selected and invisible otherwise), four quick selections and a close button. It is built on
// first open from the stored selection and keeps its toggles as left between openings; only a
// close with at least one payline selected commits the selection.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

class BetLinePanel {
public:
    static constexpr const char* kLayout = "TableBet.csb";
    static constexpr int kPaylines = 20;

    // What the panel's buttons call; the screen binds them weakly to itself.
    struct Handlers {
        engine::ui::Widget::TouchCallback toggle;
        engine::ui::Widget::TouchCallback quickSelection;  // the sender's tag is its type, 1 to 4
        engine::ui::Widget::TouchCallback close;
    };

    // The selected paylines, ascending, as the session keeps them.
    struct Selection {
        std::string lines;  // "1,2,5"
        int count = 0;
    };

    // Loads the panel into `screen` at `zOrder` on first use, showing `selectedLines` ("1,3,20"),
    // and shows it. False, with nothing shown, when the layout does not load.
    bool open(engine::Node& screen, int zOrder, const std::string& selectedLines, const Handlers& handlers,
              int closeTag);
    void hide();

    static void toggle(engine::ui::Widget& line);
    // 1 the even paylines, 2 the odd ones, 3 none, 4 all; any other type changes nothing.
    void quickSelect(int type);
    // The toggles' selection; none when no payline is selected.
    std::optional<Selection> selection() const;

    // Null before first use.
    const std::shared_ptr<engine::ui::Widget>& panel() const { return m_panel; }

private:
    void forEachToggle(const std::function<void(engine::ui::Widget& toggle, int line)>& visit) const;

    std::shared_ptr<engine::ui::Widget> m_panel;  // "LayoutTableBet"
};
