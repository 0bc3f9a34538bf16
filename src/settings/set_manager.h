#pragma once
// The settings facade: stores a change and applies it to the running game (volumes, language).
#include <memory>

#include "settings/set.h"

namespace apex {

class SetManager {
public:
    static inline SetManager* Instance = nullptr;
    SetManager();
    ~SetManager();

    std::unique_ptr<Set> set;

    int32_t ControlType() const { return set->ControlType(); }
    void ControlType(int32_t v) { set->ControlType(v); }
    int32_t CameraType() const { return set->CameraPoint(); }
    void CameraType(int32_t v) { set->CameraPoint(v); }
    bool Blur() const { return set->Blur(); }
    void Blur(bool v) { set->Blur(v); }
    LanguageType Language() const { return set->Language(); }
    void Language(LanguageType v);
    float MusicVolume() const { return set->MusicVolume(); }
    void MusicVolume(float v);
    float SoundVolume() const { return set->SoundVolume(); }
    void SoundVolume(float v);
    bool SoundMute() const { return set->Mute(); }
    void SoundMute(bool v);
    // Set::kGraphicsAuto or a level; stored, and the renderer switches at once.
    int32_t GraphicsQuality() const { return set->GraphicsQuality(); }
    void GraphicsQuality(int32_t v);
    // Hands the stored quality to the renderer (at boot).
    void ApplyGraphicsQuality() const;
    // Mutes or unmutes every live source the sound player made.
    void SetMetu(bool on);
};

}  // namespace apex
