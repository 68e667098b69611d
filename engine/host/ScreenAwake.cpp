#include "engine/host/ScreenAwake.h"

#include <utility>

namespace engine {
namespace {

struct State {
    ScreenAwake::Switch screenSwitch;
    bool keepAwake = false;
};

State& state() {
    static State current;
    return current;
}

}  // namespace

void ScreenAwake::setKeepAwake(bool keepAwake) {
    state().keepAwake = keepAwake;
    // A copy: the switch may install another one while it runs.
    Switch screenSwitch = state().screenSwitch;
    if (screenSwitch) screenSwitch(keepAwake);
}

bool ScreenAwake::isKeptAwake() {
    return state().keepAwake;
}

ScreenAwake::Switch ScreenAwake::setSwitch(Switch screenSwitch) {
    return std::exchange(state().screenSwitch, std::move(screenSwitch));
}

}  // namespace engine
