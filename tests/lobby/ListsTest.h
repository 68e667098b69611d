// The lobby's lists headless: the play and jackpot histories and the hall of fame, their addresses
// in the configuration pointing at the loopback portal. Readers of their rows and lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/LichSuLayer.h"
#include "lobby/VinhDanhLayer.h"
#include "support/ScreenTest.h"

namespace liststest {

inline constexpr const char* kHistoryPath = "/api/Slot/History";
inline constexpr const char* kJackpotPath = "/api/Slot/JackpotHistory";
inline constexpr const char* kTopPath = "/api/Slot/Top";
inline constexpr const char* kBlanks = "                 ";  // the 17 before every line

// The texts of the labels "lb1" ... "lb<count>" of one row.
inline std::vector<std::string> rowTexts(const engine::ui::Widget& row, int count) {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i) {
        auto label = row.getChildByNameRecursive<engine::ui::Text>("lb" + std::to_string(i));
        texts.push_back(label ? label->getString() : "<no label>");
    }
    return texts;
}

// Every row of the list, each as rowTexts.
inline std::vector<std::vector<std::string>> rowsOf(const engine::ui::ListView& list, int columns) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : list.getItems())
        rows.push_back(rowTexts(*item, columns));
    return rows;
}

// The hall of fame's lines as the list holds them.
inline std::vector<std::shared_ptr<engine::ui::Text>> linesOf(const VinhDanhLayer& top) {
    std::vector<std::shared_ptr<engine::ui::Text>> lines;
    for (const auto& item : top.getListView()->getItems())
        lines.push_back(std::dynamic_pointer_cast<engine::ui::Text>(item));
    return lines;
}

// The texts of a list's rows do not overlap each other and lie inside the list, left to right.
inline void expectRowsReadable(const engine::ui::ListView& list, int columns) {
    const engine::Vec2 listLeft = list.convertToWorldSpace(engine::Vec2(0, 0));
    const float listRight = listLeft.x + list.getContentSize().width;
    for (const auto& row : list.getItems()) {
        float right = listLeft.x;
        for (int i = 1; i <= columns; ++i) {
            auto label = row->getChildByNameRecursive<engine::ui::Text>("lb" + std::to_string(i));
            ASSERT_NE(label, nullptr);
            if (label->getString().empty()) continue;
            const auto size = label->getContentSize();
            const engine::Vec2 low = label->convertToWorldSpace(engine::Vec2(0, 0));
            SCOPED_TRACE(label->getString());
            EXPECT_GT(low.x, right + 8) << "lb" << i << " meets the text before it";
            right = low.x + size.width;
            EXPECT_LT(right, listRight);
        }
    }
}

}  // namespace liststest
