#pragma once
// All the game's sound, on three channels of the persistent game-context object: looping music,
// a "button" channel whose new effect cuts off the last, and a "sound" channel that is never cut
// off (a request while it plays is dropped).
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/routine/routine.h"

namespace apex {

struct SoundLevels {
    float music = 0.5f;
    float sound = 1.f;
    bool mute = false;
};

class SoundManager : public Component {
    APEX_COMPONENT(SoundManager)
public:
    static inline SoundManager* Instance = nullptr;

    // The player's stored levels. The settings push them (when read and on every change), so
    // they hold before the player exists and the player never asks the settings.
    static inline SoundLevels levels;
    static void MusicLevel(float v);
    static void SoundLevel(float v);
    // Mutes or unmutes every live source the player made.
    static void SetMetu(bool on);

    bool mute = false;                        // the mute setting as it was at start-up
    std::vector<Ref<AudioSource>> audioList;  // every source this player made
    Ref<AudioSource> musicAudioCSource;
    Ref<AudioSource> btnAudioSource;
    Ref<AudioSource> soundAudioSource;
    std::string ResDir;  // prefix of every clip's resource path

    void Fields(FieldVisitor& v) override { v("ResDir", ResDir); }
    void OnDestroy() override;

    void Init();
    void PlayAudio(const std::string& name);
    void PlayAudio(const std::string& name, float waitTime);
    void PlayAudioUninterrupted(const std::string& name, bool retu = true);
    void PlayBGM(const std::string& name);
    void PlayBGM();
    void StopBGM();
    bool isBGMPlaying() const;
    float BGMVolume() const;
    void BGMVolume(float v);
    bool Mute() const { return mute; }
    void Mute(bool on);

private:
    Routine PlayLater(std::string name, float waitTime);
    AudioSource* CreateChannel(bool loop, float volume);
};

}  // namespace apex
