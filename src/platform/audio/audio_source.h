#pragma once
// A non-spatial sound player on an object: one clip, loop, volume, mute, pitch.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace apex {

class AudioClip;

class AudioSource : public Component {
    APEX_COMPONENT(AudioSource)
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return loop_; }
    void SetLoop(bool on);
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    bool mute() const { return mute_; }
    void SetMute(bool on);  // keeps playing, unheard
    float pitch() const { return pitch_; }
    void SetPitch(float p);  // playback rate, 0.1..4

    // From the start; does nothing without a clip or while the source is disabled or inactive.
    void Play();
    void Stop();
    bool isPlaying() const;
    float time() const;        // seconds into the clip while playing
    float deviceGain() const;  // what the backend applies: volume, or 0 when muted

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

private:
    int Voice() const;
    float Gain() const { return mute_ ? 0.f : volume_; }

    std::shared_ptr<AudioClip> clip_;
    std::string clipName_;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    mutable int voice_ = -1;
    mutable int generation_ = -1;
};

// Keeps a looping engine clip whose pitch follows the engine speed.
class EngineSound : public Component {
    APEX_COMPONENT(EngineSound)
public:
    std::string clipName = "engine";
    float idleRpm = 800.f;
    float maxRpm = 7000.f;
    float idlePitch = 0.7f;
    float maxPitch = 2.0f;

    void SetRpm(float rpm);
    static float PitchFor(float rpm, float idleRpm, float maxRpm, float idlePitch, float maxPitch);
    AudioSource* source() const { return source_; }

    void Fields(FieldVisitor& v) override;
    void Start() override;

private:
    AudioSource* source_ = nullptr;
};

}  // namespace apex
