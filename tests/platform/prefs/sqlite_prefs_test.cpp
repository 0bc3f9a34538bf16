/*
 * Exercises a persistent key/value store through real files, with a temporary folder for each
 * test. Entries are written, the store is closed, and a second Open reads them back, so a check
 * sees what reached the disk and not what an object still held in memory. The damage tests spoil
 * the file between those two steps, then compare the copy moved aside, the surviving entries and
 * the log with what was there before. The last tests fork a child, kill it with SIGKILL in the
 * middle of its work and check the file from the parent.
 */
#include "platform/prefs/sqlite_prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/log.h"

namespace apex {
namespace {
namespace fs = std::filesystem;

std::string Key(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

class SqlitePrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "apex-prefs-XXXXXX").string();
        // mkdtemp replaces the six X characters inside tmpl's own buffer, so the real folder name
        // exists only after this call and dir must be copied afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/prefs.sqlite";
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Lists the files set aside in the test folder. rfind with position 0 is a prefix test, so the
    // live prefs.sqlite and its -wal file are not counted. Directory order is unspecified, so
    // callers check that there is exactly one copy before they use the first.
    std::vector<std::string> DamagedCopies() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0) out.push_back(e.path().string());
        return out;
    }
    // Reads the whole file as raw bytes for exact comparison. A file that cannot be opened gives
    // an empty string, not an error.
    static std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir, path;
};

TEST_F(SqlitePrefsTest, ValuesKeepTheirTypeAcrossReopen) {
    {
        // The block ends this store's life before the reopen below, so the later checks depend on
        // the file.
        auto p = SqlitePrefs::Open(path);
        EXPECT_TRUE(p->damagedMovedTo().empty());
        p->SetInt("i", -123456);
        p->SetFloat("f", 62.5f);
        p->SetFloat("whole", 3.f);  // a float that looks like an integer stays a float
        // One third has no exact binary form, so the exact comparison after the reopen fails if
        // any bit of the float is lost, for example by storing it as short decimal text.
        p->SetFloat("third", 1.f / 3.f);
        p->SetString("s", "héllo 世界");
        // Quotes, a semicolon and a comment mark appear in a value here and in a key on the next
        // line; pasted unescaped into a statement, either would end the string early.
        p->SetString("quote", "it's \"quoted\"; DROP TABLE prefs; --");
        p->SetString("it's a key; --", "x");
        p->SetString("empty", "");
        // The second write under the same key must replace the type along with the value.
        p->SetInt("over", 1);
        p->SetString("over", "now text");
        p->SetInt("gone", 5);
        p->DeleteKey("gone");
    }
    auto p = SqlitePrefs::Open(path);
    EXPECT_EQ(p->GetInt("i"), -123456);
    EXPECT_EQ(p->GetFloat("f"), 62.5f);
    EXPECT_EQ(p->GetFloat("third"), 1.f / 3.f);
    ASSERT_TRUE(p->Get("whole"));
    EXPECT_TRUE(std::holds_alternative<float>(*p->Get("whole")));
    EXPECT_EQ(p->GetInt("whole", -1), -1);  // a float is not read as an integer
    EXPECT_EQ(p->GetString("s"), "héllo 世界");
    EXPECT_EQ(p->GetString("quote"), "it's \"quoted\"; DROP TABLE prefs; --");
    EXPECT_EQ(p->GetString("it's a key; --"), "x");
    EXPECT_TRUE(p->HasKey("empty"));
    EXPECT_EQ(p->GetString("over"), "now text");
    EXPECT_FALSE(p->HasKey("gone"));
    // The key exists but holds an integer, so asking for a string gives the caller's default and
    // no converted "-123456".
    EXPECT_EQ(p->GetString("i", "def"), "def");
    EXPECT_EQ(p->failedWrites(), 0);
    p->DeleteAll();
    // Closes the store first, so the next Open shows that DeleteAll reached the file.
    p.reset();
    EXPECT_FALSE(SqlitePrefs::Open(path)->HasKey("i"));
}

