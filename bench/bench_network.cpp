// What the player feels of the network: how many hub messages a second the client takes in through
// its whole receive path, beside a Node.js client on the published `ws` package receiving the same
// traffic, and what a 1 MiB mini-game message in 1024 frames costs. Peers: tests/peers on loopback.
//
// Contents
//   1. Peers and frames of the game loop
//   2. Hub messages per second: our client, then the Node.js client
//   3. A 1 MiB mini-game message in 1024 frames
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpClient.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "net/CWebSocketConnection.h"
#include "net/HubMessage.h"
#include "net/SignalRClient.h"
#include "support/NodePeer.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::NodePeer;

constexpr int kHubMessageBytes = 200;

// ---- 1. Peers and frames of the game loop ------------------------------------------------------------

NodePeer& hubPeer() {
    static NodePeer peer;
    if (peer.port() == 0 && !peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "ws_peer.js"),
                                        {"--hub", "gamehub", "--tid", "0", "10"}))
        std::fprintf(stderr, "bench_network: %s\n", peer.error().c_str());
    return peer;
}

NodePeer& miniGamePeer() {
    static NodePeer peer;
    if (peer.port() == 0 && !peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "ws_peer.js"),
                                        {"--hub", "minigamehub", "--api-key", "1", "--tid", "1", "11"}))
        std::fprintf(stderr, "bench_network: %s\n", peer.error().c_str());
    return peer;
}

std::string address(const NodePeer& peer, const std::string& scheme, const std::string& path) {
    return scheme + "://127.0.0.1:" + std::to_string(peer.port()) + path;
}

enum class Pace {
    Display,  // 60 frames a second as the desktop loop runs them; a long frame is followed at once
    FlatOut,  // frames back to back, so that a wait for one message is not rounded up to a frame
};

// Steps frames, each taking in whatever the network delivered meanwhile, until `done` holds.
template <class Done>
bool stepUntil(Done done, Pace pace = Pace::Display,
               std::chrono::seconds timeout = std::chrono::seconds(30)) {
    constexpr auto kFrame = std::chrono::microseconds(16667);
    const auto deadline = Clock::now() + timeout;
    auto next = Clock::now();
    while (!done()) {
        if (Clock::now() > deadline) return false;
        if (pace == Pace::Display) {
            std::this_thread::sleep_until(next);
            next = std::max(next + kFrame, Clock::now());
        }
        engine::Director::instance().step(
            pace == Pace::Display ? std::chrono::duration<double>(kFrame).count() : 0);
    }
    return true;
}

void tearDown() {
    engine::WebSocket::shutdown();
    engine::HttpClient::instance().shutdown();
    engine::Director::instance().reset();
    resetSessionState();
}

// ---- 2. Hub messages per second --------------------------------------------------------------------

// Frames, brace framing, the one parse of each message, the custom event, and a listener that reads
// the parsed message as the screens do.
void BM_HubMessagesPerSecond(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NodePeer& peer = hubPeer();
    if (peer.port() == 0) return state.SkipWithError("no hub peer (run scripts/setup)");
    engine::Director::instance().reset();

    int received = 0;
    size_t invocations = 0;
    Clock::time_point first;
    Clock::time_point last;
    engine::EventDispatcher::instance().addCustomEventListener(
        "GameNotify", [&](const engine::CustomEvent& event) {
            const HubMessage::From message(event);
            invocations += message->root().member("M").elements().size();
            last = Clock::now();
            if (received++ == 0) first = last;
        });
    auto client =
        std::make_shared<SignalRClient>(address(peer, "http", "/signalr/negotiate"), "gamehub", "GameNotify");
    client->connect("");
    if (!stepUntil([&] { return received == 1 && client->isConnected(); }))
        return state.SkipWithError("the hub client did not open");

    // One flood first, so that every timed one finds the allocator and the caches as they stay.
    client->send("Script", "\"flood:%dx%d\"", count, kHubMessageBytes);
    received = 0;
    if (!stepUntil([&] { return received >= count; })) return state.SkipWithError("the flood stopped");

    double seconds = 0;
    int64_t messages = 0;
    for (auto _ : state) {
        received = 0;
        client->send("Script", "\"flood:%dx%d\"", count, kHubMessageBytes);
        if (!stepUntil([&] { return received >= count; })) return state.SkipWithError("the flood stopped");
        const double elapsed = std::chrono::duration<double>(last - first).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        messages += count - 1;
    }
    benchmark::DoNotOptimize(invocations);
    client.reset();
    tearDown();

    // The same frames to a Node.js client on `ws` that parses each with JSON.parse, timed after
    // as many again have warmed its JIT up.
    NodePeer node;
    double nodeRate = 0;
    if (node.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "ws_count.js"),
                   {address(peer, "ws",
                            "/flood?count=" + std::to_string(2 * count) +
                                "&size=" + std::to_string(kHubMessageBytes)),
                    std::to_string(count)})) {
        if (auto line = node.waitForLine("rate ", std::chrono::seconds(60)))
            nodeRate = std::stod(line->substr(5));
    }
    const double rate = messages / seconds;
    state.counters["msgs_per_s"] = rate;
    state.counters["node_ws_msgs_per_s"] = nodeRate;
    state.counters["x_node"] = nodeRate > 0 ? rate / nodeRate : 0;
}
BENCHMARK(BM_HubMessagesPerSecond)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- 3. A 1 MiB mini-game message in 1024 frames -----------------------------------------------------

