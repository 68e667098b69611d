/*
 * Builds the whole server out of its parts and ties them to one event loop. start() opens and
 * seeds the store, installs the loop's commit and sync hooks, creates the hubs, opens three ports
 * and then creates the portal, which needs the ports and the hubs. Requests are dispatched once
 * run() turns the loop: hub paths on the main port go to a hub server, after the fault plan has
 * had its say, and the rest goes to the portal. stop() posts the shutdown to that same loop, so it
 * does not race with the handlers.
 */
#include "devserver/DevServer.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "devserver/CardSlotHub.h"
#include "devserver/ChatHub.h"
#include "devserver/EventLoop.h"
#include "devserver/GameHub.h"
#include "devserver/HttpServer.h"
#include "devserver/HubServer.h"
#include "devserver/Json.h"
#include "devserver/PokerSlotHub.h"
#include "devserver/TaiXiuHub.h"
#include "net/Encoding.h"
#include "net/ProtocolNames.h"

namespace devserver {

// Members are destroyed in reverse order, so the HTTP server, the portal and the hubs go before
// the store and the loop they were built on. Keep that in mind when adding or moving a member.
struct DevServer::Parts {
    EventLoop loop;
    std::unique_ptr<Store> store;
    std::unique_ptr<SlotMachine> machine;
    FaultPlan faults;
    std::unique_ptr<HubServer> gameServer;
    std::unique_ptr<HubServer> chatServer;
    std::unique_ptr<HubServer> miniGameServer;  // the three mini games on one connection
    std::unique_ptr<GameHub> gameHub;
    std::unique_ptr<ChatHub> chatHub;
    std::vector<std::unique_ptr<MiniGameHub>> miniGames;
    // Every hub server with the fault plan's name of its service.
    std::vector<std::pair<HubServer*, const char*>> hubServers() const {
        // The pointers are borrowed from the members above and are null until start() has created
        // the servers. The names are the keys the fault plan is asked with.
        return {{gameServer.get(), "hub"}, {chatServer.get(), "chat"}, {miniGameServer.get(), "minigame"}};
    }
    std::unique_ptr<Portal> portal;
    std::unique_ptr<HttpServer> http;
    // Read and written on the loop alone, in the task stop() posts, so it needs no lock.
    bool stopping = false;
};

// Keeps the options and allocates the empty parts; folders, ports and the database are untouched
// until start().
DevServer::DevServer(const DevOptions& options) : m_options(options), m_parts(std::make_unique<Parts>()) {}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
DevServer::~DevServer() = default;

// The order of the steps matters: seeding precedes batching, the hubs precede the portal, and the
// ports are open before anything that reports an address. Call it once, before run().
void DevServer::start() {
    Parts& parts = *m_parts;
    std::filesystem::create_directories(m_options.dataDir);
    ::chmod(m_options.dataDir.c_str(), 0700);
    parts.store =
        std::make_unique<Store>((std::filesystem::path(m_options.dataDir) / "devserver.sqlite").string());
    // Done before seeding and before the hubs exist, so none of those steps runs while the store's
    // clock still moves.
    if (m_options.frozenClock) parts.store->freezeClock(*m_options.frozenClock);
    std::string seedFile = m_options.seedFile;
#ifdef VANTOR_SOURCE_DIR
    // A --seed-file wins; this default exists just in builds that define VANTOR_SOURCE_DIR.
    if (seedFile.empty()) seedFile = std::string(VANTOR_SOURCE_DIR) + "/devserver/seed.json";
#endif
    // Read even when the data folder was seeded before: the client's settings take the seed's
    // Facebook identity, whose token the store keeps only as a hash.
    std::ifstream in(seedFile);
    // A missing file is fatal for an unseeded store alone. A seeded one starts without it, but
    // then has no Facebook identity for the client's settings and no game listings from the seed.
    if (!in && !parts.store->seeded())
        throw std::runtime_error("cannot read the seed file " + seedFile + " (use --seed-file FILE)");
    std::optional<rapidjson::Document> seedDocument;
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        // The store is given the raw text; the parse below is a second, separate reading for what
        // this class needs itself.
        if (!parts.store->seeded()) parts.store->seedOnce(text.str());
        if (auto document = parseJson(text.str()); document && document->IsObject()) {
            if (const auto facebook = document->FindMember("facebook"); facebook != document->MemberEnd()) {
                m_facebookId = textMember(facebook->value, "id").value_or("");
                m_facebookAccessToken = textMember(facebook->value, "accessToken").value_or("");
                m_facebookName = textMember(facebook->value, "name").value_or("");
            }
            // Kept for the "miniGames" entries, which can't be applied until the portal exists.
            seedDocument = std::move(document);
        }
    }
    // Group commit from here on: one transaction per turn of the loop, committed before the turn's
    // replies go out (docs/devserver.md).
    parts.store->database().setBatching(true);
    // batchOpen() is read before commitBatch() so that it describes the turn just ended. A turn
    // that wrote nothing reports Nothing and asks for no sync, so its replies need not wait for
    // one of their own.
    parts.loop.setTurnCommit([&parts] {
        Database& database = parts.store->database();
        const bool written = database.batchOpen();
        if (database.commitBatch()) return written ? EventLoop::Commit::Written : EventLoop::Commit::Nothing;
        std::fprintf(stderr, "vantor-devserver: a commit failed; the connections of its turn are closed\n");
        // Tasks held for this turn are then released with committed = false.
        return EventLoop::Commit::Failed;
    });
    // Called on the loop's syncing thread while the loop may be running later turns, so anything
    // added here must tolerate that. A false result reaches the held tasks of each turn this sync
    // covers.
    parts.loop.setTurnSync([&parts] {
        if (parts.store->database().syncLog()) return true;
        std::fprintf(stderr,
                     "vantor-devserver: the log could not be synced; the connections waiting are closed\n");
        return false;
    });
    // random_device yields an unsigned int, widened here, while --seed can use all 64 bits. The
    // one value is handed to the slot machine, the three mini games and the portal.
    const uint64_t seed = m_options.seed ? *m_options.seed : std::random_device{}();
    parts.machine = std::make_unique<SlotMachine>(seed);

