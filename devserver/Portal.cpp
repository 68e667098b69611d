/*
 * Answers the portal's HTTP requests: configuration, accounts and sessions, captchas, gift codes
 * and cards, result lists, trial play and the development controls. A request enters through
 * handle, which applies the faults set for its service, lets route choose the handler and turns
 * store exceptions into replies. The order inside route matters: the port first, then /dev/ paths
 * and public pages, then the session cookie, and only then the API paths. Accounts, balances and
 * settings live in m_store, while trial play keeps its balance in a signed text that the client
 * carries from spin to spin.
 */
#include "devserver/Portal.h"

// Contents
//   1. Helpers
//   2. Routing, sessions and the configuration document
//   3. Accounts: login, registration, Facebook, names, passwords
//   4. Captcha, gift codes, cards
//   5. Histories, hall of fame, jackpots
//   6. Try play
//   7. Development endpoints

#include <openssl/hmac.h>

#include <charconv>
#include <cstdio>

#include "devserver/AvatarImage.h"
#include "devserver/CaptchaImage.h"
#include "devserver/Json.h"
#include "devserver/SpinReport.h"
#include "engine/base/Diagnostics.h"
#include "net/Encoding.h"
#include "net/ProtocolNames.h"
#include "rules/CredentialToken.h"

namespace devserver {

// ---- 1. Helpers ----------------------------------------------------------------------------------

namespace {

const char* kNotLoggedIn = "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại.";
const char* kBadRequest = "Dữ liệu không hợp lệ.";
const char* kBadCaptcha = "Mã xác nhận không đúng.";
constexpr int64_t kMaxFaultMs = 600000;  // a delayed service answers within ten minutes
// 3650 days in seconds, 315.360.000: the most a single /dev/clock request may add, not a limit on
// their sum.
constexpr int64_t kMaxClockAdvance = 3650LL * 24 * 3600;

// Groups the digits in threes with dots. A dot goes before a digit when the count of digits left,
// itself included, is a multiple of three: in 1234567 that happens at i = 1 and i = 4, giving
// 1.234.567. The test for i > 0 keeps 123 from turning into .123, and the minus is put back at the
// end so that it never counts as a digit.
std::string dotted(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Reads the whole text as one decimal number, or gives nothing. from_chars stops at the first
// character it cannot use, so the end pointer must have reached the end of the text: "12a" is
// refused, as are a leading space, a plus sign and a value beyond 64 bits. Callers can therefore
// tell a missing or broken parameter from a real 0.
std::optional<int64_t> number(const std::string& text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The rule for names chosen at registration: 4 to 18 characters. The cast matters because isalnum
// is undefined for negative values, which the bytes of accented letters are where char is signed.
bool plainName(const std::string& name) {
    if (name.size() < 4 || name.size() > 18) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return true;
}

// The answer of the handlers that set a name or a password: 0 for done, -1 for a refusal with its
// reason. The key begins with a small letter here and with a capital in giftCode's answers, so the
// two forms cannot be swapped.
std::string statusJson(int status, const std::string& message) {
    return "{\"responseStatus\":" + std::to_string(status) + ",\"Message\":" + jsonString(message) + "}";
}

// The portal's mobile site and the payment site, as far as the game links to them: one small page
// each, so that a link the player follows opens something.
struct WebPage {
    const char* path;
    const char* title;
    const char* text;
};

constexpr WebPage kWebPages[] = {
    {"/mobile/event_slot", "Sự kiện hot",
     "Các sự kiện đang diễn ra của Vantor: quà tặng mỗi ngày và đua top nhận KNB."},
    {"/mobile/guide", "Hướng dẫn", "Hướng dẫn đổi thẻ cào sang tiền mặt, từng bước một."},
    {"/payment", "Thanh toán", "Trang thanh toán: đổi KNB lấy thẻ cào điện thoại của mọi nhà mạng."},
    {"/mobile/news", "Tin tức", "Tin mới nhất của cổng game."},
    {"/mobile/event", "Sự kiện", "Sự kiện của cổng game."},
    {"/mobile/support", "Hỗ trợ", "Hỗ trợ người chơi."},
};

std::optional<HttpReply> webPage(const std::string& path) {
    for (const auto& page : kWebPages) {
        if (path != page.path) continue;
        // Title and text go into the page as they stand, with no escaping, so an entry of
        // kWebPages must not hold a bare < or &. The path has to match an entry exactly; a
        // trailing slash finds nothing.
        HttpReply reply =
            HttpReply::text(200, std::string("<!DOCTYPE html>\n<html lang=\"vi\"><head><meta "
                                             "charset=\"utf-8\"><title>") +
                                     page.title + " - Vantor</title></head><body><h1>" + page.title +
                                     "</h1><p>" + page.text + "</p></body></html>\n");
        reply.contentType = "text/html; charset=utf-8";
        return reply;
    }
    return std::nullopt;
}

// Base64 broken into lines of 76 characters, with CR LF between lines and none after the last: 200
// characters become lines of 76, 76 and 48. An empty input gives an empty text.
std::string base64Lines(const std::string& bytes) {
    const std::string text =
        base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string out;
    for (size_t i = 0; i < text.size(); i += 76) {
        if (i) out += "\r\n";
        out += text.substr(i, 76);
    }
    return out;
}

}  // namespace

// Makes a body parseable whose numbers carry leading zeros, which JSON forbids: {"pl":007} becomes
// {"pl":7}. It works on the raw text, before parseJson, and copies strings untouched, so a
// password such as "007" keeps its zeros.
std::string withoutLeadingZeros(const std::string& body) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            out += c;
            // An escape is copied together with the character after it. Otherwise the quote in \"
            // would seem to end the string, and zeros in the rest of it would be dropped.
            if (c == '\\' && i + 1 < body.size())
                out += body[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        // A zero after a digit or a decimal point is part of a number, not its start ("10", "1.05").
        const bool startsNumber =
            c == '0' && i + 1 < body.size() && std::isdigit(static_cast<unsigned char>(body[i + 1])) &&
            (out.empty() || (!std::isdigit(static_cast<unsigned char>(out.back())) && out.back() != '.'));
        // Only this one zero is left out, and the next character is judged afresh against what was
        // kept: 007 loses two zeros, 00 ends as 0 because no digit follows the second, and 100
        // stays whole because its zeros come after a kept digit.
        if (startsNumber) continue;
        out += c;
    }
    return out;
}

// ---- 2. Routing, sessions and the configuration document -----------------------------------------

Portal::Portal(Store& store, GameHub& gameHub, std::vector<MiniGameHub*> miniGames, FaultPlan& faults,
               const Addresses& addresses, uint64_t seed)
    : m_store(store),
      m_gameHub(gameHub),
      m_miniGames(std::move(miniGames)),
      m_faults(faults),
      m_addresses(addresses),
      m_random(seed ^ 0x5eed),
      m_tryMachine(seed ^ 0x7279) {
    // The salt that login checks tokens against and that the configuration document carries in
    // scrambled form. It is made once and then read back from the settings, so a restart on the
    // same store does not change the value under clients that already hold the document.
    m_salt = m_store.setting("tokenSalt");
    if (m_salt.empty()) {
        m_salt = randomHex(12);
        m_store.setSetting("tokenSalt", m_salt);
    }
    // The key that signs trial states, kept in the settings for the same reason: with a new key at
    // each start, the signature of a state handed out before would no longer match.
    m_tryKey = m_store.setting("tryPlayKey");
    if (m_tryKey.empty()) {
        m_tryKey = randomHex(32);
        m_store.setSetting("tryPlayKey", m_tryKey);
    }
}

// Replaces the whole listing of a game. A key that belongs to none of the mini games changes
// nothing and gives no sign of it, so a caller that must report an unknown key has to check first,
// as /dev/minigame/listing does.
void Portal::setListing(const std::string& configKey, MiniGameListing listing) {
    for (const MiniGameHub* game : m_miniGames)
        if (configKey == game->game().configKey) m_listings[configKey] = listing;
}

// The account behind the session cookie, or 0. Both a request without a cookie and one whose
// session the store does not know give 0; route looks at the cookie again to tell them apart.
int64_t Portal::accountOf(const HttpRequest& request) {
    const std::string token = cookieValue(request.header("cookie"), kCookieName);
    if (token.empty()) return 0;
    return m_store.sessionAccount(token).value_or(0);
}

// Names the service a request belongs to, the key under which its faults are looked up. The two
// configuration ports are tested before the paths, so whatever is asked on them counts as the
// configuration service. rfind with position 0 is a plain "starts with" test. What matches no
// prefix, /dev/ paths included, counts as the portal.
std::string Portal::serviceOf(const HttpRequest& request) const {
    if (request.localPort == m_addresses.configPrimary) return "config-primary";
    if (request.localPort == m_addresses.configSecondary) return "config-secondary";
    if (request.path.rfind("/api/Statistic/", 0) == 0) return "statistics";
    if (request.path.rfind("/signalr/", 0) == 0) return "hub";
    if (request.path.rfind("/chat/", 0) == 0) return "chat";
    if (request.path.rfind("/minigame/", 0) == 0) return "minigame";
    return "portal";
}

std::string Portal::configDocument() const {
    const std::string base = m_addresses.base();
    // One address for the three games: the client opens one connection for all of them.
    auto miniGame = [&](const minigame::Game& game) {
        // A game without an entry in m_listings is shown with the defaults of MiniGameListing, so
        // a listing has to be set only where it differs from them.
        const auto listing = m_listings.find(game.configKey);
        const MiniGameListing shown = listing != m_listings.end() ? listing->second : MiniGameListing{};
        return std::string("{\"url\":") + jsonString(base + "/minigame") +
               ",\"hub\":" + jsonString(game.hub) + ",\"maintain\":" + (shown.maintain ? "true" : "false") +
               ",\"show\":" + (shown.show ? "true" : "false") + "}";
    };
    // Values that begin with base are whole addresses, those that begin with a slash are paths on
    // the portal. The /api/ paths are written out a second time in route and the /mobile/ ones in
    // kWebPages: renaming one in a single place sends the client to a 404. Text known only at run
    // time goes through jsonString, which adds the quotes; the literals carry their own.
    return "{\"portal\":" + jsonString(base) + ",\"captcha\":\"/api/Captcha/Get\"" +
           ",\"verInfo\":{\"android\":{\"" + std::string("1") +
           "\":{\"ver\":" + std::to_string(m_addresses.configVersion) +
           ",\"fbId\":\"100000000000000\",\"idGA\":\"UA-00000000-1\",\"market\":\"vn.vantor.slot\"}}}" +
           ",\"jackPot\":" + jsonString(base + "/api/Jackpot/GetAll") +
           ",\"accInfo\":\"/api/Account/GetAccountInfo\"" +
           ",\"updateFullName\":\"/api/Account/UpdateFullName\",\"loginFB\":\"/api/Account/LoginFacebook\"" +
           ",\"news\":" + jsonString(base + "/mobile/news") +
           ",\"signalr\":{\"url\":" + jsonString(base + "/signalr/negotiate") +
           ",\"hub\":" + jsonString(hub::kGameHub) +
           "},\"chat\":{\"url\":" + jsonString(base + "/chat/negotiate") +
           ",\"hub\":" + jsonString(hub::kChatHub) + "},\"taixiu\":" + miniGame(minigame::kTaiXiu) +
           ",\"pokerslot\":" + miniGame(minigame::kPokerSlot) +
           ",\"cardslot\":" + miniGame(minigame::kCardSlot) +
           ",\"appRef\":{\"package\":\"vn.vantor.portal\"}" +
           ",\"fp\":" + jsonString(base + "/mobile/support") +
           ",\"fbEvent\":" + jsonString(base + "/mobile/event") +
           ",\"notify\":" + jsonString(base + "/api/Notice/List") +
           ",\"url\":{\"android\":" + jsonString(credential::scrambleSalt(m_salt)) + "}" +
           ",\"lm\":\"/api/Account/Login\",\"register\":\"/api/Account/QuickRegister\"" +
           ",\"changePass\":\"/api/Account/ChangePassword\"" +
           ",\"history\":" + jsonString(base + "/api/Slot/History") +
           ",\"jackpotHis\":" + jsonString(base + "/api/Slot/JackpotHistory") +
           ",\"top\":" + jsonString(base + "/api/Slot/Top") + ",\"giftCode\":\"/api/Account/GiftCode\"" +
           ",\"topup\":\"/api/Payment/TopupCard\"}";
}

// The one way in for a request. The service is worked out once and used twice: before routing, for
// a fault that replaces the answer, and after it, for the delay put on the answer. Exceptions of
// the store end here, so handlers may let them pass.
HttpReply Portal::handle(const HttpRequest& request) {
    const std::string service = serviceOf(request);
    if (request.path.rfind("/dev/", 0) != 0) {
        // Development requests skip the faults; otherwise a fault set on the portal would also
        // block the /dev/fault request that takes it away. A fault's reply goes out at once, and
        // the handler never runs, so nothing is changed in the store.
        if (auto fault = m_faults.apply(service)) return *fault;
    }
    HttpReply reply;
    try {
        reply = route(request);
    } catch (const DatabaseError&) {
        reply = HttpReply::text(503, "Hệ thống đang bận, vui lòng thử lại.");
    } catch (const Store::LimitExceeded& refused) {
        // Rolled back whole: nothing of the request's movements stays.
        reply = HttpReply::text(409, refused.what());
    }
    reply.delayMs = m_faults.delayMs(service);
    return reply;
}

HttpReply Portal::route(const HttpRequest& request) {
    const std::string& path = request.path;
    // The configuration ports serve a single document and nothing else: accounts, pages and
    // development paths all end in 404 there, because this branch returns in every case.
    const bool config =
        request.localPort == m_addresses.configPrimary || request.localPort == m_addresses.configSecondary;
    if (config) {
        if (path == protocol::kGameConfigPath && request.method == "GET") {
            // The type only has to be a number. Its value does not change the document.
            if (request.param("game") != protocol::kProductId || !number(request.param("type")))
                return HttpReply::text(400, kBadRequest);
            return HttpReply::json(configDocument());
        }
        return HttpReply::text(404, "Không tìm thấy.");
    }
    // Taken before the cookie is looked at, so a development request works whatever session it
    // carries. The handler does its own check of where the request comes from.
    if (path.rfind("/dev/", 0) == 0) return development(request);
    // The stand-in for the social network's profile pictures: no session, the id in the query.
    if (path == "/facebook/avatar" && request.method == "GET") {
        if (request.param("id").empty()) return HttpReply::text(400, kBadRequest);
        HttpReply reply;
        reply.contentType = "image/png";
        reply.body = AvatarImage::png(request.param("id"));
        return reply;
    }
    // Public pages also come before the cookie check: a player whose session has run out can still
    // open them.
    if (request.method == "GET")
        if (auto page = webPage(path)) return *page;

    // A cookie that is carried is checked, whatever the route; one route or another needs it.
    const bool carriesCookie = !cookieValue(request.header("cookie"), kCookieName).empty();
    const int64_t account = accountOf(request);
    // accountOf gives 0 for a guest and for a session that is gone. Only the second carries a
    // cookie, so the guest goes on to the public routes and the other is told to log in again.
    if (carriesCookie && account == 0) return HttpReply::text(401, kNotLoggedIn);
    auto needSession = [&]() { return account == 0; };
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    if (path == "/api/Account/Login" && post) return login(request);
    if (path == "/api/Account/QuickRegister" && post) return quickRegister(request);
    if (path == "/api/Captcha/Get" && get) return captcha(request);
    if (path == "/api/Account/LoginFacebook" && get) return loginFacebook(request);
    if (path == protocol::kResetPasswordPath && post) return resetPassword(request);
    // The pools 1, 2 and 3 as plain text, each with a bar in front: 500, 6000 and 70000 give
    // |500|6000|70000. A reader that splits at the bars gets an empty first piece.
    if (path == "/api/Jackpot/GetAll" && get)
        return HttpReply::text(200, "|" + std::to_string(m_store.pool(1)) + "|" +
                                        std::to_string(m_store.pool(2)) + "|" +
                                        std::to_string(m_store.pool(3)));
    if (path == "/api/Notice/List" && get) {
        // The setting already holds JSON and is sent as it is, so whatever writes it must store a
        // complete document. When it is not set the client gets an empty list instead of an empty
        // body.
        const std::string notices = m_store.setting("notices");
        return HttpReply::json(notices.empty() ? "[]" : notices);
    }
    if (path == "/api/Slot/JackpotHistory" && get)
        return needSession() ? HttpReply::text(401, kNotLoggedIn) : jackpotHistory();
    if (path == "/api/Slot/Top" && get) return hallOfFame();
    if (path == protocol::kJoinTryPlayPath && get) return joinTryPlay();
    if (path == protocol::kTryPlaySpinPath && post) return tryPlaySpin(request);

    // The paths that need a session, gathered so that one test guards them all. A new route for a
    // logged-in player must be added here as well as below; without that its handler would be
    // called with account 0 for a guest.
    const bool accountRoute = path == "/api/Account/GetAccountInfo" ||
                              path == "/api/Account/UpdateFullName" ||
                              path == "/api/Account/ChangePassword" || path == "/api/Account/GiftCode" ||
                              path == "/api/Payment/TopupCard" || path == "/api/Slot/History";
    if (accountRoute && needSession()) return HttpReply::text(401, kNotLoggedIn);
    if (path == "/api/Account/GetAccountInfo" && get) return accountInfo(account);
    if (path == "/api/Account/UpdateFullName" && get) return updateFullName(request, account);
    if (path == "/api/Account/ChangePassword" && post) return changePassword(request, account);
    if (path == "/api/Account/GiftCode" && get) return giftCode(request, account);
    if (path == "/api/Payment/TopupCard" && get) return topupCard(request, account);
    if (path == "/api/Slot/History" && get) return history(account);
    // Reached when the path is known but the method is not the one its handler takes, such as a
    // POST to GetAccountInfo. The session was tested first, so a guest gets 401 for the same
    // request. Paths outside this group answer a wrong method with 404.
    if (accountRoute) return HttpReply::text(405, kBadRequest);
    return HttpReply::text(404, "Không tìm thấy.");
}

// ---- 3. Accounts ---------------------------------------------------------------------------------

std::string Portal::accountSummary(int64_t accountId) {
    const auto account = m_store.accountById(accountId);
    // An account that is not found gives an empty object, so the reply is still valid JSON.
    if (!account) return "{}";
    return "{\"AccountID\":" + std::to_string(account->id) +
           ",\"UserName\":" + jsonString(account->userName) +
           ",\"UserFullname\":" + jsonString(account->fullName) +
           ",\"TotalBit\":" + std::to_string(m_store.balance(account->id, kBit)) +
           ",\"TotalBac\":" + std::to_string(m_store.balance(account->id, kBac)) + "}";
}

// The common end of password login, registration and Facebook login. The gift has to be claimed
// before accountSummary reads the balances, or the client would show the amount without it. Each
// call opens a session of its own and sends it as a cookie for all paths, which scripts in a page
// cannot read.
HttpReply Portal::withSession(int64_t accountId, const std::string&) {
    // Every way in counts as the day's login; the reply's balance holds the gift.
    m_store.claimDailyGift(accountId);
    HttpReply reply = HttpReply::json(accountSummary(accountId));
    reply.headers.emplace_back("Set-Cookie", std::string(kCookieName) + "=" +
                                                 m_store.createSession(accountId) + "; Path=/; HttpOnly");
    return reply;
}

// The token alone says who is logging in: the name is decoded from it, the account is found by
// that name, and the token is then verified against the server's salt and the account's stored
// verifier. The numbers mc, pl and pr must be present, but their values are not used.
HttpReply Portal::login(const HttpRequest& request) {
    auto body = parseJson(withoutLeadingZeros(request.body));
    if (!body || !body->IsObject()) return HttpReply::text(400, kBadRequest);
    const auto token = textMember(*body, "au");
    if (!token || !intMember(*body, "mc") || !intMember(*body, "pl") || !intMember(*body, "pr"))
        return HttpReply::text(400, kBadRequest);
    // One text for a token that cannot be decoded, an unknown name and a failed verification, so
    // the reply does not tell which of them it was.
    const char* refused = "Tên tài khoản hoặc mật khẩu không đúng.";
    const auto decoded = credential::decodeToken(*token);
    if (!decoded) return HttpReply::text(401, refused);
    const auto account = m_store.accountByName(decoded->loweredName);
    if (!account || !credential::verifyToken(*token, m_salt, account->loweredName, account->verifier))
        return HttpReply::text(401, refused);
    return withSession(account->id, account->userName);
}

// Refusals go from the form of the request to its meaning: fields present, captcha, name,
// password, and last the store, which gives no id when the name is taken. A success logs the
// player in at once through withSession.
HttpReply Portal::quickRegister(const HttpRequest& request) {
    auto body = parseJson(withoutLeadingZeros(request.body));
    if (!body || !body->IsObject()) return HttpReply::text(400, kBadRequest);
    const auto name = textMember(*body, "username");
    const auto password = textMember(*body, "password");
    const auto verify = textMember(*body, "verify");
    const auto code = textMember(*body, "captcha");
    if (!name || !password || !verify || !code || !textMember(*body, "PlatformID") ||
        !textMember(*body, "MerchantID") || !intMember(*body, "ServiceID"))
        return HttpReply::text(400, kBadRequest);
    // The captcha comes before the rules for name and password, so a request refused by those has
    // already handed in its captcha.
    if (!m_store.consumeCaptcha(*verify, *code)) return HttpReply::text(400, kBadCaptcha);
    if (!plainName(*name))
        return HttpReply::text(
            400, "Tên tài khoản phải dài 4 - 18 ký tự, chỉ gồm chữ không dấu, số, \"_\" và \".\".");
    if (password->size() < 6 || password->size() > 18)
        return HttpReply::text(400, "Mật khẩu phải 6 - 18 ký tự");
    // The verifier kept for an account is the MD5 of its password; changePassword and
    // resetPassword write the same form, and login checks its token against it. The email is
    // optional here, but an account without one cannot use resetPassword.
    const auto id =
        m_store.registerAccount(*name, md5(*password), "", textMember(*body, "Email").value_or(""));
    if (!id) return HttpReply::text(409, "Tên tài khoản đã tồn tại.");
    return withSession(*id, *name);
}

HttpReply Portal::accountInfo(int64_t accountId) {
    return HttpReply::json(accountSummary(accountId));
}

// Gives the account its character name, once: a name that is already set is never replaced. The id
// and the account name in the query must both match the session's account, the name compared in
// lower case.
HttpReply Portal::updateFullName(const HttpRequest& request, int64_t accountId) {
    const auto account = m_store.accountById(accountId);
    const std::string fullName = request.param("fullName");
    if (!account || number(request.param("accountId")).value_or(0) != accountId ||
        credential::lowerName(request.param("accountName")) != account->loweredName)
        return HttpReply::json(statusJson(-1, "Thông tin tài khoản không đúng."));
    // The name is written as JSON and parsed back, and refused if that fails, because
    // accountSummary will put it into the replies for this account. The length limits count bytes
    // of the string.
    if (fullName.size() < 4 || fullName.size() > 18 || !parseJson(jsonString(fullName)))
        return HttpReply::json(statusJson(-1, "Tên nhân vật phải dài 4 - 18 ký tự."));
    if (!account->fullName.empty()) return HttpReply::json(statusJson(-1, "Bạn đã đặt tên nhân vật rồi."));
    m_store.setFullName(accountId, fullName);
    return HttpReply::json(statusJson(0, "Đặt tên nhân vật thành công."));
}

// Accepts a single Facebook identity, the one in the settings: the id must be equal and the
// SHA-256 of the access token must match the stored hash. With no id set every request is refused;
// without that test a missing _fbId would equal the empty setting. The first login creates the
// account, later ones find it by the Facebook id.
HttpReply Portal::loginFacebook(const HttpRequest& request) {
    const std::string facebookId = request.param("_fbId");
    const std::string expectedId = m_store.setting("facebookId");
    if (expectedId.empty() || facebookId != expectedId ||
        sha256Hex(request.param("_accesstoken")) != m_store.setting("facebookTokenHash"))
        return HttpReply::text(401, "Đăng nhập Facebook không thành công.");
    auto account = m_store.accountByFacebook(facebookId);
    if (!account) {
        // No password logs into a Facebook account: its verifier is a random value nobody knows.
        const auto id = m_store.registerAccount("fb_" + facebookId.substr(0, 15), md5(randomHex(16)),
                                                m_store.setting("facebookName"), "", facebookId);
        if (!id) return HttpReply::text(409, "Đăng nhập Facebook không thành công.");
        account = m_store.accountById(*id);
    }
    return withSession(account->id, account->userName);
}

// Every field must be present, the email too, even when the account has none yet. The checks run
// in the order captcha, old password, length of the new one, email, and nothing is written until
// all have passed.
HttpReply Portal::changePassword(const HttpRequest& request, int64_t accountId) {
    auto body = parseJson(request.body);
    if (!body || !body->IsObject()) return HttpReply::text(400, kBadRequest);
    const auto next = textMember(*body, "NewPass");
    const auto old = textMember(*body, "OldPass");
    const auto code = textMember(*body, "captcha");
    const auto verify = textMember(*body, "verify");
    const auto email = textMember(*body, "Email");
    if (!next || !old || !code || !verify || !email) return HttpReply::text(400, kBadRequest);
    if (!m_store.consumeCaptcha(*verify, *code)) return HttpReply::json(statusJson(-1, kBadCaptcha));
    const auto account = m_store.accountById(accountId);
    if (!account || md5(*old) != account->verifier)
        return HttpReply::json(statusJson(-1, "Mật khẩu cũ không đúng."));
    if (next->size() < 6 || next->size() > 18)
        return HttpReply::json(statusJson(-1, "Mật khẩu phải 6 - 18 ký tự"));
    if (!account->email.empty() && account->email != *email)
        return HttpReply::json(statusJson(-1, "Email không đúng với email của tài khoản."));
    // The new verifier and a first email are written together or not at all. An account without an
    // email takes the one given here, and from then on the same address is asked for at each
    // change and by resetPassword.
    Database::Transaction transaction(m_store.database());
    m_store.setVerifier(accountId, md5(*next));
    if (account->email.empty()) m_store.setEmail(accountId, *email);
    transaction.commit();
    return HttpReply::json(statusJson(0, "Đổi mật khẩu thành công."));
}

// Sets a new password for a player who knows the account's name and email; no session is needed.
// Only requests with Type 2 are accepted, and a missing Type counts as 0.
HttpReply Portal::resetPassword(const HttpRequest& request) {
    auto body = parseJson(request.body);
    if (!body || !body->IsObject()) return HttpReply::text(400, kBadRequest);
    const auto name = textMember(*body, "AccountName");
    const auto email = textMember(*body, "Email");
    const auto verify = textMember(*body, "Token");
    const auto code = textMember(*body, "Captcha");
    if (!name || !email || !verify || !code || intMember(*body, "Type").value_or(0) != 2)
        return HttpReply::text(400, kBadRequest);
    if (!m_store.consumeCaptcha(*verify, *code)) return HttpReply::json(statusJson(-1, kBadCaptcha));
    const auto account = m_store.accountByName(credential::lowerName(*name));
    // An account without an email is refused outright; otherwise an empty Email in the request
    // would match it. An unknown name and a wrong email get the same text.
    if (!account || account->email.empty() || account->email != *email)
        return HttpReply::json(statusJson(-1, "Tên tài khoản hoặc email không đúng."));
    std::uniform_int_distribution<int> digit(0, 9);
    std::string password;
    // Eight random digits, a length that the 6 to 18 rule of changePassword also allows. The
    // password replaces the old one immediately, so the old one stops working before the message
    // is read.
    for (int i = 0; i < 8; ++i)
        password += static_cast<char>('0' + digit(m_random));
    m_store.setVerifier(account->id, md5(password));
    // A real portal mails it; here it waits in memory for /dev/mail and is never written anywhere.
    m_outbox[*email] = "Mật khẩu mới của tài khoản " + account->userName + " là " + password;
    return HttpReply::json(statusJson(0, "Mật khẩu mới đã được gửi tới email của bạn."));
}

// ---- 4. Captcha, gift codes, cards ---------------------------------------------------------------

HttpReply Portal::captcha(const HttpRequest& request) {
    // A missing length counts as 3, the only one served. The reply is an array of two texts: the
    // token, which comes back later as the "verify" value, and the picture in base64.
    // Registration, password change, password reset and gift codes each hand the token back with
    // the digits the player typed.
    const int64_t length = number(request.param("length")).value_or(3);
    if (length != 3) return HttpReply::text(400, kBadRequest);
    const std::string previous = request.param("verify");
    // The client names the captcha it is replacing. The empty answer cannot equal a code of three
    // digits, and the result is ignored: the call is made only for its effect on the old token.
    if (!previous.empty()) m_store.consumeCaptcha(previous, "");
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    for (int i = 0; i < 3; ++i)
        code += static_cast<char>('0' + digit(m_random));
    const std::string token = m_store.createCaptcha(code);
    return HttpReply::json("[" + jsonString(token) + "," +
                           jsonString(base64Lines(CaptchaImage::png(code, m_random))) + "]");
}

// ResponseStatus does double duty: -1 is a refusal, a positive value is the amount the code
// brought. The store therefore has to give an amount above 0 for a success; 0 or less is answered
// with its reason.
HttpReply Portal::giftCode(const HttpRequest& request, int64_t accountId) {
    const std::string code = request.param("giftcode");
    // The empty code is tested first, so a request without a code leaves its captcha untouched.
    if (code.empty() || !m_store.consumeCaptcha(request.param("verifycaptcha"), request.param("captcha")))
        return HttpReply::json("{\"ResponseStatus\":-1,\"Message\":" + jsonString(kBadCaptcha) + "}");
    std::string reason;
    const int64_t amount = m_store.redeemGiftCode(accountId, code, reason);
    if (amount <= 0) return HttpReply::json("{\"ResponseStatus\":-1,\"Message\":" + jsonString(reason) + "}");
    return HttpReply::json("{\"ResponseStatus\":" + std::to_string(amount) + ",\"Message\":\"\"}");
}

HttpReply Portal::topupCard(const HttpRequest& request, int64_t accountId) {
    const std::string type = request.param("_card_type");
    // Three card types are known, written exactly so. The account id in the query must be the
    // session's own, and one that is missing or not a number becomes 0, which cannot match a
    // logged-in account.
    if ((type != "VIETTEL" && type != "VNP" && type != "VMS") ||
        number(request.param("_accountid")).value_or(0) != accountId)
        return HttpReply::json("{\"amount\":0,\"description\":" + jsonString(kBadRequest) + "}");
    std::string reason;
    const int64_t amount =
        m_store.redeemCard(accountId, type, request.param("_card_seri"), request.param("_card_pin"), reason);
    // As with gift codes, an amount of 0 or less means refused. The refusal still carries
    // "amount":0 next to its description, while a success carries the amount alone.
    if (amount <= 0) return HttpReply::json("{\"amount\":0,\"description\":" + jsonString(reason) + "}");
    return HttpReply::json("{\"amount\":" + std::to_string(amount) + "}");
}

// ---- 5. Histories, hall of fame, jackpots --------------------------------------------------------

HttpReply Portal::history(int64_t accountId) {
    // Asks for 50 spins at most, and Total counts the rows of this reply, not all the spins the
    // account ever made.
    const auto records = m_store.spinHistory(accountId, 50);
    std::string list;
    int index = 0;
    for (const auto& record : records) {
        // SessionID is only the row's number in this list, from 1, and not an id from the store:
        // the same spin gets another number once newer ones change the list. The std::string in
        // the middle is needed because two bare literals cannot be added.
        list += (list.empty() ? "{" : ",{") + std::string("\"SessionID\":") + std::to_string(++index) +
                ",\"CreatedDate\":" + jsonString(record.createdAt) +
                ",\"BetType\":" + std::to_string(record.betType) +
                ",\"TotalBetValue\":" + std::to_string(record.totalBet) +
                ",\"TotalPrizeValue\":" + std::to_string(record.prize) +
                ",\"RefundValue\":" + std::to_string(record.refund) +
                ",\"Description\":" + jsonString(record.description) + "}";
    }
    return HttpReply::json("{\"Total\":" + std::to_string(records.size()) + ",\"Results\":[" + list + "]}");
}

// The jackpots of all players, the latest 50 asked for. The keys ToTal and ListJackPort are part
// of the reply's format, so correcting their spelling here alone would hide the list from its
// reader.
HttpReply Portal::jackpotHistory() {
    const auto records = m_store.jackpotHistory(50);
    std::string list;
    VANTOR_NO_BOGUS_RESTRICT_BEGIN
    for (const auto& record : records)
        list += (list.empty() ? "{" : ",{") + std::string("\"CreatedTime\":") + jsonString(record.createdAt) +
                ",\"RoomID\":" + std::to_string(record.room) +
                ",\"Username\":" + jsonString(record.userName) +
                ",\"PrizeValue\":" + std::to_string(record.prize) + "}";
    VANTOR_NO_BOGUS_RESTRICT_END
    return HttpReply::json("{\"ToTal\":" + std::to_string(records.size()) + ",\"ListJackPort\":[" + list +
                           "]}");
}

HttpReply Portal::hallOfFame() {
    static const char* kRooms[] = {"", "phòng 100", "phòng 1.000", "phòng 10.000"};
    std::string list;
    int index = 0;
    for (const auto& record : m_store.bigWins(20)) {
        // The clamp keeps the index inside the four names whatever the record holds: 0 or less
        // gives the empty name, and 3 or more gives the last.
        const std::string room = kRooms[std::clamp(record.room, 0, 3)];
        // Both marked-up forms the client takes apart, alternately.
        const std::string message =
            index++ % 2 == 0
                ? "<span class='username'>" + record.userName + "</span> vừa thắng <span class='money'>" +
                      dotted(record.prize) + "</span>Sao</span> tại " + room
                : "<span class=\"account\">" + record.userName + "</span> vừa thắng <span class=\"money\">" +
                      dotted(record.prize) + "</span><i class=\"sao\"></i> tại " + room;
        list += (list.empty() ? "{" : ",{") + std::string("\"Message\":") + jsonString(message) + "}";
    }
    return HttpReply::json("[" + list + "]");
}

// ---- 6. Try play ---------------------------------------------------------------------------------

std::string Portal::trySignature(const std::string& fields) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_tryKey.data(), static_cast<int>(m_tryKey.size()),
         reinterpret_cast<const unsigned char*>(fields.data()), fields.size(), digest, &length);
    return base64_encode(digest, length);
}

