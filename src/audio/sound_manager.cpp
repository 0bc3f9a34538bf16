/*
 * Plays music and effects through three channels created by Init: looping music, a button channel
 * that a new sound takes over, and a channel that lets its clip finish. Clips come from
 * ResManager, so it has to exist before Init if the opening track is to play. Volumes and the
 * initial mute state come from the shared levels, which can be set before an instance exists.
 * UISound reaches the player through callbacks installed by Init and removed on destruction.
 */
#include "audio/sound_manager.h"

#include "audio/music_name.h"
#include "audio/res_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "ui/ui_sound.h"

namespace apex {

void SoundManager::OnDestroy() {
    // An instance that is no longer the current one must not remove the callbacks of its
    // successor.
    if (Instance == this) {
        Instance = nullptr;
        UISound::SetPlayer({});
    }
}

// Channels made here are also entered in audioList, which is how SetMetu reaches them.
AudioSource* SoundManager::CreateChannel(bool loop, float volume) {
    auto* s = gameObject()->AddComponent<AudioSource>();
    s->SetLoop(loop);
    s->SetVolume(volume);
    audioList.emplace_back(s);
    return s;
}

// The level is stored even without an instance, and Init applies it when the channel is created.
void SoundManager::MusicLevel(float v) {
    levels.music = v;
    if (Instance)
        if (AudioSource* s = Instance->musicAudioCSource.get()) s->SetVolume(v);
}

void SoundManager::SoundLevel(float v) {
    levels.sound = v;
    if (Instance) {
        if (AudioSource* s = Instance->btnAudioSource.get()) s->SetVolume(v);
        if (AudioSource* s = Instance->soundAudioSource.get()) s->SetVolume(v);
    }
}

// Mutes or unmutes the sources themselves and leaves the mute field alone, so music keeps its
// clip; Mute instead empties the music channel and blocks new sounds.
void SoundManager::SetMetu(bool on) {
    if (!Instance) return;
    for (auto& r : Instance->audioList)
        if (AudioSource* s = r.get()) s->SetMute(on);
}

void SoundManager::Init() {
    Instance = this;
    // The player's stored effect volume holds from the first sound on, not only after the
    // settings screen was closed once.
    musicAudioCSource = CreateChannel(true, levels.music);
    btnAudioSource = CreateChannel(false, levels.sound);
    soundAudioSource = CreateChannel(false, levels.sound);
    // The callbacks look up Instance on each call and capture no pointer, so they do nothing once
    // it is null.
    UISound::SetPlayer(
        [](const std::string& clip) {
            if (Instance) Instance->PlayAudio(clip);
        },
        [] {
            if (Instance)
                if (AudioSource* b = Instance->btnAudioSource.get()) b->SetEnabled(true);
        });
    mute = levels.mute;
    if (mute) {
        // A muted start leaves the music channel empty, not holding a track it will not play.
        StopBGM();
        return;
    }
    PlayBGM(MusicName::BGMName0);
}

// All sounds started here share one channel, so a new clip replaces the one before it.
void SoundManager::PlayAudio(const std::string& name) {
    if (mute) return;
    AudioSource* btn = btnAudioSource.get();
    if (!btn || !ResManager::Instance) return;
    auto clip = ResManager::Instance->LoadAsset(ResDir + name);
    if (!clip) {
        Log::Error("路径存在错误");
        return;
    }
    btn->SetClip(clip);
    btn->Play();
}

// The name is taken by value because the routine outlives the call that started it. Mute is tested
// after the wait, so muting in the meantime silences the sound.
Routine SoundManager::PlayLater(std::string name, float waitTime) {
    co_await Seconds(waitTime);
    PlayAudio(name);
}

void SoundManager::PlayAudio(const std::string& name, float waitTime) { StartRoutine(PlayLater(name, waitTime)); }

void SoundManager::PlayAudioUninterrupted(const std::string& name, bool /*retu*/) {
    if (mute) return;
    AudioSource* s = soundAudioSource.get();
    // A request made while a clip is still playing is dropped, not queued.
    if (!s || s->isPlaying() || !ResManager::Instance) return;
    auto clip = ResManager::Instance->LoadAsset(ResDir + name);
    if (!clip) {
        Log::Error(name, "__路径存在错误");
        return;
    }
    s->SetClip(clip);
    s->Play();
}

void SoundManager::PlayBGM(const std::string& name) {
    AudioSource* music = musicAudioCSource.get();
    if (!music || !ResManager::Instance) return;
    auto clip = ResManager::Instance->LoadAsset(ResDir + name);
    bool found = clip != nullptr;
    if (found)
        music->SetClip(clip);
    else
        Log::Error("路径存在错误");
    // Returns to the stored level, undoing a temporary BGMVolume: with levels.music at 0.8 and the
    // channel lowered to 0.2, the next named track plays at 0.8.
    music->SetVolume(levels.music);
    // A missing track leaves the current one running rather than restarting it.
    if (!found && music->isPlaying()) return;
    // When muted, the clip is still set but not started, so PlayBGM() can start it once mute is
    // off.
    if (!mute) music->Play();
}

// Restarts or stops the track already in the channel; without a clip there is nothing to do.
void SoundManager::PlayBGM() {
    AudioSource* music = musicAudioCSource.get();
    if (!music || !music->clip()) return;
    if (mute)
        music->Stop();
    else
        music->Play();
}

// Also drops the clip, so PlayBGM() without a name has no effect until a named track is set.
void SoundManager::StopBGM() {
    if (AudioSource* music = musicAudioCSource.get()) {
        music->SetClip(nullptr);
        music->Stop();
    }
}

bool SoundManager::isBGMPlaying() const {
    AudioSource* music = musicAudioCSource.get();
    return music && music->isPlaying();
}

float SoundManager::BGMVolume() const {
    AudioSource* music = musicAudioCSource.get();
    return music ? music->volume() : 0.f;
}

// Changes the channel alone and leaves levels.music as it was.
void SoundManager::BGMVolume(float v) {
    if (AudioSource* music = musicAudioCSource.get()) music->SetVolume(v);
}

// Turning mute off does not bring the music back by itself: the channel was emptied, so a named
// PlayBGM has to follow.
void SoundManager::Mute(bool on) {
    mute = on;
    if (on) StopBGM();
}

}  // namespace apex
