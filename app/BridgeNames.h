// Names of the host bridge's messages, of their values and of the callbacks the host calls back,
// so that a screen and the phone host spell them alike. Some names keep the host's own spelling
// ("paymenIAP", "phoneNumer", "inviteFrinends"): the host matches them byte for byte.
#pragma once

namespace bridge {

// ---- Messages sent to the host, each followed by the keys of its values -------------------------
inline constexpr const char* kInitSDKInfo = "InitSDKInfo";
inline constexpr const char* kFacebookId = "FacebookId";
inline constexpr const char* kIdGA = "IdGA";

// The application ends right after it: nothing comes back.
inline constexpr const char* kOpenMarketLink = "openMarketLink";
inline constexpr const char* kCallString = "call_string";  // a store package

inline constexpr const char* kOpenApp = "openApp";
inline constexpr const char* kName = "name";
// kCallString: the package of the app to start.
inline constexpr const char* kMarketLink = "marketLink";  // a web address

inline constexpr const char* kLoginFacebook = "loginFacebook";
inline constexpr const char* kCall = "call";  // the callback the host answers through

inline constexpr const char* kPaymenIAP = "paymenIAP";
inline constexpr const char* kAccountId = "accountId";  // decimal text
inline constexpr const char* kUserName = "userName";

inline constexpr const char* kSendSMS = "sendSMS";
inline constexpr const char* kPhoneNumer = "phoneNumer";
inline constexpr const char* kMsg = "msg";

inline constexpr const char* kAppTracking = "appTracking";
inline constexpr const char* kEventName = "eventName";
inline constexpr const char* kEventType = "eventType";  // integer
inline constexpr const char* kValue = "value";          // integer
inline constexpr const char* kOpt = "opt";

// kCall := kOnInviteFriends, though no callback of that name is ever registered.
inline constexpr const char* kInviteFrinends = "inviteFrinends";
inline constexpr const char* kLogged = "logged";  // bool

// ---- Callback groups and the callbacks the host calls back --------------------------------------
inline constexpr const char* kGroupShowBalanceSelectors = "CShowBalanceSelectors";
// Values: texts kAccountId, kDisplayName, kUrlAvatar, kAccessToken; none of them: cancelled.
inline constexpr const char* kOnLoginFacebook = "onLoginFacebook";
inline constexpr const char* kDisplayName = "displayName";
inline constexpr const char* kUrlAvatar = "urlAvatar";
inline constexpr const char* kAccessToken = "accessToken";

inline constexpr const char* kGroupIAPSelector = "IAPSelector";
inline constexpr const char* kOnIAPPayment = "onIAPPayment";  // its values are not read

inline constexpr const char* kOnInviteFriends = "onInviteFriends";

}  // namespace bridge
