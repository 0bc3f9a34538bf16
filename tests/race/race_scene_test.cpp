// Races in the shipped scenes: the grid, names, start-up values, the wrong-way watch, and a whole
// race run to its end with its banners, settlement and stored progress.
#include <set>

#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "core/game_context.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/car_manager.h"
#include "race/ai_car_controller.h"
#include "race/level.h"
#include "race/race_env.h"
#include "race/waypoints.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_components.h"

namespace apex {
namespace {

// The fixture adds one helper to the race world; the tests share a pattern. They change level or
// profile data first, call Enter to bring the scene up to a running race, then step frames and
// read the live state through Race() and the singletons. Most of that state lives in statics and
// in the shared map list, so values such as race counters are reset or read as a baseline before
// they are compared.
class RaceScene : public test::RaceWorld {
protected:
    // Every opponent the sheet knows, one per id, for levels with a chosen field size.
    std::vector<AiCar> AllOpponents() {
        std::vector<AiCar> all;
        // insert().second is false for an id already seen, so the first entry of an id wins and
        // the result keeps the order of the map list.
        std::set<int> seen;
        for (auto& m : MapManager::Instance->mapList)
            for (auto& a : m->aiCars)
                if (seen.insert(a.id).second) all.push_back(a);
        return all;
    }
};

// Opponent i stands on slot i, while the player is on slot 7 whatever the field size, so a short
// field leaves the slots between them empty.
TEST_F(RaceScene, OpponentsTakeTheirGridSlotsAndThePlayerSlotSevenWithNamesDroppedToTheField) {
    const auto pool = AllOpponents();
    // The largest field takes seven entries from the pool; with fewer, begin() + n would run past
    // its end.
    ASSERT_GE(pool.size(), 7u);
    // 0 is a race with the player alone, 7 fills slots 0 to 6 right up to the player's.
    for (size_t n : {0u, 3u, 7u}) {
        SCOPED_TRACE("opponents " + std::to_string(n));
        // The list is replaced before Enter, because the field is expected to be built from it: n
        // entries give n + 1 cars.
        Level(0).aiCars.assign(pool.begin(), pool.begin() + static_cast<long>(n));
        Enter(0);
        GameControll& gc = Race();
        ASSERT_EQ(gc.cars.size(), n + 1);
        apex::Level* layout = GamePlay::Instance->currentLevel.get();
        for (size_t i = 0; i < n; ++i)
            EXPECT_LT(Vector3::Distance(gc.cars[i]->transform()->position(), layout->aiSpawnPoint[i]->position()), 1.5f)
                << "opponent " << i;
        EXPECT_LT(
            Vector3::Distance(gc.playerAICarControll->transform()->position(), layout->aiSpawnPoint[7]->position()),
            1.5f);
        // The player comes last in cars, which is why indices 0 to n - 1 in these loops are
        // opponents only.
        EXPECT_EQ(gc.cars.back(), gc.playerAICarControll);
        EXPECT_EQ(gc.playerAICarControll->racername, "You");
        // A set drops repeats, so its size equals n only when no two opponents share a name.
        std::set<std::string> names;
        for (size_t i = 0; i < n; ++i) {
            names.insert(gc.cars[i]->racername);
            const auto& all = TextLuangerManager::aiRacerName;
            EXPECT_NE(std::find(all.begin(), all.end(), gc.cars[i]->racername), all.end());
        }
        EXPECT_EQ(names.size(), n) << "each opponent has a name of its own";
    }
}

// Races 0, 3 and 6 open the gift panel and the others the cars panel; seven races cover two full
// cycles and the start of a third.
TEST_F(RaceScene, EveryThirdRaceSinceStartUpOpensTheGiftPanel) {
    const BackPanel expected[] = {BackPanel::Gift, BackPanel::Cars, BackPanel::Cars, BackPanel::Gift,
                                  BackPanel::Cars, BackPanel::Cars, BackPanel::Gift};
    // The cycle counts from start-up, so races run by earlier tests would shift it without this
    // reset. The stored count is not reset; it is compared with its value before the loop.
    GameMgr::Instance->playnum = 0;
    const int before = PlayerManager::Instance->PlayNum();
    for (int race = 0; race < 7; ++race) {
        Enter(0);
        ASSERT_TRUE(Race().start);
        EXPECT_EQ(GameMgr::bp, expected[race]) << "race " << race;
    }
    EXPECT_EQ(PlayerManager::Instance->PlayNum(), before + 7) << "the stored race count grows by one a race";
}

TEST_F(RaceScene, TheControlButtonTwiceReturnsToTheLayoutInUse) {
    Enter(0);
    const int first = GameMgr::Instance->inputControll;
    // The button names the layout in use, in the sheet's words (7109 tilt, 7110 arrows).
    auto label = [] {
        return SceneManager::FindPath("RaceKit/RaceHUD/GameView/Root/btnControll/Label")->GetComponent<Text>()->text;
    };
    // Layout 0 is tilt; any other value is taken as arrows.
    auto named = [](int layout) { return TextLuangerManager::GetStringById(layout == 0 ? 7109 : 7110); };
    EXPECT_EQ(label(), named(first));
    GameMgr::Instance->SetControll();
    EXPECT_NE(GameMgr::Instance->inputControll, first);
    EXPECT_EQ(label(), named(GameMgr::Instance->inputControll));
    // Comparing with the first layout's words as well catches a sheet that gives both layouts the
    // same text.
    EXPECT_NE(label(), named(first));
    GameMgr::Instance->SetControll();
    EXPECT_EQ(GameMgr::Instance->inputControll, first);
    EXPECT_EQ(label(), named(first));
}

TEST_F(RaceScene, TheGaugeHoldsTheCarsFuelOrTwiceThatWithDoubleNitroTime) {
    // Read once before the loop, so both passes are measured against the same amount: a car
    // holding 3 must start with 3, then with 6.
    const float fuel = CarManager::Instance->currentCar->CurrentFuel();
    for (bool doubled : {false, true}) {
        GameContext::gameContext->gameConfig->doubleNosTime = doubled;
        // The race is entered again for each value, since the checks read what the start of a race
        // sets up.
        Enter(0);
        const float want = doubled ? 2 * fuel : fuel;
        EXPECT_FLOAT_EQ(Race().playerCarControll->initialFuel, want);
        EXPECT_FLOAT_EQ(Race().fullTime, want) << "the gauge starts full";
    }
}

TEST_F(RaceScene, DrivingTheWrongWayWarnsAfterTwoSecondsOfWatchAndResetsTwoLater) {
    Enter(0);
    GameControll& gc = Race();
    VehicleController* car = gc.playerCarControll;
    AICarController* p = gc.playerAICarControll;
    // Turn the car round and hold it there.
    Transform* t = car->transform();
    // Only the heading changes; the position stays, so the car is still on the track and merely
    // faces backwards.
    t->SetPositionAndRotation(t->position(), Quaternion::LookRotation(-t->forward()));
    car->Run(false);
    car->gasInput = 0;
    // The watch runs on every second frame and adds that frame's time: 2 s of it takes about 4 s.
    const float turned = Time::time();
    ASSERT_TRUE(RunUntil([&] { return gc.nixing; }, 10.f));
    const float warned = Time::time() - turned;
    // The lower bound rules out a watch that counts every frame, which would warn after about 2 s.
    EXPECT_GT(warned, 3.8f);
    EXPECT_LT(warned, 4.4f);
    const Vector3 before = t->position();
    ASSERT_TRUE(RunUntil([&] { return !gc.nixing; }, 10.f));
    // warned is a duration, not a moment: if the warning came 4 s after the turn and the reset 8 s
    // after it, this gives 8 - 4 = 4.
    EXPECT_NEAR(Time::time() - turned - warned, 4.f, 0.3f) << "reset two watched seconds after the warning";
    Transform* back = GamePlay::Instance->rankWay->waypoints[p->currentRankWaypoint].get();
    EXPECT_LT(Vector3::Distance(t->position(), back->position()), 1.f) << "moved from " << before.x;
    EXPECT_LT(Vector3::Angle(t->forward(), back->forward()), 5.f) << "facing the way of the race";
    // The watch starts again from zero, so the next wrong turn gets its full two seconds.
    EXPECT_FLOAT_EQ(gc.checkDirTime, 0.f);
}

TEST_F(RaceScene, TurningBackClearsTheWatchBeforeAnyWarning) {
    Enter(0);
    GameControll& gc = Race();
    Transform* t = gc.playerCarControll->transform();
    const Quaternion ahead = t->rotation();
    t->SetPositionAndRotation(t->position(), Quaternion::LookRotation(-t->forward()));
    gc.playerCarControll->Run(false);
    Frames(120);  // about 1.3 watched seconds
    // Shows that the watch was really running; otherwise the zero checked below would prove
    // nothing.
    EXPECT_GT(gc.checkDirTime, 1.f);
    t->SetPositionAndRotation(t->position(), ahead);
    // Four frames hold two passes of a watch that runs on every second one.
    Frames(4);
    EXPECT_FLOAT_EQ(gc.checkDirTime, 0.f);
    EXPECT_FALSE(gc.nixing);
}

TEST_F(RaceScene, AThreeLapRaceShowsEachBannerOnceInOrderAndSettlesIntoTheProfile) {
    Map& m = Level(0);
    m.lap = 3;
    m.gameMode = GameMode::Classics;
    GameMgr::autopilot = true;
    Enter(0);
    GameControll& gc = Race();
    std::vector<std::string> banners;
    // Gives an empty name while there is no banner object, so a gap between two banners would be
    // recorded too and fail the comparison below.
    auto banner = [&] {
        GameObject* b = GamePlay::Instance->currentLevel->currentLAP.get();
        return b ? b->name : std::string();
    };
    // The first banner goes in before the run, because the predicate calls back(), which needs a
    // non-empty list.
    banners.push_back(banner());
    OverArgs seen;
    int overCalls = 0;
    // onGameOver is static and outlives this test, while the handler writes to locals by
    // reference; it is therefore cleared once the race has ended.
    GameControll::onGameOver.push_back([&](GameControll&, const OverArgs& oa) { seen = oa, ++overCalls; });
    // The banner is recorded before over is returned, so one that appears on the very last frame
    // still gets into the list.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (banner() != banners.back()) banners.push_back(banner());
            return gc.over;
        },
        600.f))
        << "race did not end";
    GameControll::onGameOver.clear();
    // Comparing the whole list checks order, omissions and repeats at once. Lap 1 has no banner of
    // its own; the start banner stands for it.
    EXPECT_EQ(banners, (std::vector<std::string>{"Start(Clone)", "Lap2(Clone)", "Lap3(Clone)", "Finish(Clone)"}));
    EXPECT_EQ(overCalls, 1);
    ASSERT_EQ(gc.lapdates.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gc.lapdates[i].lap, i + 1);
    float laps = 0;
    for (auto& l : gc.lapdates) laps += l.time;
    EXPECT_NEAR(laps, gc.alltime, 0.1f) << "the lap times add up to the race time";
    // Rows by position, the player's time behind nobody's who finished after it.
    ASSERT_EQ(seen.carsArgs.size(), gc.cars.size());
    for (size_t i = 0; i < seen.carsArgs.size(); ++i) EXPECT_EQ(seen.carsArgs[i].rank, static_cast<int>(i) + 1);
    const int r = gc.playerAICarControll->rank;
    EXPECT_EQ(seen.rank, r);
    // Position 1 earns 3 stars, 2 earns 2, 3 earns 1, and from 4 on none.
    EXPECT_EQ(seen.star, r <= 3 ? 4 - r : 0);
    EXPECT_EQ(m.StarNum(), seen.star);
    EXPECT_NEAR(m.BestTime(), gc.alltime, 1e-4);
    // The level already returns this race's time as its best, yet the arguments handed to the
    // handler must not report one.
    EXPECT_FALSE(seen.hasBestTime);
    // The award depends on the stars: finishing fourth or lower pays 0.
    EXPECT_EQ(seen.fristPassAward, seen.star > 0 ? m.first_price : 0);
    if (seen.star > 0) {
        EXPECT_FALSE(Level(1).Locked()) << "the next level opens";
    }
    // After the finish the computer drives the car on and the GamePlay component is switched off.
    EXPECT_TRUE(gc.playerCarControll->AIController) << "the computer takes the player's car";
    EXPECT_TRUE(gc.playerAICarControll->enabled());
    EXPECT_FALSE(GamePlay::Instance->enabled());
}

