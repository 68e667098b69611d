/*
 * Lets the player pick paylines on a panel whose toggles are themselves the record of the choice:
 * a toggle's opacity is its state, and no separate list is kept. The first open loads the layout,
 * binds the buttons and marks the stored lines; later opens only show the panel again. toggle and
 * quickSelect change opacities, and selection reads them back into a comma-separated list.
 */
#include "slot/BetLinePanel.h"

#include <cstdint>

#include "app/ScreenWidgets.h"

namespace {

constexpr uint8_t kSelected = 255;

std::string toggleName(int line) {
    std::string name = "btnL";
    name += std::to_string(line);
    return name;
}

}  // namespace

bool BetLinePanel::open(engine::Node& screen, int zOrder, const std::string& selectedLines,
                        const Handlers& handlers, int closeTag) {
    // The handlers, tag and stored lines are used only while the panel is being built. After a
    // failed load m_panel stays null, so the next open tries again.
    if (!m_panel) {
        m_panel = loadScreenPanel(screen, kLayout, "LayoutTableBet", zOrder);
        if (!m_panel) return false;
        if (auto close = bindCallback(*m_panel, "btnClose", handlers.close)) close->setTag(closeTag);
        for (int line = 1; line <= kPaylines; ++line) {
            if (auto toggle = bindCallback(*m_panel, toggleName(line).c_str(), handlers.toggle))
                toggle->setOpacity(0);
        }
        // Walks the comma-separated pieces: "1,3,20" has them at 0, 2 and 4, and the last one ends
        // at the string's end, which moves start to 7 and stops the loop.
        for (size_t start = 0; start <= selectedLines.size();) {
            size_t end = selectedLines.find(',', start);
            if (end == std::string::npos) end = selectedLines.size();
            const std::string name = "btnL" + selectedLines.substr(start, end - start);
            if (auto toggle = m_panel->getChildByNameRecursive(name)) toggle->setOpacity(kSelected);
            start = end + 1;
        }
        for (int type = 1; type <= 4; ++type) {
            std::string name = "btnBetType";
            name += std::to_string(type);
            if (auto quick = bindCallback(*m_panel, name.c_str(), handlers.quickSelection))
                quick->setTag(type);
        }
    }
    m_panel->setVisible(true);
    return true;
}

void BetLinePanel::hide() {
    if (m_panel) m_panel->setVisible(false);
}

void BetLinePanel::toggle(engine::ui::Widget& line) {
    line.setOpacity(line.getOpacity() == 0 ? kSelected : 0);
}

void BetLinePanel::quickSelect(int type) {
    if (type < 1 || type > 4) return;
    forEachToggle([type](engine::ui::Widget& toggle, int line) {
        const bool odd = line % 2 == 1;
        // Type 3 meets none of the three conditions, so it clears every toggle.
        const bool selected = type == 4 || (type == 1 && !odd) || (type == 2 && odd);
        toggle.setOpacity(selected ? kSelected : 0);
    });
}

// Lines come out ascending because forEachToggle visits 1 to 20, whatever order they were touched
// in.
std::optional<BetLinePanel::Selection> BetLinePanel::selection() const {
    Selection selection;
    forEachToggle([&](engine::ui::Widget& toggle, int line) {
        if (toggle.getOpacity() != kSelected) return;
        if (!selection.lines.empty()) selection.lines += ',';
        selection.lines += std::to_string(line);
        ++selection.count;
    });
    if (selection.count == 0) return std::nullopt;
    return selection;
}

// Does nothing before the first open, and skips a line whose toggle the layout lacks.
void BetLinePanel::forEachToggle(
    const std::function<void(engine::ui::Widget& toggle, int line)>& visit) const {
    if (!m_panel) return;
    for (int line = 1; line <= kPaylines; ++line) {
        if (auto toggle = m_panel->getChildByNameRecursive(toggleName(line))) visit(*toggle, line);
    }
}
