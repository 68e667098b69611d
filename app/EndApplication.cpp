#include "app/EndApplication.h"

#include <utility>

#include "engine/base/Log.h"

namespace {

EndApplicationHandler& handler() {
    static EndApplicationHandler instance;
    return instance;
}

}  // namespace

void endApplication() {
    engine::log("app: the application ends");
    // Copied: the handler may replace itself while it runs.
    if (auto end = handler()) end();
}

EndApplicationHandler setEndApplicationHandler(EndApplicationHandler handler_) {
    return std::exchange(handler(), std::move(handler_));
}
