/*
 * Keeps the one current audio backend and passes pausing, low-memory notices and frame time on to
 * it. Callers reach it through Audio::backend(), which creates a silent one on demand. SetBackend
 * installs each replacement and raises a generation number, by which holders of voice ids can tell
 * that their ids are stale. Its first call also hooks the frame loop and the app's lifecycle
 * events. The silent backend only moves a position per voice, so clips still end on time.
 */
#include "platform/audio/audio.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/app_events.h"
#include "platform/core/engine_system.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace apex {
namespace {

// Headless voices: nothing is heard, but each keeps the position it would have on a device.
class SilentBackend final : public AudioBackend {
public:
    const char* Name() const override { return "silent"; }
    // Nothing is decoded; the stamp alone makes the clip count as prepared, so ReleaseIdleClips
    // handles it as it would with a device.
    void Prepare(AudioClip& clip) override { clip.preparedBy = id; }
    int CreateVoice() override {
        // Freed slots are reused before the list grows. Slots are never erased, so an id stays a
        // valid index.
        for (size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                voices_[i] = VoiceState{};
                voices_[i].used = true;
                return static_cast<int>(i);
            }
        voices_.push_back(VoiceState{});
        voices_.back().used = true;
        return static_cast<int>(voices_.size() - 1);
    }
    void DestroyVoice(int v) override {
        if (Valid(v)) voices_[v] = VoiceState{};
    }
    void Play(int v, const std::shared_ptr<AudioClip>& clip, bool loop, float gain, float pitch) override {
        if (!Valid(v)) return;
        if (clip) Prepare(*clip);
        auto& s = voices_[v];
        s.clip = clip;
        s.loop = loop;
        s.gain = gain;
        s.pitch = pitch;
        s.position = 0;
        // A playing voice always has a clip, which is why Advance can read its length without a
        // null check.
        s.playing = clip != nullptr;
    }
    void Stop(int v) override {
        if (!Valid(v)) return;
        voices_[v].playing = false;
        voices_[v].position = 0;
    }
    bool IsPlaying(int v) override { return Valid(v) && voices_[v].playing; }
    float Position(int v) override {
        return Valid(v) && voices_[v].playing ? static_cast<float>(voices_[v].position) : 0.f;
    }
    void SetGain(int v, float g) override {
        if (Valid(v)) voices_[v].gain = g;
    }
    float Gain(int v) override { return Valid(v) ? voices_[v].gain : 0.f; }
    void SetPitch(int v, float p) override {
        if (Valid(v)) voices_[v].pitch = p;
    }
    void SetLoop(int v, bool on) override {
        if (Valid(v)) voices_[v].loop = on;
    }
    void SetPaused(bool p) override { paused_ = p; }
    bool paused() const override { return paused_; }
    // A stopped voice keeps its clip pointer until the next Play or DestroyVoice, so the pointer
    // alone does not mean the clip is in use.
    bool IsClipInUse(const AudioClip& clip) const override {
        for (auto& s : voices_)
            if (s.used && s.playing && s.clip.get() == &clip) return true;
        return false;
    }
    void Advance(float dt) override {
        if (paused_) return;
        for (auto& s : voices_) {
            if (!s.playing) continue;
            const double length = s.clip->length();
            // Position counts seconds of the clip, not of real time: at pitch 2 a frame of 0.016 s
            // moves it by 0.032 s.
            s.position += static_cast<double>(dt) * s.pitch;
            if (s.position < length) continue;
            // Wrapping keeps the overshoot: in a 2 s loop, 1.9 s plus 0.3 s gives 2.2 s and
            // continues at 0.2 s. A clip of zero length ends even when looping, since fmod by zero
            // has no usable result.
            if (s.loop && length > 0) {
                s.position = std::fmod(s.position, length);
            } else {
                s.playing = false;
                s.position = 0;
            }
        }
    }

private:
    struct VoiceState {
        bool used = false, playing = false, loop = false;
        float gain = 1, pitch = 1;
        double position = 0;
        std::shared_ptr<AudioClip> clip;
    };
    bool Valid(int v) const { return v >= 0 && v < static_cast<int>(voices_.size()) && voices_[v].used; }
    std::vector<VoiceState> voices_;
    bool paused_ = false;
};

// Advances the backend's clocks once per frame.
class AudioFrameHook final : public EngineSystem {
public:
    void FrameEnd() override { Audio::backend().Advance(Time::unscaledDeltaTime()); }
};

// Process-wide state behind the static Audio methods. The hooked and atExit flags keep the
// registrations to one each, however often the backend changes.
struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    int generation = 0;
    AudioFrameHook hook;
    bool hooked = false;
    bool atExit = false;
    bool paused = false;  // survives a change of backend
    std::vector<std::weak_ptr<AudioClip>> clips;
    std::vector<AppEvents::Subscription> lifecycle;
};
AudioState& S() {
    static AudioState s;
    return s;
}

