/*
 * Exercises StoredSettings from plain reads and conversions up to crashes, concurrent processes
 * and damaged files. Tests that need a file use a TempFolder, often closing the settings and
 * reading them through a second object, so that values come from disk and not from memory. Crashes
 * are real: a forked child is killed with SIGKILL and the parent opens what it left. Where the
 * file may have suffered, SQLite's own integrity check runs on it through a separate connection.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/base/Diagnostics.h"
#include "engine/base/Log.h"
#include "engine/storage/StoredSettings.h"

namespace engine {
namespace {

// Runs `body` in a child process and returns its exit status (-1: it did not exit normally).
int inChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    // `_exit` skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be written a second time.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which the kill test relies on.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SQLite answers a single row "ok" for a sound file and one row per problem otherwise. The rows
// are joined, and a file that cannot be opened leaves the answer empty, so comparing with "ok"
// covers these outcomes.
std::string integrityOf(const std::string& databasePath) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string answer;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            // Any other value would make `sqlite3_exec` stop after this row.
            return 0;
        },
        &answer, nullptr);
    sqlite3_close(db);
    return answer;
}

TEST(StoredSettings, ReadsTheWrittenTypeAndDocumentedConversions) {
    struct Case {
        const char* what;
        std::function<void(StoredSettings&)> write;  // writes key "k"; empty: nothing stored
        std::optional<bool> asBool;                  // nullopt: reads the default
        std::optional<int> asInt;
        std::optional<std::string> asString;
    };
    // An empty optional means the stored text has no reading in that type. "120" is a number but
    // no bool, "1" is both, "12px" is neither, and "99999999999" is beyond int and gives the
    // default instead of a cut-off number.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}, {}},
        {"bool true", [](auto& s) { s.setBool("k", true); }, true, 1, "1"},
        {"bool false", [](auto& s) { s.setBool("k", false); }, false, 0, "0"},
        {"int", [](auto& s) { s.setInt("k", -42); }, true, -42, "-42"},
        {"int zero", [](auto& s) { s.setInt("k", 0); }, false, 0, "0"},
        {"text true", [](auto& s) { s.setString("k", "true"); }, true, {}, "true"},
        {"text false", [](auto& s) { s.setString("k", "false"); }, false, {}, "false"},
        {"text number", [](auto& s) { s.setString("k", "120"); }, {}, 120, "120"},
        {"text one", [](auto& s) { s.setString("k", "1"); }, true, 1, "1"},
        {"text trailing garbage", [](auto& s) { s.setString("k", "12px"); }, {}, {}, "12px"},
        {"text beyond int", [](auto& s) { s.setString("k", "99999999999"); }, {}, {}, "99999999999"},
        {"empty text", [](auto& s) { s.setString("k", ""); }, {}, {}, ""},
        {"Vietnamese text", [](auto& s) { s.setString("k", "Tài Xỉu"); }, {}, {}, "Tài Xỉu"},
        {"removed",
         [](auto& s) {
             s.setInt("k", 5);
             s.remove("k");
         },
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoredSettings settings;  // in memory: the conversions do not depend on the file
        // Calling an empty `std::function` throws, so the "nothing" case is skipped here.
        if (c.write) c.write(settings);
        // Bool is read with both defaults because one alone cannot tell a stored true from a
        // default of true. For "120" the two reads differ, which shows that the default came
        // through.
        EXPECT_EQ(settings.getBool("k", true), c.asBool.value_or(true));
        EXPECT_EQ(settings.getBool("k", false), c.asBool.value_or(false));
        EXPECT_EQ(settings.getInt("k", -7), c.asInt.value_or(-7));
        EXPECT_EQ(settings.getString("k", "<default>"), c.asString.value_or("<default>"));
    }
}

TEST(StoredSettings, KeysAndValuesAreDataNotSql) {
    StoredSettings settings;
    // Pasted into a statement, this key would close the string literal and drop the table. The
    // write and read of "other" show that the table is still there.
    const std::string key = "k'); DROP TABLE settings; --";
    // Seven bytes with both kinds of quote and a zero byte before the last letter, so a store that
    // stopped at the zero would lose the "d".
    const std::string value = std::string("a'b\"c\0d", 7);
    ASSERT_TRUE(settings.setString(key, value));
    ASSERT_TRUE(settings.setInt("other", 3));
    EXPECT_EQ(settings.getString(key), value);
    EXPECT_EQ(settings.getInt("other"), 3);
}

TEST(StoredSettings, WorksInMemoryWhenNeverOpened) {
    StoredSettings& settings = StoredSettings::instance();
    // The instance is shared by the whole process, so it is closed first in case something opened
    // it, and closed again at the end to leave no values behind.
    settings.close();
    EXPECT_FALSE(settings.isOpen());
    EXPECT_TRUE(settings.setBool("bSound", true));
    EXPECT_TRUE(settings.getBool("bSound"));
    EXPECT_TRUE(settings.setSecret("password", "pw"));
    EXPECT_EQ(settings.getSecret("password"), "pw");
    EXPECT_TRUE(settings.flush());
    settings.close();
    EXPECT_FALSE(settings.getBool("bSound")) << "close drops the in-memory values";
}

TEST(StoredSettings, ReopenKeepsValuesInANewNestedFolder) {
    TempFolder folder;
    // Neither "a" nor "b" exists yet, so `open()` has to create both levels.
    const std::string dataDir = folder.file("a/b");
    {
        StoredSettings settings;
        ASSERT_TRUE(settings.open(dataDir));
        EXPECT_TRUE(settings.isOpen());
        settings.setBool("bRemember", true);
        settings.setInt("totalLine", 25);
        settings.setString("username", "người chơi");
        settings.setSecret("password", "mật khẩu");
        EXPECT_TRUE(settings.flush());
        settings.close();
        EXPECT_FALSE(settings.isOpen());
        // A closed object works in memory and starts empty, hence the default 0. Opening the
        // folder again brings the 25 back.
        EXPECT_EQ(settings.getInt("totalLine"), 0) << "after close the file is no longer read";
        ASSERT_TRUE(settings.open(dataDir));
        EXPECT_EQ(settings.getInt("totalLine"), 25);
    }
    StoredSettings again;
    ASSERT_TRUE(again.open(dataDir));
    EXPECT_TRUE(again.getBool("bRemember"));
    EXPECT_EQ(again.getInt("totalLine"), 25);
    EXPECT_EQ(again.getString("username"), "người chơi");
    EXPECT_EQ(again.getSecret("password"), "mật khẩu");
}

// The mode of a file, or -1 when there is none.
int modeOf(const std::string& path) {
    struct stat status {};
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a comparison
    // with 0600 also fails if one of those is set.
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

// The process's umask for the life of the object.
class Umask {
public:
    // `umask()` sets the new mask and returns the old one in one call, as there is no call that
    // only reads it.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    // A copy would restore the old mask when it died, while the original was still meant to be in
    // force.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_previous;
};

TEST(StoredSettings, EveryFileOfTheSettingsIsOwnerOnlyWhateverTheUmask) {
    // The mask 0000 removes nothing, so modes that were too wide would show. The mask 0277 also
    // takes the owner's write bit: a file created with 0600 would end as 0400 and a folder with
    // 0700 as 0500, so asking for the right mode at creation is not enough.
    for (const mode_t mask : {0000, 0022, 0077, 0277}) {
        // Printed in decimal: 0022 appears as 18, 0077 as 63 and 0277 as 191.
        SCOPED_TRACE(mask);
        TempFolder folder;
        const std::string dataDir = folder.file("data");
        const std::string database = dataDir + "/" + StoredSettings::kDatabaseFile;
        // Set after the temporary folder was made, so that one keeps its usual mode, and before
        // `settings`, so the mask stays in force until the settings have closed.
        Umask umask(mask);
        StoredSettings settings;
        ASSERT_TRUE(settings.open(dataDir));
        ASSERT_TRUE(settings.setString("username", "an"));
        ASSERT_TRUE(settings.setSecret("password", "mk"));
        EXPECT_EQ(modeOf(dataDir), 0700);
        EXPECT_EQ(modeOf(database), 0600);
        // While the database is open its write-ahead journal and shared index exist beside it.
        EXPECT_EQ(modeOf(database + "-wal"), 0600);
        EXPECT_EQ(modeOf(database + "-shm"), 0600);
        EXPECT_EQ(modeOf(dataDir + "/" + StoredSettings::kDeviceKeyFile), 0600);
        // The rollback journal belongs to SQLite's other journal mode. One left here would mean
        // that the switch to write-ahead did not clean up.
        EXPECT_EQ(modeOf(database + "-journal"), -1);
        EXPECT_EQ(settings.getSecret("password"), "mk");
    }
}

TEST(StoredSettings, ADatabaseLeftReadableByOthersIsMadeOwnerOnly) {
    TempFolder folder;
    const std::string database = folder.file(StoredSettings::kDatabaseFile);
    {
        StoredSettings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        ASSERT_TRUE(settings.setString("username", "an"));
    }
    // Widens the mode while no connection is open, so the next `open()` meets an existing file and
    // cannot rely on creation modes.
    ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
    StoredSettings settings;
    ASSERT_TRUE(settings.open(folder.path()));
    EXPECT_EQ(modeOf(database), 0600);
    EXPECT_EQ(settings.getString("username"), "an");
}

TEST(StoredSettings, FolderThatCannotBeCreatedFallsBackToMemory) {
    TempFolder folder;
    { std::ofstream(folder.file("plain-file")) << "x"; }
    StoredSettings settings;
    // "plain-file" is a regular file, so no folder can be made below it, whatever rights the test
    // runs with.
    EXPECT_FALSE(settings.open(folder.file("plain-file/data")));
    EXPECT_FALSE(settings.open(""));
    EXPECT_FALSE(settings.isOpen());
    EXPECT_TRUE(settings.setInt("k", 1));
    EXPECT_EQ(settings.getInt("k"), 1);
}

// A crash is a process that ends without closing anything; every set that returned must be there.
TEST(StoredSettings, SetsSurviveAProcessKilledWithoutClosing) {
    TempFolder folder;
    // The exit codes 1 to 3 name the step that failed. Code 4 is never returned, since SIGKILL
    // cannot be caught and the child ends on the line before.
    int status = inChild([&] {
        StoredSettings settings;
        if (!settings.open(folder.path())) return 1;
        for (int i = 0; i < 50; ++i) {
            VANTOR_NO_BOGUS_RESTRICT_BEGIN
            if (!settings.setInt("n" + std::to_string(i), i)) return 2;
            VANTOR_NO_BOGUS_RESTRICT_END
        }
        if (!settings.setSecret("password", "p")) return 3;
        ::kill(::getpid(), SIGKILL);
        return 4;
    });
    EXPECT_EQ(status, -1) << "the child should have been killed";

    StoredSettings settings;
    ASSERT_TRUE(settings.open(folder.path()));
    // The default -1 is never written, so a lost "n0" cannot pass for its stored 0.
    VANTOR_NO_BOGUS_RESTRICT_BEGIN
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(settings.getInt("n" + std::to_string(i), -1), i);
    VANTOR_NO_BOGUS_RESTRICT_END
    EXPECT_EQ(settings.getSecret("password"), "p");
}

// Two processes start on an empty folder at the same moment: both create the database, switch it
// to the journal and create the device key; then both write. Nothing is lost and the file is sound.
TEST(StoredSettings, TwoProcessesWritingOneFolderAtOnce) {
    TempFolder folder;
    constexpr int kWrites = 150;
    // A starting gun: each writer blocks on reading one byte from this pipe before it touches the
    // folder, so both reach `open()` at nearly the same time.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Runs in both processes. Its return value becomes the child's exit status, so each step has
    // its own number to tell where a run failed. The settings are local and are closed on return,
    // before the child calls `_exit`.
    auto writer = [&](const std::string& who) {
        char byte;
        if (::read(go[0], &byte, 1) != 1) return 10;
        StoredSettings settings;
        if (!settings.open(folder.path())) return 11;
        if (!settings.setSecret(who + "/secret", "secret of " + who)) return 12;
        for (int i = 0; i < kWrites; ++i) {
            if (!settings.setInt(who + "/" + std::to_string(i), i)) return 13;
            if (!settings.setString("shared", who)) return 14;
        }
        return settings.flush() ? 0 : 15;
    };

    pid_t child = ::fork();
    if (child == 0) ::_exit(writer("child"));
    const char bytes[2] = {1, 1};
    // One byte for each process. It must be sent before the parent calls `writer` itself, or the
    // parent would wait for its own signal.
    ASSERT_EQ(::write(go[1], bytes, 2), 2);
    const int parentResult = writer("parent");
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parentResult, 0);

    StoredSettings settings;
    ASSERT_TRUE(settings.open(folder.path()));
    for (const std::string who : {"child", "parent"}) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(settings.getInt(who + "/" + std::to_string(i), -1), i);
        // Each process sealed its secret with the device key it had loaded. Had one replaced the
        // other's key file, the secret sealed under the lost key would not open here.
        EXPECT_EQ(settings.getSecret(who + "/secret"), "secret of " + who) << "both used one device key";
    }
    // Both write this key over and over, so either name may be last, but a mixture or an empty
    // text may not.
    const std::string shared = settings.getString("shared");
    EXPECT_TRUE(shared == "child" || shared == "parent") << shared;
    settings.close();
    EXPECT_EQ(integrityOf(folder.file(StoredSettings::kDatabaseFile)), "ok");
}

// Written behind, every kind of write reads back at once, in the order made, and reaches the file:
// another connection sees it after flush(), and so does a reopened folder.
TEST(StoredSettings, WritesBehindReadBackAtOnceAndReachTheFileInOrder) {
    TempFolder folder;
    StoredSettings settings;
    ASSERT_TRUE(settings.open(folder.path()));
    // Written before writing behind is turned on, so the row is already in the file and the queued
    // `remove` has to hide it from readers until it is carried out.
    ASSERT_TRUE(settings.setString("removed", "before"));
    settings.setWritingBehind(true);
    EXPECT_TRUE(settings.setInt("count", 1));
    // Two writes of one key in a row: a queue that lost their order could leave 1 in the file.
    EXPECT_TRUE(settings.setInt("count", 2));
    EXPECT_TRUE(settings.setBool("sound", true));
    EXPECT_TRUE(settings.setString("text", "Xin chào"));
    EXPECT_TRUE(settings.remove("removed"));
    EXPECT_TRUE(settings.setSecret("password", "matkhau1"));

    auto expectAll = [](StoredSettings& reader, const char* who) {
        SCOPED_TRACE(who);
        EXPECT_EQ(reader.getInt("count"), 2);
        // Values still in the queue must convert between types just as stored ones do.
        EXPECT_EQ(reader.getString("count"), "2");
        EXPECT_TRUE(reader.getBool("sound"));
        EXPECT_EQ(reader.getString("text"), "Xin chào");
        EXPECT_EQ(reader.getString("removed", "gone"), "gone");
        EXPECT_EQ(reader.getSecret("password"), "matkhau1");
    };
    // Before any flush, so these reads must be right even for writes that have not reached the
    // file.
    expectAll(settings, "queued");
    ASSERT_TRUE(settings.flush());
    StoredSettings other;
    ASSERT_TRUE(other.open(folder.path()));
    expectAll(other, "another connection after flush");
    other.close();
    settings.close();
    // Goes to the in-memory store and is dropped by the next `open()`, which is why the reopened
    // settings must still read 2.
    EXPECT_TRUE(settings.setInt("count", 3)) << "after close: in memory, at once";
    ASSERT_TRUE(settings.open(folder.path()));
    expectAll(settings, "reopened");
    settings.close();
    EXPECT_EQ(integrityOf(folder.file(StoredSettings::kDatabaseFile)), "ok");
}

// A process killed while its writes are behind leaves a sound file holding the writes it queued up to
// some point, in order, and none after it: rounds of writes over keys k0..kN (round g writes g in
// each) read back as g+1 in k0..kj and g in the rest, whatever moment the kill came at.
TEST(StoredSettings, AProcessKilledWhileWritingBehindLeavesWholeBatches) {
    constexpr int kKeys = 40;
    // Padding that makes a round of 40 values about 160 KB, so writing takes a while and the kill
    // has a chance to land in the middle of it.
    const std::string large(4096, 'v');
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TempFolder folder;
        int ready[2];
        // Tells the parent when the child has got far enough to be killed.
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        if (child == 0) {
            StoredSettings settings;
            if (!settings.open(folder.path())) ::_exit(1);
            // Round 0 is written before writing behind is turned on, so each key exists in the
            // file however early the kill comes.
            for (int i = 0; i < kKeys; ++i)
                settings.setString("k" + std::to_string(i), "0" + large);
            settings.setWritingBehind(true);
            // Has no end of its own: the child keeps writing until it is killed.
            for (int generation = 1;; ++generation) {
                for (int i = 0; i < kKeys; ++i)
                    settings.setString("k" + std::to_string(i), std::to_string(generation) + large);
                // Reports after round 1 in the first run, round 2 in the next and so on, to catch
                // the queue at different stages. The child writes on while the parent reacts.
                if (generation == 1 + run) {
                    const char byte = 1;
                    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
                }
            }
        }
        ::close(ready[1]);
        // The parent has closed its writing end, so if the child dies early the read returns 0 and
        // the check fails instead of hanging.
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        StoredSettings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        std::vector<int> generations;
        for (int i = 0; i < kKeys; ++i) {
            const std::string value = settings.getString("k" + std::to_string(i));
            ASSERT_GT(value.size(), large.size());
            ASSERT_EQ(value.substr(value.size() - large.size()), large);
            // What stands before the 4096 padding bytes is the round number: "3vvv..." gives 3.
            // The size check above makes sure at least one character is left, as `stoi` throws on
            // an empty text.
            generations.push_back(std::stoi(value.substr(0, value.size() - large.size())));
        }
        // The last key is written last in a round, so it holds the oldest round found. With 3
        // here, k0 to k9 at 4 and the rest at 3 is a clean cut in the queue, while k9 at 3 before
        // k10 at 4 would mean that a later write overtook an earlier one.
        const int last = generations.back();
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_TRUE(generations[i] == last || generations[i] == last + 1) << "k" << i;
            if (i > 0) {
                EXPECT_LE(generations[i], generations[i - 1]) << "k" << i << " written before k" << i - 1;
            }
        }
        settings.close();
        EXPECT_EQ(integrityOf(folder.file(StoredSettings::kDatabaseFile)), "ok");
    }
}

// ---- A damaged database ------------------------------------------------------------------------

std::string bytesOf(const std::string& path) {
    // A missing file reads as an empty text, so callers have to check the content or size
    // themselves.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are written
    // out when the function returns. Truncation keeps a shorter text from leaving the old tail
    // behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files of the folder whose name starts with `prefix`.
std::vector<std::string> filesStartingWith(const TempFolder& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that does not scan the whole name.
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

// Each case fills a database, closes it, damages its bytes and opens the folder again. It then
// checks the log line, the file put aside, the rows that survived and finally a further launch.
TEST(StoredSettings, ADamagedDatabaseGoesAsideAndAFreshOneKeepsWhatStillReads) {
    constexpr const char* kPassword = "mật khẩu 81!";
    constexpr int kRows = 200;
    // Row 27 is 300 times 'b' followed by "27". The number makes each value unique, so a text
    // returned under the wrong key is noticed.
    auto rowValue = [](int i) {
        return std::string(300, static_cast<char>('a' + i % 26)) + std::to_string(i);
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string& bytes)> damage;
        bool rowsRecovered;  // some, the remembered password among them; else none
    } cases[] = {
        {"another kind of file",
         [](const std::string&) { return std::string("GIF89a this is no database\n"); }, false},
        {"cut short", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }, true},
        // As a disk loses whole blocks: from a page boundary on (the page size is at offset 16).
        {"its second half overwritten",
         [](const std::string& bytes) {
             // The size is stored high byte first: 0x10 0x00 gives 16 << 8 | 0 = 4096. The casts
             // to an unsigned byte keep a high bit from turning into a negative number.
             const size_t pageSize = static_cast<uint8_t>(bytes[16]) << 8 | static_cast<uint8_t>(bytes[17]);
             std::string damaged = bytes;
             // Dividing and multiplying by the page size rounds the middle down to a page start.
             // With 19 pages of 4096 bytes the half is 38912, and the overwriting starts at 36864,
             // the tenth page.
             for (size_t i = bytes.size() / 2 / pageSize * pageSize; i < bytes.size(); ++i)
                 damaged[i] = static_cast<char>(i * 7);
             return damaged;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string database = folder.file(StoredSettings::kDatabaseFile);
        {
            StoredSettings settings;
            ASSERT_TRUE(settings.open(folder.path()));
            // First in key order, so that it sits where the file begins.
            ASSERT_TRUE(settings.setSecret("a.password", kPassword));
            // Starting at 1000 gives all keys the same length, so their text order is also their
            // number order, after "a.password".
            for (int i = 0; i < kRows; ++i)
                ASSERT_TRUE(settings.setString("row" + std::to_string(1000 + i), rowValue(i)));
        }
        // Kept for comparison: the sealed password can only be read after the repair if this key
        // file is left as it was.
        const std::string key = bytesOf(folder.file(StoredSettings::kDeviceKeyFile));
        ASSERT_EQ(key.size(), 32u);
        const std::string damaged = c.damage(bytesOf(database));
        writeBytes(database, damaged);

        std::vector<std::string> logged;
        LogSink previous = setLogSink([&](const std::string& line) { logged.push_back(line); });
        StoredSettings settings;
        // The result is kept and asserted only after the old sink is back. A failing assertion
        // here would leave the test with the sink still pointing at the local `logged`.
        const bool opened = settings.open(folder.path());
        setLogSink(std::move(previous));
        ASSERT_TRUE(opened);
        EXPECT_TRUE(settings.isOpen());
        // The whole repair is reported in one line, which has to carry the new file name and the
        // number of settings saved.
        ASSERT_EQ(logged.size(), 1u) << logged.front();
        EXPECT_NE(logged[0].find("damaged"), std::string::npos) << logged[0];

        // Aside under a dated name, byte for byte; the device key untouched.
        const auto aside = filesStartingWith(folder, "settings.db.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(settings\.db\.damaged-\d{8}-\d{6})")))
            << aside[0];
        EXPECT_NE(logged[0].find(aside[0]), std::string::npos) << logged[0];
        EXPECT_EQ(bytesOf(folder.file(aside[0])), damaged);
        EXPECT_EQ(bytesOf(folder.file(StoredSettings::kDeviceKeyFile)), key);
        EXPECT_EQ(integrityOf(database), "ok");

        // Each row reads as it was or not at all.
        int recovered = 0;
        for (int i = 0; i < kRows; ++i) {
            // "gone" cannot be a stored value, as those begin with 300 equal letters.
            const std::string value = settings.getString("row" + std::to_string(1000 + i), "gone");
            if (value == "gone") continue;
            EXPECT_EQ(value, rowValue(i)) << i;
            ++recovered;
        }
        if (c.rowsRecovered) {
            EXPECT_GT(recovered, 0);
            // Some rows must be missing, or the damage would not have touched any and the case
            // would prove nothing.
            EXPECT_LT(recovered, kRows);
            EXPECT_EQ(settings.getSecret("a.password"), kPassword);
            // The password was recovered too but is not counted in the loop: 120 rows found must
            // be logged as "121 settings".
            EXPECT_NE(logged[0].find(std::to_string(recovered + 1) + " settings"), std::string::npos)
                << logged[0];
        } else {
            EXPECT_EQ(recovered, 0);
            EXPECT_EQ(settings.getSecret("a.password", "none"), "none");
        }

        // Settings are stored again: the next launch reads them, and finds nothing to put aside.
        ASSERT_TRUE(settings.setInt("totalLine", 20));
        settings.close();
        StoredSettings next;
        std::vector<std::string> nextLogged;
        previous = setLogSink([&](const std::string& line) { nextLogged.push_back(line); });
        ASSERT_TRUE(next.open(folder.path()));
        setLogSink(std::move(previous));
        EXPECT_TRUE(nextLogged.empty()) << nextLogged.front();
        EXPECT_EQ(next.getInt("totalLine"), 20);
        // Still the one file from the first repair, so the fresh database was accepted as sound.
        EXPECT_EQ(filesStartingWith(folder, "settings.db.damaged-").size(), 1u);
    }
}

}  // namespace
}  // namespace engine