// The physics steps 50 times a second; the chase view still moves by an even stretch every frame
// at the frame rates a phone draws, instead of standing still or jumping a double step now and then.
TEST_F(RaceScene, TheChaseViewMovesEvenlyAtEveryFrameRate) {
    GameMgr::autopilot = true;
    Enter(0);
    // The view has to be moving first: the test compares ratios of successive moves, which mean
    // nothing for a standing car.
    ASSERT_TRUE(RunUntil([&] { return Race().playerCarControll->CurrentSpeed > 60; }, 20)) << "the car never got going";
    ASSERT_NE(CarCamera::Instance, nullptr);
    const Transform* view = CarCamera::Instance->transform();
    // A physics step lasts 20 ms. At 30 fps a frame of 33 ms holds one or two steps, at 60 fps a
    // frame of 17 ms sometimes holds none; a view tied straight to the steps would jerk at these
    // rates.
    for (const float fps : {30.f, 45.f, 60.f}) {
        float worst = 0;
        Vector3 last = view->position();
        // Marks that there is no earlier move yet. The first move at a new rate is only stored,
        // since comparing it with one made at the previous rate would count the change of rate as
        // a jerk.
        float lastMove = -1;
        for (int i = 0; i < 40; ++i) {
            GameLoop::Step(1.f / fps);
            const float move = Vector3::Distance(view->position(), last);
            last = view->position();
            // Moves of 0.50 and then 0.60 give 0.2 and pass; a frame that stands still, or one
            // that doubles the last, gives 1 and fails.
            if (lastMove > 0) worst = std::max(worst, std::abs(move / lastMove - 1));
            lastMove = move;
        }
        EXPECT_LT(worst, 0.25f) << fps << " fps: the most one frame's move differs from the last's";
    }
}

