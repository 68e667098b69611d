/*
 * Packs each function's arguments into key and value pairs and passes them through send to the one
 * Bridge instance, under the message and key names of BridgeNames.h.
 */
#include "app/HostMessages.h"

#include "app/BridgeNames.h"
#include "engine/host/Bridge.h"

namespace {

void send(const char* message, engine::BridgeValues values) {
    engine::Bridge::instance().send(message, values);
}

}  // namespace

void sendInitSDKInfo(const std::string& facebookId, const std::string& idGA) {
    send(bridge::kInitSDKInfo, {{bridge::kFacebookId, facebookId}, {bridge::kIdGA, idGA}});
}

void sendOpenMarketLink(const std::string& package) {
    send(bridge::kOpenMarketLink, {{bridge::kCallString, package}});
}

void sendOpenApp(const std::string& name, const std::string& package, const std::string& marketLink) {
    send(bridge::kOpenApp,
         {{bridge::kName, name}, {bridge::kCallString, package}, {bridge::kMarketLink, marketLink}});
}

// The value under kCall is itself a bridge name, that of the callback the host is to answer
// through.
void sendLoginFacebook() {
    send(bridge::kLoginFacebook, {{bridge::kCall, bridge::kOnLoginFacebook}});
}

// Account 42 leaves as the text "42", unlike the numbers of sendAppTracking, which are passed as
// integers.
void sendPaymentIAP(int accountId, const std::string& userName) {
    // The host reads the account as text.
    send(bridge::kPaymenIAP,
         {{bridge::kAccountId, std::to_string(accountId)}, {bridge::kUserName, userName}});
}

void sendSMS(const std::string& phoneNumber, const std::string& message) {
    send(bridge::kSendSMS, {{bridge::kPhoneNumer, phoneNumber}, {bridge::kMsg, message}});
}

// A call that names only the event still sends all four keys, with 0, 0 and an empty text for the
// rest.
void sendAppTracking(const std::string& eventName, int eventType, int64_t value, const std::string& opt) {
    send(bridge::kAppTracking, {{bridge::kEventName, eventName},
                                {bridge::kEventType, eventType},
                                {bridge::kValue, value},
                                {bridge::kOpt, opt}});
}

// kLogged is a fixed true, not read from the session.
void sendInviteFriends() {
    send(bridge::kInviteFrinends, {{bridge::kCall, bridge::kOnInviteFriends}, {bridge::kLogged, true}});
}
