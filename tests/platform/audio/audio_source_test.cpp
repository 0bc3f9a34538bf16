/*
 * Checks audio clips, sources, the engine sound and the resampler without a sound device. On the
 * silent backend a source's position follows the real time that Frames steps, 0.1 s at a time, so
 * the end of a clip, the wrap of a loop and the effect of pitch can be worked out by hand. Clips
 * come from generated WAV files or from the assets in the source tree. The Resample tests need no
 * engine and pass plain sample arrays.
 */
#include <unistd.h>

#include "platform/audio/audio_fixture.h"
#include "platform/core/reflection.h"
#include "platform/core/time.h"

namespace apex::test {
namespace {

class SilentAudio : public AudioFixture {};

TEST_F(SilentAudio, ClipLengthComesFromTheFile) {
    struct Case {
        int rate, channels, frames;
        float seconds;
    } cases[] = {{8000, 1, 4000, 0.5f}, {44100, 2, 44100 * 3, 3.f}, {22050, 1, 0, 0.f}};
    // Length is frames over rate, whatever the channel count: 132300 stereo frames at 44100 Hz
    // last 3 s. A file without frames is still a valid clip, of length 0.
    for (const auto& c : cases) {
        std::string path = dir + "/c.wav";
        WriteWav(path, c.rate, c.channels, c.frames);
        auto clip = AudioClip::FromFile("c", path);
        EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.rate << "/" << c.channels;
        EXPECT_EQ(clip->channels(), c.channels);
    }
}

TEST_F(SilentAudio, OggLengthMatchesItsDecodedFrames) {
    // The generator writes the engine loop as exactly one second at 22050 Hz.
    auto clip = AudioClip::FromFile("engine", std::string(APEX_SOURCE_DIR) + "/assets/audio/engine.ogg");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->frames(), 22050);
}

TEST_F(SilentAudio, DamagedFilesNameTheFile) {
    struct Case {
        const char* file;
        // Held as std::string because one row contains zero bytes, which would end a C string. Its
        // explicit length of 6 keeps them, and 21 more zeros fill up the 27 bytes of an Ogg page
        // header.
        std::string bytes;
    } cases[] = {{"empty.ogg", ""},
                 {"junk.ogg", "OggS but not really a page"},
                 {"notvorbis.ogg", std::string("OggS\0\2", 6) + std::string(21, '\0')},
                 {"junk.wav", "RIFF1234WAVE"},
                 {"text.wav", "hello"}};
    for (const auto& c : cases) {
        std::string path = dir + "/" + c.file;
        std::ofstream(path, std::ios::binary) << c.bytes;
        try {
            AudioClip::FromFile("bad", path);
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    // A truncated copy of a real clip is refused as well.
    std::ifstream in(std::string(APEX_SOURCE_DIR) + "/assets/audio/BGM1.ogg", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir + "/cut.ogg", std::ios::binary) << whole.substr(0, whole.size() / 2);
    EXPECT_THROW(AudioClip::FromFile("cut", dir + "/cut.ogg"), DataError);
}

TEST_F(SilentAudio, LoadByNameRefusesPathsOutOfTheAssets) {
    EXPECT_THROW(AudioClip::Load("../secret"), DataError);
    // An empty name means no clip and is not an error.
    EXPECT_EQ(AudioClip::Load(""), nullptr);
}

TEST_F(SilentAudio, PlayingEndsWhenTheClipWouldHaveEnded) {
    auto* s = Source();
    s->SetClip(Wav("half", 0.5f));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(4);  // 0.4 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 1e-4);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, LoopsWrapAndPitchChangesTheRate) {
    auto* s = Source();
    s->SetClip(Wav("half", 0.5f));
    s->SetLoop(true);
    s->Play();
    Frames(7);
    EXPECT_TRUE(s->isPlaying());
    // 0.7 s played on a 0.5 s loop wraps to 0.2 s.
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);

    auto* fast = Source();
    fast->SetClip(Wav("one", 1.f));
    fast->SetPitch(2.f);
    fast->Play();
    // At pitch 2 the 1 s clip lasts 0.5 s: four steps reach 0.8 s of it, the fifth its end.
    Frames(4);
    EXPECT_TRUE(fast->isPlaying());
    Frames(1);
    EXPECT_FALSE(fast->isPlaying());
}

TEST_F(SilentAudio, ClockRunsOnRealTimeWhilePaused) {
    auto* s = Source();
    s->SetClip(Wav("half", 0.5f));
    s->Play();
    Time::SetTimeScale(0);
    // 0.6 s of real time passes with game time stopped, enough to finish the 0.5 s clip.
    Frames(6);
    Time::SetTimeScale(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, MuteKeepsPlayingUnheardAndStopRewinds) {
    auto* s = Source();
    s->SetClip(Wav("one", 1.f));
    s->SetVolume(0.6f);
    s->Play();
    // Muting changes only the gain sent to the device. The volume of 0.6 is kept and comes back,
    // and the clip plays on meanwhile.
    s->SetMute(true);
    EXPECT_FLOAT_EQ(s->deviceGain(), 0.f);
    Frames(3);
    EXPECT_TRUE(s->isPlaying());
    s->SetMute(false);
    EXPECT_FLOAT_EQ(s->deviceGain(), 0.6f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(SilentAudio, DisabledOrInactiveSourcesDoNotPlay) {
    auto* s = Source();
    s->SetClip(Wav("one", 1.f));
    s->Play();
    // Disabling stops a playing source, and Play has no effect while the component is disabled or
    // its object is inactive.
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    s->gameObject()->SetActive(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, ManySourcesPlayAtOnceAndANewClipStopsTheOld) {
    std::vector<AudioSource*> all;
    for (int i = 0; i < 12; ++i) {
        all.push_back(Source());
        all.back()->SetClip(Wav("one", 1.f));
        all.back()->Play();
    }
    for (auto* s : all) EXPECT_TRUE(s->isPlaying());
    all[0]->SetClip(Wav("half", 0.5f));
    EXPECT_FALSE(all[0]->isPlaying());
    EXPECT_TRUE(all[1]->isPlaying());
}

TEST(EnginePitch, FollowsTheEngineSpeedWithinItsRange) {
    struct Case {
        float rpm, pitch;
    } cases[] = {{0, 0.7f}, {800, 0.7f}, {3900, 1.35f}, {7000, 2.0f}, {9000, 2.0f}};
    // Pitch is linear between idle and top speed and clamped outside: 3900 is halfway from 800 to
    // 7000, so it gives 0.7 + 0.5 * 1.3 = 1.35.
    for (const auto& c : cases)
        EXPECT_NEAR(EngineSound::PitchFor(c.rpm, 800, 7000, 0.7f, 2.0f), c.pitch, 1e-4) << c.rpm;
}

}  // namespace
}  // namespace apex::test

#include "platform/audio/resample.h"

namespace apex::test {
namespace {

TEST(Resample, RateOneCopiesRateTwoSkipsAndHalfInterpolates) {
    const int16_t src[] = {0, 100, 200, 300};
    struct Case {
        double step;
        bool loop;
        std::vector<int16_t> out;
        int made;
    } cases[] = {
        {1.0, false, {0, 100, 200, 300, 0, 0}, 4},    {2.0, true, {0, 200, 0, 200, 0, 200}, 6},
        {0.5, false, {0, 50, 100, 150, 200, 250}, 6}, {2.0, false, {0, 200, 0, 0, 0, 0}, 2},
        {0.5, true, {0, 50, 100, 150, 200, 250}, 6},
    };
    for (const auto& c : cases) {
        // Filling with -1 shows that the tail behind a finished clip is overwritten with silence:
        // step 2 without a loop makes 2 samples and then four zeros. Step 0.5 blends neighbours,
        // so position 0.5 gives 50.
        std::vector<int16_t> out(6, -1);
        double cursor = 0;
        EXPECT_EQ(Resample(src, 4, 1, cursor, c.step, c.loop, out.data(), 6), c.made) << c.step;
        EXPECT_EQ(out, c.out) << c.step << (c.loop ? " loop" : "");
    }
    // The cursor carries over between buffers, wrapping inside a loop.
    std::vector<int16_t> out(3);
    // Starting on the last frame, the call gives 300, wraps to 0 and 100, and leaves the cursor at
    // 3 + 3 - 4 = 2.
    double cursor = 3.0;
    Resample(src, 4, 1, cursor, 1.0, true, out.data(), 3);
    EXPECT_EQ(out, (std::vector<int16_t>{300, 0, 100}));
    EXPECT_DOUBLE_EQ(cursor, 2.0);
}

TEST(Resample, StereoChannelsStayApart) {
    const int16_t src[] = {10, -10, 20, -20, 30, -30};
    std::vector<int16_t> out(4);
    double cursor = 0;
    // The step counts frames, not samples, so 2 goes from frame 0 to frame 2 and each left and
    // right pair stays together.
    Resample(src, 3, 2, cursor, 2.0, false, out.data(), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{10, -10, 30, -30}));
}

}  // namespace
}  // namespace apex::test

#include "platform/resources/assets.h"

namespace apex::test {
namespace {

TEST_F(SilentAudio, EngineSoundLoopsAndItsClockFollowsTheRpm) {
    // The asset root is static and outlives the test, so the old value is put back at the end.
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
    auto* car = GameObject::Create("car");
    auto* engine = car->AddComponent<EngineSound>();
    Frames(1);  // Start
    ASSERT_NE(engine->source(), nullptr);
    EXPECT_TRUE(engine->source()->isPlaying());
    EXPECT_TRUE(engine->source()->loop());
    EXPECT_FLOAT_EQ(engine->source()->pitch(), engine->idlePitch);
    engine->SetRpm(engine->maxRpm);
    const float before = engine->source()->time();
    Frames(2);  // 0.2 s of real time at twice the rate
    EXPECT_NEAR(engine->source()->time() - before, 0.4f, 1e-3);
    // Two more seconds at double rate are about 4 s of clip time, so the source has to loop to be
    // still playing.
    Frames(20);
    EXPECT_TRUE(engine->source()->isPlaying());
    Assets::SetRoot(oldRoot);
}

}  // namespace
}  // namespace apex::test
