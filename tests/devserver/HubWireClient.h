// A blocking client of the dev server's hub protocol written straight on Beast, so that the tests
// see the frames exactly as the server writes them: negotiate, connect, start, invocations, and a
// queue of every frame received. It also ends a connection the rude way (no close frame).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The "R" of an invocation reply as text ("1", "null"), "E:<text>" for an error, "(no answer)".
std::string hubOutcome(const std::optional<std::string>& frame);

class HubWireClient {
public:
    struct HttpResult {
        int status = 0;  // 0: no answer
        std::string body;
    };

    HubWireClient();
    ~HubWireClient();
    HubWireClient(const HubWireClient&) = delete;
    HubWireClient& operator=(const HubWireClient&) = delete;

    // A GET on 127.0.0.1 with exactly this Cookie line (none when empty).
    static HttpResult get(uint16_t port, const std::string& target, const std::string& cookie);

    // Negotiates on `basePath` ("/signalr") with the cookie, then opens the WebSocket for the hub
    // and, with `start`, calls /start. False with the reason in error().
    bool connect(uint16_t port, const std::string& basePath, const std::string& hub,
                 const std::string& cookie, bool start = true);
    // The WebSocket handshake alone, for a token and cookie of the test's choice.
    bool handshake(uint16_t port, const std::string& target, const std::string& cookie);
    // The status a WebSocket upgrade request gets (101: accepted, and the connection then dropped).
    static int upgradeStatus(uint16_t port, const std::string& target, const std::string& cookie);
    const std::string& connectionToken() const { return m_token; }
    const std::string& error() const { return m_error; }

    // Sends {"H":hub,"M":method,"A":[arguments],"I":"n"} and returns n; the hub is the connection's
    // unless named (a mini-game connection calls every game's hub).
    std::string invoke(const std::string& method, const std::string& arguments);
    std::string invokeOn(const std::string& hub, const std::string& method, const std::string& arguments);
    void sendRaw(const std::string& text);
    // Writes the header and only the first half of a text frame of `text`, as a client that is cut
    // off mid-frame (then drop()).
    void sendHalfFrame(const std::string& text);
    // The frame answering invocation n ({"I":"n",...}); none when the time runs out.
    std::optional<std::string> reply(const std::string& invocation,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // invoke() and reply() in one.
    std::optional<std::string> call(const std::string& method, const std::string& arguments,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::optional<std::string> callOn(const std::string& hub, const std::string& method,
                                      const std::string& arguments,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The "A" array, as JSON text, of the first hub-to-client call of `method` received (taken out
    // of the queue, the other calls of its frame staying queued); none when the time runs out.
    std::optional<std::string> clientCall(const std::string& method,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The first frame queued, whatever it holds, taken out of the queue: frames in the order they came.
    std::optional<std::string> nextFrame(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the server has closed the connection.
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool closed() const;

    void close();
    // Closes the TCP socket without a close frame, as a client that vanished.
    void drop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_hub;
    std::string m_token;
    std::string m_error;
    int m_counter = 0;
};
