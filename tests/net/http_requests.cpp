/*
 * Sends GET and POST requests through Http to a loopback server and compares what the server
 * recorded, what the completions received and what was logged. Completions are delivered through
 * MainQueue, so a test sends, drains the queue until a response count or an idle client is
 * reached, and then checks. Cookie, API key, queue, client and log sink are shared by the whole
 * process, which is why the fixture sets them up and restores them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "support/LoopbackHttpServer.h"

namespace {

using engine::HttpClient;
using engine::HttpResponse;
using engine::MainQueue;
using testsupport::CannedResponse;
using testsupport::LoopbackHttpServer;
using testsupport::RecordedRequest;
using namespace std::chrono_literals;

const std::string kContentType = "Content-Type: application/json; charset=UTF-8";

// Gives each test a running server with an /echo route, a log sink that collects lines, and
// helpers that drain MainQueue while waiting. The test thread has to do that draining itself:
// without it no completion would run.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSessionState();
        MainQueue::instance().clear();
        // The returned sink is kept so that TearDown can put it back. The lock lets lines be
        // logged from another thread while the test reads them.
        m_previousSink = engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_logLines.push_back(line);
        });
        server.start();
        // The reply repeats the target and the body with '|' between them, so a GET of /echo?a=1
        // yields "/echo?a=1|" and a log check can tell which request was answered.
        server.route("/echo", [](const RecordedRequest& request) {
            return CannedResponse::text(200, request.target + "|" + request.body);
        });
    }

    // The order matters: the client stops first, then the queue is emptied, because completions
    // still waiting may hold a pointer to this fixture. A test may therefore end with requests
    // under way.
    void TearDown() override {
        HttpClient::instance().shutdown();
        MainQueue::instance().clear();
        server.stop();
        // The collecting sink captures `this`, so it must be gone before the fixture is destroyed.
        engine::setLogSink(std::move(m_previousSink));
        // A test that changes the key can stop early at a failed ASSERT, so the key is set back
        // here and not in the test.
        Http::setApiKey("1");
        resetSessionState();
    }

    // The completion stores the response in `responses` in order of delivery, which need not be
    // the order of sending when several requests are under way.
    Http::Completion record() {
        return [this](HttpClient*, std::shared_ptr<HttpResponse> response) {
            responses.push_back(std::move(response));
        };
    }

    // Counts all responses recorded since the test began or last cleared them, not just new ones.
    // Returns false on time-out, so callers wrap it in ASSERT_TRUE before they index `responses`.
    bool drainUntilResponses(size_t count, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (responses.size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            MainQueue::instance().drain();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Drains until every request sent has had its completion run.
    void drainUntilIdle() {
        // Unlike waiting for a response count, this also works for completions that record
        // nothing. The deadline keeps a lost completion from hanging the run; the ASSERT below
        // then fails, but it leaves only this helper and the calling test goes on.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (HttpClient::instance().inFlightCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            MainQueue::instance().drain();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(HttpClient::instance().inFlightCount(), 0u);
    }

    // Drains for the full period whatever arrives, for tests that expect nothing to come.
    void drainFor(std::chrono::milliseconds period) {
        const auto deadline = std::chrono::steady_clock::now() + period;
        while (std::chrono::steady_clock::now() < deadline) {
            MainQueue::instance().drain();
            std::this_thread::sleep_for(1ms);
        }
    }

    // Returns a copy, so the caller can walk the lines without holding the lock.
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_logMutex);
        return m_logLines;
    }

    void clearLines() {
        std::lock_guard lock(m_logMutex);
        m_logLines.clear();
    }

    LoopbackHttpServer server;
    std::vector<std::shared_ptr<HttpResponse>> responses;

private:
    engine::LogSink m_previousSink;
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_logLines;
};

// The server's recorded lines are compared whole, so order and blanks count. The table shows that
// only a GET carries the API key line, that Cookie::Sent yields a Cookie line even when the cookie
// is empty, and that a POST ends with its length. After a login there are two blanks in "Cookie:
// SID=abc": one from the header line, one that was captured with the cookie.
TEST_F(HttpTest, SendsTheSystemHeaderLinesInOrder) {
    struct Case {
        const char* name;
        bool post;
        Http::Cookie withCookie;
        std::string cookie;
        std::string apiKey;
        std::vector<std::string> expected;  // after Host and Accept
    };
    const std::string body = "{\"a\":1}";
    const std::string length = "Content-Length: " + std::to_string(body.size());
    const std::vector<Case> cases = {
        {"GET without cookie",
         false,
         Http::Cookie::None,
         " SID=abc",
         "1",
         {kContentType, "X-Qorv-API-Key:1"}},
        {"GET before any login",
         false,
         Http::Cookie::Sent,
         "",
         "1",
         {kContentType, "X-Qorv-API-Key:1", "Cookie: "}},
        {"GET after login",
         false,
         Http::Cookie::Sent,
         " SID=abc",
         "1",
         {kContentType, "X-Qorv-API-Key:1", "Cookie:  SID=abc"}},
        {"GET with another key", false, Http::Cookie::None, "", "Z", {kContentType, "X-Qorv-API-Key:Z"}},
        {"POST without cookie", true, Http::Cookie::None, " SID=abc", "1", {kContentType, length}},
        {"POST before any login", true, Http::Cookie::Sent, "", "1", {kContentType, "Cookie: ", length}},
        {"POST after login",
         true,
         Http::Cookie::Sent,
         " SID=abc",
         "1",
         {kContentType, "Cookie:  SID=abc", length}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_strCookie = c.cookie;
        Http::setApiKey(c.apiKey);
        // Each case adds one request and one response, so this count is both the index of the new
        // request and the number of responses already there.
        const size_t before = server.requests().size();
        const std::string address = server.url("/echo?type=1&game=slot");
        if (c.post) {
            Http::httpPost(record(), address, "tag", c.withCookie, body);
        } else {
            Http::httpGet(record(), address, "tag", c.withCookie);
        }
        ASSERT_TRUE(drainUntilResponses(before + 1));
        const RecordedRequest received = server.requests().at(before);
        std::vector<std::string> expected = {"Host: 127.0.0.1:" + std::to_string(server.port()),
                                             "Accept: */*"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(received.headerLines, expected);
        EXPECT_EQ(received.method, c.post ? "POST" : "GET");
        EXPECT_EQ(received.target, "/echo?type=1&game=slot");
        EXPECT_EQ(received.body, c.post ? body : "");
        EXPECT_EQ(responses.back()->request()->tag(), "tag");
    }
}