TEST_F(SqlitePrefsTest, SaveCheckpointsTheLogIntoTheFile) {
    auto p = SqlitePrefs::Open(path);
    for (int i = 0; i < 50; ++i) p->SetInt(Key("k", i), i);
    // The log must hold something before Save, or finding it empty afterwards would prove nothing.
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    p->Save();
    EXPECT_EQ(fs::file_size(path + "-wal"), 0u);
    // The main file alone now holds everything.
    fs::copy_file(path, dir + "/copy.sqlite");
    // Only the main file was copied, without its -wal, so k49 can be found here only if Save moved
    // it across.
    auto copy = SqlitePrefs::Open(dir + "/copy.sqlite");
    EXPECT_EQ(copy->GetInt("k49"), 49);
}

TEST_F(SqlitePrefsTest, DamagedFilesAreMovedAsideNeverOverwritten) {
    struct Case {
        const char* what;
        // Leaves a damaged file at the given path, with no store still open on it.
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const std::string& p) { std::ofstream(p) << std::string(5000, 'x'); }},
        {"truncated database",
         [](const std::string& p) {
             {
                 auto s = SqlitePrefs::Open(p);
                 for (int i = 0; i < 400; ++i) s->SetString(Key("key", i), std::string(100, 'v'));
                 s->Save();
             }
             // The 400 values of 100 characters take at least 40,000 bytes, so a cut to 6000
             // leaves the start of the database and drops most of its content.
             fs::resize_file(p, 6000);
         }},
        {"scribbled pages",
         [](const std::string& p) {
             {
                 auto s = SqlitePrefs::Open(p);
                 for (int i = 0; i < 400; ++i) s->SetString(Key("key", i), std::string(100, 'v'));
                 s->Save();
             }
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites bytes 4106 to 7105. The database header at the very start stays intact,
             // so the damage lies deeper than a check of the header would reach.
             f.seekp(4096 + 10);
             std::string junk(3000, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder between cases, so the single copy counted below belongs to this case.
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        c.make(path);
        // Taken before Open, which moves the file away; the copy must match these bytes exactly.
        const std::string before = Read(path);
        auto p = SqlitePrefs::Open(path);
        auto copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(p->damagedMovedTo(), copies[0]);
        EXPECT_EQ(Read(copies[0]), before);
        // A fresh, working store replaces it.
        EXPECT_FALSE(p->HasKey("key1"));
        p->SetInt("new", 1);
        p.reset();
        EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("new"), 1);
        // Still one copy after another Open: the replacement store is not itself taken for
        // damaged.
        EXPECT_EQ(DamagedCopies().size(), 1u);
    }
}

TEST_F(SqlitePrefsTest, AStoreThatCannotBeOpenedFailsAndCreatesNothing) {
    // A regular file stands where a folder is needed, so no database can be created beneath it.
    std::ofstream(dir + "/file") << "a file, not a folder";
    EXPECT_THROW(SqlitePrefs::Open(dir + "/file/prefs.sqlite"), PrefsOpenError);
    EXPECT_THROW(SqlitePrefs::Open(dir + "/missing/folder/prefs.sqlite"), PrefsOpenError);
    // Open must not create missing parent folders on its way to failing.
    EXPECT_FALSE(fs::exists(dir + "/missing"));
    // A folder where the database should be is not "damaged": it is left alone.
    fs::create_directory(path);
    EXPECT_THROW(SqlitePrefs::Open(path), PrefsOpenError);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(DamagedCopies().empty());
}

// Writes straight to the file, as an old build, an editor or a damaged disk would.
void Raw(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // msg stays null on success, and streaming a null char pointer is avoided by the fallback to
    // an empty string.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    // SQLite normally folds the log back into the main file when the last connection closes, so
    // the change is there for the test to read as plain bytes.
    sqlite3_close(db);
}
// Replaces one byte at a zero-based offset. Opening for both input and output keeps the rest of
// the file, where output alone would truncate it.
void PokeByte(const std::string& path, long at, char value) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.put(value);
}

