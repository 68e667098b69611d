// Keeping the device screen lit (no dimming, no sleep) while the game asks for it, through the
// switch the host installs (the phone's, the desktop program's, a test's). Main thread only.
#pragma once

#include <functional>

namespace engine {

class ScreenAwake {
public:
    using Switch = std::function<void(bool keepAwake)>;

    // Remembers the wish and hands it to the installed switch, if any.
    static void setKeepAwake(bool keepAwake);
    static bool isKeptAwake();
    // Returns the previous switch; the current wish is not replayed to the new one.
    static Switch setSwitch(Switch screenSwitch);
};

}  // namespace engine
