// Names of the custom events through which screens and connections talk. The data of every event is
// one text, valid only while it is delivered.
#pragma once

namespace events {

inline constexpr const char* kEventLogin = "EventLogin";  // "1" in, "2" closed, "3" Facebook, "4" recovery
inline constexpr const char* kEventRegister = "EventRegister";  // "1" registered and in, "2" closed
inline constexpr const char* kEventGiftCode = "EventGiftCode";  // amount credited, decimal
inline constexpr const char* kEventPayment = "EventPayment";    // empty text
inline constexpr const char* kGameNotify = "GameNotify";        // game hub messages and state
inline constexpr const char* kEventSocket = "EventSocket";      // chat hub messages and state
inline constexpr const char* kOnMiniGameSocket = "OnMiniGameSocket";
inline constexpr const char* kOnBalanceChange = "OnBalanceChange";  // {"Balance":N, "Type":T}

// The data format of "OnBalanceChange".
inline constexpr const char* kBalanceChangeFormat = "{\"Balance\":%lld, \"Type\":%d}";

}  // namespace events
