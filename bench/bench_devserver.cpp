// vantor-devserver under load: 500 hub connections on loopback, each its own account, spinning 100
// times each at once; reports spins per second, the latency of a spin (invocation to its reply),
// and whether the books still balance. Run two ways: every connection spins again as soon as its
// reply is in (the most the server does), and every connection spins at a set pace (20 a second
// each, 10,000 a second together), its latency counted from when the spin was due, so a server
// that falls behind shows it. The same for the mini games: 300 connections, a third on each game,
// for five seconds. Also the slot's return over a million simulated spins.
//
// Contents
//   1. A blocking hub player on Beast (one thread each)
//   2. The load run
//   3. The mini games under load
//   4. The slot simulation

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <rapidjson/document.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/SlotSimulation.h"
#include "net/Encoding.h"
#include "rules/CredentialToken.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kConnections = 500;
constexpr int kSpinsEach = 100;

// ---- 1. A blocking hub player --------------------------------------------------------------------

struct HttpAnswer {
    int status = 0;
    std::string body;
    std::string cookie;  // "VSID=..." of a Set-Cookie line
};

HttpAnswer request(uint16_t port, http::verb verb, const std::string& target, const std::string& cookie,
                   const std::string& body = "") {
    HttpAnswer answer;
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code error;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    if (error) return answer;
    http::request<http::string_body> message(verb, target, 11);
    message.set(http::field::host, "127.0.0.1");
    if (!cookie.empty()) message.set(http::field::cookie, cookie);
    message.body() = body;
    message.prepare_payload();
    http::write(socket, message, error);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!error) http::read(socket, buffer, response, error);
    if (error) return answer;
    answer.status = static_cast<int>(response.result_int());
    answer.body = response.body();
    const std::string setCookie(response[http::field::set_cookie]);
    answer.cookie = setCookie.substr(0, setCookie.find(';'));
    return answer;
}

class HubPlayer {
public:
    explicit HubPlayer(asio::io_context& io) : m_ws(io) {}

    // Logs in, negotiates on `basePath` ("/signalr", "/minigame"), opens the connection for `hub`
    // and starts it. False on any refusal.
    bool open(uint16_t port, const std::string& salt, const std::string& name, const std::string& password,
              const std::string& basePath = "/signalr", const std::string& hub = "gameHub") {
        const HttpAnswer login = request(port, http::verb::post, "/api/Account/Login", "",
                                         "{\"au\":\"" + credential::buildToken(salt, name, password, 7) +
                                             "\",\"mc\":1,\"pl\":1,\"pr\":028708}");
        if (login.status != 200 || login.cookie.empty()) return false;
        m_hub = hub;
        const std::string data = percentEncode("[{\"name\":\"" + hub + "\"}]");
        const HttpAnswer negotiated =
            request(port, http::verb::get, basePath + "/negotiate?clientProtocol=1.5&connectionData=" + data,
                    login.cookie);
        rapidjson::Document document;
        document.Parse(negotiated.body.c_str());
        if (negotiated.status != 200 || !document.IsObject()) return false;
        const std::string query = "?transport=webSockets&clientProtocol=1.5&connectionToken=" +
                                  percentEncode(document["ConnectionToken"].GetString()) +
                                  "&connectionData=" + data;
        beast::error_code error;
        beast::get_lowest_layer(m_ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
                                              error);
        if (error) return false;
        m_ws.set_option(
            websocket::stream_base::decorator([cookie = login.cookie](websocket::request_type& handshake) {
                handshake.set(http::field::cookie, cookie);
            }));
        m_ws.handshake("127.0.0.1", basePath + "/connect" + query, error);
        if (error || !readUntil("\"S\":1")) return false;
        return request(port, http::verb::get, basePath + "/start" + query, login.cookie).status == 200;
    }

