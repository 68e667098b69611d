#include "devserver/CardSlotHub.h"

namespace devserver {

CardSlotHub::CardSlotHub(EventLoop&, Store& store, HubServer& server, const DevOptions&, uint64_t)
    : MiniGameHub(store, server, minigame::kCardSlot) {}

std::optional<Hub::Result> CardSlotHub::invokeGame(HubConnection&, const std::string&,
                                                   const rapidjson::Value&) {
    return std::nullopt;
}

std::string CardSlotHub::topWinnerRows(int, int) {
    return "[]";
}

std::string CardSlotHub::accountHistoryRows(int64_t, int, int) {
    return "[]";
}

}  // namespace devserver
