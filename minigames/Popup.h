// The mini games' list popup: the player's history or the top winners of one game, built from the
// two list replies of the two-step fetch (the first, Bit, is shown; the second, Bac, is kept).
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"

// The six lists: 0 and 1 Tai Xiu top winners and history, 2 and 3 mini poker, 4 and 5 Hi-Lo.
enum PopupType {
    TOP_TAI_XIU = 0,
    HISTORY_TAI_XIU = 1,
    TOP_POKER_SLOT = 2,
    HISTORY_POKER_SLOT = 3,
    TOP_CARD_SLOT = 4,
    HISTORY_CARD_SLOT = 5,
};

class Popup : public engine::Node {
public:
    static std::shared_ptr<Popup> create(int popupType, const std::string& firstListReply,
                                         const std::string& secondListReply);
};
