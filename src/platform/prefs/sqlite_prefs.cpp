/*
 * Keeps preferences in one SQLite table and mirrors it in a map. Opening runs the same attempt up
 * to twice: the first may report damage, in which case whatever could be read is copied to a new
 * store, the damaged file is moved aside and the second attempt opens what is then at the path.
 * Reads are answered from the map alone. Writes change the map first and then run a statement
 * prepared at the end of a successful open. Failures during opening throw; later ones are counted
 * and logged.
 */
#include "platform/prefs/sqlite_prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/core/log.h"

namespace apex {
namespace fs = std::filesystem;

namespace {
// What could still be read from a store being replaced: it goes into the fresh one.
struct Salvage {
    std::map<std::string, PrefValue> entries;
    std::vector<std::string> unreadable;  // "key (why)"
};

// Failure while opening: either the file is not a usable preferences database (move it aside)
// or the store cannot be reached at all (stop, touch nothing).
struct Damaged : std::runtime_error {
    // A null salvage means nothing was read, and Open then starts an empty store; a non-null one,
    // even with no entries, takes the rebuild path.
    Damaged(const std::string& what, std::shared_ptr<Salvage> s = nullptr)
        : std::runtime_error(what), salvage(std::move(s)) {}
    std::shared_ptr<Salvage> salvage;
};

// Tells a broken file from a store that is merely out of reach. The mask reduces an extended code
// to its primary one: SQLITE_CORRUPT_INDEX, 779, becomes 779 & 0xff = 11, SQLITE_CORRUPT.
// SQLITE_ERROR counts because a prefs table without the expected columns fails to prepare with it.
// Codes such as SQLITE_BUSY, SQLITE_FULL or SQLITE_IOERR are not listed, so Exec and Prepare turn
// them into PrefsOpenError and the file stays where it is.
bool IsDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_MISMATCH ||
           rc == SQLITE_FORMAT || rc == SQLITE_SCHEMA;
}

std::string Stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A failed prepare or step also reports false, so false means the table was not found, not that it
// is proven absent.
bool TableExists(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='prefs'", -1, &s, nullptr) !=
        SQLITE_OK)
        return false;
    bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return found;
}

// Reads every entry; an entry no PrefValue can hold (NULL, BLOB, an integer beyond 32 bits)
// is listed as unreadable rather than failing the whole store. Returns the step result.
int ReadEntries(sqlite3* db, std::map<std::string, PrefValue>& out, std::vector<std::string>& unreadable) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    int step;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then reports the size of the converted form. Using that length
        // keeps zero bytes inside a key.
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(k ? k : "", k ? sqlite3_column_bytes(s, 0) : 0);
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(s, 1);
                // PrefValue holds integers as int32_t: 2147483647 is kept, 2147483648 goes to the
                // unreadable list instead of being cut down.
                if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                    unreadable.push_back(key + " (an integer outside 32 bits)");
                else
                    out[key] = static_cast<int32_t>(v);
                break;
            }
            case SQLITE_FLOAT: {
                double v = sqlite3_column_double(s, 1);
                // The test is on the narrowed value, since a double such as 1e39 is finite itself
                // but has no finite float.
                if (!std::isfinite(static_cast<float>(v)))
                    unreadable.push_back(key + " (a number beyond float range)");
                else
                    out[key] = static_cast<float>(v);
                break;
            }
            case SQLITE_TEXT:
                out[key] =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
                break;
            case SQLITE_NULL:
                unreadable.push_back(key + " (no value)");
                break;
            default:
                unreadable.push_back(key + " (neither a number nor a text)");
                break;
        }
    }
    sqlite3_finalize(s);
    return step;
}

