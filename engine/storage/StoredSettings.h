// The device's persistent key-value settings: one SQLite database in the data folder, plus secrets
// encrypted at rest under a device key kept beside it. A folder it creates, and every file it keeps
// there (database, journals, key), are owner-only whatever the umask.
//
// Until open() succeeds (and after close()) the settings live in a private in-memory database, so
// callers never need to check; those values are dropped when a folder is opened.
//
// A database that SQLite finds damaged at open() (cut short, overwritten, a file of another kind)
// is moved aside as "settings.db.damaged-YYYYMMDD-HHMMSS" (UTC) with its journals, a fresh one is
// made in its place, and every row of the damaged one that still reads is copied into it; one log
// line tells. The device key stays, so a secret whose row still reads still opens.
//
// Durability: every set is its own transaction, committed with synchronous writes to the WAL before
// it returns, so neither a crash of the process nor of the device loses a set that returned true.
// Another process may use the same folder at the same time; it waits for the other's writes.
//
// Writing behind (setWritingBehind(true), for a caller that must not wait for the disk, such as a
// frame loop): a set, remove or secret returns as soon as it is queued, and reads see it at once; a
// thread of the settings commits what is queued, in order, one transaction (one sync) per batch.
// A crash then loses at most the sets of the batch not yet committed, never the file nor a part of a
// batch. flush() and close() wait until the queue is committed; a failed commit is logged.
//
// Values keep the type they were written with. A getter of another type converts where the value
// reads unambiguously, otherwise it returns its default:
//   getBool   integer: non-zero;  text: "1"/"true" and "0"/"false", anything else the default
//   getInt    integer: the value if it fits an int;  text: a whole decimal number that fits an int
//   getString integer: its decimal text (a bool reads "1" or "0");  text: as stored
// Thread-safe, though the system uses it from the main thread only.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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

    // Starts or stops writing behind (see above) for the open folder; stopping waits until what is
    // queued is committed. In memory, and after close(), sets are written at once.
    void setWritingBehind(bool on);

    // Moves the journal into the database file and syncs the folder. Every set is already durable
    // when it returns; this keeps the journal short and is the point where the system says "saved".
    bool flush();

    // The file names inside the data folder.
    static constexpr const char* kDatabaseFile = "settings.db";
    static constexpr const char* kDeviceKeyFile = "device.key";
    static constexpr std::string_view kSecretPrefix = "sb1:";

private:
    struct Stored;
    struct Queued;
    using DeviceKey = std::array<unsigned char, 32>;

    sqlite3* database();  // the open one, or the in-memory fallback (created on first use)
    bool openConnection(const std::string& path);
    void closeConnection();
    std::optional<Stored> read(std::string_view key);
    bool writeInteger(std::string_view key, int64_t value);
    bool writeText(std::string_view key, std::string_view value);
    bool eraseKey(std::string_view key);
    const DeviceKey* deviceKey();
    // The value of a key: the last queued one, otherwise the database's. Takes the locks itself.
    std::optional<Stored> lookup(std::string_view key);
    // Writes at once (under m_mutex) or queues; `value` empty removes the key.
    bool store(std::string_view key, std::optional<Stored> value);
    bool writeNow(std::string_view key, const std::optional<Stored>& value);
    void writeBehindLoop();
    // Waits until the queue is committed and, with `stop`, ends the writing thread.
    void drainQueue(bool stop);

    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::string m_dataDir;  // empty: in memory
    // Loaded on the first secret after open; a failure is remembered so that it is logged once.
    std::unique_ptr<DeviceKey> m_deviceKey;
    bool m_deviceKeyTried = false;

    // Writing behind: the queue (oldest first; the first m_committing entries are being committed)
    // and its thread. Lock order: m_writerMutex, m_mutex, m_queueMutex.
    std::mutex m_writerMutex;  // starting and joining m_writer
    std::thread m_writer;
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<Queued> m_queue;
    size_t m_committing = 0;
    bool m_writingBehind = false;  // sets are queued
};

}  // namespace engine
