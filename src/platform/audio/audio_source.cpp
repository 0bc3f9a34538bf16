/*
 * Connects components on game objects to voices of the current audio backend. AudioSource holds
 * the settings and gets a voice when first needed, or a new one after the backend has changed;
 * Play hands over all settings, so a fresh voice needs no other setup. EngineSound drives an
 * AudioSource on the same object, looping one clip and mapping engine speed to pitch.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace apex {

AudioSource::~AudioSource() {
    // After a backend change the same number may belong to another source's voice, so only a voice
    // of the current generation is destroyed.
    if (voice_ >= 0 && generation_ == Audio::generation()) Audio::backend().DestroyVoice(voice_);
}

int AudioSource::Voice() const {
    if (voice_ < 0 || generation_ != Audio::generation()) {
        voice_ = Audio::backend().CreateVoice();
        generation_ = Audio::generation();
    }
    return voice_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the clip it already has leaves playback running.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
    clipName_ = clip_ ? clip_->name() : std::string();
}

void AudioSource::SetLoop(bool on) {
    loop_ = on;
    Audio::backend().SetLoop(Voice(), on);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    Audio::backend().SetGain(Voice(), Gain());
}

void AudioSource::SetMute(bool on) {
    mute_ = on;
    Audio::backend().SetGain(Voice(), Gain());
}

void AudioSource::SetPitch(float p) {
    pitch_ = std::clamp(p, 0.1f, 4.f);
    Audio::backend().SetPitch(Voice(), pitch_);
}

void AudioSource::Play() {
    if (!clip_) return;
    if (!isActiveAndEnabled()) {
        Log::Warn("AudioSource on ", gameObject() ? gameObject()->Path() : std::string("?"),
                  ": cannot play while disabled or inactive");
        return;
    }
    Audio::backend().Play(Voice(), clip_, loop_, Gain(), pitch_);
}

void AudioSource::Stop() {
    if (voice_ >= 0) Audio::backend().Stop(Voice());
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && Audio::backend().IsPlaying(Voice()); }
float AudioSource::time() const { return voice_ >= 0 ? Audio::backend().Position(Voice()) : 0.f; }
float AudioSource::deviceGain() const { return Audio::backend().Gain(Voice()); }

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clipName_);
    v("loop", loop_);
    v("mute", mute_);
    v("volume", volume_);
    v("pitch", pitch_);
    v("playOnAwake", playOnAwake_);
}

void AudioSource::Awake() {
    // Values that arrive through Fields bypass the setters, so their ranges are enforced here,
    // before playOnAwake can use them.
    volume_ = std::clamp(volume_, 0.f, 1.f);
    pitch_ = std::clamp(pitch_, 0.1f, 4.f);
    // A clip already set through SetClip takes precedence over loading by name.
    if (!clip_ && !clipName_.empty()) {
        clip_ = AudioClip::Load(clipName_);
        if (!clip_)
            throw DataError(DescribeObject(this) + ": field \"clip\": no clip \"" + clipName_ + "\" under audio/");
    }
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

float EngineSound::PitchFor(float rpm, float idle, float max, float idlePitch, float maxPitch) {
    // With the default settings, 3900 rpm is halfway from 800 to 7000 and gives pitch 1.35. An
    // empty or reversed range gives the idle pitch instead of dividing by zero.
    float t = max > idle ? (rpm - idle) / (max - idle) : 0.f;
    return idlePitch + (maxPitch - idlePitch) * std::clamp(t, 0.f, 1.f);
}

void EngineSound::SetRpm(float rpm) {
    // Before Start there is no source, and the call does nothing.
    if (source_) source_->SetPitch(PitchFor(rpm, idleRpm, maxRpm, idlePitch, maxPitch));
}

void EngineSound::Fields(FieldVisitor& v) {
    v("clipName", clipName);
    v("idleRpm", idleRpm);
    v("maxRpm", maxRpm);
    v("idlePitch", idlePitch);
    v("maxPitch", maxPitch);
}

void EngineSound::Start() {
    source_ = gameObject()->GetComponent<AudioSource>();
    if (!source_) source_ = gameObject()->AddComponent<AudioSource>();
    auto clip = AudioClip::Load(clipName);
    if (!clip) {
        Log::Error("EngineSound on ", gameObject()->Path(), ": no clip \"", clipName, "\"");
        return;
    }
    source_->SetClip(clip);
    source_->SetLoop(true);
    source_->SetPitch(idlePitch);
    source_->Play();
}

}  // namespace apex