    // Invokes a method of the connection's hub, or of `hub`, and waits for the reply; its "R" as
    // text, empty on failure.
    std::string call(const std::string& method, const std::string& arguments) {
        return callOn(m_hub, method, arguments);
    }
    std::string callOn(const std::string& hub, const std::string& method, const std::string& arguments) {
        const std::string id = std::to_string(m_counter++);
        beast::error_code error;
        m_ws.text(true);
        m_ws.write(asio::buffer("{\"H\":\"" + hub + "\",\"M\":\"" + method + "\",\"A\":[" + arguments +
                                "],\"I\":\"" + id + "\"}"),
                   error);
        if (error) return "";
        const std::string key = "{\"I\":\"" + id + "\",\"R\":";
        const auto frame = readUntil(key);
        if (!frame) return "";
        return frame->substr(key.size(), frame->size() - key.size() - 1);
    }

    void close() {
        beast::error_code ignored;
        m_ws.close(websocket::close_code::normal, ignored);
    }

private:
    std::optional<std::string> readUntil(const std::string& start) {
        for (;;) {
            beast::flat_buffer buffer;
            beast::error_code error;
            m_ws.read(buffer, error);
            if (error) return std::nullopt;
            std::string frame = beast::buffers_to_string(buffer.data());
            if (frame.find(start) != std::string::npos) return frame;
        }
    }

    websocket::stream<beast::tcp_stream> m_ws;
    std::string m_hub;
    int m_counter = 0;
};

// ---- 2. The load run -----------------------------------------------------------------------------

// The server's one thread gets the first core this process may use, and the players the others, as
// when the players are other machines: 500 woken players must not take turns on the server's core.
struct Cores {
    cpu_set_t server, players;
    Cores() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        CPU_ZERO(&server);
        CPU_ZERO(&players);
        sched_getaffinity(0, sizeof allowed, &allowed);
        bool first = true;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) continue;
            CPU_SET(cpu, first ? &server : &players);
            first = false;
        }
        if (CPU_COUNT(&players) == 0) players = server;
    }
    static void pin(const cpu_set_t& set) { pthread_setaffinity_np(pthread_self(), sizeof set, &set); }
};

std::string loadSeed(int players) {
    std::string accounts;
    for (int i = 0; i < players; ++i)
        accounts += std::string(i ? "," : "") + "{\"userName\":\"load" + std::to_string(i) +
                    "\",\"password\":\"matkhau9\",\"fullName\":\"\",\"email\":\"\",\"bit\":100000000,"
                    "\"bac\":1000000000}";
    return "{\"houseFloat\":1000000000000,\"jackpotSeeds\":[500000,5000000,50000000],\"accounts\":[" +
           accounts + "]}";
}

// A dev server on a fresh data folder whose players load0, load1, ... hold 100,000,000 Bit and
// 1,000,000,000 Bac, served on a core of its own.
class LoadServer {
public:
    LoadServer(int players, devserver::DevOptions options)
        : m_folder(std::filesystem::temp_directory_path() /
                   ("vantor-bench-devserver-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::string seedFile = (m_folder / "seed.json").string();
        std::ofstream(seedFile) << loadSeed(players);
        options.dataDir = (m_folder / "data").string();
        options.port = 0;
        options.seed = 1;
        options.seedFile = seedFile;
        m_server = std::make_unique<devserver::DevServer>(options);
        m_server->start();
        m_serving = std::thread([this] {
            Cores::pin(cores.server);
            m_server->run(false);
        });
        rapidjson::Document config;
        config.Parse(request(m_server->addresses().configPrimary, http::verb::get,
                             "/api/GameConfig/getGameInfoNew?type=0&game=028708", "")
                         .body.c_str());
        salt = credential::unscrambleSalt(config["url"]["android"].GetString());
    }
    ~LoadServer() {
        m_server->stop();
        m_serving.join();
        std::filesystem::remove_all(m_folder);
    }
    uint16_t port() const { return m_server->addresses().main; }

    const Cores cores;
    std::string salt;

private:
    std::filesystem::path m_folder;
    std::unique_ptr<devserver::DevServer> m_server;
    std::thread m_serving;
};

// The latencies of every connection's calls, and the books afterwards.
struct LoadFigures {
    explicit LoadFigures(int connections) : latencies(connections) {}

    std::vector<std::vector<double>> latencies;  // ms, one list per connection
    std::atomic<int> failures{0};
    std::atomic<int64_t> plays{0};

