/*
 * Checks that an address is handed to a replaceable opener function, and that a failed open leaves
 * one log line without the query. The fixture swaps the log sink for one that collects lines, and
 * restores it after each test.
 */
#include "engine/host/UrlOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSink = setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The opener and the sink capture objects that end with the test, so neither may stay
        // installed.
        UrlOpener::setOpener({});
        setLogSink(std::move(m_previousSink));
    }
    std::vector<std::string> logged;

private:
    LogSink m_previousSink;
};

TEST_F(UrlOpenerTest, HandsTheAddressToTheInstalledOpener) {
    std::vector<std::string> opened;
    UrlOpener::setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(UrlOpener::open("http://127.0.0.1:18082/news"));
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:18082/news"});
    EXPECT_TRUE(logged.empty());
}

TEST_F(UrlOpenerTest, AnAddressNobodyOpensIsLoggedWithoutItsQuery) {
    struct Case {
        bool installed;
        bool accepts;
    } cases[] = {{false, false}, {true, false}};
    // No opener and an opener that returns false must look the same to the caller: open() returns
    // false and one line is logged.
    for (const auto& c : cases) {
        logged.clear();
        UrlOpener::setOpener(c.installed ? UrlOpener::Opener([&](const std::string&) { return c.accepts; })
                                         : UrlOpener::Opener());
        EXPECT_FALSE(UrlOpener::open("http://pay.example/topup?token=s3cret#x"));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("http://pay.example/topup"), std::string::npos) << logged[0];
        EXPECT_EQ(logged[0].find("s3cret"), std::string::npos) << logged[0];
    }
}

}  // namespace
}  // namespace engine
