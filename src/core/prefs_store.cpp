/*
 * Maps typed reads and writes onto the int, float and string entries of the PlatformPrefs
 * instance. Booleans travel as strings and colours as four floats, so both are encoded and decoded
 * here. The instance is looked up on every call and no reference to it is kept.
 */
#include "core/prefs_store.h"

#include "platform/core/log.h"
#include "platform/prefs/platform_prefs.h"

namespace apex {
namespace {
PlatformPrefs& P() { return PlatformPrefs::Instance(); }
// Indexed in r, g, b, a order by both GetColor and SetColor. These texts are part of the saved
// keys, so changing one loses sight of colours already stored.
constexpr const char* kColorSuffix[4] = {"STR_COLOR_R", "STR_COLOR_G", "STR_COLOR_B", "STR_COLOR_A"};
}  // namespace

int32_t PrefsStore::GetInt(const std::string& key, int32_t def) { return P().GetInt(key, def); }
int32_t PrefsStore::GetIntIn(const std::string& key, int32_t def, int32_t lo, int32_t hi) {
    const int32_t v = P().GetInt(key, def);
    // With a range of 0..5, a stored 9 is logged and read as 5. The entry itself is not rewritten,
    // so the next read logs again.
    if (v >= lo && v <= hi) return v;
    const int32_t used = v < lo ? lo : hi;
    Log::Error("preferences: \"", key, "\" holds ", v, ", outside ", lo, "..", hi, "; using ", used);
    return used;
}
void PrefsStore::SetInt(const std::string& key, int32_t value) { P().SetInt(key, value); }
float PrefsStore::GetFloat(const std::string& key, float def) { return P().GetFloat(key, def); }
void PrefsStore::SetFloat(const std::string& key, float value) { P().SetFloat(key, value); }
std::string PrefsStore::GetString(const std::string& key, const std::string& def) { return P().GetString(key, def); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { P().SetString(key, value); }
bool PrefsStore::HasKey(const std::string& key) { return P().HasKey(key); }

bool PrefsStore::GetBool(const std::string& key, bool def) {
    // The default goes through the same comparison as a stored value. Text other than exactly
    // "true", such as "1" or "True", reads as false even when def is true.
    return P().GetString(key, def ? "true" : "false") == "true";
}
bool PrefsStore::GetBool(const std::string& key) { return P().GetString(key, "") == "true"; }
void PrefsStore::SetBool(const std::string& key, bool value) { P().SetString(key, value ? "true" : "false"); }

Color PrefsStore::GetColor(const std::string& key, const Color& def) {
    // Each channel falls back on its own, so a partly stored colour mixes saved channels with
    // those of def.
    return Color(P().GetFloat(key + kColorSuffix[0], def.r), P().GetFloat(key + kColorSuffix[1], def.g),
                 P().GetFloat(key + kColorSuffix[2], def.b), P().GetFloat(key + kColorSuffix[3], def.a));
}
void PrefsStore::SetColor(const std::string& key, const Color& value) {
    P().SetFloat(key + kColorSuffix[0], value.r);
    P().SetFloat(key + kColorSuffix[1], value.g);
    P().SetFloat(key + kColorSuffix[2], value.b);
    P().SetFloat(key + kColorSuffix[3], value.a);
}

void PrefsStore::Flush() { P().Save(); }

}  // namespace apex