// What each mode leaves on the HUD at the start, and the pause freeze.
TEST_F(RaceScene, TheHudShowsWhatTheModeUses) {
    struct Case {
        GameMode mode;
        // In seconds, written to the level's passtimer. The HUD shows minutes, seconds and
        // hundredths: 75.5 becomes 01:15:50.
        float limit;
        bool eliminationWidgets;
        const char* limitText;  // null: the time-limit widget stays hidden
    } cases[] = {{GameMode::Classics, 0, false, nullptr},
                 {GameMode::LimitTime, 75.f, false, "01:15:00"},
                 {GameMode::LimitTime, 75.5f, false, "01:15:50"},
                 {GameMode::WeedOut, 0, true, nullptr},
                 {GameMode::Exam, 0, false, nullptr}};
    for (auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        Level(0).gameMode = k.mode;
        Level(0).passtimer = k.limit;
        Enter(0);
        const std::string root = "RaceKit/RaceHUD/GameInfoView/Root/";
        GameObject* elim = SceneManager::FindPath(root + "EliminationGroup");
        // A group that is absent counts as not shown, so modes without elimination pass either
        // way.
        EXPECT_EQ(elim != nullptr && elim->activeInHierarchy(), k.eliminationWidgets);
        if (k.eliminationWidgets) {
            EXPECT_EQ(
                SceneManager::FindPath(root + "EliminationGroup/txtNexteltminationTime")->GetComponent<Text>()->text,
                "15");
        }
        // Unlike the elimination group, this object must exist in every mode, hidden or not, as it
        // is used without a null check.
        GameObject* limit = SceneManager::FindPath(root + "LimitGroup/txtOneStar");
        EXPECT_EQ(limit->activeInHierarchy(), k.limitText != nullptr);
        if (k.limitText) {
            EXPECT_EQ(limit->GetComponent<Text>()->text, k.limitText);
        }
        const auto size = Race().cars.size();
        EXPECT_EQ(SceneManager::FindPath(root + "RankGroup/txtCarsNum")->GetComponent<Text>()->text,
                  "/" + std::to_string(size));
        EXPECT_EQ(SceneManager::FindPath(root + "LapGroup/txtLap")->GetComponent<Text>()->text, "1");
        EXPECT_TRUE(SceneManager::FindPath(root + "LapGroup")->activeInHierarchy());
    }
    // The argument reads the other way round from the name: false freezes the game, true lets it
    // go on.
    GameMgr::Instance->GamePause(false);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_FALSE(SceneManager::FindPath("RaceKit/RaceHUD/GameView/Root")->activeSelf());
    GameMgr::Instance->GamePause(true);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(SceneManager::FindPath("RaceKit/RaceHUD/GameInfoView/Root")->activeSelf());
}

