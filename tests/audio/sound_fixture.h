/*
 * Builds a fresh sound setup for each test and takes it down again. SetUp prepares the silent
 * backend, the asset root, empty preferences and a scene, but creates no sound objects. A test
 * calls Boot itself, after writing any preferences that start-up should read, and then inspects
 * the three channels through the accessors.
 */
#pragma once
// Settings, the clip cache and the sound player on a context object, over an in-memory profile,
// the game's real clips and the silent backend.
#include <gtest/gtest.h>

#include <memory>

#include "audio/music_name.h"
#include "audio/res_manager.h"
#include "audio/sound_manager.h"
#include "platform/app/game_loop.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "settings/set_manager.h"
#include "ui/ui_sound.h"

namespace apex::test {

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Audio::UseSilent();
        oldRoot = Assets::Root();
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        SceneManager::Activate(std::make_unique<Scene>("SoundTest"));
        Log::ClearRecent();
        UISound::ClearPlayed();
    }
    void TearDown() override {
        GameLoop::Reset();
        UISound::SetPlayer({});
        // The loop is reset before the settings and the clip cache go, so the scene's objects do
        // not outlive what Boot created for them.
        settings.reset();
        res.reset();
        Assets::SetRoot(oldRoot);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    }
    // Settings and cache must exist before Init, which already applies the stored volumes and
    // starts the menu music.
    void Boot() {
        settings = std::make_unique<SetManager>();
        res = std::make_unique<ResManager>();
        auto* ctx = GameObject::Create("GameContext");
        sm = ctx->AddComponent<SoundManager>();
        sm->Init();
    }
    PlatformPrefs& Prefs() { return PlatformPrefs::Instance(); }
    AudioSource& Music() { return *sm->musicAudioCSource.get(); }
    AudioSource& Btn() { return *sm->btnAudioSource.get(); }
    AudioSource& Snd() { return *sm->soundAudioSource.get(); }
    static std::string ClipOf(const AudioSource& s) { return s.clip() ? s.clip()->name() : std::string("<none>"); }
    // At the default step 10 frames are half a second, which the timing tests count on.
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) GameLoop::Step(dt);
    }

    std::unique_ptr<SetManager> settings;
    std::unique_ptr<ResManager> res;
    // A plain pointer to a component of the context object, null until Boot and not to be used
    // after TearDown.
    SoundManager* sm = nullptr;
    std::string oldRoot;
};

}  // namespace apex::test