void SetBackend(std::unique_ptr<AudioBackend> b) {
    auto& s = S();
    s.backend = std::move(b);
    ++s.generation;
    // A new backend starts unpaused, so it is given the remembered state; otherwise a switch made
    // in the background would be heard.
    s.backend->SetPaused(s.paused);
    if (!s.hooked) {
        Systems::Add(&s.hook);
        s.hooked = true;
        // Both the Will and the Did event ask for the same state. Whichever comes second finds it
        // already set, and SetPaused returns early.
        for (AppEvent e : {AppEvent::WillEnterBackground, AppEvent::DidEnterBackground})
            s.lifecycle.push_back(AppEvents::SubscribeEngine(e, [] { Audio::SetPaused(true); }));
        for (AppEvent e : {AppEvent::WillEnterForeground, AppEvent::DidEnterForeground})
            s.lifecycle.push_back(AppEvents::SubscribeEngine(e, [] { Audio::SetPaused(false); }));
        s.lifecycle.push_back(AppEvents::SubscribeEngine(AppEvent::LowMemory, [] {
            const int n = Audio::ReleaseIdleClips();
            Log::Info("audio: freed ", n, n == 1 ? " idle clip" : " idle clips");
        }));
    }
}

}  // namespace

std::unique_ptr<AudioBackend> Audio::CreateSilentBackend() { return std::make_unique<SilentBackend>(); }

AudioBackend& Audio::backend() {
    if (!S().backend) SetBackend(CreateSilentBackend());
    return *S().backend;
}

int Audio::generation() {
    // Creating the backend on demand raises the number, so that has to happen before it is read.
    backend();
    return S().generation;
}

void Audio::UseSilent() { SetBackend(CreateSilentBackend()); }

bool Audio::UseSdlMixer(std::string& error) {
    // The device is closed before it is opened again; two backends would share one mixer.
    Shutdown();
    auto b = CreateSdlMixerBackend(error);
    if (!b) return false;
    SetBackend(std::move(b));
    // The handler is registered after the state object was constructed, so at exit it runs before
    // that object is destroyed, and the device closes while the state still exists.
    if (!S().atExit) {
        S().atExit = true;
        std::atexit(&Audio::Shutdown);
    }
    return true;
}

void Audio::Install(bool headless) {
    if (headless) {
        UseSilent();
        Log::Info("audio: silent (headless)");
        return;
    }
    std::string error;
    if (UseSdlMixer(error)) {
        Log::Info("audio: ", backend().Name());
    } else {
        // The failed attempt has already shut down the previous backend, so a silent one takes its
        // place.
        UseSilent();
        Log::Warn("audio: cannot open the audio device (", error, "); the game runs without sound");
    }
}

void Audio::SetPaused(bool paused) {
    if (S().paused == paused) return;
    // Stored before backend() is called: if that call has to create a backend, SetBackend already
    // applies the new value.
    S().paused = paused;
    backend().SetPaused(paused);
}

void Audio::Track(const std::shared_ptr<AudioClip>& clip) {
    auto& clips = S().clips;
    // Clearing dead entries on each call keeps the list from growing as clips come and go.
    std::erase_if(clips, [](const std::weak_ptr<AudioClip>& w) { return w.expired(); });
    clips.push_back(clip);
}

int Audio::ReleaseIdleClips() {
    int freed = 0;
    AudioBackend& b = backend();
    for (auto& w : S().clips) {
        auto clip = w.lock();
        // Skips clips that are gone, not prepared or still playing. Backend ids start at 1, so 0
        // can stand for "not prepared" and makes the next Prepare decode again.
        if (!clip || clip->preparedBy == 0 || b.IsClipInUse(*clip)) continue;
        clip->backendData.reset();
        clip->preparedBy = 0;
        ++freed;
    }
    std::erase_if(S().clips, [](const std::weak_ptr<AudioClip>& w) { return w.expired(); });
    return freed;
}

// Raises the generation even though no backend follows at once, so voice ids from the closed one
// no longer match. A later backend() call starts a silent one.
void Audio::Shutdown() {
    auto& s = S();
    s.backend.reset();
    ++s.generation;
}

}  // namespace apex
