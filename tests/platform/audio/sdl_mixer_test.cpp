// The real SDL2_mixer backend on SDL's dummy audio driver: no sound card, real mixing thread.
#include <cstdlib>
#include <thread>

#include "platform/app/system_language.h"
#include "platform/audio/audio_fixture.h"

namespace apex::test {
namespace {

// Runs the audio fixture on the real mixer. The base SetUp has to come first because it selects
// the silent backend, which would replace a mixer opened earlier; the base TearDown selects it
// again when the test ends.
class SdlMixerAudio : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // SDL reads the driver name when it opens audio, so it has to be set before UseSdlMixer.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(Audio::UseSdlMixer(error)) << error;
        ASSERT_STREQ(Audio::backend().Name(), "SDL2_mixer");
    }
    // Waits on the mixer thread, up to a generous bound.
    template <class F>
    bool WaitFor(F done) {
        // At most 500 sleeps of 10 ms, about 5 s. The condition is asked once more afterwards, so
        // a change during the last sleep still counts.
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
};

TEST_F(SdlMixerAudio, VolumeAndMuteReachTheMixerChannel) {
    auto* s = Source();
    s->SetClip(AudioClip::FromFile("engine", std::string(APEX_SOURCE_DIR) + "/assets/audio/engine.ogg"));
    s->SetLoop(true);
    s->SetVolume(0.5f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // SDL_mixer keeps volumes as whole numbers from 0 to 128, so a gain read back can be off by a
    // fraction of a step. Mute and full volume are exact and are compared without tolerance.
    EXPECT_NEAR(s->deviceGain(), 0.5f, 1.f / 128);
    s->SetMute(true);
    EXPECT_EQ(s->deviceGain(), 0.f);
    EXPECT_TRUE(s->isPlaying());
    s->SetMute(false);
    s->SetVolume(0.25f);
    EXPECT_NEAR(s->deviceGain(), 0.25f, 1.f / 128);
    // Each source has its own channel.
    auto* other = Source();
    other->SetVolume(1.f);
    EXPECT_NEAR(s->deviceGain(), 0.25f, 1.f / 128);
    EXPECT_EQ(other->deviceGain(), 1.f);
}

TEST_F(SdlMixerAudio, OneShotEndsAndLoopAdvancesWithPitch) {
    auto* shot = Source();
    shot->SetClip(AudioClip::FromFile("click", std::string(APEX_SOURCE_DIR) + "/assets/audio/click.ogg"));
    shot->Play();
    // No game frames are stepped here: the end of the clip has to come from the mixing thread.
    EXPECT_TRUE(WaitFor([&] { return !shot->isPlaying(); }));

    auto* loop = Source();
    loop->SetClip(AudioClip::FromFile("engine", std::string(APEX_SOURCE_DIR) + "/assets/audio/engine.ogg"));
    loop->SetLoop(true);
    loop->SetPitch(1.8f);
    loop->Play();
    EXPECT_TRUE(WaitFor([&] { return loop->time() > 0.f; }));
    EXPECT_TRUE(loop->isPlaying());
    loop->Stop();
    EXPECT_FALSE(loop->isPlaying());
}

TEST_F(SdlMixerAudio, ClipsOutliveTheClosedDevice) {
    // The clip cache is released after the device at process end.
    auto clip = AudioClip::FromFile("click", std::string(APEX_SOURCE_DIR) + "/assets/audio/click.ogg");
    auto* s = Source();
    s->SetClip(clip);
    s->Play();
    // Closes the mixer while the clip is still held, so the playing source stops and the clip is
    // later let go with the device already gone.
    Audio::UseSilent();
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // decoded again for the new backend
    EXPECT_TRUE(s->isPlaying());
    clip.reset();
}

TEST_F(SdlMixerAudio, PauseHoldsTheMixAndLowMemoryFreesOnlyIdleSamples) {
    auto* loop = Source();
    loop->SetClip(AudioClip::FromFile("engine", std::string(APEX_SOURCE_DIR) + "/assets/audio/engine.ogg"));
    loop->SetLoop(true);
    loop->Play();
    // Waits until the loop has really advanced, so that the position held during the pause is not
    // just zero.
    ASSERT_TRUE(WaitFor([&] { return loop->time() > 0.05f; }));
    Audio::SetPaused(true);
    const float held = loop->time();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FLOAT_EQ(loop->time(), held) << "the mixer kept playing in the background";
    auto idle = AudioClip::FromFile("click", std::string(APEX_SOURCE_DIR) + "/assets/audio/click.ogg");
    ASSERT_NE(idle->backendData, nullptr);
    // Only the click can go, which makes the count 1: no source uses it yet, while the engine clip
    // belongs to a voice that is paused but not finished.
    EXPECT_EQ(Audio::ReleaseIdleClips(), 1);
    EXPECT_EQ(idle->backendData, nullptr);
    EXPECT_NE(loop->clip()->backendData, nullptr) << "a paused voice still needs its samples";
    Audio::SetPaused(false);
    EXPECT_TRUE(WaitFor([&] { return loop->time() > held + 0.05f; }));
    auto* shot = Source();
    shot->SetClip(idle);
    shot->Play();  // decoded again
    EXPECT_NE(idle->backendData, nullptr);
    EXPECT_TRUE(shot->isPlaying());
}

TEST_F(SdlMixerAudio, FileTheMixerCannotDecodeIsADataError) {
    // The header reads fine, but the sample encoding is one no decoder knows.
    std::string path = dir + "/odd.wav";
    WriteWav(path, 8000, 1, 800);
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    // Byte 20 follows the 12-byte RIFF header and the 8-byte fmt chunk header, so it is the format
    // tag. The two bytes turn the PCM value 1 into 0x1234 in little-endian order. Opening with
    // both in and out keeps the rest of the file.
    f.seekp(20);
    const char code[2] = {0x34, 0x12};
    f.write(code, 2);
    f.close();
    try {
        AudioClip::FromFile("odd", path);
        ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(AudioStartUp, FallsBackToSilentWhenNoDeviceOpens) {
    struct Case {
        bool headless;
        const char* driver;
        const char* backend;
        const char* line;
    } cases[] = {{true, "dummy", "silent", "audio: silent (headless)"},
                 {false, "dummy", "SDL2_mixer", "audio: SDL2_mixer"},
                 {false, "no_such_driver", "silent", "audio: cannot open the audio device"}};
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        // Cleared for each case, or a line logged by the one before could satisfy the check.
        Log::ClearRecent();
        Audio::Install(c.headless);
        EXPECT_STREQ(Audio::backend().Name(), c.backend) << c.driver;
        EXPECT_TRUE(Log::Contains(c.line)) << c.driver;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::UseSilent();
}

TEST(SystemLanguage, LocalesMapToLanguageNames) {
    struct Case {
        const char *lang, *country, *name;
    } cases[] = {{"de", "DE", "German"},
                 {"en", "US", "English"},
                 {"zh", "CN", "ChineseSimplified"},
                 {"zh", "TW", "ChineseTraditional"},
                 {"zh-Hant", "", "ChineseTraditional"},
                 {"zh", "", "Chinese"},
                 {"nl", "NL", "Dutch"},
                 {"es", "MX", "Spanish"},
                 {"pt", "BR", "Portuguese"},
                 {"xx", "", "Unknown"}};
    // For Chinese the country or the script subtag picks the variant, and with neither the plain
    // name is used. An unlisted code gives "Unknown" instead of an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageNameForLocale(c.lang, c.country), c.name) << c.lang << "_" << c.country;
}

}  // namespace
}  // namespace apex::test
