/*
 * Exercises the end of a session, number grouping, sound playback, the stored sound switch and the
 * parsing of build settings. Session state lives in globals, so the tests that touch it begin with
 * resetSessionState. The sound tests swap the audio backend for a recording one and read its calls
 * back, while the switch tests open the settings store on a temporary folder because the switch is
 * settled from stored values. The parser tests start from one good JSON text and vary it, then
 * check the parsed fields or the key named in the error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/BuildSettings.h"
#include "app/DottedNumber.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "app/StoredKeys.h"
#include "engine/audio/Audio.h"
#include "engine/storage/StoredSettings.h"
#include "net/SignalRClient.h"

namespace {

using Call = engine::RecordingAudioBackend::Call;

// Both reasons drop the cookie, the account id and the hub. They differ in the balance: 500 stays
// 500 after a log-out and becomes 0 after a lost hub.
TEST(EndSession, ForgetsTheAccountAndTheHubAndTheBalanceOnlyWhenTheHubWasLost) {
    const struct {
        SessionEnd why;
        bool withHub;
        int64_t balanceAfter;
    } cases[] = {
        {SessionEnd::LogOut, true, 500},
        {SessionEnd::LogOut, false, 500},
        {SessionEnd::HubLost, true, 0},
        {SessionEnd::HubLost, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.why == SessionEnd::LogOut ? "log-out" : "lost hub") +
                     (c.withHub ? ", hub open" : ", no hub"));
        // Clears what the previous case left, so a case without a hub really starts with a null
        // g_webSocketGame.
        resetSessionState();
        g_strCookie = "session=1";
        g_nMyAccountId = 42;
        g_szUserName = "player";
        g_lTotalBit = 500;
        if (c.withHub)
            g_webSocketGame =
                std::make_shared<SignalRClient>("http://127.0.0.1:9/signalr", "gameHub", "GameNotify");
        // Watches the hub without keeping it alive, which lets the test tell a destroyed client
        // from one that was merely unlinked. Without a hub it is empty and counts as expired from
        // the start.
        const std::weak_ptr<SignalRClient> hub = g_webSocketGame;

        endSession(c.why);

        EXPECT_TRUE(g_strCookie.empty());
        EXPECT_EQ(g_nMyAccountId, 0);
        EXPECT_EQ(g_lTotalBit, c.balanceAfter);
        EXPECT_EQ(g_szUserName, "player");  // the next login replaces it
        EXPECT_EQ(g_webSocketGame, nullptr);
        EXPECT_TRUE(hub.expired());  // the session held the only reference
    }
    // The globals outlive this test, so the user name and balance set above are cleared for
    // whatever runs next.
    resetSessionState();
}

// The sign is not a digit for grouping: -999999 gives "-999.999", with no dot straight after the
// minus. INT64_MIN is listed because its magnitude does not fit in int64_t, so an implementation
// that simply negates the value would overflow on it.
TEST(FormatDotted, GroupsThreeDigitsFromTheRight) {
    struct Case {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {950, "950"},
        {999, "999"},
        {1000, "1.000"},
        {10000, "10.000"},
        {999999, "999.999"},
        {1234567, "1.234.567"},
        {-1, "-1"},
        {-1500, "-1.500"},
        {-999999, "-999.999"},
        {INT64_MAX, "9.223.372.036.854.775.807"},
        {INT64_MIN, "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDotted(c.value), c.text) << c.value;
}

// Routes playSound into a recording backend for the length of one test and puts the former backend
// back afterwards.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSessionState();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The raw pointer is taken before the move hands ownership to Audio. It stays usable until
        // TearDown replaces the backend.
        m_audio = backend.get();
        m_previous = engine::Audio::setBackend(std::move(backend));
    }
    void TearDown() override { engine::Audio::setBackend(std::move(m_previous)); }

    engine::RecordingAudioBackend* m_audio = nullptr;
    std::unique_ptr<engine::AudioBackend> m_previous;
};

TEST_F(SoundTest, EveryKindPlaysItsFileOnceAtNeutralPitchPanAndGain) {
    // Indexed by sound kind. Entry 0 is a filler, since the loop starts at 1, and the null at 3
    // marks a kind that plays nothing.
    const char* files[] = {nullptr,
                           "sound/button_click.mp3",
                           "sound/spin_reel.mp3",
                           nullptr,
                           "sound/free_spin.mp3",
                           "sound/bonus.mp3",
                           "sound/win.mp3",
                           "sound/big_win.mp3",
                           "sound/giau_to.mp3",
                           "sound/jackpot.mp3",
                           "sound/tien_tang.mp3"};
    for (int kind = 1; kind <= 10; ++kind) {
        // Drops the calls of the previous kind, so the counts below belong to this kind alone.
        m_audio->clear();
        playSound(kind);
        if (!files[kind]) {
            EXPECT_TRUE(m_audio->calls().empty()) << kind;
            continue;
        }
        // Must be an assertion that ends the test, because back() on an empty list is undefined.
        ASSERT_FALSE(m_audio->calls().empty()) << kind;
        // The effect is the last call: kind 9 records StopMusic first and PlayEffect second, the
        // other sounding kinds record PlayEffect alone.
        const Call& effect = m_audio->calls().back();
        EXPECT_EQ(effect.kind, Call::PlayEffect);
        EXPECT_EQ(effect.path, files[kind]);
        EXPECT_FALSE(effect.loop);
        EXPECT_EQ(effect.pitch, 1.0f);
        EXPECT_EQ(effect.pan, 0.0f);
        EXPECT_EQ(effect.gain, 1.0f);
        // Only the jackpot stops the music before its effect.
        EXPECT_EQ(m_audio->calls().size(), kind == 9 ? 2u : 1u) << kind;
        if (kind == 9) {
            EXPECT_EQ(m_audio->calls().front().kind, Call::StopMusic);
        }
    }
    m_audio->clear();
    // Kinds on either side of the range 0 to 10 are ignored, with no call to the backend.
    for (int kind : {-1, 11, 1000})
        playSound(kind);
    EXPECT_TRUE(m_audio->calls().empty());
}

TEST_F(SoundTest, BackgroundMusicFollowsTheSwitchAndEffectsAreSilentWhenOff) {
    // Kind 0 is the background music, the one sound that loops. It plays here because the reset in
    // SetUp leaves the switch on.
    playSound(0);
    ASSERT_EQ(m_audio->calls().size(), 1u);
    EXPECT_EQ(m_audio->calls()[0].kind, Call::PlayMusic);
    EXPECT_EQ(m_audio->calls()[0].path, "sound/background.mp3");
    EXPECT_TRUE(m_audio->calls()[0].loop);

    g_bSound = false;
    m_audio->clear();
    // With the switch off, asking for the music stops it instead, while kinds 1 to 10 record
    // nothing. Eleven requests therefore leave exactly one call, StopMusic; even the jackpot does
    // not add its own.
    playSound(0);
    for (int kind = 1; kind <= 10; ++kind)
        playSound(kind);
    ASSERT_EQ(m_audio->calls().size(), 1u);
    EXPECT_EQ(m_audio->calls()[0].kind, Call::StopMusic);
}

// Gives each test an empty settings store in its own folder, so that "nothing stored yet" is a
// state the tests can rely on.
class SoundSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, which keeps the tests of this fixture from sharing
        // stored values.
        m_dir = std::filesystem::temp_directory_path() /
                ("vantor-sound-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an interrupted earlier run may have left, as a leftover value would change
        // how the switch settles.
        std::filesystem::remove_all(m_dir);
        ASSERT_TRUE(engine::StoredSettings::instance().open(m_dir.string()));
        resetSessionState();
    }
    void TearDown() override {
        // The store is closed before its folder is deleted from under it.
        engine::StoredSettings::instance().close();
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

// A first run is recognised by the absence of stored bet lines, not by the absence of the switch
// itself. The stored false is therefore overruled, both in g_bSound and in the store.
TEST_F(SoundSwitchTest, FirstRunTurnsSoundOnEvenOverAStoredOff) {
    auto& settings = engine::StoredSettings::instance();
    settings.setBool(stored::kSound, false);
    g_bSound = false;
    settleSoundSwitch();
    EXPECT_TRUE(g_bSound);
    // The fallback is the opposite of the expected value, so a missing key would fail here instead
    // of passing by default.
    EXPECT_TRUE(settings.getBool(stored::kSound, false));
}

// Once bet lines exist, settling only copies the stored switch into g_bSound: absent gives off,
// true gives on, false gives off.
TEST_F(SoundSwitchTest, AfterTheSlotSavedItsLinesTheStoredSwitchDecides) {
    auto& settings = engine::StoredSettings::instance();
    settings.setString(stored::kBetLines, "1,2,3");
    settleSoundSwitch();
    EXPECT_FALSE(g_bSound) << "an absent bSound means off once the lines exist";
    settings.setBool(stored::kSound, true);
    settleSoundSwitch();
    EXPECT_TRUE(g_bSound);
    settings.setBool(stored::kSound, false);
    settleSoundSwitch();
    EXPECT_FALSE(g_bSound);
    EXPECT_FALSE(settings.getBool(stored::kSound, true)) << "settling never rewrites a stored choice";
}

// The valid base text for the parser tests. The slash at the end of configHostPrimary is there for
// the trimming test, and the bad cases below search for exact pieces of this text, so edits here
// must keep those pieces.
const char* kGoodSettings = R"({
    "configHostPrimary": "http://127.0.0.1:18080/",
    "configHostSecondary": "http://127.0.0.1:18081",
    "apiKey": "1",
    "statisticsHost": "http://127.0.0.1:18082",
    "passwordResetHost": "127.0.0.1",
    "passwordResetPort": 18082,
    "portalMobileSite": "https://m.example",
    "paymentSite": "http://127.0.0.1:18082/payment",
    "storeWebHost": "http://127.0.0.1:18082/store"
})";

TEST(BuildSettingsTest, ReadsEveryKeyAndTrimsTrailingSlashes) {
    BuildSettings s;
    std::string error;
    ASSERT_TRUE(parseBuildSettings(kGoodSettings, s, error)) << error;
    EXPECT_EQ(s.configHostPrimary, "http://127.0.0.1:18080");
    EXPECT_EQ(s.configHostSecondary, "http://127.0.0.1:18081");
    EXPECT_EQ(s.apiKey, "1");
    EXPECT_EQ(s.passwordResetHost, "127.0.0.1");
    EXPECT_EQ(s.passwordResetPort, 18082);
    EXPECT_EQ(s.portalMobileSite, "https://m.example");
    EXPECT_EQ(s.storeWebHost, "http://127.0.0.1:18082/store");
}

// kGoodSettings with `extra` members added at its end.
std::string goodSettingsWith(const std::string& extra) {
    // The members go in before the last closing brace. The leading comma is valid because the
    // object already has members.
    std::string json = kGoodSettings;
    return json.insert(json.rfind('}'), ", " + extra);
}

TEST(BuildSettingsTest, TheDesktopHostsKeysAreOptionalAndReadWhenGiven) {
    // Absent optional keys do not fail the parse; the strings stay empty and the renderer becomes
    // "auto".
    BuildSettings absent;
    std::string error;
    ASSERT_TRUE(parseBuildSettings(kGoodSettings, absent, error)) << error;
    EXPECT_EQ(absent.facebookTestId, "");
    EXPECT_EQ(absent.devServerHost, "");
    EXPECT_EQ(absent.smsGateway, "");
    EXPECT_EQ(absent.renderer, "auto");

    BuildSettings given;
    ASSERT_TRUE(parseBuildSettings(goodSettingsWith(R"("facebookTestId": "100000000000001",
        "facebookTestAccessToken": "desktop-test-token", "facebookTestName": "Bạn Facebook",
        "facebookTestAvatarUrl": "http://127.0.0.1:18082/a.png", "devServerHost": "http://127.0.0.1:18082/",
        "smsGateway": "http://127.0.0.1:18082/dev/sms", "renderer": "software")"),
                                   given, error))
        << error;
    EXPECT_EQ(given.facebookTestId, "100000000000001");
    EXPECT_EQ(given.facebookTestAccessToken, "desktop-test-token");
    EXPECT_EQ(given.facebookTestName, "Bạn Facebook");
    EXPECT_EQ(given.facebookTestAvatarUrl, "http://127.0.0.1:18082/a.png");
    // The given host ends in a slash, so trimming applies to this optional key too.
    EXPECT_EQ(given.devServerHost, "http://127.0.0.1:18082");
    EXPECT_EQ(given.smsGateway, "http://127.0.0.1:18082/dev/sms");
    EXPECT_EQ(given.renderer, "software");
}

TEST(BuildSettingsTest, ShippedFileIsValid) {
    BuildSettings s;
    std::string error;
    EXPECT_TRUE(loadBuildSettings(VANTOR_SOURCE_DIR "/assets/settings.json", s, error)) << error;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(s.configHostPrimary.rfind("http://127.0.0.1:", 0), 0u) << "defaults point at loopback";
    EXPECT_EQ(s.devServerHost.rfind("http://127.0.0.1:", 0), 0u) << "purchases are booked on loopback";
    EXPECT_EQ(s.smsGateway, s.devServerHost + "/dev/sms") << "SMS texts go to the dev server";
}

// Covers broken JSON, a wrong top-level type, a missing required key and values out of form.
// Replacing "18082," hits only the port, because the URLs have a quote after the number, and 70000
// lies above the largest port, 65535. The Facebook id and token need each other, so giving one
// reports the other as missing; optional keys are still checked when present, so an empty
// smsGateway is an error.
TEST(BuildSettingsTest, BadFilesAreClearErrors) {
    struct Case {
        std::string json;
        const char* mentions;
    } cases[] = {
        {"", "not valid JSON"},
        {"{\"configHostPrimary\": ", "not valid JSON"},
        {"[]", "JSON object"},
        {"{}", "configHostPrimary"},
        {std::string(kGoodSettings).replace(std::string(kGoodSettings).find("\"1\""), 3, "\"12\""), "apiKey"},
        {std::string(kGoodSettings).replace(std::string(kGoodSettings).find("18082,"), 5, "70000"),
         "passwordResetPort"},
        {std::string(kGoodSettings)
             .replace(std::string(kGoodSettings).find("https://m.example"), 17, "m.example"),
         "portalMobileSite"},
        {goodSettingsWith(R"("facebookTestId": "100000000000001")"), "facebookTestAccessToken"},
        {goodSettingsWith(R"("facebookTestAccessToken": "desktop-test-token")"), "facebookTestId"},
        {goodSettingsWith(R"("facebookTestId": 100000000000001, "facebookTestAccessToken": "t")"),
         "facebookTestId"},
        {goodSettingsWith(R"("facebookTestName": "")"), "facebookTestName"},
        {goodSettingsWith(R"("devServerHost": "127.0.0.1:18082")"), "devServerHost"},
        {goodSettingsWith(R"("smsGateway": "")"), "smsGateway"},
        {goodSettingsWith(R"("smsGateway": "9029")"), "smsGateway"},
        {goodSettingsWith(R"("renderer": "vulkan")"), "renderer"},
        {goodSettingsWith(R"("renderer": true)"), "renderer"},
    };
    for (const auto& c : cases) {
        BuildSettings s;
        std::string error;
        EXPECT_FALSE(parseBuildSettings(c.json, s, error)) << c.json;
        // Looks for a fragment only, so messages may be reworded as long as they still name the
        // key or the problem.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    BuildSettings s;
    std::string error;
    // A file that cannot be read is reported the same way as a bad one: false, with a non-empty
    // error.
    EXPECT_FALSE(loadBuildSettings("/nonexistent/settings.json", s, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
