// A race on a phone that leaves and comes back: the race pauses itself on the way out, the
// thumbs' controls are let go, and it waits paused for the player with its music playing again.
// Fingers and app notices come in as SDL's events, the way the window hands them over.
#include <SDL.h>

#include "platform/audio/audio.h"
#include "platform/core/app_events.h"
#include "platform/core/device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/input/sdl_input_private.h"
#include "platform/ui/rect_transform.h"
#include "race/input_system.h"
#include "race/race_env.h"
#include "screens/race/game_view.h"
#include "screens/race/over_view.h"
#include "screens/race/pause_view.h"

namespace apex {
namespace {

class RaceLifecycle : public test::RaceWorld {
protected:
    void SetUp() override {
        RaceWorld::SetUp();
        Audio::UseSilent();
        SdlInput::Open();
    }
    void TearDown() override {
        SdlInput::Close();
        Input::Reset();
        RaceWorld::TearDown();
    }
    static void App(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        HandleSdlInputEvent(e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, Vector2 px) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = px.x / static_cast<float>(Screen::width());
        e.tfinger.y = 1 - px.y / static_cast<float>(Screen::height());
        HandleSdlInputEvent(e);
    }
    static Vector2 At(const Ref<Button>& b) {
        auto p = ui::ScreenCentre(*b->gameObject());
        EXPECT_TRUE(p.has_value());
        return p.value_or(Vector2{});
    }
    // One frame as the window runs it: events, touches published, the frame.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            SdlInput::EndOfEvents(1.f / 45);
            Frames(1);
        }
    }
    void ArrowLayout() {
        GameMgr::Instance->inputControll = 0;
        GameMgr::Instance->SetControll();  // to the arrow buttons
        Tick(2);
        ASSERT_TRUE(InputSystem::Instance->arrowInput);
    }
    static GameView& Hud() { return *PanelBase<GameView>::Instance; }
    static bool Braking(const InputSystem& in) { return in.brake || in.inputDownBrake; }
    static bool PausePage() {
        PauseView* p = PauseView::Instance;
        return p && p->imgPause && p->imgPause->activeInHierarchy();
    }
    // Frames until the race runs again (the resume counts down in real time); false on time-out.
    bool TicksUntilRunning(int maxTicks = 400) {
        for (int i = 0; i < maxTicks && Time::timeScale() == 0; ++i) Tick();
        return Time::timeScale() == 1.f;
    }
};

TEST_F(RaceLifecycle, LeavingPausesTheRaceAndLetsGoOfTheThumbsComingBackLeavesItPaused) {
    Enter(0);
    ArrowLayout();
    InputSystem& in = *InputSystem::Instance;
    Finger(SDL_FINGERDOWN, 11, At(Hud().btnSteerLeft));
    Finger(SDL_FINGERDOWN, 12, At(Hud().btnBrakeA1));
    Tick(2);
    ASSERT_TRUE(in.left);
    ASSERT_TRUE(Braking(in));
    const float raceClock = Race().time;

    App(SDL_APP_WILLENTERBACKGROUND);
    App(SDL_APP_DIDENTERBACKGROUND);
    Tick();
    EXPECT_EQ(Time::timeScale(), 0.f) << "the race paused itself";
    EXPECT_TRUE(PausePage()) << "through its pause screen";
    EXPECT_TRUE(Audio::backend().paused());

    App(SDL_APP_WILLENTERFOREGROUND);
    App(SDL_APP_DIDENTERFOREGROUND);
    Tick();
    EXPECT_FALSE(in.left) << "a thumb on a button when the app left must not steer on return";
    EXPECT_FALSE(Braking(in));
    Tick(44);
    EXPECT_EQ(Time::timeScale(), 0.f) << "left paused for the player";
    EXPECT_TRUE(PausePage());
    EXPECT_FALSE(Audio::backend().paused()) << "the music plays again";
    EXPECT_FLOAT_EQ(Race().time, raceClock) << "no race time passed while away";
    EXPECT_FALSE(in.left);
    // The fingers lifted while away never come back as ups of their own: a stray up is nothing.
    Finger(SDL_FINGERUP, 11, At(Hud().btnSteerLeft));
    Finger(SDL_FINGERUP, 99, At(Hud().btnBrakeA1));
    Tick(2);
    EXPECT_FALSE(in.left);
    EXPECT_FALSE(Braking(in));
}

TEST_F(RaceLifecycle, LeavingBeforeTheStartOrAfterTheFinishPausesNothing) {
    MapManager::Instance->currentMap = &Level(0);
    SceneManager::LoadSceneNow(std::to_string(Level(0).sceneId));
    Tick(2);
    ASSERT_TRUE(GameMgr::Instance->gameControll);
    ASSERT_FALSE(Race().start);
    App(SDL_APP_DIDENTERBACKGROUND);
    Tick();
    App(SDL_APP_DIDENTERFOREGROUND);
    Tick();
    EXPECT_EQ(Time::timeScale(), 1.f) << "the intro is no race yet";
    ASSERT_TRUE(RunUntil([&] { return Race().start; }, 20)) << "the intro still gives the start signal";
    Race().GameOver();
    Tick();
    const float scale = Time::timeScale();
    App(SDL_APP_DIDENTERBACKGROUND);
    Tick();
    App(SDL_APP_DIDENTERFOREGROUND);
    Tick();
    EXPECT_EQ(Time::timeScale(), scale) << "a finished race has nothing to pause";
}

