#pragma once
// Persistent key-value preferences: integer, float and string values by key.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace apex {

using PrefValue = std::variant<int32_t, float, std::string>;

class PlatformPrefs {
public:
    virtual ~PlatformPrefs() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
    virtual void Set(const std::string& key, const PrefValue& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    virtual void Save() = 0;  // forces what was written to durable storage

    // Typed reads return the default when the key is absent or holds another type.
    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int32_t v) { Set(key, PrefValue{v}); }
    void SetFloat(const std::string& key, float v) { Set(key, PrefValue{v}); }
    void SetString(const std::string& key, const std::string& v) { Set(key, PrefValue{v}); }

    static std::string ToText(const PrefValue& v);
    // False (with a log line) for a value no store may keep: a NaN or infinite float. The
    // previous value stays.
    static bool Storable(const std::string& key, const PrefValue& v);

    // The store the game uses.
    static PlatformPrefs& Instance();
    static void SetInstance(std::unique_ptr<PlatformPrefs> prefs);
    static bool HasInstance();
};

// Kept in memory only: unit tests and throwaway runs.
class MemoryPrefs : public PlatformPrefs {
public:
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    std::optional<PrefValue> Get(const std::string& key) const override;
    void Set(const std::string& key, const PrefValue& value) override {
        if (Storable(key, value)) values_[key] = value;
    }
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    void Save() override {}

private:
    std::map<std::string, PrefValue> values_;
};

}  // namespace apex
