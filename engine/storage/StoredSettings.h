// The device's persistent key-value settings: one SQLite database in the data folder, plus secrets
// encrypted at rest under a device key kept beside it. A folder it creates, and every file it keeps
// there (database, journals, key), are owner-only whatever the umask.
//
// Until open() succeeds (and after close()) the settings live in a private in-memory database, so
// callers never need to check; those values are dropped when a folder is opened.
//
// Durability: every set is its own transaction, committed with synchronous writes to the WAL before
// it returns, so neither a crash of the process nor of the device loses a set that returned true.
// Another process may use the same folder at the same time; it waits for the other's writes.
//
// Values keep the type they were written with. A getter of another type converts where the value
// reads unambiguously, otherwise it returns its default:
//   getBool   integer: non-zero;  text: "1"/"true" and "0"/"false", anything else the default
//   getInt    integer: the value if it fits an int;  text: a whole decimal number that fits an int
//   getString integer: its decimal text (a bool reads "1" or "0");  text: as stored
// Thread-safe, though the system uses it from the main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

class StoredSettings {
public:
    // The settings of the process.
    static StoredSettings& instance();

    // Separate instances serve tests and tools that need a second connection to one folder.
    StoredSettings();
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // Creates the folder if needed and opens (or creates) the database in it, closing what was open.
    // On failure the reason is logged, false returned and the settings stay in memory.
    bool open(const std::string& dataDir);
    void close();
    // True while a data folder is open (not the in-memory fallback).
    bool isOpen() const;

    bool getBool(std::string_view key, bool defaultValue = false);
    int getInt(std::string_view key, int defaultValue = 0);
    std::string getString(std::string_view key, std::string_view defaultValue = {});

    // Each returns false (and logs why) when the value could not be written.
    bool setBool(std::string_view key, bool value);
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    bool remove(std::string_view key);

    // Stores the text encrypted under the device key, as "sb1:" + base64(nonce | ciphertext). When
    // the device key is unusable nothing is stored, any previous value of the key is removed, and
    // false is returned: a secret is never written in the clear.
    bool setSecret(std::string_view key, std::string_view plaintext);
    // Decrypts a value written by setSecret. A value without the prefix (stored before secrets were
    // encrypted) is returned as it is; one with the prefix that does not decrypt reads the default.
    std::string getSecret(std::string_view key, std::string_view defaultValue = {});

    // Moves the journal into the database file and syncs the folder. Every set is already durable
    // when it returns; this keeps the journal short and is the point where the system says "saved".
    bool flush();

    // The file names inside the data folder.
    static constexpr const char* kDatabaseFile = "settings.db";
    static constexpr const char* kDeviceKeyFile = "device.key";
    static constexpr std::string_view kSecretPrefix = "sb1:";

private:
    struct Stored;
    using DeviceKey = std::array<unsigned char, 32>;

    sqlite3* database();  // the open one, or the in-memory fallback (created on first use)
    bool openConnection(const std::string& path);
    void closeConnection();
    std::optional<Stored> read(std::string_view key);
    bool writeInteger(std::string_view key, int64_t value);
    bool writeText(std::string_view key, std::string_view value);
    bool eraseKey(std::string_view key);
    const DeviceKey* deviceKey();

    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::string m_dataDir;  // empty: in memory
    // Loaded on the first secret after open; a failure is remembered so that it is logged once.
    std::unique_ptr<DeviceKey> m_deviceKey;
    bool m_deviceKeyTried = false;
};

}  // namespace engine