// Builds a store at `to` holding `entries`, in one transaction, synced; true when it is complete.
bool WriteStore(const std::string& to, const std::map<std::string, PrefValue>& entries, std::string& error) {
    std::error_code ec;
    // Leftovers of an interrupted rebuild go first, side files included, because SQLite would try
    // to apply an old journal or log to the new database. A file that is not there is no error.
    for (const char* side : {"", "-journal", "-wal", "-shm"}) fs::remove(to + side, ec);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(to.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    sqlite3_stmt* s = nullptr;
    // The synchronous setting has to precede BEGIN, as SQLite does not change it inside a
    // transaction. WAL is not requested, so the finished store is a single file that Open can
    // rename by itself. The value column has no declared type, which lets integers, floats and
    // texts keep the type they were bound with; ReadEntries depends on that.
    ok = ok && sqlite3_exec(db,
                            "PRAGMA synchronous=FULL; BEGIN IMMEDIATE;"
                            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &s, nullptr) == SQLITE_OK;
    for (auto it = entries.begin(); ok && it != entries.end(); ++it) {
        sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int32_t>(&it->second))
            sqlite3_bind_int64(s, 2, *i);
        else if (auto* f = std::get_if<float>(&it->second))
            sqlite3_bind_double(s, 2, static_cast<double>(*f));
        else {
            const auto& str = std::get<std::string>(it->second);
            sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    // A half-built file must not stay: Open puts a ".rebuilt" file in place when the main one is
    // missing.
    if (!ok) fs::remove(to, ec);
    return ok;
}
}  // namespace

struct SqlitePrefs::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    ~Db() { Close(); }
    // The statements go before the connection: sqlite3_close_v2 keeps the connection, and with it
    // the file, open while a statement is unfinalized. Everything ends up null, so a repeated call
    // does nothing; Open relies on that when it retries.
    void Close() {
        for (sqlite3_stmt** s : {&upsert, &remove, &clear}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs one statement; throws Damaged or PrefsOpenError by the kind of failure.
    void Exec(const std::string& path, const char* sql) {
        char* msg = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
        std::string text = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        if (rc == SQLITE_OK) return;
        if (IsDamageCode(sqlite3_extended_errcode(db))) throw Damaged(text);
        throw PrefsOpenError("cannot open the preferences file \"" + path + "\": " + text);
    }
    sqlite3_stmt* Prepare(const std::string& path, const char* sql) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc != SQLITE_OK) {
            if (IsDamageCode(rc)) throw Damaged(Error());
            throw PrefsOpenError("cannot open the preferences file \"" + path + "\": " + Error());
        }
        return s;
    }
};