TEST_F(RaceScene, PositionChangesSpeakAtMostOnceInThreeSecondsAndAlwaysMoveTheBadge) {
    Enter(0);
    GameControll& gc = Race();
    AICarController* p = gc.playerAICarControll;
    gc.over = true;  // the ranking pass stands still; positions are written by hand below
    AudioSource* voice = SoundManager::Instance->soundAudioSource.get();
    ASSERT_NE(voice, nullptr);
    // Seeds whose first 0-9 draw passes (> 2) or fails the 7-in-10 chance.
    auto seedWith = [](bool pass) {
        // Tries seeds from 1 upwards until the first draw falls on the wanted side; 3 to 9 pass, 0
        // to 2 fail.
        for (uint64_t s = 1;; ++s) {
            Random::Seed(s);
            if ((Random::Int(0, 9) > 2) == pass) return s;
        }
    };
    const uint64_t speaks = seedWith(true), silent = seedWith(false);
    enum Says { None, Up, Down };
    struct Step {
        float after;  // seconds of game time since the step before
        int rank;
        uint64_t seed;
        // Kept apart from says, because a change outside the window restarts it even when the draw
        // then keeps the voice silent.
        bool opensWindow;
        Says says;
    } steps[] = {
        {0.5f, 4, speaks, true, Up},     // 5 -> 4
        {1.0f, 6, speaks, false, None},  // inside the window: no draw, no line
        {1.6f, 5, speaks, false, None},  // 2.6 s on: still inside
        {0.6f, 7, silent, true, None},   // 3.2 s on: the window restarts though the draw says nothing
        {1.0f, 3, speaks, false, None},  // inside the restarted window
        {2.5f, 3, speaks, false, None},  // no change, nothing
        {0.1f, 8, speaks, true, Down},
    };
    // Both start at 5, so the first step is one real change, 5 to 4. The window then opens at 0.5
    // s and again 3.2 s later; step 5 comes 3.5 s after that, so only its unchanged position keeps
    // it quiet.
    gc.rankTemp = p->rank = 5;
    gc.lastPlyaAuidoTime = 0;
    GameObject* badge = nullptr;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& k = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // The predicate never holds, so this simply lets the given time pass; the result is of no
        // interest.
        RunUntil([] { return false; }, k.after);
        // Emptying the voice first means that any clip found afterwards was set by this step.
        voice->Stop();
        voice->SetClip(nullptr);
        const float before = gc.lastPlyaAuidoTime;
        // Seeded right before the call, so that the chance draw inside it is the first one from
        // this seed.
        Random::Seed(k.seed);
        p->rank = k.rank;
        gc.UpdateRankAndLapView();
        EXPECT_EQ(gc.lastPlyaAuidoTime != before, k.opensWindow);
        if (k.opensWindow) {
            EXPECT_FLOAT_EQ(gc.lastPlyaAuidoTime, Time::time());
        }
        const std::string clip = voice->clip() ? voice->clip()->name() : "";
        const auto& lines = k.says == Up ? gc.rank_UpMusicName : gc.rank_DownMusicName;
        if (k.says == None) {
            EXPECT_EQ(clip, "");
        } else {
            EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return clip.find(l) != std::string::npos; }),
                      lines.end())
                << clip;
            EXPECT_TRUE(voice->isPlaying());
        }
        // The remembered position follows even in silent steps, so the next change is judged up or
        // down from the latest position, not from the last one spoken.
        EXPECT_EQ(gc.rankTemp, k.rank);
        EXPECT_EQ(
            SceneManager::FindPath("RaceKit/RaceHUD/GameInfoView/Root/RankGroup/txtRank")->GetComponent<Text>()->text,
            std::to_string(k.rank));
        // The badge: one copy per race, showing the picture of the new position.
        std::vector<RankAni*> copies;
        // true includes inactive objects, so the hidden template is counted along with its copy.
        SceneManager::FindPath("RaceKit/RaceHUD/GameInfoView/Root/rankAniPos")
            ->GetComponentsInChildren<RankAni>(copies, true);
        ASSERT_EQ(copies.size(), 2u) << "the template and its one copy";
        // Takes whichever of the two is active, without relying on their order.
        GameObject* live = copies[0]->gameObject()->activeSelf() ? copies[0]->gameObject() : copies[1]->gameObject();
        if (!badge) badge = live;
        EXPECT_EQ(live, badge);
        EXPECT_EQ(live->Find("Badge")->GetComponent<Image>()->sprite->name, "rank" + std::to_string(k.rank));
    }
}

