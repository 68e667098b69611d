/*
 * Runs an HTTP client against a loopback server with canned answers and compares what the server
 * recorded with what the completions report. A typical test builds a request whose completion
 * appends to a shared list of outcomes, sends it, and drains the main queue until enough outcomes
 * have arrived; without draining, no completion runs. Around plain transfers the tests cover
 * time-outs, connection reuse, request lifetime, shutdown, certificate checks and redirects.
 */
#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainQueue.h"
#include "support/LoopbackHttpServer.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainQueue;
using testsupport::CannedResponse;
using testsupport::LoopbackHttpServer;
using testsupport::RecordedRequest;
using namespace std::chrono_literals;

// What one completion saw: the client it was handed, the response, and the thread it ran on.
struct Outcome {
    HttpClient* client = nullptr;
    std::shared_ptr<HttpResponse> response;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is shared by the whole process, so entries left by an earlier test would
        // otherwise run in this one.
        MainQueue::instance().clear();
        server.start();
        server.route("/ok", [](const RecordedRequest&) { return CannedResponse::text(200, "ok"); });
    }

    // The order matters. Destroying the client first stops its transfers, so nothing can join the
    // queue after it is cleared, and the server outlives the connections made to it.
    void TearDown() override {
        client.reset();
        MainQueue::instance().clear();
        server.stop();
    }

    // Builds a request whose completion records into this fixture. The completion captures the
    // fixture by pointer, so it must not run after the test has ended; TearDown sees to that.
    std::shared_ptr<HttpRequest> makeRequest(const std::string& url, const std::string& tag,
                                             HttpRequest::Method method = HttpRequest::Method::Get) {
        auto request = std::make_shared<HttpRequest>();
        request->setUrl(url);
        request->setMethod(method);
        request->setTag(tag);
        request->setCompletion([this](HttpClient* from, std::shared_ptr<HttpResponse> response) {
            outcomes.push_back({from, std::move(response), std::this_thread::get_id()});
        });
        return request;
    }

    // Drains the main queue, as the frame step would, until `done` holds or the time runs out.
    bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is tested before the deadline, so one that already holds gives true
        // without draining anything, and one that comes true in the last drain still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            MainQueue::instance().drain();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The count is the total since outcomes was last cleared, not the number of new ones. A test
    // that sends twice without clearing waits for 1 and then for 2.
    bool drainUntilOutcomes(size_t count, std::chrono::milliseconds timeout = 5s) {
        return drainUntil([&] { return outcomes.size() >= count; }, timeout);
    }

    // Lets late or duplicate completions show up before a test checks that none came.
    void drainFor(std::chrono::milliseconds period) {
        // The condition never holds, so the whole period passes, and the false result is expected.
        drainUntil([] { return false; }, period);
    }

    LoopbackHttpServer server;
    // Held by pointer so that a test can destroy the client early and look at what happens
    // afterwards.
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>();
    std::vector<Outcome> outcomes;
};