// One bad entry or a header byte the library rejects costs that entry, never the profile.
TEST_F(SqlitePrefsTest, DamageKeepsEveryReadableEntry) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        const char* lost;  // the key that falls back to its default, if any
    };
    // The integer is 2 to the power 40, far above the 32-bit maximum of 2147483647, and 1e300 fits
    // SQLite's double but not a float, which ends near 3.4e38. The two header cases leave the rows
    // untouched, so they name no lost key.
    const std::vector<Case> cases = {
        {"NULL value", [](const std::string& p) { Raw(p, "UPDATE prefs SET value = NULL WHERE key = 'best'"); }, "best"},
        {"BLOB value", [](const std::string& p) { Raw(p, "UPDATE prefs SET value = x'00ff' WHERE key = 'best'"); }, "best"},
        {"integer beyond 32 bits", [](const std::string& p) { Raw(p, "UPDATE prefs SET value = 1099511627776 WHERE key = 'best'"); }, "best"},
        {"float beyond float range", [](const std::string& p) { Raw(p, "UPDATE prefs SET value = 1e300 WHERE key = 'best'"); }, "best"},
        {"header write version 3", [](const std::string& p) { PokeByte(p, 18, 3); }, nullptr},
        {"header write version 6", [](const std::string& p) { PokeByte(p, 18, 6); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        {
            auto s = SqlitePrefs::Open(path);
            s->SetInt("coins", 12345);
            s->SetString("car", "Hornet");
            s->SetFloat("volume", 0.25f);
            s->SetFloat("best", 61.5f);
            s->Save();
        }
        c.damage(path);
        const std::string before = Read(path);
        // Drops earlier messages, so the search below can match only what this Open logged.
        Log::ClearRecent();
        auto p = SqlitePrefs::Open(path);
        auto copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(p->damagedMovedTo(), copies[0]);
        EXPECT_EQ(Read(copies[0]), before);
        EXPECT_EQ(p->GetInt("coins"), 12345);
        EXPECT_EQ(p->GetString("car"), "Hornet");
        EXPECT_EQ(p->GetFloat("volume"), 0.25f);
        if (c.lost) {
            EXPECT_FALSE(p->HasKey(c.lost));
            EXPECT_TRUE(Log::Contains(std::string("entry ") + c.lost + " (")) << "the log names the key";
        } else {
            EXPECT_EQ(p->GetFloat("best"), 61.5f);
        }
        // The new store takes writes and is clean the next time.
        p->SetInt("coins", 1);
        p.reset();
        // coins must now be 1 and not 12345: a later start reads the new store and does not carry
        // the old entries over again.
        auto again = SqlitePrefs::Open(path);
        EXPECT_TRUE(again->damagedMovedTo().empty());
        EXPECT_EQ(again->GetInt("coins"), 1);
        EXPECT_EQ(again->GetString("car"), "Hornet");
        EXPECT_EQ(DamagedCopies().size(), 1u);
    }
}

TEST_F(SqlitePrefsTest, ADroppedTableIsReportedAsDamage) {
    // The temporary store is destroyed at the end of this statement, so it is closed before the
    // table is dropped.
    SqlitePrefs::Open(path)->SetInt("coins", 5);
    Raw(path, "DROP TABLE prefs");
    Log::ClearRecent();
    auto p = SqlitePrefs::Open(path);
    EXPECT_TRUE(Log::Contains("is damaged: its table of entries is missing"));
    EXPECT_FALSE(p->HasKey("coins"));
    p->SetInt("coins", 6);
    p.reset();
    // The first recovery logged the word "damaged", so without this the negative check below would
    // fail on the old message.
    Log::ClearRecent();
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("coins"), 6);
    EXPECT_FALSE(Log::Contains("damaged"));
    // A brand-new file is not damage.
    Log::ClearRecent();
    SqlitePrefs::Open(dir + "/new.sqlite");
    EXPECT_FALSE(Log::Contains("damaged"));
}

