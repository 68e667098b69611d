// Tests of the hub clients against tests/peers/ws_peer.js playing the hub: a fresh director, session
// and peer per test, the custom events of one name recorded, and frames stepped like the game's.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "engine/base/MainQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpClient.h"
#include "engine/network/NetworkActivity.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "support/NodePeer.h"

namespace testsupport {

class HubPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        resetSessionState();
    }

    void TearDown() override {
        resetSessionState();
        engine::WebSocket::shutdown();
        engine::HttpClient::instance().shutdown();
        engine::WebSocket::setTrustedCertificates("");
        engine::HttpClient::instance().setTrustedCertificates("");
        engine::Director::instance().reset();
        peer.stop();
    }

    // Starts the hub peer with its options (again: a fresh peer) and records the events named
    // `eventName`.
    void startPeer(const std::vector<std::string>& args, const std::string& eventName) {
        ASSERT_TRUE(peer.start(peerScript(VANTOR_SOURCE_DIR, "ws_peer.js"), args)) << peer.error();
        if (m_listening) return;
        m_listening = true;
        engine::EventDispatcher::instance().addCustomEventListener(eventName,
                                                                   [this](const engine::CustomEvent& event) {
                                                                       events.emplace_back(event.data());
                                                                       if (onEvent) onEvent(events.back());
                                                                   });
    }

    std::string address(const std::string& scheme, const std::string& path,
                        const std::string& host = "127.0.0.1") {
        return scheme + "://" + host + ":" + std::to_string(peer.port()) + path;
    }

    // Frames of no time, as many as it takes (or until the time runs out).
    bool stepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Director::instance().step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool stepUntilEvents(size_t count) {
        return stepUntil([&] { return events.size() >= count; });
    }

    // Until every request and handshake under way has had its outcome delivered: after that
    // nothing more can come of them, however slow the machine.
    bool stepUntilNetworkIdle() {
        return stepUntil([] { return engine::NetworkActivity::inFlight() == 0; });
    }

    // Lets late events arrive before a test checks that none came.
    void stepFor(std::chrono::milliseconds period) {
        stepUntil([] { return false; }, period);
    }

    // Virtual time in frames of 0.1 s, each frame also taking whatever the network delivered.
    void advance(double seconds) {
        for (double left = seconds; left > 1e-9; left -= 0.1)
            engine::Director::instance().step(left < 0.1 ? left : 0.1);
    }

    bool peerSays(const std::string& needle, size_t from = 0) {
        return peer.waitForLine(needle, std::chrono::seconds(5), from).has_value();
    }

    // The peer's lines that start with `prefix`, in order.
    std::vector<std::string> peerLines(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : peer.lines()) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }

    NodePeer peer;
    std::vector<std::string> events;
    std::function<void(const std::string&)> onEvent;

private:
    bool m_listening = false;
};

}  // namespace testsupport
