// SDL2_mixer playback. Each voice owns one mixer channel. The channel loops its chunk forever and
// an effect callback renders the real output from its own cursor, which gives every voice a
// playback rate (engine pitch) and a position SDL2_mixer does not expose.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resample.h"
#include "platform/core/reflection.h"

namespace apex {
namespace {

// One voice and its mixer channel. The main thread sets the plain fields while the channel is
// halted; settings that change during playback are atomics, because Render reads them on the audio
// thread.
struct SdlVoice {
    int channel = 0;
    bool used = false;
    bool active = false;  // main thread: started and not yet stopped or finished
    std::shared_ptr<AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
    int deviceChannels = 2;
    int deviceRate = 44100;
    float gain = 1;
    // Shared with the audio thread.
    std::atomic<float> pitch{1};
    std::atomic<bool> loop{false};
    // Set by Render when the clip runs out; the main thread sees it in IsPlaying or Advance and
    // halts the channel there.
    std::atomic<bool> ended{false};
    std::atomic<double> seconds{0};
    double cursor = 0;  // audio thread only while the channel plays
};

// Replaces the channel's samples with the voice's own. Source and output share the device's
// channel count, because Mix_LoadWAV converts the chunk to the device format. For 4096 bytes of
// stereo this makes 1024 frames. Gain is not applied here; Mix_Volume takes care of it.
void Render(int /*chan*/, void* stream, int len, void* udata) {
    auto* v = static_cast<SdlVoice*>(udata);
    const int ch = v->deviceChannels;
    const int frames = len / static_cast<int>(sizeof(int16_t) * ch);
    const auto* src = reinterpret_cast<const int16_t*>(v->chunk->abuf);
    const int64_t srcFrames = static_cast<int64_t>(v->chunk->alen) / (sizeof(int16_t) * ch);
    // The channel keeps looping its chunk until the main thread halts it, so a finished voice has
    // to write silence.
    if (v->ended.load(std::memory_order_relaxed)) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    const int made = Resample(src, srcFrames, ch, v->cursor, v->pitch.load(std::memory_order_relaxed),
                              v->loop.load(std::memory_order_relaxed), static_cast<int16_t*>(stream), frames);
    if (made < frames) v->ended.store(true, std::memory_order_relaxed);
    // The cursor counts clip frames, so this is the position in the clip at any pitch: 66150
    // frames at 44100 Hz is 1.5 s.
    v->seconds.store(v->cursor / v->deviceRate, std::memory_order_relaxed);
}

}  // namespace

// With 4 source frames and step 1.5, the positions read are 0, 1.5 and 3; the next, 4.5, ends a
// single play after 3 frames, while a loop continues at 0.5. Position 1.5 blends frames 1 and 2
// equally. An empty clip yields only silence, even when looping.
int Resample(const int16_t* src, int64_t srcFrames, int ch, double& cursor, double step, bool loop, int16_t* out,
             int frames) {
    int f = 0;
    double pos = cursor;
    if (srcFrames > 0) {
        for (; f < frames; ++f) {
            if (pos >= static_cast<double>(srcFrames)) {
                if (!loop) break;
                pos = std::fmod(pos, static_cast<double>(srcFrames));
            }
            const int64_t i0 = static_cast<int64_t>(pos);
            int64_t i1 = i0 + 1;
            // The last frame has no successor: a loop blends towards frame 0 for a smooth join, a
            // single play holds the last frame.
            if (i1 >= srcFrames) i1 = loop ? 0 : i0;
            const float t = static_cast<float>(pos - static_cast<double>(i0));
            for (int c = 0; c < ch; ++c) {
                const float a = src[i0 * ch + c], b = src[i1 * ch + c];
                out[f * ch + c] = static_cast<int16_t>(a + (b - a) * t);
            }
            pos += step;
        }
    }
    if (f < frames) std::memset(out + f * ch, 0, static_cast<size_t>(frames - f) * ch * sizeof(int16_t));
    // The cursor may be left at or past the end; the next call then wraps it or stops.
    cursor = pos;
    return f;
}

namespace {

// Voice ids are indexes into voices_ and equal the mixer channel numbers. Voices are reused but
// never removed, which keeps the two in step.
class SdlMixerBackend final : public AudioBackend {
public:
    // On failure the flags record how far opening got, and the destructor undoes just that much.
    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        subsystem_ = true;
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            error = Mix_GetError();
            return false;
        }
        opened_ = true;
        Uint16 format = 0;
        // The device may differ from the request, so its real rate and channel count are read
        // back. Render and Resample work on int16_t, so another format is refused.
        if (!Mix_QuerySpec(&rate_, &format, &channels_) || format != AUDIO_S16SYS) {
            error = "the audio device does not take 16-bit samples";
            return false;
        }
        // Drops the mixer's default channels, so that the channel count starts level with the
        // empty voice list.
        Mix_AllocateChannels(0);
        return true;
    }
    // Playback stops and the device closes before voices_ is destroyed as a member, since Render
    // holds raw pointers to the voices.
    ~SdlMixerBackend() override {
        if (opened_) {
            Mix_HaltChannel(-1);
            Mix_CloseAudio();
        }
        Mix_Quit();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "SDL2_mixer"; }