// Builds the text a trial game lives in: id.seq.balance.free.lines and then the signature, for
// example ab12.3.9000.0.-.SIGNATURE, where the dash stands for no lines. It also reports the id
// and sequence number to m_trySessions, so it must be called once for each state that is really
// sent and not just to look at the text.
std::string Portal::tryState(const std::string& id, int64_t seq, int64_t balance, int freeSpins,
                             const std::string& lines) {
    const std::string fields = id + "." + std::to_string(seq) + "." + std::to_string(balance) + "." +
                               std::to_string(freeSpins) + "." + (lines.empty() ? "-" : lines);
    m_trySessions.issue(id, seq, m_store.now());
    return fields + "." + trySignature(fields);
}

// Starts a trial game with a random id, sequence number 0, the fixed trial balance and no free
// spins. No wallet in the store is touched.
HttpReply Portal::joinTryPlay() {
    const std::string id = randomHex(8);
    SpinReport report;
    report.jackpot = kTryJackpot;
    report.balance = kTryBalance;
    return HttpReply::json(report.json(",\"TryState\":" + jsonString(tryState(id, 0, kTryBalance, 0, ""))));
}

// Plays one trial spin from the state the client sends back. The signature is checked before any
// field is read, then the fields, then the figures the client shows, then the sequence number;
// only after that is the spin drawn. The reply carries the next state, with the new balance and
// the sequence number raised by one.
HttpReply Portal::tryPlaySpin(const HttpRequest& request) {
    const char* refused = "Trạng thái chơi thử không hợp lệ.";
    auto body = parseJson(request.body);
    if (!body || !body->IsObject()) return HttpReply::text(400, refused);
    const auto state = textMember(*body, "TryState");
    const auto data = body->FindMember("SpinData");
    if (!state || data == body->MemberEnd()) return HttpReply::text(400, refused);
    // The last dot divides the signed fields from the signature. Without any dot there is nothing
    // to verify, and cut + 1 would wrap round to 0, so that case is refused first.
    const size_t cut = state->rfind('.');
    if (cut == std::string::npos || trySignature(state->substr(0, cut)) != state->substr(cut + 1))
        return HttpReply::text(400, refused);
    // id.seq.balance.free.lines
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot; (dot = state->find('.', start)) != std::string::npos && parts.size() < 5;
         start = dot + 1)
        parts.push_back(state->substr(start, dot - start));
    // Five parts means all fields were closed by a dot; the signature after the fifth is not taken
    // as a part.
    if (parts.size() != 5) return HttpReply::text(400, refused);
    const std::string& id = parts[0];
    const auto seq = number(parts[1]);
    const auto balance = number(parts[2]);
    const auto freeSpins = number(parts[3]);
    // The signed values are the truth; a client that edited the shown ones is refused.
    if (!seq || !balance || !freeSpins || intMember(data->value, "Balance") != balance ||
        intMember(data->value, "TotalFreeSpin") != freeSpins)
        return HttpReply::text(400, refused);
    // A signature stays valid for ever, so it cannot tell a state already played from the current
    // one. The sequence number serves that purpose; otherwise a player could send the state from
    // before a losing spin again.
    if (!m_trySessions.accepts(id, *seq, m_store.now())) return HttpReply::text(409, refused);
    std::vector<int> lines;
    for (int line = 1; line <= 20; ++line)
        lines.push_back(line);
    // Free spins are used up before the balance: while any are left the stake is 0, and a spin is
    // possible even with an empty balance. Otherwise the stake covers all twenty lines, the same
    // twenty the machine is given.
    const bool freeSpin = *freeSpins > 0;
    const int64_t stake = freeSpin ? 0 : kTryBetPerLine * 20;
    if (*balance < stake) return HttpReply::text(402, "Số dư chơi thử đã hết.");
    // A try spin has no account: it takes the outcomes forced for anyone.
    const SpinOutcome outcome = m_tryMachine.spin(lines, kTryBetPerLine, m_gameHub.takeForced(0));
    const int64_t jackpotPaid = outcome.jackpot ? kTryJackpot : 0;
    // Stake out, then line, bonus and jackpot prizes in. The trial jackpot is a fixed amount and
    // no pool is emptied for it.
    const int64_t after = *balance - stake + outcome.linePrize + outcome.bonusPrize + jackpotPaid;
    // A free spin uses one and may win more: with 3 left and 5 awarded, 3 - 1 + 5 leaves 7. A paid
    // spin only adds what it won.
    const int freeAfter = static_cast<int>(*freeSpins) - (freeSpin ? 1 : 0) + outcome.freeSpinsAwarded;
    SpinReport report;
    report.jackpot = kTryJackpot;
    report.balance = after;
    report.freeSpins = freeAfter;
    report.lines = freeAfter > 0 ? SlotMachine::joinLines(lines) : "";
    report.totalLine = 20;
    report.outcome = &outcome;
    report.jackpotPaid = jackpotPaid;
    return HttpReply::json(
        report.json(",\"TryState\":" + jsonString(tryState(id, *seq + 1, after, freeAfter, ""))));
}

