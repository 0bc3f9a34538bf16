#pragma once
// The player's settings; every setter writes its key at once.
#include <cstdint>
#include <string>

#include "ui/language.h"

namespace apex {

class Set {
public:
    static constexpr const char* kMute = "Mute";
    static constexpr const char* kBlur = "STR_BLUR";
    static constexpr const char* kControl = "STR_CONTROL";
    static constexpr const char* kCamera = "STR_CAMERA";
    static constexpr const char* kLanguage = "STR_LANGUAGE";
    static constexpr const char* kMusicVolume = "STR_MUSIC_VOLUME";
    static constexpr const char* kSoundVolume = "STR_SOUND_VOLUME";
    static constexpr const char* kGraphicsQuality = "STR_GRAPHICS_QUALITY";
    // Graphics quality: automatic, or a fixed level (0 low, 1 medium, 2 high).
    static constexpr int32_t kGraphicsAuto = -1;
    static constexpr int32_t kGraphicsHighest = 2;

    // Reads every setting; writes nothing, so the language default follows the system until a
    // language is chosen.
    Set();

    bool Mute() const { return mute; }
    void Mute(bool v);
    bool Blur() const { return blur; }
    void Blur(bool v);
    int32_t ControlType() const { return controlType; }
    void ControlType(int32_t v);
    int32_t CameraPoint() const { return cameraPoint; }
    void CameraPoint(int32_t v);
    LanguageType Language() const { return language; }
    void Language(LanguageType v);
    float MusicVolume() const { return musicVolume; }
    void MusicVolume(float v);
    float SoundVolume() const { return soundVolume; }
    void SoundVolume(float v);
    int32_t GraphicsQuality() const { return graphicsQuality; }
    void GraphicsQuality(int32_t v);

    // The language a fresh installation starts in, from the system's language name.
    static LanguageType DefaultLanguage(const std::string& systemLanguage);

    bool mute = false;
    bool blur = true;
    int32_t controlType = 0;
    int32_t cameraPoint = 0;
    LanguageType language = LanguageType::Chinese;
    float musicVolume = 0.5f;
    float soundVolume = 1.0f;
    int32_t graphicsQuality = kGraphicsAuto;
};

}  // namespace apex
