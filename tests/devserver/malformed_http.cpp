// Requests the server cannot read get a status line saying why, then the connection ends.
#include <string>
#include <vector>

#include "DevServerFixture.h"
#include "RawHttp.h"
#include "devserver/HttpServer.h"

namespace {

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

const std::string kHost = "Host: 127.0.0.1\r\n";

using MalformedHttp = DevServerFixture;

// One table row serves two tests: the status is expected both in the answer sent over a socket and
// as the refusal of the bare reader.
struct Unreadable {
    const char* what;
    std::string request;
    int status;
};

std::vector<Unreadable> unreadableRequests() {
    // This prefix stops before the blank line that ends the header, so a row can add its own
    // length or encoding field and then close the header itself. The rows over the body limit
    // declare a size but send only a few bytes: 1000000 is announced and two bytes follow. The 413
    // must therefore come from the declared size, without waiting for the rest. The chunk size
    // 100000 is hex, so it announces 1,048,576 bytes.
    const std::string post = "POST /api/Statistic/TryPlaySpin HTTP/1.1\r\n" + kHost;
    return {
        {"100 kB in one header field",
         "GET / HTTP/1.1\r\n" + kHost + "Cookie: " + std::string(100 * 1024, 'a') + "\r\n\r\n", 431},
        {"5,000 header lines", "GET / HTTP/1.1\r\n" + kHost + repeated("X-A: 1\r\n", 5000) + "\r\n", 431},
        {"a 200 kB request target", "GET /" + std::string(200 * 1024, 'a') + " HTTP/1.1\r\n" + kHost + "\r\n",
         414},
        {"a 100 kB request line without a blank", std::string(100 * 1024, 'A'), 400},
        {"a garbage request line", "\x01\x02 garbage\r\n\r\n", 400},
        {"a request line without a version", "GET /\r\n" + kHost + "\r\n", 400},
        {"an unknown version", "GET / HTTP/3.0\r\n" + kHost + "\r\n", 400},
        {"a field line without a colon", "GET / HTTP/1.1\r\n" + kHost + "no colon here\r\n\r\n", 400},
        {"Content-Length not a number", post + "Content-Length: ten\r\n\r\n0123456789", 400},
        {"a negative Content-Length", post + "Content-Length: -1\r\n\r\n", 400},
        {"two Content-Lengths that differ", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
        {"Content-Length past 64 bits", post + "Content-Length: 99999999999999999999999\r\n\r\n", 400},
        {"Content-Length over the body limit", post + "Content-Length: 1000000\r\n\r\n{}", 413},
        {"a chunk size that is not hex", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
         400},
        {"a chunk size past 64 bits", post + "Transfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\n{}\r\n",
         400},
        {"a chunk over the body limit", post + "Transfer-Encoding: chunked\r\n\r\n100000\r\n{}\r\n", 413},
    };
}

TEST_F(MalformedHttp, EachUnreadableRequestIsAnsweredWithItsStatusThenClosed) {
    for (const auto& c : unreadableRequests()) {
        const rawhttp::Exchange exchange = rawhttp::exchange(mainPort(), c.request);
        EXPECT_EQ(exchange.status(), c.status) << c.what << ":\n" << exchange.answer.substr(0, 200);
        EXPECT_NE(exchange.answer.find("Connection: close\r\n"), std::string::npos) << c.what;
        EXPECT_TRUE(exchange.closed) << c.what;
    }
    // Only those connections ended: the server reads and answers on.
    EXPECT_EQ(get(base() + "/api/Jackpot/GetAll").status, 200);
}

// The reading alone, as the fuzz target drives it, comes to the same statuses in reads of any size.
TEST(HttpRequestReading, TheUnreadableRequestsAreRefusedAlikeInOneReadOrByteByByte) {
    // The piece sizes are one byte, seven bytes and the whole request. Small reads split line ends
    // and field names across two reads, which a parser that looks at one read at a time would get
    // wrong.
    for (const auto& c : unreadableRequests())
        for (const size_t piece : {size_t{1}, size_t{7}, c.request.size()}) {
            const auto reading = devserver::HttpServer::readRequest(c.request, piece);
            EXPECT_EQ(reading.refusal, c.status) << c.what << " in reads of " << piece;
            EXPECT_FALSE(reading.request) << c.what;
        }
}

TEST_F(MalformedHttp, RequestsJustInsideTheLimitsAreServed) {
    // Asking for the connection to close lets it end after a served request too.
    const std::string jackpots = "GET /api/Jackpot/GetAll HTTP/1.1\r\n" + kHost + "Connection: close\r\n";
    // The 12 bytes taken off are "X-Fill: " (8) and the two closing line ends (4), so the request
    // comes to exactly the limit. The assertion below catches a change to either text that leaves
    // the 12 behind.
    const std::string limitsFilled =
        jackpots + "X-Fill: " + std::string(devserver::HttpServer::kHeaderLimit - jackpots.size() - 12, 'a') +
        "\r\n\r\n";
    ASSERT_EQ(limitsFilled.size(), devserver::HttpServer::kHeaderLimit);
    // This one has many fields but few bytes: 1,000 lines of 8 bytes add 8,000, where the refused
    // table row sends 5,000 such lines.
    const std::string lines = jackpots + repeated("X-A: 1\r\n", 1000) + "\r\n";
    for (const std::string& request : {limitsFilled, lines}) {
        const rawhttp::Exchange exchange = rawhttp::exchange(mainPort(), request);
        EXPECT_EQ(exchange.status(), 200) << request.size() << ":\n" << exchange.answer.substr(0, 200);
    }
}

}  // namespace
