// The messages the game sends to the phone host, with their values built in the types the host
// expects. Nothing waits for an answer: a host that ignores a message leaves the game as it was.
#pragma once

#include <cstdint>
#include <string>

void sendInitSDKInfo(const std::string& facebookId, const std::string& idGA);
void sendOpenMarketLink(const std::string& package);
void sendOpenApp(const std::string& name, const std::string& package, const std::string& marketLink);
// The host answers through the "onLoginFacebook" callback.
void sendLoginFacebook();
// After a purchase the host calls "onIAPPayment".
void sendPaymentIAP(int accountId, const std::string& userName);
void sendSMS(const std::string& phoneNumber, const std::string& message);
// The forms send it with only the event's name when the player gets in.
void sendAppTracking(const std::string& eventName, int eventType = 0, int64_t value = 0,
                     const std::string& opt = "");
void sendInviteFriends();
