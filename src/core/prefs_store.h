#pragma once
// Typed access to the player's saved entries. Booleans are the strings "true"/"false"; a colour
// is four floats under the key followed by "STR_COLOR_R".."STR_COLOR_A"; a per-object key is a
// prefix followed by the object's number ("STR_MAPLOCKED" + 12 -> "STR_MAPLOCKED12").
#include <cstdint>
#include <string>

#include "platform/core/math.h"

namespace apex {

class PrefsStore {
public:
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    // A stored value outside lo..hi (an old or edited profile) is logged and read clamped.
    static int32_t GetIntIn(const std::string& key, int32_t def, int32_t lo, int32_t hi);
    static void SetInt(const std::string& key, int32_t value);
    static float GetFloat(const std::string& key, float def = 0.f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);

    static bool GetBool(const std::string& key, bool def);
    static bool GetBool(const std::string& key);  // missing reads false
    static void SetBool(const std::string& key, bool value);

    static Color GetColor(const std::string& key, const Color& def);
    static void SetColor(const std::string& key, const Color& value);

    // Forces everything written so far to durable storage.
    static void Flush();

    // "prefix" immediately followed by the number in decimal.
    static std::string Key(const std::string& prefix, int number) { return prefix + std::to_string(number); }
};

}  // namespace apex