    void Prepare(AudioClip& clip) override {
        if (clip.preparedBy == id) return;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.path().c_str());
        if (!chunk) throw DataError("audio clip \"" + clip.name() + "\": " + clip.path() + ": " + Mix_GetError());
        // The clip owns the chunk, and the deleter hands it back to SDL2_mixer when the last
        // reference goes.
        clip.backendData = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
        clip.preparedBy = id;
    }

    int CreateVoice() override {
        for (auto& v : voices_)
            if (!v->used) {
                v->used = true;
                return v->channel;
            }
        // Held by pointer so that its address survives growth of the vector: the effect callback
        // keeps it, and atomics cannot be moved.
        auto v = std::make_unique<SdlVoice>();
        v->channel = static_cast<int>(voices_.size());
        v->used = true;
        v->deviceChannels = channels_;
        v->deviceRate = rate_;
        voices_.push_back(std::move(v));
        Mix_AllocateChannels(static_cast<int>(voices_.size()));
        Mix_Volume(voices_.back()->channel, MIX_MAX_VOLUME);
        return voices_.back()->channel;
    }
    void DestroyVoice(int id) override {
        if (auto* v = Get(id)) {
            Halt(*v);
            v->used = false;
            v->gain = 1;
            Mix_Volume(v->channel, MIX_MAX_VOLUME);
        }
    }
    void Play(int id, const std::shared_ptr<AudioClip>& clip, bool loop, float gain, float pitch) override {
        auto* v = Get(id);
        if (!v) return;
        // Halting comes before the null check, so playing a null clip amounts to Stop.
        Halt(*v);  // after this the audio thread no longer touches the voice
        if (!clip) return;
        Prepare(*clip);
        v->clip = clip;
        v->chunk = static_cast<Mix_Chunk*>(clip->backendData.get());
        v->cursor = 0;
        v->seconds = 0;
        v->ended = false;
        v->loop = loop;
        v->pitch = pitch;
        SetGain(id, gain);
        Mix_UnregisterAllEffects(v->channel);
        // The effect is registered before the channel starts, so the first block already goes
        // through Render. On failure here or below, active stays false and the voice counts as
        // stopped.
        if (!Mix_RegisterEffect(v->channel, &Render, nullptr, v)) return;
        if (Mix_PlayChannel(v->channel, v->chunk, -1) < 0) return;
        if (paused_) Mix_Pause(v->channel);  // waits with the rest until the app comes back
        v->active = true;
    }
    void Stop(int id) override {
        if (auto* v = Get(id)) Halt(*v);
    }
    // Also tidies up: a voice that has run out is halted here, without waiting for Advance. Paused
    // channels still count as playing for Mix_Playing, so a held voice answers true.
    bool IsPlaying(int id) override {
        auto* v = Get(id);
        if (!v || !v->active) return false;
        if (v->ended.load() || !Mix_Playing(v->channel)) {
            Halt(*v);
            return false;
        }
        return true;
    }
    float Position(int id) override {
        auto* v = Get(id);
        // Halt leaves the last seconds value in place, so IsPlaying is asked first and a finished
        // voice reports 0.
        return v && IsPlaying(id) ? static_cast<float>(v->seconds.load()) : 0.f;
    }
    void SetGain(int id, float g) override {
        if (auto* v = Get(id)) {
            v->gain = g;
            // The mixer takes whole steps from 0 to 128, so 0.3 becomes 38.
            Mix_Volume(v->channel, static_cast<int>(std::lround(std::clamp(g, 0.f, 1.f) * MIX_MAX_VOLUME)));
        }
    }
    // Reads the volume back from the mixer (-1 only queries), so a gain of 0.3 returns about
    // 0.297.
    float Gain(int id) override {
        auto* v = Get(id);
        return v ? static_cast<float>(Mix_Volume(v->channel, -1)) / MIX_MAX_VOLUME : 0.f;
    }
    void SetPitch(int id, float p) override {
        if (auto* v = Get(id)) v->pitch = p;
    }
    void SetLoop(int id, bool on) override {
        if (auto* v = Get(id)) v->loop = on;
    }
    void SetPaused(bool p) override {
        if (p == paused_) return;
        paused_ = p;
        // Channel -1 means every channel, but pausing touches only those already playing; Play
        // pauses later ones itself.
        if (p)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }
    bool paused() const override { return paused_; }
    bool IsClipInUse(const AudioClip& clip) const override {
        for (auto& v : voices_)
            if (v->used && v->active && v->clip.get() == &clip) return true;
        return false;
    }
    // The audio thread moves the cursors, so the frame time is not used.
    void Advance(float) override {
        // Frees the channels of voices that ran out.
        for (auto& v : voices_)
            if (v->active && v->ended.load()) Halt(*v);
    }

private:
    SdlVoice* Get(int id) {
        return id >= 0 && id < static_cast<int>(voices_.size()) && voices_[id]->used ? voices_[id].get() : nullptr;
    }
    // The order matters: Render reads the chunk, and dropping the clip may free it, so the channel
    // stops first. Dropping the reference also lets an idle clip go.
    void Halt(SdlVoice& v) {
        if (v.active || Mix_Playing(v.channel)) Mix_HaltChannel(v.channel);
        Mix_UnregisterAllEffects(v.channel);
        v.active = false;
        v.clip.reset();
        v.chunk = nullptr;
    }

    bool subsystem_ = false, opened_ = false, paused_ = false;
    int rate_ = 44100, channels_ = 2;
    std::vector<std::unique_ptr<SdlVoice>> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> Audio::CreateSdlMixerBackend(std::string& error) {
    auto b = std::make_unique<SdlMixerBackend>();
    // Returning null destroys the half-opened backend, whose destructor cleans up.
    if (!b->Open(error)) return nullptr;
    return b;
}

}  // namespace apex
