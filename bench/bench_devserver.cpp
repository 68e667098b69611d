// vantor-devserver under load: 500 hub connections on loopback, each its own account, spinning 100
// times each at once; reports spins per second, the latency of a spin (invocation to its reply),
// and whether the books still balance. Run two ways: every connection spins again as soon as its
// reply is in (the most the server does), and every connection spins at a set pace (20 a second
// each, 10,000 a second together), its latency counted from when the spin was due, so a server
// that falls behind shows it. Also the slot's return over a million simulated spins.
//
// Contents
//   1. A blocking hub player on Beast (one thread each)
//   2. The load run
//   3. The slot simulation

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

    // Logs in, negotiates, opens the hub and joins room 1. False on any refusal.
    bool open(uint16_t port, const std::string& salt, const std::string& name, const std::string& password) {
        const HttpAnswer login = request(port, http::verb::post, "/api/Account/Login", "",
                                         "{\"au\":\"" + credential::buildToken(salt, name, password, 7) +
                                             "\",\"mc\":1,\"pl\":1,\"pr\":028708}");
        if (login.status != 200 || login.cookie.empty()) return false;
        const std::string data = percentEncode("[{\"name\":\"gameHub\"}]");
        const HttpAnswer negotiated =
            request(port, http::verb::get, "/signalr/negotiate?clientProtocol=1.5&connectionData=" + data,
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
        m_ws.handshake("127.0.0.1", "/signalr/connect" + query, error);
        if (error || !readUntil("\"S\":1")) return false;
        if (request(port, http::verb::get, "/signalr/start" + query, login.cookie).status != 200)
            return false;
        return call("PlayGame", "0,1") == "1";
    }

    // Invokes and waits for the reply; its "R" as text, empty on failure.
    std::string call(const std::string& method, const std::string& arguments) {
        const std::string id = std::to_string(m_counter++);
        beast::error_code error;
        m_ws.text(true);
        m_ws.write(asio::buffer("{\"H\":\"gameHub\",\"M\":\"" + method + "\",\"A\":[" + arguments +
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

std::string loadSeed() {
    std::string accounts;
    for (int i = 0; i < kConnections; ++i)
        accounts +=
            std::string(i ? "," : "") + "{\"userName\":\"load" + std::to_string(i) +
            "\",\"password\":\"matkhau9\",\"fullName\":\"\",\"email\":\"\",\"bit\":100000000,\"bac\":0}";
    return "{\"houseFloat\":1000000000000,\"jackpotSeeds\":[500000,5000000,50000000],\"accounts\":[" +
           accounts + "]}";
}

// range(0): spins a second of each connection; 0: as fast as the replies come.
void hubLoad(benchmark::State& state) {
    const int64_t pace = state.range(0);
    const auto interval = pace > 0 ? std::chrono::nanoseconds(1'000'000'000 / pace) : Clock::duration::zero();
    const auto folder =
        std::filesystem::temp_directory_path() / ("vantor-bench-devserver-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string seedFile = (folder / "seed.json").string();
    std::ofstream(seedFile) << loadSeed();
    devserver::DevOptions options;
    options.dataDir = (folder / "data").string();
    options.port = 0;
    options.seed = 1;
    options.seedFile = seedFile;
    devserver::DevServer server(options);
    server.start();
    const Cores cores;
    std::thread serving([&] {
        Cores::pin(cores.server);
        server.run(false);
    });
    const uint16_t port = server.addresses().main;
    rapidjson::Document config;
    config.Parse(request(server.addresses().configPrimary, http::verb::get,
                         "/api/GameConfig/getGameInfoNew?type=0&game=028708", "")
                     .body.c_str());
    const std::string salt = credential::unscrambleSalt(config["url"]["android"].GetString());

    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kConnections);
        std::atomic<int> failures{0};
        std::atomic<int64_t> spins{0};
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
                Cores::pin(cores.players);
                asio::io_context io;
                HubPlayer player(io);
                const bool opened = player.open(port, salt, "load" + std::to_string(i), "matkhau9");
                ready.arrive_and_wait();
                if (!opened) {
                    ++failures;
                    return;
                }
                auto& mine = latencies[i];
                mine.reserve(kSpinsEach);
                const auto first = started + interval * i / kConnections;
                for (int spin = 0; spin < kSpinsEach; ++spin) {
                    const auto due = first + interval * spin;
                    if (pace > 0) std::this_thread::sleep_until(due);
                    const auto sent = pace > 0 ? due : Clock::now();
                    if (player.call("Spin", "\"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\"") !=
                        "1") {
                        ++failures;
                        break;
                    }
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    ++spins;
                }
                player.close();
            });
        ready.arrive_and_wait();
        for (auto& player : players)
            player.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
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
        state.counters["pace"] = double(pace);
        state.counters["connections"] = kConnections;
        state.counters["spins"] = double(spins.load());
        state.counters["failures"] = failures.load();
        state.counters["spins_per_s"] = double(spins.load()) / seconds;
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["conserved"] = conserved ? 1 : 0;
        std::printf(
            "hub load (%s): %d connections x %d spins: %lld spins in %.2f s = %.0f spins/s, p50 %.2f ms, p99 "
            "%.2f ms, %d failures, holdings %lld = brought in %lld: %s\n",
            pace > 0 ? ("paced, " + std::to_string(pace * kConnections) + " a second offered").c_str()
                     : "unpaced",
            kConnections, kSpinsEach, static_cast<long long>(spins.load()), seconds,
            double(spins.load()) / seconds, percentile(0.50), percentile(0.99), failures.load(),
            static_cast<long long>(totals["holdings"].GetInt64()),
            static_cast<long long>(totals["broughtIn"].GetInt64()),
            conserved ? "conserved" : "NOT CONSERVED");
    }
    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
}
BENCHMARK(hubLoad)->Arg(0)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- 3. The slot simulation ----------------------------------------------------------------------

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
