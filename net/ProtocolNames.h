// The names the client and the operator's services must spell alike: the product id, the portal
// paths the client builds itself (the rest come from the configuration document), and the hubs'
// names and methods. vantor-devserver serves by these same constants, so a rename on one side
// cannot leave the other behind.
#pragma once

namespace protocol {

namespace detail {
constexpr int decimalValue(const char* digits) {
    int value = 0;
    for (; *digits; ++digits)
        value = value * 10 + (*digits - '0');
    return value;
}
}  // namespace detail

// The product's id in a query ("game=", "productID=", "appID=").
inline constexpr const char* kProductId = "028708";
// The same id in a JSON body ("pr", "ServiceID"): a JSON number cannot start with 0, so it is its value.
inline constexpr int kProductNumber = detail::decimalValue(kProductId);
static_assert(kProductNumber == 28708);

// Portal paths. The configuration hosts serve the game configuration, the password-reset port its
// one form, the statistics host the try room.
inline constexpr const char* kGameConfigPath = "/api/GameConfig/getGameInfoNew";
inline constexpr const char* kResetPasswordPath = "/portal/api/Account/ResetPassword";
inline constexpr const char* kStatisticPath = "/api/Statistic";
inline constexpr const char* kJoinTryPlayPath = "/api/Statistic/JoinTryPlay";
inline constexpr const char* kTryPlaySpinPath = "/api/Statistic/TryPlaySpin";
// The dev server's stand-in for a store purchase (the desktop host books one through it).
inline constexpr const char* kStorePurchasePath = "/dev/store/purchase";
// The dev server's stand-in for the premium-SMS number: it credits the account a text names
// ("text" holds the SMS as the phone sends it).
inline constexpr const char* kSmsGatewayPath = "/dev/sms";

}  // namespace protocol

// The hubs and their methods. The client invokes the first group; the server invokes the second on
// the client, in an invocation's "M".
namespace hub {

inline constexpr const char* kGameHub = "gameHub";
inline constexpr const char* kChatHub = "chatHub";

// Client to server.
inline constexpr const char* kPlayGame = "PlayGame";
inline constexpr const char* kSpin = "Spin";
inline constexpr const char* kFinishBonusGame = "FinishBonusGame";
inline constexpr const char* kPingPong = "PingPong";
inline constexpr const char* kRegisterChat = "RegisterChat";
inline constexpr const char* kUnregisterChat = "UnregisterChat";
inline constexpr const char* kSendMessage = "SendMessage";

// Server to client.
inline constexpr const char* kJoinGame = "joinGame";
inline constexpr const char* kResultSpin = "resultSpin";
inline constexpr const char* kResultSpinBonus = "resultSpinBonus";
inline constexpr const char* kUpdateJackPot = "UpdateJackPot";
inline constexpr const char* kMessage = "message";  // one text for the player; the connection ends
inline constexpr const char* kListLastMessages = "listLastMessages";
inline constexpr const char* kReceiveMessage = "receiveMessage";

// The client's own news of its connection, delivered as if the hub had invoked them.
inline constexpr const char* kOpened = "opened";
inline constexpr const char* kClosed = "closed";
inline constexpr const char* kError = "error";

}  // namespace hub

// The mini games: one hub each on one shared connection. The configuration document names each
// game's address and hub under its key; the game id is an argument of the list requests.
namespace minigame {

struct Game {
    int id;
    const char* configKey;
    const char* hub;
    const char* hideMethod;
};
inline constexpr Game kTaiXiu{15, "taixiu", "taiXiuHub", "HideLuckyDice"};
inline constexpr Game kPokerSlot{16, "pokerslot", "miniPokerHub", "HidePokerSlot"};
inline constexpr Game kCardSlot{25, "cardslot", "hiLoHub", "HideCardSlot"};

// Client to server, on every game's hub: [bet type, game id, count].
inline constexpr const char* kGetTopAccounts = "GetTopAccounts";
inline constexpr const char* kGetAccountHistory = "GetAccountHistory";

// Tai Xiu (kTaiXiu). Client to server: [currency], [currency, side, amount], [session id].
inline constexpr const char* kGetCurrentRoomsTaiXiu = "GetCurrentRoomsTaiXiu";
inline constexpr const char* kSetBetTaiXiu = "SetBetTaiXiu";
inline constexpr const char* kGetAccountResultTaiXiu = "GetAccountResultTaiXiu";
// Server to client.
inline constexpr const char* kCurrentSession = "currentSession";
inline constexpr const char* kCurrentRoomsInfo = "currentRoomsInfo";
inline constexpr const char* kBetOfAccount = "betOfAccount";
inline constexpr const char* kCurrentResult = "currentResult";
inline constexpr const char* kResultOfAccount = "resultOfAccount";
inline constexpr const char* kGameHistory = "gameHistory";
inline constexpr const char* kTaiXiuTopWinner = "taiXiuTopWinner";
inline constexpr const char* kTaiXiuAccountHistory = "taiXiuAccountHistory";

// Mini poker (kPokerSlot). Client to server: [currency, room] each.
inline constexpr const char* kGetJackpotPokerSlot = "GetJackpotPokerSlot";
inline constexpr const char* kSpinPokerSlot = "SpinPokerSlot";
// Server to client.
inline constexpr const char* kJackpotPokerSlot = "jackpotPokerSlot";
inline constexpr const char* kResultSpinPokerSlot = "resultSpinPokerSlot";
inline constexpr const char* kPokerSlotTopWinner = "pokerSlotTopWinner";
inline constexpr const char* kPokerSlotAccountHistory = "pokerSlotAccountHistory";

// Hi-Lo (kCardSlot). Client to server: [currency, room], [], [currency, step kind, direction, room].
inline constexpr const char* kGetJackpotCardSlot = "GetJackpotCardSlot";
inline constexpr const char* kGetAccountInfoCardSlot = "GetAccountInfoCardSlot";
inline constexpr const char* kSetBetCardSlot = "SetBetCardSlot";
// Server to client.
inline constexpr const char* kJackpotCardSlot = "jackpotCardSlot";
inline constexpr const char* kResultCardSlotAccountInfo = "resultCardSlotAccountInfo";
inline constexpr const char* kResultCardSlotSetBet = "resultCardSlotSetBet";
inline constexpr const char* kCardSlotTopWinner = "cardSlotTopWinner";
inline constexpr const char* kCardSlotAccountHistory = "cardSlotAccountHistory";

}  // namespace minigame