SqlitePrefs::SqlitePrefs(std::string path) : path_(std::move(path)), db_(std::make_unique<Db>()) {}
SqlitePrefs::~SqlitePrefs() = default;

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    std::unique_ptr<SqlitePrefs> p(new SqlitePrefs(path));
    const std::string rebuilt = path + ".rebuilt";
    std::error_code ec;
    // A kill between moving a damaged file aside and putting its rebuilt store in place.
    if (!fs::exists(path, ec) && fs::exists(rebuilt, ec)) fs::rename(rebuilt, path, ec);
    // One complete try at opening. It starts by dropping the connection and cache of an earlier
    // try, so it can run again after a repair. It throws Damaged when the file should be replaced
    // and PrefsOpenError when it must be left alone.
    auto attempt = [&]() {
        Db& d = *p->db_;
        d.Close();
        p->cache_.clear();
        // An empty file counts as new, so the missing table is not reported as damage for it.
        const bool existed = fs::exists(path, ec) && fs::file_size(path, ec) > 0;
        int rc = sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            std::string err = d.db ? sqlite3_errmsg(d.db) : sqlite3_errstr(rc);
            d.Close();
            throw PrefsOpenError("cannot open the preferences file \"" + path + "\": " + err);
        }
        sqlite3_extended_result_codes(d.db, 1);
        sqlite3_busy_timeout(d.db, 2000);
        // The first statement reads the header: a foreign file fails here as "not a database".
        d.Exec(path, "PRAGMA schema_version");
        {
            sqlite3_stmt* s = d.Prepare(path, "PRAGMA quick_check");
            int step = sqlite3_step(s);
            // A healthy database answers with the single row "ok". The text is copied into res
            // before the statement that owns it is finalized.
            std::string res = step == SQLITE_ROW && sqlite3_column_text(s, 0)
                                  ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                                  : d.Error();
            sqlite3_finalize(s);
            // The first finding is enough to name the fault.
            if (res != "ok") throw Damaged("integrity check failed: " + res.substr(0, res.find('\n')));
        }
        if (sqlite3_db_readonly(d.db, "main") == 1) {
            // A writable file the library will only read has a header it does not accept
            // (the format version bytes): damage, but its entries can still be read.
            if (::access(path.c_str(), W_OK) == 0 && ::access(fs::path(path).parent_path().c_str(), W_OK) == 0) {
                auto salvage = std::make_shared<Salvage>();
                if (TableExists(d.db)) ReadEntries(d.db, salvage->entries, salvage->unreadable);
                throw Damaged("the file header marks it read-only", salvage);
            }
            throw PrefsOpenError("cannot open the preferences file \"" + path + "\": the file is read-only");
        }
        {
            sqlite3_stmt* s = d.Prepare(path, "PRAGMA journal_mode=WAL");
            std::string mode;
            int step = sqlite3_step(s);
            if (step == SQLITE_ROW && sqlite3_column_text(s, 0))
                mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            sqlite3_finalize(s);
            if (step != SQLITE_ROW && IsDamageCode(step)) throw Damaged(d.Error());
            if (mode != "wal")
                throw PrefsOpenError("cannot open the preferences file \"" + path +
                                     "\": write-ahead logging is not available (" + d.Error() + ")");
        }
        // In WAL mode NORMAL leaves the sync to checkpoints: a commit outlives a killed process,
        // while Save's checkpoint is what makes it outlive a power loss.
        d.Exec(path, "PRAGMA synchronous=NORMAL");
        if (existed && !TableExists(d.db))
            Log::Error("preferences file \"", path,
                       "\" is damaged: its table of entries is missing; an empty one was created");
        d.Exec(path, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        // Proves the store takes writes before the game relies on it.
        d.Exec(path, "BEGIN IMMEDIATE; COMMIT;");

        auto salvage = std::make_shared<Salvage>();
        int step = ReadEntries(d.db, salvage->entries, salvage->unreadable);
        if (step != SQLITE_DONE) {
            if (IsDamageCode(step)) throw Damaged(d.Error());
            throw PrefsOpenError("cannot read the preferences file \"" + path + "\": " + d.Error());
        }
        // One bad entry is enough to rebuild the store: with 40 good rows and one NULL, the 40 go
        // into the new file and the NULL one is named in the log.
        if (!salvage->unreadable.empty())
            throw Damaged(std::to_string(salvage->unreadable.size()) + " entries cannot be read", salvage);
        p->cache_ = std::move(salvage->entries);
        d.upsert = d.Prepare(path,
                             "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        d.remove = d.Prepare(path, "DELETE FROM prefs WHERE key = ?1");
        d.clear = d.Prepare(path, "DELETE FROM prefs");
    };

    try {
        attempt();
        return p;
    } catch (const Damaged& e) {
        p->db_->Close();
        // What could be read goes into a complete new store first; only then is the damaged
        // file moved aside and the new one put in its place, so a kill at any point loses nothing.
        const std::shared_ptr<Salvage> salvage = e.salvage;
        if (salvage) {
            std::string error;
            if (!WriteStore(rebuilt, salvage->entries, error))
                throw PrefsOpenError("the preferences file \"" + path + "\" is damaged (" + e.what() +
                                     ") and its entries cannot be copied to \"" + rebuilt + "\": " + error);
        }
        std::string target = path + ".damaged-" + Stamp();
        // Stamp counts in whole seconds, so a second replacement within the same second would hit
        // the same name; the counter gives "-2", "-3" and so on until a free one is found.
        for (int n = 2; fs::exists(target, ec); ++n) target = path + ".damaged-" + Stamp() + "-" + std::to_string(n);
        fs::rename(path, target, ec);
        if (ec)
            throw PrefsOpenError("the preferences file \"" + path + "\" is damaged (" + e.what() +
                                 ") and cannot be moved aside: " + ec.message());
        // The old log and index belong to the damaged file; keep them with it.
        for (const char* side : {"-wal", "-shm"}) {
            if (fs::exists(path + side, ec)) {
                fs::rename(path + side, target + side, ec);
                if (ec) throw PrefsOpenError("cannot move \"" + path + side + "\" aside: " + ec.message());
            }
        }
        if (salvage) {
            // Comes after the side files have moved, so that the new store does not meet the old
            // log. If the process ends just before this, the next Open finds the main file gone
            // and the rebuilt one present, and finishes the move.
            fs::rename(rebuilt, path, ec);
            if (ec) throw PrefsOpenError("cannot put the rebuilt preferences file in place: " + ec.message());
            for (const std::string& key : salvage->unreadable)
                Log::Error("preferences: entry ", key, " could not be read; it falls back to its default");
            Log::Error("preferences file \"", path, "\" is damaged (", e.what(), "); moved it to \"", target,
                       "\" and carried ", salvage->entries.size(), " readable entries into a new one");
        } else {
            Log::Error("preferences file \"", path, "\" is damaged (", e.what(), "); moved it to \"", target,
                       "\" and started a fresh profile");
        }
        p->damagedMovedTo_ = target;
    }
    try {
        // Opens the rebuilt store, or creates an empty one. Damage found this time is turned into
        // PrefsOpenError, so there is no third try.
        attempt();
    } catch (const Damaged& e) {
        throw PrefsOpenError("cannot create a fresh preferences file \"" + path + "\": " + e.what());
    }
    return p;
}