// Follows the cookie the whole way: the login completion stores it from the raw reply header, and
// the next GET sends it.
TEST_F(HttpTest, TheCookieOfALoginReplyGoesOutWithTheNextRequest) {
    server.route("/login", [](const RecordedRequest&) {
        CannedResponse response = CannedResponse::text(200, "{\"AccountID\":7}");
        response.headers.push_back({"Set-Cookie", "SID=abc; path=/"});
        return response;
    });
    // This completion does not record its response, so the test waits on g_strCookie itself, and
    // the later wait for one response means the second request only.
    Http::httpPost(
        [](HttpClient*, std::shared_ptr<HttpResponse> response) { captureCookie(response->rawHeader()); },
        server.url("/login"), "login", Http::Cookie::None, "{}", Http::Secrets::Carried);
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (g_strCookie.empty() && std::chrono::steady_clock::now() < deadline) {
        MainQueue::instance().drain();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(g_strCookie, " SID=abc");

    Http::httpGet(record(), server.url("/echo"), "GetAccountInfo", Http::Cookie::Sent);
    ASSERT_TRUE(drainUntilResponses(1));
    // The Cookie line is the last one a GET sends, after the API key.
    EXPECT_EQ(server.requests().at(1).headerLines.back(), "Cookie:  SID=abc");
}

// With Secrets::Carried each query value is replaced by ***, even an empty one, while a name
// without '=' stays: "fbName=&x" is logged as "fbName=***&x". Request and reply bodies are masked
// as a whole. In "httpPost tag:" the word is a fixed label followed by the address, but in
// "HttpRespone tag:" it is the request's own tag.
TEST_F(HttpTest, LogsEachRequestAndItsReply) {
    struct Case {
        const char* name;
        bool post;
        Http::Secrets secrets;
        std::string query;
        std::string body;
        std::vector<std::string> expected;  // "URL" stands for the address up to its query
    };
    const std::vector<Case> cases = {
        {"plain GET",
         false,
         Http::Secrets::None,
         "?type=1&game=slot",
         "",
         {"httpGet:URL?type=1&game=slot", "HttpRespone tag:/echo?type=1&game=slot|"}},
        {"GET with secrets",
         false,
         Http::Secrets::Carried,
         "?_accesstoken=EAAB&_fbId=42&fbName=&x",
         "",
         {"httpGet:URL?_accesstoken=***&_fbId=***&fbName=***&x", "HttpRespone tag:***"}},
        {"plain POST",
         true,
         Http::Secrets::None,
         "",
         "{\"n\":1}",
         {"httpPost tag:URL", "httpPost data:{\"n\":1}", "HttpRespone tag:/echo|{\"n\":1}"}},
        {"POST with secrets",
         true,
         Http::Secrets::Carried,
         "?serviceId=9",
         "{\"password\":\"p\"}",
         {"httpPost tag:URL?serviceId=***", "httpPost data:***", "HttpRespone tag:***"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        responses.clear();
        const std::string url = server.url("/echo");
        const std::string address = url + c.query;
        // The reply line is written by getJson and not by the transfer, so the completion has to
        // call it for the line to appear.
        auto logReply = [](HttpClient*, std::shared_ptr<HttpResponse> response) { Http::getJson(response); };
        clearLines();
        if (c.post) {
            Http::httpPost(logReply, address, "tag", Http::Cookie::None, c.body, c.secrets);
        } else {
            Http::httpGet(logReply, address, "tag", Http::Cookie::None, c.secrets);
        }
        drainUntilIdle();
        std::vector<std::string> expected;
        // The port is only known at run time, so the placeholder is replaced in a copy of each
        // expected line.
        for (std::string line : c.expected) {
            const size_t at = line.find("URL");
            if (at != std::string::npos) line.replace(at, 3, url);
            expected.push_back(line);
        }
        EXPECT_EQ(lines(), expected);
    }
}

// Secrets are sent in a POST body and in a GET query, each once to a route that succeeds and once
// to one that answers 500, since the text of a failed reply is logged through the same getJson.
TEST_F(HttpTest, LoggingALoginNeverShowsThePasswordOrTheToken) {
    const std::string password = "MatKhau#2024";
    const std::string token = "bG9naW5Ub2tlbi1zZWNyZXQ=";
    const std::string accessToken = "EAABsecretFacebookToken";
    const std::string pin = "731946285013";
    // The portal echoes what it was sent, as a careless one might.
    server.route("/api/login", [](const RecordedRequest& request) {
        return CannedResponse::text(200, request.target + request.body);
    });
    server.route("/api/fail", [](const RecordedRequest& request) {
        return CannedResponse::text(500, request.target + request.body);
    });
    const std::string body =
        "{\"UserName\":\"an\",\"Password\":\"" + password + "\",\"Token\":\"" + token + "\"}";
    auto readReply = [](HttpClient*, std::shared_ptr<HttpResponse> response) { Http::getJson(response); };

    Http::httpPost(readReply, server.url("/api/login"), "login", Http::Cookie::None, body,
                   Http::Secrets::Carried);
    Http::httpPost(readReply, server.url("/api/fail"), "quickRegister", Http::Cookie::None, body,
                   Http::Secrets::Carried);
    Http::httpGet(readReply, server.url("/api/login?_accesstoken=" + accessToken + "&_fbId=42"), "login",
                  Http::Cookie::None, Http::Secrets::Carried);
    Http::httpGet(readReply, server.url("/api/fail?pin=" + pin + "&serial=1"), "Topup", Http::Cookie::Sent,
                  Http::Secrets::Carried);
    drainUntilIdle();
    EXPECT_EQ(server.requests().size(), 4u);

    const std::vector<std::string> logged = lines();
    // Without the count, an empty log would pass the search below.
    EXPECT_EQ(logged.size(), 10u);  // two lines per POST, one per GET, one per reply
    for (const std::string& line : logged) {
        for (const std::string& secret : {password, token, accessToken, pin}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

// Nothing is sent, logged or completed, so a caller waiting for its completion would wait forever.
// The in-flight count is checked at once, and the drain then gives a stray request time to show
// up.
TEST_F(HttpTest, APostWithAnEmptyBodyDoesNothing) {
    Http::httpPost(record(), server.url("/echo"), "changePass", Http::Cookie::Sent, "");
    EXPECT_EQ(HttpClient::instance().inFlightCount(), 0u);
    drainFor(200ms);
    EXPECT_TRUE(responses.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(lines().empty());
}

// Two kinds of failure reach the completion: an HTTP error, whose body can still be read, and a
// refused connection, whose response has an empty body.
TEST_F(HttpTest, AFailedRequestStillCompletesWithItsBody) {
    server.route("/broken", [](const RecordedRequest&) { return CannedResponse::text(500, "Hệ thống bận"); });
    // Starting and stopping a second server yields an address on which nothing listens any more.
    LoopbackHttpServer closed;
    closed.start();
    const std::string refused = closed.url("/echo");
    closed.stop();

    Http::httpGet(record(), server.url("/broken"), "Top", Http::Cookie::None);
    // Waiting here before the second send fixes the order, so responses[0] is the error reply and
    // responses[1] the refused one.
    ASSERT_TRUE(drainUntilResponses(1));
    Http::httpPost(record(), refused, "login", Http::Cookie::None, "{}");
    ASSERT_TRUE(drainUntilResponses(2));

    EXPECT_FALSE(responses[0]->succeeded());
    EXPECT_EQ(Http::getJson(responses[0]), "Hệ thống bận");
    EXPECT_FALSE(responses[1]->succeeded());
    EXPECT_EQ(Http::getJson(responses[1]), "");
}

// Builds the responses by hand, without any transfer. A null response and an empty body both give
// an empty string and no log line; UTF-8 bytes pass through unchanged into the result and the log.
TEST_F(HttpTest, GetJsonCopiesTheBodyAndLogsOnlyAText) {
    auto request = std::make_shared<engine::HttpRequest>();
    request->setTag("getInfo");
    auto empty = std::make_shared<HttpResponse>(request);
    auto filled = std::make_shared<HttpResponse>(request);
    filled->setBody(std::string("{\"a\":\"\xc4\x90\"}"));

    EXPECT_EQ(Http::getJson(nullptr), "");
    EXPECT_EQ(Http::getJson(empty), "");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(Http::getJson(filled), "{\"a\":\"\xc4\x90\"}");
    EXPECT_EQ(lines(), std::vector<std::string>{"HttpRespone getInfo:{\"a\":\"\xc4\x90\"}"});
}

TEST_F(HttpTest, EverySendSetsThirtySecondTimeOuts) {
    HttpClient& client = HttpClient::instance();
    for (bool post : {false, true}) {
        SCOPED_TRACE(post ? "POST" : "GET");
        // Start values other than 30 show that the send itself sets both time-outs, and setting
        // them again for each round keeps the GET from hiding a POST that does not.
        client.setTimeoutForConnect(3);
        client.setTimeoutForRead(4);
        if (post) {
            Http::httpPost(record(), server.url("/echo"), "Spin", Http::Cookie::None, "{}");
        } else {
            Http::httpGet(record(), server.url("/echo"), "joingame", Http::Cookie::None);
        }
        EXPECT_EQ(client.timeoutForConnect(), 30);
        EXPECT_EQ(client.timeoutForRead(), 30);
    }
}

// The same tag goes to both screens and one screen gets two tags, so a reply must find its handler
// by the completion it was sent with, not by its tag.
TEST_F(HttpTest, EachReplyReachesItsOwnHandlerAndNoneReachesARemovedScreen) {
    // The screens are made with make_shared because enable_shared_from_this only has an owner to
    // refer to when a shared_ptr holds the object.
    struct Screen : std::enable_shared_from_this<Screen> {
        std::vector<std::string> calls;
        void onHistoryReply(std::shared_ptr<HttpResponse> response) {
            calls.push_back("history handler: " + response->request()->tag());
        }
        void onTopReply(std::shared_ptr<HttpResponse> response) {
            calls.push_back("top handler: " + response->request()->tag());
        }
    };
    auto kept = std::make_shared<Screen>();
    auto removed = std::make_shared<Screen>();
    std::weak_ptr<Screen> removedWatch = removed;
    Http::httpGet(Http::completionFor(*removed, &Screen::onHistoryReply), server.url("/echo"), "history",
                  Http::Cookie::Sent);
    Http::httpGet(Http::completionFor(*kept, &Screen::onTopReply), server.url("/echo"), "Top",
                  Http::Cookie::None);
    Http::httpGet(Http::completionFor(*kept, &Screen::onHistoryReply), server.url("/echo"), "history",
                  Http::Cookie::None);
    // Drops the only owner while its request is pending; the queue has not been drained yet, so
    // the reply cannot have been delivered before this.
    removed.reset();
    EXPECT_TRUE(removedWatch.expired());  // the pending requests do not keep it alive

    // Waits for all three requests, including the removed screen's, so its reply has been through
    // the queue when the calls are compared.
    drainUntilIdle();
    std::sort(kept->calls.begin(), kept->calls.end());  // the two transfers may end in either order
    EXPECT_EQ(kept->calls, (std::vector<std::string>{"history handler: history", "top handler: Top"}));
}

}  // namespace