    // Looks the portal up at call time, because it is created further down. That works since no
    // request is handled before run().
    auto accountOf = [this](const HttpRequest& request) { return m_parts->portal->accountOf(request); };
    parts.gameServer = std::make_unique<HubServer>(parts.loop, "/signalr", accountOf);
    parts.chatServer = std::make_unique<HubServer>(parts.loop, "/chat", accountOf);
    parts.gameHub =
        std::make_unique<GameHub>(parts.loop, *parts.store, *parts.gameServer, *parts.machine, hub::kGameHub);
    parts.chatHub = std::make_unique<ChatHub>(*parts.store, *parts.chatServer, hub::kChatHub);
    parts.gameServer->addHub(*parts.gameHub);
    parts.chatServer->addHub(*parts.chatHub);
    parts.miniGameServer =
        std::make_unique<HubServer>(parts.loop, "/minigame", accountOf, HubServer::Scope::EveryHub);
    HubServer& miniGames = *parts.miniGameServer;
    parts.miniGames.push_back(
        std::make_unique<TaiXiuHub>(parts.loop, *parts.store, miniGames, m_options, seed));
    parts.miniGames.push_back(
        std::make_unique<PokerSlotHub>(parts.loop, *parts.store, miniGames, m_options, seed));
    parts.miniGames.push_back(
        std::make_unique<CardSlotHub>(parts.loop, *parts.store, miniGames, m_options, seed));
    // Borrowed pointers for the portal; parts.miniGames stays the owner and must outlive their
    // use.
    std::vector<MiniGameHub*> miniGameHubs;
    for (const auto& game : parts.miniGames) {
        miniGames.addHub(*game);
        miniGameHubs.push_back(game.get());
    }

