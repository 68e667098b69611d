/*
 * Stores secrets through StoredSettings and checks that they come back intact while the plain text
 * shows up neither in the folder's files nor in the log. `setSecret` seals a text with a key kept
 * in a file beside the database, and `getSecret` opens it again or gives the default. `getString`
 * and `setString` work on the same key without sealing, which lets the tests look at the sealed
 * form and plant altered values. The fixture opens a fresh folder for each test and captures the
 * log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/base/Log.h"
#include "engine/storage/StoredSettings.h"

namespace engine {
namespace {

constexpr const char* kPlaintext = "mật-khẩu-Zq81!";

// Replaces the log sink for the length of a test. The sink captures `this`, so it has to be put
// back before the fixture is destroyed.
class StoredSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSink = setLogSink([this](const std::string& line) { logged.push_back(line); });
        ASSERT_TRUE(settings.open(folder.path()));
    }
    void TearDown() override {
        // Closed while the sink is still in place, so lines logged during closing are captured and
        // searched as well.
        settings.close();
        setLogSink(std::move(m_previousSink));
        for (const auto& line : logged)
            EXPECT_EQ(line.find(kPlaintext), std::string::npos) << line;
    }

    bool loggedAbout(const std::string& words) const {
        for (const auto& line : logged) {
            if (line.find(words) != std::string::npos) return true;
        }
        return false;
    }

    // Declared before `settings` and so destroyed after it: the database is closed before its
    // folder is deleted.
    TempFolder folder;
    StoredSettings settings;
    std::vector<std::string> logged;

private:
    LogSink m_previousSink;
};

TEST_F(StoredSecrets, StoredEncryptedAndNeverInTheClearOnDisk) {
    ASSERT_TRUE(settings.setSecret("password", kPlaintext));
    settings.setString("username", "visible");
    // Brings the writes to the files first, as the scan below reads the folder and not the open
    // connection.
    ASSERT_TRUE(settings.flush());

    const std::string stored = settings.getString("password");
    EXPECT_TRUE(stored.starts_with(StoredSettings::kSecretPrefix)) << stored;
    EXPECT_EQ(stored.find(kPlaintext), std::string::npos);
    EXPECT_EQ(settings.getSecret("password"), kPlaintext);
    ASSERT_TRUE(settings.setSecret("password", kPlaintext));
    EXPECT_NE(settings.getString("password"), stored) << "every sealing takes a fresh nonce";

    const std::string onDisk = folder.everyFileContent();
    ASSERT_NE(onDisk.find("visible"), std::string::npos) << "the scan does see stored texts";
    EXPECT_EQ(onDisk.find(kPlaintext), std::string::npos);
    // Closing moves bytes from the journal into the database, so the folder is searched a second
    // time.
    settings.close();
    EXPECT_EQ(folder.everyFileContent().find(kPlaintext), std::string::npos);
}

TEST_F(StoredSecrets, EmptyAndBinaryTextsRoundTrip) {
    // The length 3 keeps the leading zero byte, at which a plain literal would end. The default
    // passed below tells a stored empty secret from a missing one.
    const std::vector<std::string> secrets = {"", std::string("\0\xff\x01", 3), std::string(5000, 'x')};
    for (const auto& secret : secrets) {
        ASSERT_TRUE(settings.setSecret("k", secret));
        EXPECT_EQ(settings.getSecret("k", "default"), secret);
    }
}

TEST_F(StoredSecrets, DeviceKeyIsAnOwnerOnlyFileOf32Bytes) {
    ASSERT_TRUE(settings.setSecret("password", kPlaintext));
    struct stat status {};
    ASSERT_EQ(::stat(folder.file(StoredSettings::kDeviceKeyFile).c_str(), &status), 0);
    // The mask keeps the permission bits only. The file type is in the same field and is checked
    // separately below.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 32);
    EXPECT_TRUE(S_ISREG(status.st_mode));
}

// A value without the secret prefix counts as plain text and is returned unchanged, so it needs no
// key.
TEST_F(StoredSecrets, PlainValueWrittenBeforeEncryptionReadsAsIs) {
    settings.setString("password", "old plain");
    EXPECT_EQ(settings.getSecret("password", "default"), "old plain");
    EXPECT_EQ(settings.getSecret("missing", "default"), "default");
}

TEST_F(StoredSecrets, SealedValueThatDoesNotOpenReadsTheDefault) {
    ASSERT_TRUE(settings.setSecret("password", kPlaintext));
    const std::string sealed = settings.getString("password");
    std::string otherDevice;
    {
        // A second folder gets a device key of its own, so the same text is sealed here under a
        // key the fixture's settings do not have.
        TempFolder otherFolder;
        StoredSettings other;
        ASSERT_TRUE(other.open(otherFolder.path()));
        other.setSecret("password", kPlaintext);
        otherDevice = other.getString("password");
    }
    // Swaps one character for another base64 letter: 'A' becomes 'B', anything else becomes 'A'.
    // The text always changes yet still decodes, so the rejection must come from the decryption.
    auto flipped = [&](size_t at) {
        std::string text = sealed;
        text[at] = text[at] == 'A' ? 'B' : 'A';
        return text;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a ciphertext character changed", flipped(sealed.size() / 2 + 3)},
        {"a nonce character changed", flipped(StoredSettings::kSecretPrefix.size() + 1)},
        {"cut short", sealed.substr(0, sealed.size() - 8)},
        {"prefix only", std::string(StoredSettings::kSecretPrefix)},
        {"not base64", std::string(StoredSettings::kSecretPrefix) + "!!!!****"},
        {"another device's key", otherDevice},
    };
    for (const auto& [what, value] : cases) {
        SCOPED_TRACE(what);
        logged.clear();
        // `setString` stores the altered text as it is. `setSecret` would seal it again and the
        // case would test nothing.
        settings.setString("password", value);
        EXPECT_EQ(settings.getSecret("password", "default"), "default");
        EXPECT_TRUE(loggedAbout("does not decrypt"));
    }
}

// The device key exists but cannot be used: secrets are refused rather than written in the clear,
// a stale secret does not survive, and the key file is left for the user to inspect.
TEST_F(StoredSecrets, UnusableDeviceKeyStoresNothing) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> badKeys = {
        {"wrong size", [](const std::string& path) { std::ofstream(path) << "short"; }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const auto& [what, makeBadKey] : badKeys) {
        SCOPED_TRACE(what);
        TempFolder other;
        StoredSettings store;
        ASSERT_TRUE(store.open(other.path()));
        store.setString("password", "stale plain");
        const std::string keyPath = other.file(StoredSettings::kDeviceKeyFile);
        // `create_directory` throws when a file is already at the path, so this relies on `open()`
        // and `setString()` not having created the key yet.
        makeBadKey(keyPath);
        logged.clear();

        EXPECT_FALSE(store.setSecret("password", kPlaintext));
        EXPECT_EQ(store.getSecret("password", "default"), "default");
        EXPECT_TRUE(loggedAbout(keyPath));
        store.flush();
        EXPECT_EQ(other.everyFileContent().find(kPlaintext), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(keyPath));
        if (std::filesystem::is_regular_file(keyPath)) {
            // Still the five bytes of "short": the unusable key was neither replaced by a new one
            // nor extended to 32 bytes.
            EXPECT_EQ(std::filesystem::file_size(keyPath), 5u);
        }
    }
}

}  // namespace
}  // namespace engine
