#include "platform/prefs/sqlite_prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/core/log.h"

namespace apex {
namespace fs = std::filesystem;

namespace {
// Failure while opening: either the file is not a usable preferences database (move it aside)
// or the store cannot be reached at all (stop, touch nothing).
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
}  // namespace

struct SqlitePrefs::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    ~Db() { Close(); }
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
    auto attempt = [&]() {
        Db& d = *p->db_;
        d.Close();
        p->cache_.clear();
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
        d.Exec(path, "PRAGMA synchronous=NORMAL");
        {
            sqlite3_stmt* s = d.Prepare(path, "PRAGMA quick_check");
            int step = sqlite3_step(s);
            std::string res = step == SQLITE_ROW && sqlite3_column_text(s, 0)
                                  ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                                  : d.Error();
            sqlite3_finalize(s);
            // The first finding is enough to name the fault.
            if (res != "ok") throw Damaged("integrity check failed: " + res.substr(0, res.find('\n')));
        }
        if (sqlite3_db_readonly(d.db, "main") == 1)
            throw PrefsOpenError("cannot open the preferences file \"" + path + "\": the file is read-only");
        d.Exec(path, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        // Proves the store takes writes before the game relies on it.
        d.Exec(path, "BEGIN IMMEDIATE; COMMIT;");

        sqlite3_stmt* s = d.Prepare(path, "SELECT key, value FROM prefs");
        int step;
        while ((step = sqlite3_step(s)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
            switch (sqlite3_column_type(s, 1)) {
                case SQLITE_INTEGER: {
                    sqlite3_int64 v = sqlite3_column_int64(s, 1);
                    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                        sqlite3_finalize(s);
                        throw Damaged("entry \"" + key + "\" holds an integer outside 32 bits");
                    }
                    p->cache_[key] = static_cast<int32_t>(v);
                    break;
                }
                case SQLITE_FLOAT: p->cache_[key] = static_cast<float>(sqlite3_column_double(s, 1)); break;
                case SQLITE_TEXT:
                    p->cache_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                                 sqlite3_column_bytes(s, 1));
                    break;
                default:
                    sqlite3_finalize(s);
                    throw Damaged("entry \"" + key + "\" holds neither a number nor a text");
            }
        }
        sqlite3_finalize(s);
        if (step != SQLITE_DONE) {
            if (IsDamageCode(step)) throw Damaged(d.Error());
            throw PrefsOpenError("cannot read the preferences file \"" + path + "\": " + d.Error());
        }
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
        std::string target = path + ".damaged-" + Stamp();
        std::error_code ec;
        for (int n = 2; fs::exists(target, ec); ++n) target = path + ".damaged-" + Stamp() + "-" + std::to_string(n);
        fs::rename(path, target, ec);
        if (ec)
            throw PrefsOpenError("the preferences file \"" + path + "\" is damaged (" + e.what() +
                                 ") and cannot be moved aside: " + ec.message());
        // The old log and index belong to the damaged file; keep them with it.
        for (const char* side : {"-wal", "-shm"}) {
            if (fs::exists(path + side, ec)) {
                fs::rename(path + side, target + side, ec);
                if (ec)
                    throw PrefsOpenError("cannot move \"" + path + side + "\" aside: " + ec.message());
            }
        }
        Log::Error("preferences file \"", path, "\" is damaged (", e.what(), "); moved it to \"", target,
                   "\" and started a fresh profile");
        p->damagedMovedTo_ = target;
    }
    try {
        attempt();
    } catch (const Damaged& e) {
        throw PrefsOpenError("cannot create a fresh preferences file \"" + path + "\": " + e.what());
    }
    return p;
}

bool SqlitePrefs::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

std::optional<PrefValue> SqlitePrefs::Get(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

void SqlitePrefs::WriteFailed(const std::string& what) {
    ++failedWrites_;
    Log::Error("preferences: cannot write ", what, " to \"", path_, "\": ", db_->Error());
}

void SqlitePrefs::Set(const std::string& key, const PrefValue& value) {
    cache_[key] = value;  // this run sees the value even if the disk refused it
    sqlite3_stmt* s = db_->upsert;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int64(s, 2, *i);
    else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(s, 2, static_cast<double>(*f));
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
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        ++failedWrites_;
        Log::Error("preferences: cannot save \"", path_, "\": ", db_->Error());
    }
}

}  // namespace apex