    HttpServer::Routes routes;
    routes.http = [this](const HttpRequest& request) {
        Parts& p = *m_parts;
        for (const auto& [hubs, service] : p.hubServers()) {
            // A hub path counts on the main port alone. With the default ports, /signalr on 18082
            // reaches the game server, while the same path on 18080 falls through to the portal.
            // m_addresses is read per request, so it is fine that the ports are assigned later.
            if (request.localPort != m_addresses.main || !hubs->handles(request.path)) continue;
            // A fault that supplies a reply replaces the hub's answer, and the hub does not see
            // the request. Otherwise the hub answers and the plan's delay is put on its reply.
            if (auto fault = p.faults.apply(service)) return *fault;
            HttpReply reply = hubs->handleHttp(request);
            reply.delayMs = p.faults.delayMs(service);
            return reply;
        }
        return p.portal->handle(request);
    };
    // Returns the listener for an accepted WebSocket, or null with `refusal` filled in.
    routes.upgrade = [this](const HttpRequest& request,
                            HttpReply& refusal) -> std::shared_ptr<WebSocketListener> {
        Parts& p = *m_parts;
        for (const auto& [hubs, service] : p.hubServers())
            if (request.localPort == m_addresses.main && hubs->handles(request.path)) {
                // Any mode but None refuses the upgrade outright, since the reply apply() may give
                // is made for plain HTTP requests.
                if (p.faults.mode(service) != FaultPlan::Mode::None) {
                    refusal = HttpReply::text(503, "Máy chủ đang bảo trì.");
                    return nullptr;
                }
                return hubs->upgrade(request, refusal);
            }
        refusal = HttpReply::text(404, "Không tìm thấy.");
        return nullptr;
    };
    parts.http = std::make_unique<HttpServer>(parts.loop, std::move(routes));
    const bool fixed = m_options.port != 0;
    // Port 0 lets the system choose, so the returned number is what gets stored. A fixed 18080
    // gives 18080, 18081 and 18082; parseDevOptions keeps the sum within 16 bits.
    m_addresses.configPrimary = parts.http->listen(fixed ? static_cast<uint16_t>(m_options.port) : 0);
    m_addresses.configSecondary = parts.http->listen(fixed ? static_cast<uint16_t>(m_options.port + 1) : 0);
    m_addresses.main = parts.http->listen(fixed ? static_cast<uint16_t>(m_options.port + 2) : 0);
    m_addresses.configVersion = m_options.configVersion;
    // Comes after the three listen() calls because it is given the addresses. Connections may
    // already arrive, but they are not served until the loop runs.
    parts.portal =
        std::make_unique<Portal>(*parts.store, *parts.gameHub, miniGameHubs, parts.faults, m_addresses, seed);
    // The seed's "miniGames": {"taixiu": {"maintain": true, "show": false}, ...} lists a game otherwise
    // than offered and closed.
    if (seedDocument)
        if (const auto listed = seedDocument->FindMember("miniGames");
            listed != seedDocument->MemberEnd() && listed->value.IsObject())
            for (const auto& entry : listed->value.GetObject()) {
                // Anything but a literal true counts as false, including a missing member or an
                // entry that isn't an object. {"maintain": true} therefore lists the game with
                // show off.
                const auto flag = [&](const char* name) {
                    if (!entry.value.IsObject()) return false;
                    const auto found = entry.value.FindMember(name);
                    return found != entry.value.MemberEnd() && found->value.IsTrue();
                };
                parts.portal->setListing(entry.name.GetString(), {flag("maintain"), flag("show")});
            }

    const std::string base = m_addresses.base();
    // Collected for serviceLines(); nothing is printed here.
    auto line = [this](const std::string& service, const std::string& address) {
        m_lines.push_back("vantor-devserver: " + service + " " + address);
    };
    line("config-primary",
         "http://127.0.0.1:" + std::to_string(m_addresses.configPrimary) + protocol::kGameConfigPath);
    line("config-secondary",
         "http://127.0.0.1:" + std::to_string(m_addresses.configSecondary) + protocol::kGameConfigPath);
    line("portal", base);
    line("statistics", base + protocol::kStatisticPath);
    line("password-reset", base + protocol::kResetPasswordPath);
    line("game-hub", base + "/signalr");
    line("chat-hub", base + "/chat");
    line("mini-game-hub", base + "/minigame");
    line("development", base + "/dev");