std::string megabyteMessage() {
    std::string text = "{\"C\":\"B,0\",\"M\":[";
    for (int i = 0; text.size() < (1u << 20) - 64; ++i)
        text +=
            "{\"id\":" + std::to_string(i) + ",\"name\":\"p{" + std::to_string(i) + "}\",\"chips\":1000},";
    text.back() = ']';
    return text + "}";
}

// The frames handed to the connection as its socket hands them: framing, the one parse of the
// message that every listener reads, and the custom event.
void BM_MiniGameMegabyteIn1024Frames_Framing(benchmark::State& state) {
    engine::Director::instance().reset();
    const std::string text = megabyteMessage();
    const size_t step = (text.size() + 1023) / 1024;
    std::vector<std::string_view> frames;
    for (size_t at = 0; at < text.size(); at += step)
        frames.push_back(std::string_view(text).substr(at, step));

    size_t delivered = 0;
    engine::EventDispatcher::instance().addCustomEventListener(
        "OnMiniGameSocket", [&](const engine::CustomEvent& event) { delivered += event.data().size(); });
    auto connection = std::make_shared<CWebSocketConnection>();
    connection->connect("ws://127.0.0.1:1/minigame/connect", "OnMiniGameSocket", "minigamehub", "");
    engine::WebSocket socket;
    for (auto _ : state) {
        for (std::string_view frame : frames)
            connection->onMessage(socket, engine::WebSocket::Message{frame, false});
    }
    if (delivered != text.size() * state.iterations())
        state.SkipWithError("the message was not delivered whole");
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    tearDown();
}
BENCHMARK(BM_MiniGameMegabyteIn1024Frames_Framing)->Unit(benchmark::kMillisecond);

// The whole way: the peer sends 1024 text messages; timed from the first to the event.
void BM_MiniGameMegabyteIn1024Frames_Loopback(benchmark::State& state) {
    NodePeer& peer = miniGamePeer();
    if (peer.port() == 0) return state.SkipWithError("no mini-game peer (run scripts/setup)");
    engine::Director::instance().reset();
    size_t events = 0;
    size_t bytes = 0;
    engine::EventDispatcher::instance().addCustomEventListener("OnMiniGameSocket",
                                                               [&](const engine::CustomEvent& event) {
                                                                   ++events;
                                                                   bytes = event.data().size();
                                                               });
    auto connection = std::make_shared<CWebSocketConnection>();
    connection->connect(address(peer, "ws", "/minigame/connect"), "OnMiniGameSocket", "minigamehub",
                        address(peer, "http", "/minigame/negotiate"));
    if (!stepUntil([&] { return connection->getState() == 1; })) return state.SkipWithError("no connection");
    int number = 0;
    for (auto _ : state) {
        const size_t before = events;
        const auto start = Clock::now();
        connection->send("{\"H\":\"minigamehub\",\"M\":\"Script\",\"A\":[\"split:1024x1048576\"],\"I\":" +
                         std::to_string(number++) + "}");
        if (!stepUntil([&] { return events > before; }, Pace::FlatOut))
            return state.SkipWithError("no message");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["message_bytes"] = static_cast<double>(bytes);
    connection.reset();
    tearDown();
}
BENCHMARK(BM_MiniGameMegabyteIn1024Frames_Loopback)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
