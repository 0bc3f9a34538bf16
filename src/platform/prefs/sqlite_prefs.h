#pragma once
// The preferences file: one SQLite database in WAL mode. Every Set is its own committed
// transaction, so a killed process keeps everything a Set had returned from.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/prefs/platform_prefs.h"

namespace apex {

// The store cannot be opened or created at all (read-only folder, disk error). Nothing was
// overwritten; the caller stops.
struct PrefsOpenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SqlitePrefs : public PlatformPrefs {
public:
    // Opens or creates the database at `path`. A file that is not a readable SQLite database is
    // moved aside as "<path>.damaged-<timestamp>" and a fresh store is created; damagedMovedTo()
    // then names where it went. Throws PrefsOpenError when no store can be opened.
    static std::unique_ptr<SqlitePrefs> Open(const std::string& path);
    ~SqlitePrefs() override;

    bool HasKey(const std::string& key) const override;
    std::optional<PrefValue> Get(const std::string& key) const override;
    void Set(const std::string& key, const PrefValue& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    // Checkpoints the write-ahead log into the database file with a full sync.
    void Save() override;

    const std::string& path() const { return path_; }
    const std::string& damagedMovedTo() const { return damagedMovedTo_; }
    // Writes that failed to reach the file (disk full, I/O error); each was logged.
    int failedWrites() const { return failedWrites_; }

private:
    struct Db;
    explicit SqlitePrefs(std::string path);
    void WriteFailed(const std::string& what);

    std::string path_;
    std::string damagedMovedTo_;
    std::unique_ptr<Db> db_;
    std::map<std::string, PrefValue> cache_;  // mirror of the table, read once at open
    int failedWrites_ = 0;
};

}  // namespace apex