    // Left until the ports are known, which with --port 0 is not before listen() has returned.
    if (!m_options.clientSettingsFile.empty()) {
        std::ofstream out(m_options.clientSettingsFile, std::ios::trunc);
        out << clientSettings();
        // A file that could not be opened fails this check too, as writing to it leaves the stream
        // in error.
        if (!out) throw std::runtime_error("cannot write " + m_options.clientSettingsFile);
    }
}

// Needs the addresses and the identity that start() fills in, so call it afterwards. The JSON is
// put together by hand: each later member brings its own leading comma, which lets the optional
// ones drop out without breaking the syntax.
std::string DevServer::clientSettings() const {
    const std::string base = m_addresses.base();
    std::string text =
        "{\n    \"_comment\": \"Written by vantor-devserver: every build setting points at it.\",\n"
        "    \"configHostPrimary\": " +
        jsonString("http://127.0.0.1:" + std::to_string(m_addresses.configPrimary)) +
        ",\n    \"configHostSecondary\": " +
        jsonString("http://127.0.0.1:" + std::to_string(m_addresses.configSecondary)) +
        ",\n    \"apiKey\": \"1\",\n    \"statisticsHost\": " + jsonString(base) +
        ",\n    \"passwordResetHost\": \"127.0.0.1\",\n    \"passwordResetPort\": " +
        std::to_string(m_addresses.main) + ",\n    \"portalMobileSite\": " + jsonString(base + "/mobile") +
        ",\n    \"paymentSite\": " + jsonString(base + "/payment") +
        ",\n    \"storeWebHost\": " + jsonString(base + "/store") +
        ",\n    \"devServerHost\": " + jsonString(base) +
        ",\n    \"smsGateway\": " + jsonString(base + protocol::kSmsGatewayPath);
    // The settings file refuses half an identity.
    if (!m_facebookId.empty() && !m_facebookAccessToken.empty()) {
        text += ",\n    \"facebookTestId\": " + jsonString(m_facebookId) +
                ",\n    \"facebookTestAccessToken\": " + jsonString(m_facebookAccessToken);
        // The name is optional even when the id and token are present.
        if (!m_facebookName.empty()) text += ",\n    \"facebookTestName\": " + jsonString(m_facebookName);
        // The id goes into a query string, so it is percent-encoded before the whole address is
        // quoted as JSON.
        text += ",\n    \"facebookTestAvatarUrl\": " +
                jsonString(base + "/facebook/avatar?id=" + percentEncode(m_facebookId));
    }
    return text + "\n}\n";
}

// Blocks the calling thread, which becomes the loop's thread. The signal handler runs on the loop
// as well and merely posts the shutdown.
void DevServer::run(bool stopOnSignals) {
    if (stopOnSignals) m_parts->loop.onStopSignals([this] { stop(); });
    m_parts->loop.run();
}

// Returns at once; the work happens in the posted task. If the last sync takes longer than the 100
// ms before the loop stops, the checkpoint still runs, because EventLoop::run() releases what is
// held before it returns.
void DevServer::stop() {
    m_parts->loop.post([this] {
        Parts& parts = *m_parts;
        // A second call, say a signal followed by a test's own stop(), finds the flag set and does
        // nothing.
        if (parts.stopping) return;
        parts.stopping = true;
        for (const auto& [hubs, service] : parts.hubServers())
            hubs->closeAll();
        // Hub connections are told to close first, then the HTTP server; the loop keeps turning
        // meanwhile so that their output can be sent.
        parts.http->close();
        // Every change was committed before its request was answered; once this turn's are too, the
        // log is folded back in.
        parts.loop.holdUntilCommit([&parts](bool) { parts.store->database().checkpoint(); });
        // Close frames get a moment to leave before the loop ends.
        parts.loop.after(std::chrono::milliseconds(100), [&parts] { parts.loop.stop(); });
    });
}

}  // namespace devserver
