#include "devserver/TaiXiuHub.h"

namespace devserver {

TaiXiuHub::TaiXiuHub(EventLoop&, Store& store, HubServer& server, const DevOptions&, uint64_t)
    : MiniGameHub(store, server, minigame::kTaiXiu) {}

std::optional<Hub::Result> TaiXiuHub::invokeGame(HubConnection&, const std::string&,
                                                 const rapidjson::Value&) {
    return std::nullopt;
}

std::string TaiXiuHub::topWinnerRows(int, int) {
    return "[]";
}

std::string TaiXiuHub::accountHistoryRows(int64_t, int, int) {
    return "[]";
}

}  // namespace devserver
