// Keys of the stored settings (the device's persistent key-value store).
#pragma once

namespace stored {

inline constexpr const char* kSound = "bSound";          // bool, absent: false
inline constexpr const char* kBetLines = "betLines";     // text: the slot's chosen lines
inline constexpr const char* kTotalLine = "totalLine";   // integer
inline constexpr const char* kInfoGame = "InfoGame";     // text: the last configuration that parsed
inline constexpr const char* kRemember = "bRemember";    // bool
inline constexpr const char* kUsername = "username";     // text, as typed
inline constexpr const char* kPassword = "password";     // text, encrypted at rest
inline constexpr const char* kAutoLogin = "auto_login";  // bool, one-shot

}  // namespace stored
