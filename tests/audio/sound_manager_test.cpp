/*
 * Checks the shipped clips and then the sound player's rules for its three channels. Music goes
 * through PlayBGM, ordinary effects share the button channel where the newest wins, and the
 * uninterrupted channel refuses a request while it is busy. Most tests call Boot, request a clip
 * by name, step frames and read the channel's clip and playing state. Failed lookups are observed
 * through the log, so the log is cleared between requests.
 */
#include <filesystem>
#include <set>

#include "audio/sound_fixture.h"

namespace apex::test {
namespace {

TEST(GameClips, EveryClipTheGameNamesIsShipped) {
    const std::string root = std::string(APEX_SOURCE_DIR) + "/assets/audio/";
    std::vector<std::string> names = MusicName::All();
    for (const auto& n : CrashClipName::All()) names.push_back(n);
    for (const auto& n : names) {
        // Names may contain a folder, such as voice/gogogo, so they are joined to the root as they
        // stand.
        const std::string path = root + n + ".ogg";
        ASSERT_TRUE(std::filesystem::exists(path)) << n;
        EXPECT_GT(AudioClip::FromFile(n, path)->length(), 0.f) << n;
    }
}

TEST(GameClips, TheFiveMusicTracksAreDistinctLoops) {
    std::set<int64_t> lengths;
    // The loop includes both ends: BGM0 is the menu track and the race tracks follow it. Five
    // lengths in the set therefore also fix kRaceTracks at 4.
    for (int i = 0; i <= MusicName::kRaceTracks; ++i) {
        auto clip =
            AudioClip::FromFile("BGM", std::string(APEX_SOURCE_DIR) + "/assets/audio/BGM" + std::to_string(i) + ".ogg");
        EXPECT_GT(clip->length(), 4.f);
        // The set keeps one entry per frame count, so two tracks of equal length would leave fewer
        // than five.
        lengths.insert(clip->frames());
    }
    EXPECT_EQ(lengths.size(), 5u);
}

class SoundManagerTest : public SoundFixture {};

TEST_F(SoundManagerTest, StartUpPlaysTheMenuMusicAtTheStoredVolumes) {
    // Preferences are written before Boot because the volumes are read during start-up.
    Prefs().SetFloat("STR_MUSIC_VOLUME", 0.3f);
    Prefs().SetFloat("STR_SOUND_VOLUME", 0.6f);
    Boot();
    EXPECT_EQ(SoundManager::Instance, sm);
    EXPECT_EQ(ClipOf(Music()), "BGM0");
    EXPECT_TRUE(sm->isBGMPlaying());
    EXPECT_TRUE(Music().loop());
    EXPECT_FLOAT_EQ(Music().volume(), 0.3f);
    // The stored effect volume holds from the first effect on.
    EXPECT_FLOAT_EQ(Btn().volume(), 0.6f);
    EXPECT_FLOAT_EQ(Snd().volume(), 0.6f);
    EXPECT_FALSE(Btn().loop());
    EXPECT_EQ(sm->audioList.size(), 3u);
}

TEST_F(SoundManagerTest, MutedStartUpLeavesEverythingSilent) {
    Prefs().SetString("Mute", "true");
    Boot();
    EXPECT_TRUE(sm->mute);
    EXPECT_EQ(Music().clip(), nullptr);
    EXPECT_FALSE(sm->isBGMPlaying());
    sm->PlayAudio(MusicName::click);
    sm->PlayAudioUninterrupted(MusicName::gogogo);
    sm->PlayBGM(MusicName::RaceBGM(2));
    EXPECT_FALSE(Btn().isPlaying());
    EXPECT_FALSE(Snd().isPlaying());
    EXPECT_FALSE(sm->isBGMPlaying());
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameOnlyTheSecondIsHeard) {
    Boot();
    sm->PlayAudio(MusicName::confirm);
    // Both requests use the button channel, so the second replaces the first instead of moving to
    // the uninterrupted channel.
    sm->PlayAudio(MusicName::wrong);
    EXPECT_EQ(ClipOf(Btn()), "wrong");
    EXPECT_TRUE(Btn().isPlaying());
    EXPECT_FALSE(Snd().isPlaying());
    // A new effect starts from its beginning.
    Frames(2);
    // The same clip has been running for 0.1 s by now, so a time of zero shows that it was
    // restarted and not left playing.
    sm->PlayAudio(MusicName::wrong);
    EXPECT_EQ(Btn().time(), 0.f);
}

TEST_F(SoundManagerTest, UninterruptedChannelDropsRequestsWhileItPlays) {
    Boot();
    sm->PlayAudioUninterrupted(MusicName::voice_wow);
    sm->PlayAudioUninterrupted(MusicName::gogogo);
    EXPECT_EQ(ClipOf(Snd()), "voice/voice_wow");
    // Three frames are 0.15 s, still inside the 0.43 s line, so the request after them is dropped
    // as well.
    Frames(3);
    sm->PlayAudioUninterrupted(MusicName::gogogo);
    EXPECT_EQ(ClipOf(Snd()), "voice/voice_wow");
    Frames(10);  // the 0.43 s line has ended; the dropped one does not follow on its own
    EXPECT_FALSE(Snd().isPlaying());
    sm->PlayAudioUninterrupted(MusicName::gogogo);
    EXPECT_EQ(ClipOf(Snd()), "voice/gogogo");
    EXPECT_TRUE(Snd().isPlaying());
}

TEST_F(SoundManagerTest, MissingClipsLogAndPlayNothing) {
    Boot();
    sm->PlayAudio("nosuch");
    EXPECT_TRUE(Log::Contains("路径存在错误"));
    EXPECT_FALSE(Btn().isPlaying());
    Log::ClearRecent();
    sm->PlayAudioUninterrupted("voice/nosuch");
    EXPECT_TRUE(Log::Contains("voice/nosuch__路径存在错误"));
    EXPECT_FALSE(Snd().isPlaying());
    // The miss is remembered: no second look at the files, but the line is logged again.
    const int loads = res->loads();
    Log::ClearRecent();
    sm->PlayAudio("nosuch");
    EXPECT_EQ(res->loads(), loads);
    EXPECT_TRUE(Log::Contains("路径存在错误"));
}

// A name no clip can have is a miss like any other, on every channel.
TEST_F(SoundManagerTest, NamesOutsideTheAllowedCharactersAreMisses) {
    Boot();
    sm->PlayBGM(MusicName::RaceBGM(1));
    // The names cover a parent folder, letters outside ASCII, a punctuation mark and an absolute
    // path. BGM1 is started first so that each rejected music request can be seen to leave it in
    // place.
    for (const char* name : {"../secret", "voice/\xc3\xbcn\xc3\xaf", "BGM#1", "/etc/passwd"}) {
        // Clearing before each request means a matching line can only come from that request, not
        // from an earlier channel or name.
        Log::ClearRecent();
        EXPECT_NO_THROW(sm->PlayAudio(name)) << name;
        EXPECT_TRUE(Log::Contains("路径存在错误")) << name;
        EXPECT_FALSE(Btn().isPlaying()) << name;
        Log::ClearRecent();
        EXPECT_NO_THROW(sm->PlayAudioUninterrupted(name)) << name;
        EXPECT_TRUE(Log::Contains(std::string(name) + "__路径存在错误")) << name;
        Log::ClearRecent();
        EXPECT_NO_THROW(sm->PlayBGM(name)) << name;
        EXPECT_TRUE(Log::Contains("路径存在错误")) << name;
        EXPECT_EQ(ClipOf(Music()), "BGM1") << name;
    }
}

TEST_F(SoundManagerTest, MissingMusicKeepsThePreviousTrackRunning) {
    Boot();
    sm->PlayBGM(MusicName::RaceBGM(1));
    Frames(10);
    // After 0.5 s the position is above zero, so finding the same position later rules out a
    // restart of the track.
    const float at = Music().time();
    ASSERT_GT(at, 0.f);
    sm->PlayBGM("BGM9");
    EXPECT_TRUE(Log::Contains("路径存在错误"));
    EXPECT_EQ(ClipOf(Music()), "BGM1");
    EXPECT_TRUE(sm->isBGMPlaying());
    EXPECT_FLOAT_EQ(Music().time(), at);
}

TEST_F(SoundManagerTest, CacheLoadsEachPathOnce) {
    Boot();
    const int loads = res->loads();
    auto a = res->LoadAsset("click");
    auto b = res->LoadAsset("click");
    EXPECT_EQ(a, b);
    // Two requests add one load, and the pointers above are equal, so both callers share one clip.
    // The exact count also relies on start-up not having loaded click.
    EXPECT_EQ(res->loads(), loads + 1);
    EXPECT_EQ(res->LoadAsset(""), nullptr);
}

TEST_F(SoundManagerTest, DelayedEffectWaitsItsTime) {
    Boot();
    sm->PlayAudio(MusicName::go1, 0.5f);
    // Nine frames are 0.45 s, short of the delay; two more make 0.55 s, just past it.
    Frames(9);
    EXPECT_FALSE(Btn().isPlaying());
    Frames(2);
    EXPECT_EQ(ClipOf(Btn()), "go1");
    EXPECT_TRUE(Btn().isPlaying());
}

TEST_F(SoundManagerTest, MuteStopsMusicAndPlainPlayBGMFollowsIt) {
    Boot();
    // Calling Mute drops the music clip, so PlayBGM without a name has nothing to start
    // afterwards.
    sm->Mute(true);
    EXPECT_FALSE(sm->isBGMPlaying());
    EXPECT_EQ(Music().clip(), nullptr);
    sm->PlayBGM();  // no clip: nothing
    EXPECT_FALSE(sm->isBGMPlaying());
    sm->Mute(false);
    sm->PlayBGM(MusicName::RaceBGM(3));
    EXPECT_TRUE(sm->isBGMPlaying());
    // Setting the field directly, unlike calling Mute, leaves the clip in place. PlayBGM without a
    // name then stops or starts that same clip according to the flag.
    sm->mute = true;
    sm->PlayBGM();
    EXPECT_FALSE(sm->isBGMPlaying());
    EXPECT_EQ(ClipOf(Music()), "BGM3");
    sm->mute = false;
    sm->PlayBGM();
    EXPECT_TRUE(sm->isBGMPlaying());
    sm->BGMVolume(0.1f);
    EXPECT_FLOAT_EQ(Music().volume(), 0.1f);
    sm->StopBGM();
    EXPECT_EQ(Music().clip(), nullptr);
}

TEST_F(SoundManagerTest, InterfaceSoundsGoThroughTheButtonChannel) {
    Boot();
    UISound::Play(MusicName::reward);
    EXPECT_EQ(ClipOf(Btn()), "reward");
    // The source is switched off by hand so that the enabled state below can only come from
    // EnableButtonSource.
    Btn().SetEnabled(false);
    UISound::EnableButtonSource();
    EXPECT_TRUE(Btn().enabled());
}

}  // namespace
}  // namespace apex::test
