/*
 * Loads the player's settings from the preference store and writes each change back under its own
 * key. The constructor reads them all and replaces an unusable language, volume or graphics
 * quality with a usable value in memory, logging the problem. Each setter updates the field and
 * the store together, so the two agree after a change.
 */
#include "settings/set.h"

#include <algorithm>
#include <cmath>

#include "core/prefs_store.h"
#include "platform/core/device.h"
#include "platform/core/log.h"

namespace apex {
namespace {
// A stored volume outside 0..1 is reported and used clamped; the stored entry is left alone.
float ReadVolume(const char* key, float def) {
    float v = PrefsStore::GetFloat(key, def);
    // The finite test also catches NaN.
    if (std::isfinite(v) && v >= 0.f && v <= 1.f) return v;
    Log::Error("preferences: \"", key, "\" holds ", v, ", outside 0..1; using ",
               std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : def);
    // 1.4 becomes 1 and -0.2 becomes 0; NaN and infinity have no sensible nearest value, so they
    // give def.
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : def;
}
}  // namespace

// The match is exact and case-sensitive: "french" is not "French" and falls through to the last
// return.
LanguageType Set::DefaultLanguage(const std::string& sys) {
    if (sys == "Arabic") return LanguageType::Arabic;
    if (sys == "Chinese" || sys == "English") return LanguageType::English;
    if (sys == "French") return LanguageType::French;
    if (sys == "German") return LanguageType::German;
    if (sys == "Japanese") return LanguageType::Japanese;
    if (sys == "Korean") return LanguageType::Korean;
    if (sys == "Portuguese") return LanguageType::Portuguese;
    if (sys == "Russian") return LanguageType::Russian;
    if (sys == "Spanish") return LanguageType::Spainish;
    return LanguageType::Chinese;
}

Set::Set() {
    mute = PrefsStore::GetBool(kMute, false);
    blur = PrefsStore::GetBool(kBlur, true);
    controlType = PrefsStore::GetInt(kControl, 0);
    cameraPoint = PrefsStore::GetInt(kCamera, 0);
    // Worked out before the read because it serves twice: as the default for the key and as the
    // replacement for a bad value.
    const LanguageType def = DefaultLanguage(Device::systemLanguage());
    const int32_t lang = PrefsStore::GetInt(kLanguage, static_cast<int32_t>(def));
    if (lang >= 0 && lang < kLanguageCount) {
        language = static_cast<LanguageType>(lang);
    } else {
        // An unknown language would index past the text columns.
        Log::Error("preferences: \"", kLanguage, "\" holds ", lang, ", not a language; using ", static_cast<int>(def));
        language = def;
    }
    musicVolume = ReadVolume(kMusicVolume, 0.5f);
    soundVolume = ReadVolume(kSoundVolume, 1.0f);
    const int32_t q = PrefsStore::GetInt(kGraphicsQuality, kGraphicsAuto);
    // Valid values run from -1 to 2. A stored 3 becomes auto here, whereas the setter would clamp
    // it to 2.
    if (q >= kGraphicsAuto && q <= kGraphicsHighest) {
        graphicsQuality = q;
    } else {
        Log::Error("preferences: \"", kGraphicsQuality, "\" holds ", q, ", not a graphics quality; using auto");
        graphicsQuality = kGraphicsAuto;
    }
}

void Set::Mute(bool v) {
    mute = v;
    PrefsStore::SetBool(kMute, v);
}
void Set::Blur(bool v) {
    blur = v;
    PrefsStore::SetBool(kBlur, v);
}
void Set::ControlType(int32_t v) {
    controlType = v;
    PrefsStore::SetInt(kControl, v);
}
void Set::CameraPoint(int32_t v) {
    cameraPoint = v;
    PrefsStore::SetInt(kCamera, v);
}
void Set::Language(LanguageType v) {
    language = v;
    PrefsStore::SetInt(kLanguage, static_cast<int32_t>(v));
}
// The volume is kept as given; the 0..1 check is made when it is read back, in ReadVolume.
void Set::MusicVolume(float v) {
    musicVolume = v;
    PrefsStore::SetFloat(kMusicVolume, v);
}
void Set::GraphicsQuality(int32_t v) {
    // The clamped value is what gets stored: 7 is saved as 2, and -5 as -1, which is auto.
    graphicsQuality = std::clamp(v, kGraphicsAuto, kGraphicsHighest);
    PrefsStore::SetInt(kGraphicsQuality, graphicsQuality);
}
void Set::SoundVolume(float v) {
    soundVolume = v;
    PrefsStore::SetFloat(kSoundVolume, v);
}

}  // namespace apex