TEST_F(RaceScene, TheRaceKitsMessageWindowShowsToastsAndThePopupAboveTheHud) {
    Enter(0);
    GameObject* canvas = SceneManager::FindPath("RaceKit/RaceScreens");
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->GetComponent<Canvas>()->sortingOrder,
              SceneManager::FindPath("RaceKit/RaceHUD")->GetComponent<Canvas>()->sortingOrder);
    auto* win = SceneManager::FindPath("RaceKit/RaceScreens/MessageWindow")->GetComponent<MessageWindow>();
    ASSERT_EQ(MessageWindow::Instance, win) << "the results screen readies the race's one message window";
    EXPECT_FALSE(win->gameObject()->activeSelf());
    win->ShowMessageTusi("+2 N2O");
    std::vector<MessageAni*> toasts;
    // false leaves out inactive objects, and with them the template.
    canvas->GetComponentsInChildren<MessageAni>(toasts, false);
    ASSERT_EQ(toasts.size(), 1u) << "one live toast, the template stays hidden";
    // The toast hangs on the canvas because the window itself is inactive here, and a child of an
    // inactive object would not show.
    EXPECT_EQ(toasts[0]->gameObject()->parent(), canvas);
    EXPECT_EQ(toasts[0]->txt->text, "+2 N2O");
    Frames(90);  // 2 s: the toast has risen, faded and gone
    toasts.clear();
    canvas->GetComponentsInChildren<MessageAni>(toasts, false);
    EXPECT_TRUE(toasts.empty());
    bool confirmed = false;
    win->ShowMessageTangKuang("?", [&] { confirmed = true; });
    EXPECT_TRUE(win->tanchang->activeInHierarchy());
    Frames(1);  // the label takes its sheet text when it first runs
    EXPECT_EQ(win->btnBuy->gameObject()->Find("Text")->GetComponent<Text>()->text,
              TextLuangerManager::GetStringByTag(TextTag::OK));
    win->btnBuy->onClick.Invoke();
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(win->gameObject()->activeSelf());
}