TEST_F(HttpClientTest, SendsHeaderLinesByteForByteInOrder) {
    struct Case {
        const char* name;
        HttpRequest::Method method;
        std::vector<std::string> lines;
        std::string body;
        std::vector<std::string> received;  // after the Host line
    };
    // Blanks must survive as given: "Cookie: " keeps its trailing blank, "X-Qorv-API-Key:1" gains
    // none, and "Cookie:  SID=abc" keeps both. The client adds its own Host and Accept lines
    // before them and, for the POST, a Content-Length of 7 after them, the size of {"a":1}.
    const std::vector<Case> cases = {
        {"blank value last",
         HttpRequest::Method::Get,
         {"Content-Type: application/json; charset=UTF-8", "X-Qorv-API-Key:1", "Cookie: "},
         "",
         {"Accept: */*", "Content-Type: application/json; charset=UTF-8", "X-Qorv-API-Key:1", "Cookie: "}},
        {"blank value first",
         HttpRequest::Method::Get,
         {"Cookie: ", "X-Trace: 7"},
         "",
         {"Accept: */*", "Cookie: ", "X-Trace: 7"}},
        {"blank value only", HttpRequest::Method::Get, {"X-Empty:"}, "", {"Accept: */*", "X-Empty:"}},
        {"post with two blanks",
         HttpRequest::Method::Post,
         {"Content-Type: application/json; charset=UTF-8", "Cookie:  SID=abc"},
         "{\"a\":1}",
         {"Accept: */*", "Content-Type: application/json; charset=UTF-8", "Cookie:  SID=abc",
          "Content-Length: 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // outcomes isn't cleared between these cases, so the number of requests served so far is
        // also the number of outcomes so far. before is thus both the index of this case's request
        // and one less than the total to wait for.
        const size_t before = server.requests().size();
        auto request = makeRequest(server.url("/ok"), c.name, c.method);
        request->setHeaderLines(c.lines);
        request->setBody(c.body);
        client->send(request);
        ASSERT_TRUE(drainUntilOutcomes(before + 1));
        const RecordedRequest received = server.requests().at(before);
        std::vector<std::string> expected = {"Host: 127.0.0.1:" + std::to_string(server.port())};
        expected.insert(expected.end(), c.received.begin(), c.received.end());
        EXPECT_EQ(received.headerLines, expected);
        EXPECT_EQ(received.method, c.method == HttpRequest::Method::Post ? "POST" : "GET");
        EXPECT_EQ(received.body, c.body);
    }
}

TEST_F(HttpClientTest, PostBodyArrivesAsIsAndGetSendsNone) {
    // The length is passed because the bytes contain a zero, at which the constructor would
    // otherwise stop after "a". The 14 bytes also include 0xff, which is not valid UTF-8, so any
    // treatment as text would show.
    const std::string bytes("a\0b\xff{\"x\":\"\xc3\xa1\"}", 14);
    auto post = makeRequest(server.url("/ok"), "post", HttpRequest::Method::Post);
    post->setBody(bytes);
    auto get = makeRequest(server.url("/ok"), "get");
    // The GET is given the same body on purpose: the client has to leave it out.
    get->setBody(bytes);
    client->send(post);
    ASSERT_TRUE(drainUntilOutcomes(1));
    // Sent only after the POST has finished, so that the order of the recorded requests is
    // certain.
    client->send(get);
    ASSERT_TRUE(drainUntilOutcomes(2));
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, bytes);
    EXPECT_EQ(received[1].body, "");
}

TEST_F(HttpClientTest, OutcomeFollowsTheStatusAndKeepsTheBody) {
    struct Case {
        int status;
        std::string body;
        bool succeeded;
    };
    // 200 to 299 count as success, with 299 as the upper edge. The 301 has no Location header, so
    // there is nothing to follow and it is reported as a failure with its own body.
    const std::vector<Case> cases = {
        {200, "{\"ok\":1}", true}, {204, "", true},         {299, "edge", true},
        {301, "moved", false},     {404, "missing", false}, {500, "Lỗi máy chủ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The path is registered again for each case. The handler copies c, since it stays with
        // the server after the loop variable has gone.
        server.route("/status", [c](const RecordedRequest&) {
            CannedResponse response;
            response.status = c.status;
            response.body = c.body;
            return response;
        });
        outcomes.clear();
        // The route is registered without a query, yet it also answers /status?x=1.
        client->send(makeRequest(server.url("/status?x=1"), "status"));
        ASSERT_TRUE(drainUntilOutcomes(1));
        const HttpResponse& response = *outcomes[0].response;
        EXPECT_EQ(response.succeeded(), c.succeeded);
        EXPECT_EQ(response.responseCode(), c.status);
        EXPECT_EQ(response.body(), c.body);
        EXPECT_EQ(response.request()->tag(), "status");
        // The error text is empty exactly when the request succeeded, so an HTTP error status has
        // to supply one even though the transfer itself worked.
        EXPECT_EQ(response.errorText().empty(), c.succeeded);
    }
}

TEST_F(HttpClientTest, DeliversTheRawHeaderExactlyAsReceived) {
    // The raw header runs from the status line to the closing blank line, with order, letter case
    // and spacing untouched. The body isn't part of it.
    const std::string header =
        "HTTP/1.1 200 Fine\r\n"
        "Set-Cookie: SID=abc; path=/\r\n"
        "x-odd:  two blanks\r\n"
        "X-Empty:\r\n"
        "Content-Length: 2\r\n"
        "\r\n";
    server.route("/raw", [&](const RecordedRequest&) { return CannedResponse::rawBytes(header + "ok"); });
    client->send(makeRequest(server.url("/raw"), "raw"));
    ASSERT_TRUE(drainUntilOutcomes(1));
    EXPECT_TRUE(outcomes[0].response->succeeded());
    EXPECT_EQ(outcomes[0].response->rawHeader(), header);
    EXPECT_EQ(outcomes[0].response->body(), "ok");
}

TEST_F(HttpClientTest, FailsWithoutSendingWhatItMustNotSend) {
    // Starting and stopping a server yields an address whose port has just been given up, so a
    // connection to it is refused.
    LoopbackHttpServer closed;
    closed.start();
    const std::string refusedUrl = closed.url("/ok");
    closed.stop();

    struct Case {
        const char* name;
        std::string url;
        std::vector<std::string> lines;
    };
    // One case fails while connecting and two are turned down for their content. The line break
    // would otherwise turn one header line into two on the wire.
    const std::vector<Case> cases = {
        {"connection refused", refusedUrl, {}},
        {"line break in a header line", server.url("/ok"), {"X-A: 1\r\nX-Injected: 2"}},
        {"scheme other than http", "file:///etc/hostname", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        auto request = makeRequest(c.url, c.name);
        request->setHeaderLines(c.lines);
        client->send(request);
        // A request that can't be sent still gets its completion through the queue, with code 0,
        // no body and an error text, so a caller needs only one path for failures.
        ASSERT_TRUE(drainUntilOutcomes(1));
        const HttpResponse& response = *outcomes[0].response;
        EXPECT_FALSE(response.succeeded());
        EXPECT_EQ(response.responseCode(), 0);
        EXPECT_EQ(response.body(), "");
        EXPECT_FALSE(response.errorText().empty());
    }
    // outcomes was cleared before the last case, so a second completion from any case arriving by
    // now would raise the count above 1.
    drainFor(50ms);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, ReadTimeOutEndsASilentTransfer) {
    server.route("/silent", [](const RecordedRequest&) { return CannedResponse::silence(); });
    client->setTimeoutForRead(1);
    const auto start = std::chrono::steady_clock::now();
    client->send(makeRequest(server.url("/silent"), "silent"));
    // The wait allows 10 s, more than the 4 s checked below, so a time-out that comes too late
    // fails on its measured length instead of on a missing outcome.
    ASSERT_TRUE(drainUntilOutcomes(1, 10s));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 4s);
    EXPECT_FALSE(outcomes[0].response->succeeded());
    EXPECT_NE(outcomes[0].response->errorText().find("time-out"), std::string::npos);
}

TEST_F(HttpClientTest, ReadTimeOutDoesNotLimitATransferThatKeepsMoving) {
    server.route("/slow", [](const RecordedRequest&) {
        CannedResponse response = CannedResponse::text(200, "abcd");
        // Four bytes with 400 ms pauses take more than 1500 ms in all, beyond the 1 s limit, while
        // no single gap reaches it. The limit therefore has to count silence, not total time.
        response.pauseBetweenBodyBytes = 400ms;
        return response;
    });
    client->setTimeoutForRead(1);
    const auto start = std::chrono::steady_clock::now();
    client->send(makeRequest(server.url("/slow"), "slow"));
    ASSERT_TRUE(drainUntilOutcomes(1, 10s));
    EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(outcomes[0].response->succeeded()) << outcomes[0].response->errorText();
    EXPECT_EQ(outcomes[0].response->body(), "abcd");
}

TEST_F(HttpClientTest, CompletionRunsOnlyWhenTheMainQueueIsDrained) {
    client->send(makeRequest(server.url("/ok"), "ok"));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Watches the queue without draining it, so that the state between the answer's arrival and
    // its delivery can be checked.
    while (MainQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(MainQueue::instance().pending(), 1u);
    EXPECT_TRUE(outcomes.empty());
    // A request counts as in flight until its completion has run, not just until its answer has
    // arrived.
    EXPECT_EQ(client->inFlightCount(), 1u);

    MainQueue::instance().drain();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(outcomes[0].client, client.get());
    EXPECT_EQ(client->inFlightCount(), 0u);
}

TEST_F(HttpClientTest, EveryCompletionRunsExactlyOnce) {
    // The answer repeats the request's target, so a response paired with the wrong request is
    // noticed: the one tagged 7 must carry "/echo?n=7".
    server.route("/echo",
                 [](const RecordedRequest& request) { return CannedResponse::text(200, request.target); });
    constexpr int kRequests = 24;
    for (int i = 0; i < kRequests; ++i) {
        client->send(makeRequest(server.url("/echo?n=" + std::to_string(i)), std::to_string(i)));
    }
    // This holds even if some answers have already arrived, because nothing has been drained yet.
    EXPECT_EQ(client->inFlightCount(), size_t{kRequests});
    ASSERT_TRUE(drainUntilOutcomes(kRequests));
    drainFor(100ms);

    std::map<std::string, int> runs;
    for (const Outcome& outcome : outcomes) {
        ++runs[outcome.response->request()->tag()];
        EXPECT_EQ(outcome.response->body(), "/echo?n=" + outcome.response->request()->tag());
    }
    EXPECT_EQ(outcomes.size(), size_t{kRequests});
    // 24 outcomes with 24 different tags leave no room for a repeated or a missing one.
    EXPECT_EQ(runs.size(), size_t{kRequests});
    EXPECT_EQ(client->inFlightCount(), 0u);
}

TEST_F(HttpClientTest, ReusesTheConnectionForTheNextRequest) {
    client->send(makeRequest(server.url("/ok"), "first"));
    ASSERT_TRUE(drainUntilOutcomes(1));
    // Sent after the first outcome is in, when the first connection is free again. Two requests in
    // flight together could need two connections. The change from GET to POST must not prevent the
    // reuse.
    client->send(makeRequest(server.url("/ok"), "second", HttpRequest::Method::Post));
    ASSERT_TRUE(drainUntilOutcomes(2));
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].connection, received[1].connection);
}

TEST_F(HttpClientTest, KeepsTheRequestUntilItsCompletionHasRunAndNoLonger) {
    struct Screen {
        int replies = 0;
    };
    auto screen = std::make_shared<Screen>();
    std::weak_ptr<HttpRequest> watched;
    {
        // Built by hand instead of with makeRequest, because this completion must hold its target
        // weakly and record no outcome.
        auto request = std::make_shared<HttpRequest>();
        request->setUrl(server.url("/ok"));
        request->setCompletion(
            [weak = std::weak_ptr<Screen>(screen)](HttpClient*, std::shared_ptr<HttpResponse>) {
                // By the time this runs the screen has been reset, so the lock fails and the reply
                // is ignored. A strong capture would have kept the screen alive.
                if (auto alive = weak.lock()) ++alive->replies;
            });
        watched = request;
        // Moving the pointer gives up the test's last strong reference. From here on only the
        // client's side keeps the request alive.
        client->send(std::move(request));
    }
    EXPECT_FALSE(watched.expired());
    screen.reset();  // the screen goes away while its request is in flight
    // There is no outcome to wait for, so the test waits for the request itself to be freed. It
    // would time out if something held the request after its completion had run.
    ASSERT_TRUE(drainUntil([&] { return watched.expired(); }));
    EXPECT_EQ(client->inFlightCount(), 0u);
}

TEST_F(HttpClientTest, ShutdownAbortsTransfersAndDropsTheirCompletions) {
    server.route("/silent", [](const RecordedRequest&) { return CannedResponse::silence(); });
    // Three transfers that never get an answer and one that does, so shutdown meets both running
    // transfers and a finished one whose completion is still waiting.
    for (int i = 0; i < 3; ++i)
        client->send(makeRequest(server.url("/silent"), "silent"));
    client->send(makeRequest(server.url("/ok"), "answered"));
    // Waits until the server has seen all four, so that the silent transfers are really under way
    // when shutdown comes.
    ASSERT_TRUE(server.waitForRequests(4, 5s));
    // Let the answered request's completion reach the queue, so that a queued one is dropped too.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (MainQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }

    client->shutdown();
    EXPECT_EQ(client->inFlightCount(), 0u);
    // A second shutdown finds nothing in flight and must change nothing.
    client->shutdown();
    drainFor(100ms);
    EXPECT_TRUE(outcomes.empty());

    // Shutdown isn't final: a later send starts the client again, and its completion must not be
    // dropped with the earlier ones.
    client->send(makeRequest(server.url("/ok"), "after restart"));
    ASSERT_TRUE(drainUntilOutcomes(1));
    EXPECT_TRUE(outcomes[0].response->succeeded());
    EXPECT_EQ(outcomes[0].response->request()->tag(), "after restart");
}

TEST_F(HttpClientTest, DestroyingTheClientLeavesNothingToRun) {
    server.route("/silent", [](const RecordedRequest&) { return CannedResponse::silence(); });
    client->send(makeRequest(server.url("/silent"), "silent"));
    client->send(makeRequest(server.url("/ok"), "answered"));
    ASSERT_TRUE(server.waitForRequests(2, 5s));
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (MainQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    // Same mix as in the shutdown test, but with the client gone. A queued completion that still
    // ran would be handed a client that no longer exists.
    client.reset();
    drainFor(100ms);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(HttpClientTest, VerifiesTheCertificateAndTheHostName) {
    LoopbackHttpServer tls;
    tls.start(LoopbackHttpServer::Transport::Tls);
    tls.route("/ok", [](const RecordedRequest&) { return CannedResponse::text(200, "secure"); });
    // The same server reached by its numeric address. The certificate matches the name in
    // tls.url() but not this one.
    const std::string byIp = "https://127.0.0.1:" + std::to_string(tls.port()) + "/ok";
    struct Case {
        const char* name;
        bool trustServer;
        std::string url;
        bool succeeded;
    };
    const std::vector<Case> cases = {
        {"trusted certificate, matching name", true, tls.url("/ok"), true},
        {"unknown certificate", false, tls.url("/ok"), false},
        {"trusted certificate, other name", true, byIp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        // Set anew for each case, so that the trust given in the first doesn't carry over into the
        // second.
        client->setTrustedCertificates(c.trustServer ? tls.certificatePem() : "");
        client->send(makeRequest(c.url, c.name));
        ASSERT_TRUE(drainUntilOutcomes(1));
        EXPECT_EQ(outcomes[0].response->succeeded(), c.succeeded) << outcomes[0].response->errorText();
        // After a failed check no part of the answer may reach the caller, so the body stays
        // empty.
        EXPECT_EQ(outcomes[0].response->body(), c.succeeded ? "secure" : "");
    }
    // The client lets go of its connections before the server they lead to stops. TearDown resets
    // it again, which does nothing on an empty pointer.
    client.reset();
    tls.stop();
}

// ---- Redirects --------------------------------------------------------------------------------

CannedResponse redirectTo(const std::string& location, int status = 302) {
    CannedResponse response = CannedResponse::text(status, "moved");
    response.headers.emplace_back("Location", location);
    return response;
}

// /NAME1 redirects to /NAME2 and so on; /NAMEn to `last`.
void routeChain(LoopbackHttpServer& server, const std::string& name, int hops, const std::string& last) {
    for (int i = 1; i <= hops; ++i) {
        // With five hops, /five1 to /five4 each point to the next and /five5 points to last.
        // Following the whole chain takes six requests: five redirects and the final answer.
        const std::string next = i == hops ? last : "/" + name + std::to_string(i + 1);
        // next is captured by copy, since it changes with each round and ends with it.
        server.route("/" + name + std::to_string(i),
                     [next](const RecordedRequest&) { return redirectTo(next); });
    }
}

TEST_F(HttpClientTest, AGetFollowsUpToFiveRedirectsAndReportsTheLastAnswer) {
    // One chain of exactly the permitted length and one that is longer by a single hop, to test
    // both sides of the limit.
    routeChain(server, "five", HttpClient::kMostRedirects, "/ok");
    routeChain(server, "six", HttpClient::kMostRedirects + 1, "/ok");
    for (const int status : {301, 303, 307, 308}) {
        server.route("/status" + std::to_string(status),
                     [status](const RecordedRequest&) { return redirectTo("/ok", status); });
    }
    server.route("/nowhere", [](const RecordedRequest&) { return CannedResponse::text(302, "no location"); });
    struct Case {
        std::string path;
        HttpRequest::Method method;
        bool succeeded;
        long status;
        std::string body;
        size_t requests;  // the server received
        std::string errorPart;
    };
    // On the longer chain the client follows five redirects and reaches /six6 with its sixth
    // request. That answer is one redirect too many, so it is reported as a failed 302 and /ok is
    // never asked. A POST isn't followed at all: one request, and the 302 comes back as it is.
    const std::vector<Case> cases = {
        {"/five1", HttpRequest::Method::Get, true, 200, "ok", 6, ""},
        {"/six1", HttpRequest::Method::Get, false, 302, "moved", 6, "more than 5 redirects"},
        {"/status301", HttpRequest::Method::Get, true, 200, "ok", 2, ""},
        {"/status303", HttpRequest::Method::Get, true, 200, "ok", 2, ""},
        {"/status307", HttpRequest::Method::Get, true, 200, "ok", 2, ""},
        {"/status308", HttpRequest::Method::Get, true, 200, "ok", 2, ""},
        {"/nowhere", HttpRequest::Method::Get, false, 302, "no location", 1, "HTTP status 302"},
        {"/five1", HttpRequest::Method::Post, false, 302, "moved", 1, "HTTP status 302"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.method == HttpRequest::Method::Post ? " (POST)" : ""));
        outcomes.clear();
        const size_t before = server.requests().size();
        client->send(makeRequest(server.url(c.path), c.path, c.method));
        ASSERT_TRUE(drainUntilOutcomes(1));
        const HttpResponse& response = *outcomes[0].response;
        EXPECT_EQ(response.succeeded(), c.succeeded) << response.errorText();
        EXPECT_EQ(response.responseCode(), c.status);
        EXPECT_EQ(response.body(), c.body);
        // The header is the last answer's alone.
        EXPECT_EQ(response.rawHeader().rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u)
            << response.rawHeader();
        // The search starts at position 1 to pass over the status line checked above. A second
        // match would mean that headers from an earlier hop had been kept.
        EXPECT_EQ(response.rawHeader().find("HTTP/1.1", 1), std::string::npos) << response.rawHeader();
        EXPECT_NE(response.errorText().find(c.errorPart), std::string::npos) << response.errorText();
        const auto received = server.requests();
        ASSERT_EQ(received.size() - before, c.requests);
        // Starts after the first request, which may be the POST, and checks that the ones made by
        // following redirects are GETs.
        for (size_t i = before + 1; i < received.size(); ++i)
            EXPECT_EQ(received[i].method, "GET");
    }
}

TEST_F(HttpClientTest, ARedirectGoesFromHttpToHttpsButNeverBack) {
    LoopbackHttpServer tls;
    tls.start(LoopbackHttpServer::Transport::Tls);
    // With the certificate trusted, the failure of the second case can only come from the redirect
    // rule.
    client->setTrustedCertificates(tls.certificatePem());
    tls.route("/ok", [](const RecordedRequest&) { return CannedResponse::text(200, "secure"); });
    const std::string plainOk = server.url("/ok"), secureOk = tls.url("/ok");
    tls.route("/down", [plainOk](const RecordedRequest&) { return redirectTo(plainOk); });
    server.route("/up", [secureOk](const RecordedRequest&) { return redirectTo(secureOk); });
    struct Case {
        std::string url;
        bool succeeded;
        long status;
        std::string body;
        size_t plainRequests, secureRequests;
    };
    // Going up costs one request on each server. Going down stops after the one to the TLS server:
    // the plain server gets 0 requests, so the target is refused before it is contacted, and the
    // caller sees the 302 itself.
    const std::vector<Case> cases = {
        {server.url("/up"), true, 200, "secure", 1, 1},
        {tls.url("/down"), false, 302, "moved", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        outcomes.clear();
        // Both servers serve both cases, so the requests are counted as differences from here.
        const size_t plainBefore = server.requests().size(), secureBefore = tls.requests().size();
        client->send(makeRequest(c.url, c.url));
        ASSERT_TRUE(drainUntilOutcomes(1));
        const HttpResponse& response = *outcomes[0].response;
        EXPECT_EQ(response.succeeded(), c.succeeded) << response.errorText();
        EXPECT_EQ(response.responseCode(), c.status);
        EXPECT_EQ(response.body(), c.body);
        EXPECT_EQ(server.requests().size() - plainBefore, c.plainRequests);
        EXPECT_EQ(tls.requests().size() - secureBefore, c.secureRequests);
        if (!c.succeeded) {
            EXPECT_NE(response.errorText().find("from https to http"), std::string::npos)
                << response.errorText();
        }
    }
    client.reset();
    tls.stop();
}

// Two hops in one request: /here leads to /there on the same server, and /there leads to a second
// server. Both run on the loopback host, so a different port is enough to make it another server.
TEST_F(HttpClientTest, HeaderLinesFollowARedirectOnlyWithinTheFirstServer) {
    LoopbackHttpServer other;
    other.start();
    other.route("/picture", [](const RecordedRequest&) { return CannedResponse::text(200, "picture"); });
    const std::string elsewhere = other.url("/picture");
    server.route("/here", [](const RecordedRequest&) { return redirectTo("/there"); });
    server.route("/there", [elsewhere](const RecordedRequest&) { return redirectTo(elsewhere); });
    auto request = makeRequest(server.url("/here"), "avatar");
    request->setHeaderLines({"Cookie: SID=secret", "X-Trace: 7"});
    client->send(request);
    ASSERT_TRUE(drainUntilOutcomes(1));
    EXPECT_TRUE(outcomes[0].response->succeeded()) << outcomes[0].response->errorText();
    EXPECT_EQ(outcomes[0].response->body(), "picture");
    auto hasCookie = [](const RecordedRequest& received) {
        return std::find(received.headerLines.begin(), received.headerLines.end(), "Cookie: SID=secret") !=
               received.headerLines.end();
    };
    const auto here = server.requests();
    ASSERT_EQ(here.size(), 2u);
    EXPECT_TRUE(hasCookie(here[0]));
    EXPECT_TRUE(hasCookie(here[1]));  // the same server
    const auto there = other.requests();
    ASSERT_EQ(there.size(), 1u);
    EXPECT_FALSE(hasCookie(there[0]));
    // The rule isn't limited to cookies: the other line set by the caller has to stay behind as
    // well.
    for (const std::string& line : there[0].headerLines)
        EXPECT_NE(line, "X-Trace: 7");
    // The client may still hold a connection to the second server, so it goes first.
    client.reset();
    other.stop();
}

}  // namespace