    // Fills the counters and prints one line under `title`.
    void report(benchmark::State& state, uint16_t port, const std::string& title, double seconds) {
        std::vector<double> all;
        for (const auto& mine : latencies)
            all.insert(all.end(), mine.begin(), mine.end());
        std::sort(all.begin(), all.end());
        auto percentile = [&](double p) {
            return all.empty() ? 0 : all[std::min(all.size() - 1, size_t(p * all.size()))];
        };
        rapidjson::Document totals;
        totals.Parse(request(port, http::verb::get, "/dev/totals", "").body.c_str());
        const bool conserved = totals.IsObject() &&
                               totals["holdings"].GetInt64() == totals["broughtIn"].GetInt64() &&
                               totals["negativeWallets"].GetInt64() == 0;
        state.counters["connections"] = double(latencies.size());
        state.counters["plays"] = double(plays.load());
        state.counters["failures"] = failures.load();
        state.counters["plays_per_s"] = double(plays.load()) / seconds;
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["conserved"] = conserved ? 1 : 0;
        std::printf(
            "%s: %zu connections: %lld plays (%zu calls) in %.2f s = %.0f plays/s, p50 %.2f ms, p99 %.2f ms, "
            "%d failures, holdings %lld = brought in %lld: %s\n",
            title.c_str(), latencies.size(), static_cast<long long>(plays.load()), all.size(), seconds,
            double(plays.load()) / seconds, percentile(0.50), percentile(0.99), failures.load(),
            static_cast<long long>(totals["holdings"].GetInt64()),
            static_cast<long long>(totals["broughtIn"].GetInt64()),
            conserved ? "conserved" : "NOT CONSERVED");
    }
};

// range(0): spins a second of each connection; 0: as fast as the replies come.
void hubLoad(benchmark::State& state) {
    const int64_t pace = state.range(0);
    const auto interval = pace > 0 ? std::chrono::nanoseconds(1'000'000'000 / pace) : Clock::duration::zero();
    LoadServer server(kConnections, {});
    const uint16_t port = server.port();

    for (auto _ : state) {
        LoadFigures figures(kConnections);
        Clock::time_point started;
        // Once every connection is open; the first spins of the paced run are spread over one
        // interval from then on, not sent all at once.
        auto go = [&]() noexcept {
            started = Clock::now() + (pace > 0 ? std::chrono::milliseconds(20) : Clock::duration::zero());
        };
        std::barrier ready(kConnections + 1, go);
        std::vector<std::thread> players;
        for (int i = 0; i < kConnections; ++i)
            players.emplace_back([&, i] {
                Cores::pin(server.cores.players);
                asio::io_context io;
                HubPlayer player(io);
                const bool opened = player.open(port, server.salt, "load" + std::to_string(i), "matkhau9") &&
                                    player.call("PlayGame", "0,1") == "1";
                ready.arrive_and_wait();
                if (!opened) {
                    ++figures.failures;
                    return;
                }
                auto& mine = figures.latencies[i];
                mine.reserve(kSpinsEach);
                const auto first = started + interval * i / kConnections;
                for (int spin = 0; spin < kSpinsEach; ++spin) {
                    const auto due = first + interval * spin;
                    if (pace > 0) std::this_thread::sleep_until(due);
                    const auto sent = pace > 0 ? due : Clock::now();
                    if (player.call("Spin", "\"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\"") !=
                        "1") {
                        ++figures.failures;
                        break;
                    }
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    ++figures.plays;
                }
                player.close();
            });
        ready.arrive_and_wait();
        for (auto& player : players)
            player.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        state.counters["pace"] = double(pace);
        figures.report(
            state, port,
            "hub load (" +
                (pace > 0 ? "paced, " + std::to_string(pace * kConnections) + " spins a second offered"
                          : std::string("unpaced")) +
                "), " + std::to_string(kSpinsEach) + " spins each",
            seconds);
    }
}
BENCHMARK(hubLoad)->Arg(0)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- 3. The mini games under load -----------------------------------------------------------------

constexpr int kMiniGameConnections = 300;
constexpr auto kMiniGameSeconds = std::chrono::seconds(5);

// One play of the connection's game: the dice game bets 1,000 Bit on Tai; mini poker spins the 100
// room; Hi-Lo plays a turn of the 1K room (Play, a higher or lower guess, the prize taken when the
// guess won). Each call is timed to its answer; a refusal the rules give (a bet after the betting
// closed, a guess a card does not offer) is a play, a missing answer a failure.
bool playOnce(HubPlayer& player, int game, std::vector<double>& latencies) {
    auto timed = [&](const char* hub, const char* method, const char* arguments) {
        const auto sent = Clock::now();
        std::string answer = player.callOn(hub, method, arguments);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        return answer;
    };
    if (game == 0) return !timed("taiXiuHub", "SetBetTaiXiu", "1,2,1000").empty();
    if (game == 1) return !timed("miniPokerHub", "SpinPokerSlot", "1,1").empty();
    if (timed("hiLoHub", "SetBetCardSlot", "1,0,0,1").empty()) return false;
    const std::string guessed = timed("hiLoHub", "SetBetCardSlot", "1,1,1,1");
    if (guessed == "-212") return !timed("hiLoHub", "SetBetCardSlot", "1,1,0,1").empty();
    if (guessed != "1") return !guessed.empty();
    return !timed("hiLoHub", "SetBetCardSlot", "1,2,0,1").empty();
}

// 300 connections playing for five seconds as fast as the answers come: range(0) 3 puts a third on
// each game, 0 to 2 all of them on one (dice, poker, Hi-Lo).
void miniGameLoad(benchmark::State& state) {
    const int only = static_cast<int>(state.range(0));
    const char* kTitles[] = {"dice bets", "poker spins", "Hi-Lo turns", "dice, poker, Hi-Lo turns"};
    devserver::DevOptions options;
    options.taiXiuPhases.betting = std::chrono::hours(1);  // the bets are all taken
    LoadServer server(kMiniGameConnections, options);
    const uint16_t port = server.port();
    const char* firstHub[] = {"taiXiuHub", "miniPokerHub", "hiLoHub"};
    for (auto _ : state) {
        LoadFigures figures(kMiniGameConnections);
        Clock::time_point started;
        auto go = [&]() noexcept { started = Clock::now(); };
        std::barrier ready(kMiniGameConnections + 1, go);
        std::vector<std::thread> players;
        for (int i = 0; i < kMiniGameConnections; ++i)
            players.emplace_back([&, i] {
                Cores::pin(server.cores.players);
                asio::io_context io;
                HubPlayer player(io);
                const int game = only == 3 ? i % 3 : only;
                const bool opened = player.open(port, server.salt, "load" + std::to_string(i), "matkhau9",
                                                "/minigame", firstHub[game]);
                ready.arrive_and_wait();
                if (!opened) {
                    ++figures.failures;
                    return;
                }
                while (Clock::now() - started < kMiniGameSeconds) {
                    if (!playOnce(player, game, figures.latencies[i])) {
                        ++figures.failures;
                        break;
                    }
                    ++figures.plays;
                }
                player.close();
            });
        ready.arrive_and_wait();
        for (auto& player : players)
            player.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        figures.report(state, port, std::string("mini-game load (") + kTitles[only] + "; latency per call)",
                       seconds);
    }
}
BENCHMARK(miniGameLoad)
    ->Arg(3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- 4. The slot simulation ----------------------------------------------------------------------

void slotReturn(benchmark::State& state) {
    for (auto _ : state) {
        devserver::SlotSimulation simulation;
        simulation.run(20240601, state.range(0));
        simulation.print("slot simulation");
        state.counters["rtp_percent"] = 100 * simulation.returnToPlayer();
        state.counters["hit_percent"] = 100 * simulation.hitFrequency();
        state.counters["free_spins"] = double(simulation.freeSpins);
        state.counters["jackpots"] = double(simulation.jackpots);
        state.counters["spins_per_s"] = benchmark::Counter(
            double(simulation.paidSpins + simulation.freeSpins), benchmark::Counter::kIsRate);
    }
}
BENCHMARK(slotReturn)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
