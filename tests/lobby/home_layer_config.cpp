// The home screen's remote configuration: the channel file, the fetch with its two hosts, the retry
// dialog and the cached copy, and what each version number makes of the lobby.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ScreenWidgets.h"
#include "app/StoredKeys.h"
#include "engine/storage/StoredSettings.h"
#include "lobby/ChannelFile.h"
#include "lobby/NotifyLayer.h"
#include "lobby/StartGameLayer.h"
#include "tests/lobby/HomeTest.h"

namespace {

using hometest::childOf;
using hometest::kConfigPath;
using hometest::kMessageNoServer;
using hometest::kMessageRetry;
using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;
using testsupport::CannedResponse;

// Fixture for tests that serve the configuration from two loopback hosts and compare the requests
// each one received with the copy kept in the stored settings.
class HomeConfig : public hometest::HomeTest {
protected:
    // Counts the requests whose target begins with the configuration path, so the query after it
    // does not matter. Each comparison adds 0 or 1.
    size_t configRequests(const testsupport::LoopbackHttpServer& host) const {
        size_t count = 0;
        for (const auto& request : host.requests())
            count += request.target.rfind(kConfigPath, 0) == 0;
        return count;
    }

    // The stored text itself, unparsed; it is empty when nothing has been stored, which the test
    // with the removed screen relies on.
    static std::string cached() { return engine::StoredSettings::instance().getString(stored::kInfoGame); }
};

// ---- The channel file ------------------------------------------------------------------------------

struct PlistCase {
    const char* name;
    std::string plist;
    std::string expected;
};

class HomeChannelFile : public testing::TestWithParam<PlistCase> {};

// The tests look for the key "cp". A result of "" stands for a missing key, an empty string and a
// malformed file alike, so a caller cannot tell these apart.
TEST_P(HomeChannelFile, ReadsTheStringOfTheKeyAndNothingElse) {
    EXPECT_EQ(channelfile::plistString(GetParam().plist, "cp"), GetParam().expected);
}

// The value has to be a complete string element right after its key: an integer or an unterminated
// string gives nothing, and "cp" found inside another value is not taken for the key. Entities are
// decoded, so a&amp;b&lt; becomes a&b<. The last case passes an explicit length to keep its zero
// byte, which would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    HomePlists, HomeChannelFile,
    testing::Values(
        PlistCase{"Shipped",
                  "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n    <key>cp</key>\n    "
                  "<string>1</string>\n</dict>\n</plist>\n",
                  "1"},
        PlistCase{"AfterAnotherKey",
                  "<dict><key>x</key><string>9</string><key>cp</key><string>42</string></dict>", "42"},
        PlistCase{"KeyOnlyInsideAValue", "<dict><key>x</key><string>cp</string></dict>", ""},
        PlistCase{"Entities", "<dict><key>cp</key><string>a&amp;b&lt;</string></dict>", "a&b<"},
        PlistCase{"EmptyString", "<dict><key>cp</key><string/></dict>", ""},
        PlistCase{"NotAString", "<dict><key>cp</key><integer>1</integer></dict>", ""},
        PlistCase{"Unterminated", "<dict><key>cp</key><string>1", ""},
        PlistCase{"Missing", "<dict></dict>", ""},
        PlistCase{"NotAPlist", std::string("\xff\x00<key>cp", 8), ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(HomeConfig, AMissingChannelFileGivesAnEmptyChannel) {
    engine::Assets::setRoot(std::string(VANTOR_SOURCE_DIR) + "/docs");  // layouts and art are not needed
    ASSERT_FALSE(std::filesystem::exists(channelfile::channelFilePath()));
    EXPECT_EQ(channelfile::readChannelId(), "");
    // With the root back on the built assets the same call returns "1", which shows that the empty
    // result came from the missing file.
    engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
    EXPECT_EQ(channelfile::readChannelId(), "1");
}

// ---- Hosts, retry dialog and cached copy ------------------------------------------------------------

TEST_F(HomeConfig, WithoutNetworkOrCacheTheRetryDialogAlternatesSecondaryAndPrimary) {
    answerConfig(CannedResponse::text(503, ""));
    auto home = openHome();
    EXPECT_EQ(g_cpID, "1");
    EXPECT_EQ(configRequests(server), 1u);
    EXPECT_EQ(configRequests(secondary), 0u);
    EXPECT_THAT(messageTexts(*home), Contains(kMessageRetry));
    EXPECT_FALSE(isLoading(*home));
    // The first request names the type and the game in its query.
    EXPECT_EQ(server.requests()[0].target, std::string(kConfigPath) + "?type=0&game=028708");

    tap(dialogClose(*home));
    EXPECT_TRUE(isLoading(*home));
    waitForReplies();
    EXPECT_EQ(configRequests(secondary), 1u);
    // The secondary host failed as well, and its failure shows one new dialog in place of the one
    // just closed.
    EXPECT_EQ(messageCount(*home), 1);

    answerConfig(std::nullopt);  // the document again
    tap(dialogClose(*home));
    waitForReplies();
    EXPECT_EQ(configRequests(server), 2u);
    EXPECT_EQ(configRequests(secondary), 1u);
    EXPECT_EQ(messageCount(*home), 0);
    // The document has been applied, since the portal address comes from it, and it has been
    // stored word for word for a later start without network.
    EXPECT_EQ(g_szPortal, server.url(""));
    EXPECT_EQ(cached(), configDocument(version, hubName));
}

struct CachedCase {
    const char* name;
    int version;
    bool full;
    bool updatePrompt;
};

class HomeCachedConfig : public HomeConfig, public testing::WithParamInterface<CachedCase> {};

// When the fetch fails and a cached document exists, that copy is used at once: no retry dialog
// and no attempt at the secondary host. Its version number is judged as a fetched one would be, so
// an old copy can still ask for an update.
TEST_P(HomeCachedConfig, IsAppliedSilentlyWithItsVersionCheckAndNotStoredAgain) {
    const std::string document = configDocument(GetParam().version, hubName);
    // Stored before openHome, as if an earlier start had left it there.
    engine::StoredSettings::instance().setString(stored::kInfoGame, document);
    answerConfig(CannedResponse::text(500, "Lỗi máy chủ."));
    auto home = openHome();
    EXPECT_EQ(configRequests(server), 1u);
    EXPECT_EQ(configRequests(secondary), 0u);
    EXPECT_THAT(messageTexts(*home), Not(Contains(kMessageRetry)));
    EXPECT_EQ(g_szPortal, server.url(""));
    EXPECT_EQ(home->getVersion(), GetParam().version);
    EXPECT_EQ(g_bNewVersion, GetParam().full);
    EXPECT_EQ(hasMessage(*home, "Vantor đã có phiên bản mới.\nVui lòng cập nhật!"), GetParam().updatePrompt);
    EXPECT_EQ(cached(), document);
}

INSTANTIATE_TEST_SUITE_P(HomeCaches, HomeCachedConfig,
                         testing::Values(CachedCase{"Reduced", 10, false, false},
                                         CachedCase{"Full", 11, true, false},
                                         CachedCase{"Update", 12, false, true}),
                         [](const auto& info) { return info.param.name; });

// Here the server did answer, so the cache is not consulted, in contrast to a failed or empty
// reply. The lobby stays unconfigured: no jackpot request, no message to the host and no dialog,
// while the cached copy survives.
TEST_F(HomeConfig, AReplyThatDoesNotParseDoesNothingEvenWithACache) {
    engine::StoredSettings::instance().setString(stored::kInfoGame, configDocument(11, hubName));
    answerConfig(CannedResponse::text(200, "<html>{not json"));
    auto home = openHome();
    EXPECT_EQ(messageCount(*home), 0);
    EXPECT_FALSE(isLoading(*home));
    EXPECT_FALSE(g_rpDocumentInfo.IsObject());
    EXPECT_FALSE(g_bNewVersion);
    EXPECT_TRUE(requestsTo("/api/Jackpot/GetAll").empty());
    EXPECT_TRUE(bridgeMessages->messages().empty());
    EXPECT_EQ(cached(), configDocument(11, hubName));
}

// Runs five starts on the same stored settings, each building on the copy the one before it left.
// The order of the rows matters: versions 10 and 11 give two different documents, so it shows
// which of them is in the cache.
TEST_F(HomeConfig, TheCacheIsReplacedOnlyByAFetchedDocumentThatParses) {
    struct Launch {
        CannedResponse reply;
        std::string cachedAfter;
    };
    const std::string first = configDocument(10, hubName);
    const std::string second = configDocument(11, hubName);
    const std::vector<Launch> launches = {
        {CannedResponse::text(200, first), first},
        {CannedResponse::text(200, "{\"portal\":"), first},  // does not parse
        {CannedResponse::text(200, ""), first},              // empty: the cache is used
        {CannedResponse::text(503, second), first},          // failed: the body is not a document
        {CannedResponse::text(200, second), second},
    };
    for (size_t i = 0; i < launches.size(); ++i) {
        SCOPED_TRACE("launch " + std::to_string(i + 1));
        answerConfig(launches[i].reply);
        auto home = openHome();
        EXPECT_EQ(cached(), launches[i].cachedAfter);
        // The screen is removed and a frame is run, so the next start does not find the previous
        // lobby still in the scene.
        home->removeFromParent();
        frames(1.0 / 60.0);
    }
}

TEST_F(HomeConfig, AReplyForARemovedScreenIsDropped) {
    // A document that arrives well after the screen has been released.
    auto slow = CannedResponse::text(200, "{}");
    // The pause between the two bytes of "{}" keeps the reply under way until the screen is gone.
    // The body parses, so a lobby that still handled it would store it and the checks below would
    // fail.
    slow.pauseBetweenBodyBytes = std::chrono::milliseconds(100);
    answerConfig(slow);
    auto home = HomeLayer::create();
    scene->addChild(home);
    home->removeFromParent();
    // Drops the test's own reference; as long as it was held, the screen would outlive its removal
    // from the scene.
    home.reset();
    frames(1.0 / 60.0);  // the screen is released
    waitForReplies();
    EXPECT_EQ(configRequests(server), 1u);
    EXPECT_EQ(cached(), "");
    EXPECT_FALSE(g_rpDocumentInfo.IsObject());
}

// ---- Version numbers -----------------------------------------------------------------------------

struct VersionCase {
    const char* name;
    int version;  // 0: the document has no "verInfo"
    bool full;
    bool updatePrompt;
    std::string market;
};

class HomeVersion : public HomeConfig, public testing::WithParamInterface<VersionCase> {};

// Of the versions tested, 11 gives the full lobby and 10 the reduced one, while 12 and 13 give a
// lobby that asks for an update and does nothing else. A document without version information
// counts as version 0 and behaves like the reduced lobby.
TEST_P(HomeVersion, DecidesTheLobby) {
    const VersionCase& c = GetParam();
    // Version and market go into the served document, so both are set before the lobby loads it.
    version = c.version;
    market = c.market;
    auto home = openHome();
    EXPECT_EQ(home->getVersion(), c.version);
    EXPECT_EQ(g_bNewVersion, c.full);
    for (const char* button : {"btnNews", "btnGiftCode", "btnPayment"})
        EXPECT_EQ(widget(*home, button).isVisible(), c.full) << button;
    EXPECT_EQ(childOf<StartGameLayer>(*home) != nullptr, c.full);
    const auto banner = home->getChildByName(HomeLayer::kNotifyLayerName);
    EXPECT_EQ(banner != nullptr, c.full);
    if (banner) {
        EXPECT_NE(std::dynamic_pointer_cast<NotifyLayer>(banner), nullptr);
        EXPECT_EQ(banner->getLocalZOrder(), 1);
    }
    // An outdated program does not start the jackpot polling.
    EXPECT_EQ(requestsTo("/api/Jackpot/GetAll").size(), c.updatePrompt ? 0u : 1u);

    if (!c.updatePrompt) {
        EXPECT_EQ(messageCount(*home), 0);
        ASSERT_FALSE(bridgeMessages->messages().empty());
        const auto& init = bridgeMessages->messages().front();
        EXPECT_EQ(init.name, "InitSDKInfo");
        // Both ids are empty when the document has no version information; the host is still told
        // to initialise.
        EXPECT_EQ(engine::valueOf(init.values, "FacebookId").text(), c.version ? "fb-app-7" : "");
        EXPECT_EQ(engine::valueOf(init.values, "IdGA").text(), c.version ? "UA-7" : "");
        // The reduced lobby buys in the store; the full one opens the top-up form.
        bridgeMessages->clear();
        // The handler is called directly because the payment button is hidden in the reduced lobby
        // and could not be tapped there.
        weakClick(*home, &HomeLayer::touchPayment)(nullptr, engine::ui::TouchPhase::Ended);
        EXPECT_EQ(bridgeNames(), c.full ? std::vector<std::string>{} : std::vector<std::string>{"paymenIAP"});
        EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventPayment), c.full ? 1u : 0u);
        return;
    }

    EXPECT_THAT(messageTexts(*home),
                IsSupersetOf({"Vantor đã có phiên bản mới.\nVui lòng cập nhật!", "Vantor"}));
    EXPECT_TRUE(bridgeMessages->messages().empty());
    // The update dialog offers no choice: its OK button is hidden, and closing it is the one way
    // on.
    auto dialog = home->getChildByTag(kTagDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(widget(*dialog, "btnOK").isVisible());
    EXPECT_EQ(ends, 0);
    tap(dialogClose(*home));
    // Closing opens the market page named by the document and then ends the program. With an empty
    // market the link is skipped but the program still ends, as the change of ends from 0 to 1
    // shows.
    EXPECT_EQ(bridgeNames(),
              c.market.empty() ? std::vector<std::string>{} : std::vector<std::string>{"openMarketLink"});
    if (!c.market.empty()) {
        EXPECT_EQ(engine::valueOf(bridgeMessages->messages()[0].values, "call_string").text(), c.market);
    }
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(HomeVersions, HomeVersion,
                         testing::Values(VersionCase{"Ten", 10, false, false, "vn.test.market"},
                                         VersionCase{"Eleven", 11, true, false, "vn.test.market"},
                                         VersionCase{"Twelve", 12, false, true, "vn.test.market"},
                                         VersionCase{"ThirteenWithoutMarket", 13, false, true, ""},
                                         VersionCase{"NoVerInfo", 0, false, false, "vn.test.market"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
