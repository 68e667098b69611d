// The helpers every screen uses to show the waiting dialog and messages over itself, with the
// tags and z-orders that let any screen find and remove them again.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Node;
}

inline constexpr int kTagLoading = 9999;  // the waiting dialog
inline constexpr int kZOrderLoading = 100000;
inline constexpr int kTagDialog = 9997;  // the confirm and message dialogs
inline constexpr int kZOrderDialog = 10000;

// Replaces any waiting dialog of the screen by a new one, so at most one spinner shows.
void addLoading(engine::Node& screen);
// Harmless when the screen shows none.
void removeLoading(engine::Node& screen);
// A message dialog with this text, an empty title and no actions: its close button removes it.
void showMessage(engine::Node& screen, const std::string& text);
// Removes the listeners of the event name that the screen registered as their owner; those of
// other screens (the lobby under the slot screen) stay.
void removeOwnListeners(engine::Node& screen, std::string_view eventName);