bool SqlitePrefs::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

// Returns a copy; nullopt means there is no entry, which differs from a stored empty string or
// zero.
std::optional<PrefValue> SqlitePrefs::Get(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

// Must run before another call on the connection, because db_->Error() describes the latest one.
// The callers therefore call it ahead of their reset.
void SqlitePrefs::WriteFailed(const std::string& what) {
    ++failedWrites_;
    Log::Error("preferences: cannot write ", what, " to \"", path_, "\": ", db_->Error());
}

void SqlitePrefs::Set(const std::string& key, const PrefValue& value) {
    if (!Storable(key, value)) return;
    cache_[key] = value;  // this run sees the value even if the disk refused it
    sqlite3_stmt* s = db_->upsert;
    // The reset makes the statement ready for binding whatever state the last call left it in.
    // SQLITE_TRANSIENT makes SQLite copy the text, so the bindings do not depend on the caller's
    // strings. A finite float widens to double exactly, so ReadEntries narrows it back to the same
    // value.
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<int32_t>(&value))
        sqlite3_bind_int64(s, 2, *i);
    else if (auto* f = std::get_if<float>(&value))
        sqlite3_bind_double(s, 2, static_cast<double>(*f));
    else {
        const auto& str = std::get<std::string>(value);
        sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(s) != SQLITE_DONE) WriteFailed("\"" + key + "\"");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void SqlitePrefs::DeleteKey(const std::string& key) {
    cache_.erase(key);
    sqlite3_stmt* s = db_->remove;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting a key that has no row also ends in SQLITE_DONE, so it is not counted as a failure.
    if (sqlite3_step(s) != SQLITE_DONE) WriteFailed("the removal of \"" + key + "\"");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void SqlitePrefs::DeleteAll() {
    cache_.clear();
    sqlite3_reset(db_->clear);
    if (sqlite3_step(db_->clear) != SQLITE_DONE) WriteFailed("the removal of every entry");
    sqlite3_reset(db_->clear);
}

void SqlitePrefs::Save() {
    if (!db_->db) return;
    // A checkpoint syncs the log, copies it into the database file and syncs that file.
    int rc = sqlite3_wal_checkpoint_v2(db_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // SQLITE_BUSY means another connection kept the checkpoint from finishing. The entries are
    // still in the log for a later checkpoint, so it is not counted as a failed write.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        ++failedWrites_;
        Log::Error("preferences: cannot save \"", path_, "\": ", db_->Error());
    }
}

}  // namespace apex
