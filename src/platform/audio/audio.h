#pragma once
// The audio device behind every AudioSource: SDL2_mixer with a window, silent headless. The silent
// backend keeps each voice's playback clock from the clip's real length, so "still playing?"
// answers the same with or without sound.
#include <cstdint>
#include <memory>
#include <string>

namespace apex {

class AudioClip;

// One voice per AudioSource; voice ids are small integers owned by the backend.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Unique per backend instance, so a clip decoded by a closed device is decoded again.
    const uint64_t id = NextId();
    virtual const char* Name() const = 0;
    // Decodes the clip for playback; throws DataError when it cannot.
    virtual void Prepare(AudioClip& clip) = 0;
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;
    // Starts the clip from the beginning, cutting off what the voice played.
    virtual void Play(int voice, const std::shared_ptr<AudioClip>& clip, bool loop, float gain, float pitch) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) = 0;
    virtual float Position(int voice) = 0;  // seconds into the clip
    virtual void SetGain(int voice, float gain) = 0;
    virtual float Gain(int voice) = 0;  // the gain the device applies
    virtual void SetPitch(int voice, float pitch) = 0;
    virtual void SetLoop(int voice, bool loop) = 0;
    // Once per frame with the real time that passed.
    virtual void Advance(float realDt) = 0;
    // Holds every voice where it is (nothing heard, clocks stopped) until unpaused; voices
    // started meanwhile wait too.
    virtual void SetPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    // True while a voice plays (or holds, paused) this clip.
    virtual bool IsClipInUse(const AudioClip& clip) const = 0;

private:
    static uint64_t NextId() {
        static uint64_t next = 0;
        return ++next;
    }
};

class Audio {
public:
    // The current backend; silent until another is installed.
    static AudioBackend& backend();
    // Increments when the backend changes, so sources know to get a new voice.
    static int generation();
    static void UseSilent();
    // Opens the default audio device through SDL2_mixer; false (and the reason) when it cannot.
    static bool UseSdlMixer(std::string& error);
    // Start-up choice: silent headless, else SDL2_mixer, falling back to silent with a log line.
    static void Install(bool headless);
    static void Shutdown();

    // The app left the foreground (or came back): every sound holds, then carries on.
    static void SetPaused(bool paused);
    // Frees the decoded samples of loaded clips no voice is playing; they decode again when
    // next played. Returns how many were freed.
    static int ReleaseIdleClips();
    // Clips keep a weak entry here so a low-memory notice can reach them.
    static void Track(const std::shared_ptr<AudioClip>& clip);

    static std::unique_ptr<AudioBackend> CreateSilentBackend();
    static std::unique_ptr<AudioBackend> CreateSdlMixerBackend(std::string& error);  // null on failure
};

}  // namespace apex