TEST_F(SqlitePrefsTest, NonFiniteFloatsAreRefusedAndThePreviousValueKept) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        auto p = SqlitePrefs::Open(path);
        p->SetFloat("best", 61.5f);
        Log::ClearRecent();
        p->SetFloat("best", bad);
        EXPECT_TRUE(Log::Contains("refused to store"));
        EXPECT_EQ(p->GetFloat("best"), 61.5f);
        p.reset();
        // SQLite turns a NaN into NULL, which an earlier test shows being treated as damage, so a
        // NaN that slipped through would appear here as a file moved aside.
        auto reopened = SqlitePrefs::Open(path);
        EXPECT_TRUE(reopened->damagedMovedTo().empty());
        EXPECT_EQ(reopened->GetFloat("best"), 61.5f);
    }
    // The in-memory store must follow the same rule, though it has no file.
    MemoryPrefs m;
    m.SetFloat("x", 1.f);
    m.SetFloat("x", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m.GetFloat("x"), 1.f);
}

// Killed while carrying the entries of a damaged store over: the next start still has them.
TEST_F(SqlitePrefsTest, KilledDuringRecoveryLosesNoReadableEntry) {
    std::mt19937 rng(std::random_device{}());
    // Each round draws a new delay of up to 40 ms, so the kill can land before, during or after
    // the recovery.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        {
            auto s = SqlitePrefs::Open(path);
            for (int i = 0; i < 3000; ++i) s->SetInt(Key("k", i), i);
            s->Save();
        }
        // One unreadable entry is enough to send the next Open through recovery with the other
        // 2999 to carry over.
        Raw(path, "UPDATE prefs SET value = NULL WHERE key = 'k7'");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetStderr(false);
            SqlitePrefs::Open(path);
            // _exit skips the exit handlers and the test framework's state inherited from the
            // parent.
            _exit(0);
        }
        usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so two processes never work on the file at once.
        // The status is not checked, because a child that finished before the kill is also a valid
        // round.
        waitpid(pid, &status, 0);
        auto p = SqlitePrefs::Open(path);
        for (int i = 0; i < 3000; ++i)
            if (i != 7) {
                // The default of -1 is outside the stored range of 0 to 2999, so a missing entry
                // cannot pass for a real one.
                ASSERT_EQ(p->GetInt(Key("k", i), -1), i) << "entry " << i << " lost";
            }
        EXPECT_FALSE(p->HasKey("k7"));
    }
}

// A child writes numbered keys and reports each write after Set returned; it is killed at a
// random moment. Every reported write must be in the file, and the file must open cleanly.
TEST_F(SqlitePrefsTest, KilledWriterLosesNothingItHadWritten) {
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto p = SqlitePrefs::Open(path);
            for (int32_t i = 0;; ++i) {
                p->SetInt(Key("int", i), i);
                p->SetString(Key("str", i), "value " + std::to_string(i));
                p->SetFloat("last", static_cast<float>(i));
                // The number is sent only after all three writes have returned, so receiving i
                // vouches for int, str and last of that round.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
        }
        // The parent must drop its own write end, or the draining read after the kill would never
        // see end of file and would block.
        close(fds[1]);
        // Let it get going, then kill it at a random moment.
        int32_t acked = -1, v;
        const int waitFor = std::uniform_int_distribution<int>(50, 600)(rng);
        while (acked < waitFor && read(fds[0], &v, sizeof v) == sizeof v) acked = v;
        usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
        kill(pid, SIGKILL);
        while (read(fds[0], &v, sizeof v) == sizeof v) acked = v;
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // Confirms that the signal ended the child, and not its own exit after a failed report.
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_GE(acked, waitFor);

        auto p = SqlitePrefs::Open(path);
        EXPECT_TRUE(p->damagedMovedTo().empty());
        for (int32_t i = 0; i <= acked; ++i) {
            ASSERT_EQ(p->GetInt(Key("int", i), -1), i) << "write " << i << " of " << acked << " lost";
            ASSERT_EQ(p->GetString(Key("str", i)), "value " + std::to_string(i));
        }
        // The child may have stored the next value without living to report it: with 300
        // acknowledged, last may already be 301.
        EXPECT_GE(p->GetFloat("last", -1.f), static_cast<float>(acked));
    }
}

}  // namespace
}  // namespace apex
