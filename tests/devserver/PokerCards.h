// Hands written the way people write them: "Ah Kh Qh Jh Th" (ranks 2-9, T, J, Q, K, A; the four
// suits s, h, d, c for the blocks 0-3 of the card numbers).
#pragma once

#include <string>

#include "devserver/PokerHand.h"

inline int pokerCard(const std::string& name) {
    static const std::string kRanks = "23456789TJQKA", kSuits = "shdc";
    return static_cast<int>(kSuits.find(name.at(1)) * 13 + kRanks.find(name.at(0)));
}

inline devserver::Hand pokerHand(const std::string& text) {
    devserver::Hand hand{};
    for (size_t i = 0; i < hand.size(); ++i)
        hand[i] = pokerCard(text.substr(i * 3, 2));
    return hand;
}

// "ID,ID,ID,ID,ID", as the development request takes a hand.
inline std::string pokerCardList(const std::string& text) {
    std::string list;
    for (int card : pokerHand(text))
        list.append(list.empty() ? "" : ",").append(std::to_string(card));
    return list;
}