// ---- 7. Development endpoints --------------------------------------------------------------------

HttpReply Portal::development(const HttpRequest& request) {
    // Development paths answer only requests that come from this machine; the test stands first so
    // that it covers every branch below, the purchase and text message paths included.
    if (!request.fromLoopback) return HttpReply::text(403, "Chỉ dùng trên máy này.");
    const std::string& path = request.path;
    auto accountNamed = [&](const std::string& key) {
        return m_store.accountByName(credential::lowerName(request.param(key)));
    };
    if (path == "/dev/fault") {
        const auto mode = FaultPlan::parseMode(request.param("mode"));
        const std::string service = request.param("service");
        if (!mode || !FaultPlan::knownService(service)) return HttpReply::text(400, kBadRequest);
        // Without "ms" the delay is 3000 milliseconds. Text that is not a number is treated as
        // missing, while a number outside 0 to 600000 is refused.
        const int64_t ms = number(request.param("ms")).value_or(3000);
        if (ms < 0 || ms > kMaxFaultMs) return HttpReply::text(400, kBadRequest);
        m_faults.set(service, *mode, static_cast<int>(ms));
        return HttpReply::json("{\"ok\":true}");
    }
    if (path == "/dev/slot/force") {
        static const std::map<std::string, ForcedOutcome> kOutcomes = {
            {"lose", ForcedOutcome::Lose},           {"lines", ForcedOutcome::Lines},
            {"freespins", ForcedOutcome::FreeSpins}, {"bonus", ForcedOutcome::Bonus},
            {"jackpot", ForcedOutcome::Jackpot},     {"bigwin", ForcedOutcome::BigWin},
            {"superwin", ForcedOutcome::SuperWin}};
        // "lines,bigwin,jackpot": one outcome a spin, in order; one bad name queues none.
        std::vector<ForcedOutcome> outcomes;
        const std::string list = request.param("outcome");
        // Running while start <= size, not below it, also looks at an empty last piece: "lose,"
        // and an empty list both reach a name that is not in the map and are refused whole.
        // Nothing is queued before the complete list has been read.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            const auto outcome = kOutcomes.find(list.substr(start, end - start));
            if (outcome == kOutcomes.end()) return HttpReply::text(400, kBadRequest);
            outcomes.push_back(outcome->second);
            start = end + 1;
        }
        // 0 stands for no particular account, and trial spins take their outcomes from there.
        // Leaving out "account" chooses it, whereas a name that is not found is an error and does
        // not fall back to 0.
        int64_t accountId = 0;
        if (request.hasParam("account")) {
            const auto account = accountNamed("account");
            if (!account) return HttpReply::text(404, "Không có tài khoản này.");
            accountId = account->id;
        }
        m_gameHub.force(accountId, outcomes);
        return HttpReply::json("{\"ok\":true}");
    }
    // Two paths with one effect; they differ only in the reason given to the store. Currency
    // defaults to Bit, and the amount must lie between 1 and Store::kMaxAmount. The reply shows
    // the balances after the credit.
    if (path == "/dev/credit" || path == protocol::kStorePurchasePath) {
        const auto account = accountNamed("account");
        const auto amount = number(request.param("amount"));
        const int64_t currency = number(request.param("currency")).value_or(kBit);
        if (!account || !amount || *amount <= 0 || (currency != kBit && currency != kBac))
            return HttpReply::text(400, kBadRequest);
        if (*amount > Store::kMaxAmount)
            return HttpReply::text(400, "Số tiền phải từ 1 đến " + dotted(Store::kMaxAmount) + ".");
        m_store.bringIn(account->id, static_cast<int>(currency), *amount,
                        path == "/dev/credit" ? "development credit" : "store purchase");
        return HttpReply::json(accountSummary(account->id));
    }
    if (path == protocol::kSmsGatewayPath) {
        // The two texts the client composes: "MW %d TAVO NAP %d" and "MW TAVO NAP%d %d".
        const std::string text = request.param("text");
        long long amount = 0, accountId = 0;
        int used = 0;
        // %n stores how many characters were read and is not counted in the result, so 2 means
        // both numbers were found. Comparing it with the length refuses a message with anything
        // after them. The first form gives the amount in full, the second in thousands: "MW TAVO
        // NAP10 7" is 10000 for account 7.
        if (std::sscanf(text.c_str(), "MW %lld TAVO NAP %lld%n", &amount, &accountId, &used) == 2 &&
            used == static_cast<int>(text.size())) {
        } else if (std::sscanf(text.c_str(), "MW TAVO NAP%lld %lld%n", &amount, &accountId, &used) == 2 &&
                   used == static_cast<int>(text.size())) {
            amount *= 1000;
        } else {
            return HttpReply::text(400, "Sai cú pháp tin nhắn.");
        }
        if (amount != 10000 && amount != 20000 && amount != 30000 && amount != 50000)
            return HttpReply::text(400, "Sai mệnh giá tin nhắn.");
        if (!m_store.accountById(accountId)) return HttpReply::text(404, "Không có tài khoản này.");
        // The account is credited with 40 % of the message's price in Bit: 10000 brings 4000,
        // 50000 brings 20000.
        m_store.bringIn(accountId, kBit, amount * 40 / 100, "sms top-up");
        return HttpReply::json(accountSummary(accountId));
    }
    if (path == "/dev/captcha") {
        // Gives the digits behind a captcha token, so that a test can fill in the form without
        // reading the picture.
        const auto code = m_store.captchaCode(request.param("verify"));
        if (!code) return HttpReply::text(404, "Không có mã xác nhận này.");
        return HttpReply::json("{\"code\":" + jsonString(*code) + "}");
    }
    if (path == "/dev/totals") {
        const Totals totals = m_store.totals();
        return HttpReply::json("{\"holdings\":" + std::to_string(totals.holdings) +
                               ",\"broughtIn\":" + std::to_string(totals.broughtIn) +
                               ",\"negativeWallets\":" + std::to_string(totals.negativeWallets) + "}");
    }
    if (path == "/dev/clock") {
        // Moves the store's clock on, to see what a later day brings (gifts, expiries).
        const auto seconds = number(request.param("advance"));
        // The clock moves only forward: a negative step is refused, and 0 just reads the present
        // time.
        if (!seconds || *seconds < 0 || *seconds > kMaxClockAdvance) return HttpReply::text(400, kBadRequest);
        m_store.advanceClock(*seconds);
        return HttpReply::json("{\"now\":" + std::to_string(m_store.now()) + "}");
    }
    if (path == "/dev/mail") {
        // The message is left in the outbox, so it can be read again. A second reset for the same
        // email replaces it.
        const auto found = m_outbox.find(request.param("email"));
        if (found == m_outbox.end()) return HttpReply::text(404, "Không có thư.");
        return HttpReply::json("{\"text\":" + jsonString(found->second) + "}");
    }
    if (path == "/dev/minigame/listing") {
        const std::string key = request.param("game");
        // Checked here because setListing passes over an unknown key in silence.
        const auto known = std::find_if(m_miniGames.begin(), m_miniGames.end(), [&](const MiniGameHub* game) {
            return key == game->game().configKey;
        });
        if (known == m_miniGames.end()) return HttpReply::text(400, kBadRequest);
        // Both flags are set every time, and whatever is not exactly "true" counts as false: a
        // request with only maintain=true also hides the game.
        setListing(key, {request.param("maintain") == "true", request.param("show") == "true"});
        return HttpReply::json("{\"ok\":true}");
    }
    // /dev/<configuration key>/<action>: the mini game's own.
    for (MiniGameHub* game : m_miniGames) {
        const std::string prefix = std::string("/dev/") + game->game().configKey + "/";
        if (path.rfind(prefix, 0) != 0) continue;
        // The game gets the path without its prefix, so /dev/<key>/x arrives as x. An action it
        // does not know gives no reply, and the request ends in the 404 below.
        if (auto reply = game->development(path.substr(prefix.size()), request)) return *reply;
    }
    return HttpReply::text(404, "Không tìm thấy.");
}

}  // namespace devserver
