// Ending the application from the game (the exit dialog, a refused update): the platform decides
// how, so the game never exits the process under the host's feet.
#pragma once

#include <functional>

using EndApplicationHandler = std::function<void()>;

// Asks the platform to end the application; logged, and nothing more, when no platform listens.
void endApplication();

// Installs how the platform ends the application and returns the previous way; empty removes it.
EndApplicationHandler setEndApplicationHandler(EndApplicationHandler handler);