TEST_F(RaceLifecycle, TheBackKeyDoesWhatThePauseAndResumeButtonsDo) {
    auto back = [&] {
        Input::SetKey("Escape", true);
        Tick();
        Input::SetKey("Escape", false);
        Tick();
    };
    MapManager::Instance->currentMap = &Level(0);
    SceneManager::LoadSceneNow(std::to_string(Level(0).sceneId));
    Tick(2);
    back();
    EXPECT_EQ(Time::timeScale(), 1.f) << "the intro runs on";
    ASSERT_TRUE(RunUntil([&] { return Race().start; }, 20));
    Tick(5);
    GameObject* hud = Hud().UIRoot.get();
    ASSERT_TRUE(hud->activeSelf());
    back();
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(PausePage()) << "as the pause button does";
    EXPECT_FALSE(hud->activeSelf());
    // Away and back while paused: still on the pause page, and the next back goes on.
    App(SDL_APP_DIDENTERBACKGROUND);
    Tick();
    App(SDL_APP_DIDENTERFOREGROUND);
    Tick();
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(PausePage());
    back();
    EXPECT_TRUE(PauseView::Instance->counting()) << "as the resume button: the 3-2-1 first";
    back();  // nothing to do during the countdown
    EXPECT_TRUE(PauseView::Instance->counting());
    ASSERT_TRUE(TicksUntilRunning());
    EXPECT_TRUE(hud->activeSelf());
    // Leaving during the countdown pauses again, on the pause page.
    back();
    back();
    ASSERT_TRUE(PauseView::Instance->counting());
    App(SDL_APP_DIDENTERBACKGROUND);
    Tick();
    App(SDL_APP_DIDENTERFOREGROUND);
    Tick(200);
    EXPECT_EQ(Time::timeScale(), 0.f) << "the countdown does not run the race on while away";
    EXPECT_TRUE(PausePage());
    back();
    ASSERT_TRUE(TicksUntilRunning());
    Race().GameOver();
    Tick();
    const float scale = Time::timeScale();
    back();
    EXPECT_EQ(Time::timeScale(), scale) << "a finished race has no pause";
    EXPECT_FALSE(Device::quitRequested());
}

TEST_F(RaceLifecycle, OnTheResultsTheBackKeyPutsOffTheRatePromptAndLeavesTheRest) {
    for (int id = 0; id < 3; ++id) Level(id).SetStarNum(3);  // three stars somewhere: the prompt is due
    Enter(0);
    OverView& over = *OverView::Instance;
    GameObject* sheet = over.imgSettlement->gameObject();
    auto prompts = [&] {
        int n = 0;
        for (auto& ch : sheet->children())
            if (ch->Find("Panel/btnRate")) ++n;
        return n;
    };
    // A won race's record, as the race hands it over: first of two, three stars.
    std::vector<OverRankInfoArgs> rows;
    for (int r = 1; r <= 2; ++r)
        rows.emplace_back(r, r == 1 ? "You" : "Rival", CarLevel::B, "Comet", 60.f + r, r == 1, 1);
    OverArgs oa(rows, {LapdateArgs(1, 31.f, 1, 0)}, 3, 0, false, 0, 1, 1);
    oa.SetInfo(false, 0, 61.f, 1000, 400);
    oa.passAward = 300;
    over.StartRoutine(over.ShowOverPanel(oa));
    Tick(60);
    over.OnBtnNextClick();
    Tick(80);
    ASSERT_EQ(prompts(), 1) << "the rate prompt is up";
    Input::SetKey("Escape", true);
    Tick();
    Input::SetKey("Escape", false);
    Tick(2);
    EXPECT_EQ(prompts(), 0) << "gone, as by its later button";
    EXPECT_TRUE(sheet->activeInHierarchy()) << "the results stay";
}

TEST_F(RaceLifecycle, ANoticeDuringTheSceneLoadLosesNothingAndTheRaceRuns) {
    PlayerManager::Instance->AddCoins(1234);
    const int coins = PlayerManager::Instance->Coins();
    MapManager::Instance->currentMap = &Level(0);
    auto load = SceneManager::LoadSceneAsync(std::to_string(Level(0).sceneId));
    Tick();
    App(SDL_APP_WILLENTERBACKGROUND);
    App(SDL_APP_DIDENTERBACKGROUND);
    Tick(3);
    App(SDL_APP_WILLENTERFOREGROUND);
    App(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(RunUntil([&] { return load->isDone(); }, 10));
    ASSERT_TRUE(RunUntil([] { return GameMgr::Instance->gameControll && GameMgr::Instance->gameControll->start; }, 20));
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(PlayerManager::Instance->Coins(), coins);
    Tick(45);
    EXPECT_GT(Race().time, 0.5f) << "the race clock runs";
}

}  // namespace
}  // namespace apex
