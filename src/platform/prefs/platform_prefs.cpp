/*
 * Keeps one current preference store in a slot and builds typed reads and text conversion on top
 * of it. The typed getters go through the virtual Get, so each backend shares one fallback rule.
 * Installing a store also ties Save to the app's move into the background.
 */
#include "platform/prefs/platform_prefs.h"

#include <charconv>
#include <cmath>

#include "platform/core/app_events.h"
#include "platform/core/log.h"

namespace apex {
namespace {
std::unique_ptr<PlatformPrefs>& Slot() {
    static std::unique_ptr<PlatformPrefs> p;
    return p;
}
}  // namespace

// Types are matched, not converted: a key holding the float 3.0 yields def here.
int32_t PlatformPrefs::GetInt(const std::string& key, int32_t def) const {
    auto v = Get(key);
    return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : def;
}
float PlatformPrefs::GetFloat(const std::string& key, float def) const {
    auto v = Get(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : def;
}
std::string PlatformPrefs::GetString(const std::string& key, const std::string& def) const {
    auto v = Get(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : def;
}

std::string PlatformPrefs::ToText(const PrefValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) {
        char buf[32];
        // Shortest text that reads back as the same float, whatever the locale: 0.1f gives "0.1".
        // No terminator is written, so r.ptr marks the end.
        auto r = std::to_chars(buf, buf + sizeof buf, *f);
        return std::string(buf, r.ptr);
    }
    return std::get<std::string>(v);
}

bool PlatformPrefs::Storable(const std::string& key, const PrefValue& v) {
    const float* f = std::get_if<float>(&v);
    if (!f || std::isfinite(*f)) return true;
    Log::Error("preferences: refused to store ", ToText(v), " as \"", key, "\"; the previous value is kept");
    return false;
}

PlatformPrefs& PlatformPrefs::Instance() {
    // A store created here makes HasInstance() true from then on.
    if (!Slot()) Slot() = std::make_unique<MemoryPrefs>();
    return *Slot();
}
void PlatformPrefs::SetInstance(std::unique_ptr<PlatformPrefs> p) {
    // Leaving the foreground makes the profile durable: a phone may end a background app at any time.
    static const AppEvents::Subscription will = AppEvents::SubscribeEngine(AppEvent::WillEnterBackground, [] {
        // Looks the store up when the event fires, so one subscription serves later replacements
        // too.
        if (HasInstance()) Instance().Save();
    });
    static const AppEvents::Subscription did = AppEvents::SubscribeEngine(AppEvent::DidEnterBackground, [] {
        if (HasInstance()) Instance().Save();
    });
    // Destroys the previous store, ending references obtained from Instance(). Null empties the
    // slot.
    Slot() = std::move(p);
}
bool PlatformPrefs::HasInstance() { return Slot() != nullptr; }

std::optional<PrefValue> MemoryPrefs::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace apex
