#include "devserver/PokerSlotHub.h"

namespace devserver {

PokerSlotHub::PokerSlotHub(EventLoop&, Store& store, HubServer& server, const DevOptions&, uint64_t)
    : MiniGameHub(store, server, minigame::kPokerSlot) {}

std::optional<Hub::Result> PokerSlotHub::invokeGame(HubConnection&, const std::string&,
                                                    const rapidjson::Value&) {
    return std::nullopt;
}

std::string PokerSlotHub::topWinnerRows(int, int) {
    return "[]";
}

std::string PokerSlotHub::accountHistoryRows(int64_t, int, int) {
    return "[]";
}

}  // namespace devserver