TEST_F(RaceScene, ARaceWithoutItsOptionalPiecesStillRunsToItsEnd) {
    // No sound, no HUD, no cameras (chase, fly-over, start shots), no start-line fire, no cube map.
    SoundManager* sound = SoundManager::Instance;
    SoundManager::Instance = nullptr;
    Level(0).lap = 1;
    GameMgr::autopilot = true;
    // The scene is loaded by hand instead of through Enter, which runs on to the start signal; the
    // pieces must be gone before the first frame of the intro.
    MapManager::Instance->currentMap = &Level(0);
    SceneManager::LoadSceneNow(std::to_string(Level(0).sceneId));
    // DestroyImmediate removes them at once rather than at the end of a frame, so no later frame
    // sees them.
    for (const char* path :
         {"RaceKit/RaceHUD", "CarCamera", "CameraLookScene", "CameraStartAni", "Track/Level0/FireStart"})
        if (GameObject* g = SceneManager::FindPath(path)) DestroyImmediate(g);
    Frames(2);
    ASSERT_TRUE(RunUntil([&] { return Race().start; }, 12.f)) << "the intro gives the start signal without them";
    EXPECT_TRUE(RunUntil([&] { return Race().over; }, 600.f));
    // The instance is static, so it is put back for the tests that follow.
    SoundManager::Instance = sound;
}

}  // namespace
}  // namespace apex
