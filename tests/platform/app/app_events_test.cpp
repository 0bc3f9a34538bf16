// The app's life on a phone, driven headless by synthesized SDL events: going to the background
// pauses every sound and saves the profile, coming back resumes the sounds, a low-memory notice
// frees what can be loaded again, and the back key reaches the newest screen that wants it.
#include "platform/core/app_events.h"

#include <SDL.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/console.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/device.h"
#include "platform/input/sdl_input.h"
#include "platform/input/sdl_input_private.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/render/material.h"
#include "support/engine_fixture.h"

namespace apex::test {
namespace {

// Remembers what was stored at each Save().
class SavingPrefs : public MemoryPrefs {
public:
    void Save() override { saves.push_back(HasKey("paused") ? "paused" : "-"); }
    std::vector<std::string> saves;
};

void Send(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    HandleSdlInputEvent(e);
}
void Key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    HandleSdlInputEvent(e);
}

class AppLife : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Audio::UseSilent();
        Audio::SetPaused(false);
        auto p = std::make_unique<SavingPrefs>();
        prefs = p.get();
        PlatformPrefs::SetInstance(std::move(p));
        WriteAsset("scenes/Main.json", R"({ "objects": [ { "name": "Music" } ] })");
        SceneManager::LoadSceneNow("Main");
        test::WriteWav((root_ / "audio/music.wav").string(), 8000, 1, 8000 * 4);  // 4 s
        music = SceneManager::FindPath("Music")->AddComponent<AudioSource>();
        music->SetClip(AudioClip::Load("music"));
        music->SetLoop(true);
        music->Play();
    }
    void TearDown() override {
        Audio::SetPaused(false);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        EngineTest::TearDown();
    }
    SavingPrefs* prefs = nullptr;
    AudioSource* music = nullptr;
};

TEST_F(AppLife, BackgroundPausesSoundsAndSavesWhatTheGameWroteThenForegroundResumes) {
    std::vector<std::string> seen;
    // A running race pauses itself when the app leaves, and writes what it must keep.
    auto race = AppEvents::Subscribe(AppEvent::WillEnterBackground, [&] {
        seen.push_back(std::string("race pauses, sound ") + (Audio::backend().paused() ? "off" : "on"));
        PlatformPrefs::Instance().SetInt("paused", 1);
    });
    auto back = AppEvents::Subscribe(AppEvent::DidEnterForeground, [&] {
        seen.push_back(std::string("back, sound ") + (Audio::backend().paused() ? "off" : "on"));
    });
    Frames(9);  // 0.2 s of music
    Send(SDL_APP_WILLENTERBACKGROUND);
    Send(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_TRUE(seen.empty()) << "delivered between frames, never inside the event pump";
    Frames(1);
    EXPECT_TRUE(AppEvents::inBackground());
    EXPECT_TRUE(Audio::backend().paused());
    // The game ran first, with the sound still on; the save that followed kept what it wrote.
    EXPECT_EQ(seen, (std::vector<std::string>{"race pauses, sound on"}));
    EXPECT_EQ(prefs->saves, (std::vector<std::string>{"paused", "paused"}));
    const float at = music->time();
    Frames(45);  // a second in the background: the music holds its place
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), at);

    Send(SDL_APP_WILLENTERFOREGROUND);
    Send(SDL_APP_DIDENTERFOREGROUND);
    Frames(9);
    EXPECT_FALSE(AppEvents::inBackground());
    EXPECT_EQ(seen.back(), "back, sound on");  // the engine resumed sounds before the game heard
    EXPECT_GT(music->time(), at + 0.1f);
    EXPECT_EQ(prefs->saves.size(), 2u);  // coming back saves nothing more
}

TEST_F(AppLife, AResetEngineLeavesTheBackgroundWithoutTellingTheGame) {
    int gameHeard = 0;
    auto sub = AppEvents::Subscribe(AppEvent::DidEnterForeground, [&] { ++gameHeard; });
    Send(SDL_APP_DIDENTERBACKGROUND);
    Frames(1);
    ASSERT_TRUE(Audio::backend().paused());
    GameLoop::Reset();
    EXPECT_FALSE(AppEvents::inBackground());
    EXPECT_FALSE(Audio::backend().paused()) << "the next run would start silent";
    EXPECT_EQ(gameHeard, 0);
}

TEST_F(AppLife, SoundsStartedInTheBackgroundWaitForTheWayBack) {
    Send(SDL_APP_WILLENTERBACKGROUND);
    Frames(1);
    music->Play();  // e.g. a pause screen's jingle
    Frames(10);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), 0.f);
    Send(SDL_APP_DIDENTERFOREGROUND);
    Frames(10);
    EXPECT_GT(music->time(), 0.f);
}

TEST_F(AppLife, LowMemoryFreesOnlyWhatCanBeLoadedAgain) {
    test::WriteWav((root_ / "audio/click.wav").string(), 8000, 1, 800);
    auto idle = AudioClip::Load("click");  // loaded, not playing
    ASSERT_NE(idle->preparedBy, 0u);
    std::weak_ptr<Texture> dropped = Textures::Get("checker");
    std::shared_ptr<Texture> kept = Textures::Get("kerb");  // a material still draws with it
    Send(SDL_APP_LOWMEMORY);
    Frames(1);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(Textures::Get("kerb"), kept) << "a texture in use is not duplicated either";
    EXPECT_EQ(idle->preparedBy, 0u);
    EXPECT_NE(music->clip()->preparedBy, 0u) << "the playing music keeps its samples";
    EXPECT_TRUE(music->isPlaying());
    // What was freed comes back when asked for.
    EXPECT_NE(Textures::Get("checker"), nullptr);
    auto* src = SceneManager::FindPath("Music")->AddComponent<AudioSource>();
    src->SetClip(idle);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NE(idle->preparedBy, 0u);
}

// A scene with a component whose Awake sees a background notice arrive while it loads.
class NoticeDuringLoad : public Component {
    APEX_COMPONENT(NoticeDuringLoad)
public:
    void Awake() override {
        AppEvents::Post(AppEvent::WillEnterBackground);
        AppEvents::Post(AppEvent::DidEnterBackground);
    }
};

TEST_F(AppLife, ABackgroundNoticeMidSceneLoadWaitsForTheLoadAndLosesNothing) {
    WriteAsset("scenes/Next.json", R"({ "objects": [
      { "name": "First", "components": [ { "type": "NoticeDuringLoad" } ] },
      { "name": "Second" }, { "name": "Third" } ] })");
    std::vector<int> objectsSeen;
    auto sub = AppEvents::Subscribe(AppEvent::WillEnterBackground, [&] {
        objectsSeen.push_back(SceneManager::FindPath("Third") ? 3 : 0);
        PlatformPrefs::Instance().SetInt("paused", 1);
    });
    auto op = SceneManager::LoadSceneAsync("Next");
    op->allowSceneActivation = false;
    Frames(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    Send(SDL_APP_WILLENTERBACKGROUND);  // while the loading screen waits
    Frames(3);
    EXPECT_EQ(objectsSeen.size(), 1u);
    Send(SDL_APP_DIDENTERFOREGROUND);
    op->allowSceneActivation = true;
    Frames(1);  // the switch runs; its Awake posts a notice mid-build
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Next");
    Frames(1);
    ASSERT_EQ(objectsSeen.size(), 2u);
    EXPECT_EQ(objectsSeen[1], 3) << "the notice was handled once the whole scene existed";
    EXPECT_EQ(prefs->saves.back(), "paused");
    EXPECT_TRUE(AppEvents::inBackground());
}

TEST_F(AppLife, BackKeyGoesToTheNewestScreenThatTakesIt) {
    std::vector<std::string> asked;
    auto menu = AppEvents::SubscribeBack([&] {
        asked.push_back("menu");
        return true;
    });
    auto shop = AppEvents::SubscribeBack([&] {
        asked.push_back("shop");
        return true;
    });
    auto hidden = AppEvents::SubscribeBack([&] {
        asked.push_back("hidden");
        return false;
    });  // not showing
    Key(SDLK_AC_BACK, true);
    Key(SDLK_AC_BACK, false);
    Frames(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"hidden", "shop"}));
    asked.clear();
    shop.Reset();  // the shop closed
    Key(SDLK_ESCAPE, true);
    Key(SDLK_ESCAPE, true, true);  // held: the repeat is not a second back
    Key(SDLK_ESCAPE, false);
    Frames(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"hidden", "menu"}));
    asked.clear();
    Console::Execute(
        "key Escape down", [&] { Frames(1); }, std::cout);  // a QA script presses it the same way
    Frames(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"hidden", "menu"}));
    Console::Execute(
        "key Escape up", [&] { Frames(1); }, std::cout);
    asked.clear();
    menu.Reset();
    hidden.Reset();
    Log::ClearRecent();
    Key(SDLK_AC_BACK, true);
    Frames(1);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(Device::quitRequested()) << "back never quits by itself";
    bool logged = false;
    for (const auto& line : Log::Recent()) logged |= line.find("back: nothing to go back to") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(AppLife, HandlersMaySubscribeAndUnsubscribeWhileTheyRun) {
    std::vector<std::string> ran;
    AppEvents::Subscription second, late;
    auto first = AppEvents::Subscribe(AppEvent::LowMemory, [&] {
        ran.push_back("first");
        second.Reset();  // removed before its turn: not called
        late = AppEvents::Subscribe(AppEvent::LowMemory, [&] { ran.push_back("late"); });
    });
    second = AppEvents::Subscribe(AppEvent::LowMemory, [&] { ran.push_back("second"); });
    AppEvents::Post(AppEvent::LowMemory);
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));  // one added meanwhile waits for the next notice
    ran.clear();
    first.Reset();
    AppEvents::Post(AppEvent::LowMemory);
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"late"}));
}

}  // namespace
}  // namespace apex::test
