// Boosts, pickups, hazards and crashes in a real race scene with its physics.
#include <gtest/gtest.h>

#include "core/player_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/game_controll.h"
#include "race/race_hud.h"
#include "race/track_hazards.h"
#include "race_env.h"

namespace apex {
namespace {

// Records what the race shows on its HUD.
struct HudProbe : RaceInfoHud, RaceButtonsHud {
    float fuel = -1, nosFill = -1;
    int gaugeButton = -1;                           // 1 gauge boost offered, 0 nitro charge offered
    std::string second = "00:", hundredths = "00";  // the clock as shown
    // Keeps just the two clock fields; text sent to other HUD fields is dropped, so a test on
    // those would need its own record here.
    void SetText(HudText which, const std::string& text) override {
        if (which == HudText::Second) second = text;
        if (which == HudText::MilliSecond) hundredths = text;
    }
    // std::stoi stops at the first non-digit, so the colon in "00:" does no harm: "07:" with "45"
    // reads as 7.45. Minutes are left out, so the value falls back when a minute turns over;
    // compare readings only within one minute.
    float ShownSeconds() const { return static_cast<float>(std::stoi(second)) + std::stoi(hundredths) / 100.f; }
    void Show(int, int, int) override {}
    void ShowLimitTime(float) override {}
    void ShowNiXing() override {}
    void HideNiXing() override {}
    void ShowtxtOut(const std::string&) override {}
    void ShowPlayerOutTime(const std::string&) override {}
    void ShowRankChange(int) override {}
    void DestroySomeThing() override {}
    void ShowLapCounter() override {}
    void PrepareWeedOut() override {}
    void SetNosTexts(const std::string&) override {}
    void SetNosTimeFill(float f) override { nosFill = f; }
    void SetFuelFill(float f) override { fuel = f; }
    void ShowInfo(bool) override {}
    void InitInGameScene() override {}
    void ShowPanel() override {}
    void HidePanel() override {}
    // The two button calls overwrite one field, so it holds the latest offer, and -1 means that
    // neither has been made since the probe was created.
    void ActiveBtnNos() override { gaugeButton = 1; }
    void ActiveBntFull() override { gaugeButton = 0; }
};

class RaceTrack : public test::RaceWorld {
protected:
    void SetUp() override {
        RaceWorld::SetUp();
        Enter(0);
        // An ASSERT inside Enter() leaves only Enter(), not SetUp(). Checking the start flag again
        // here ends SetUp() as well; when the race has started it returns at once without stepping
        // a frame.
        ASSERT_TRUE(RunUntil([&] { return Race().start; }, 10));
        oldInfo = RaceInfoHud::Instance;
        oldButtons = RaceButtonsHud::Instance;
        // The probe goes in after the race has started, so calls made while the scene was built
        // and the intro ran are not in its fields.
        RaceInfoHud::Instance = &hud;
        RaceButtonsHud::Instance = &hud;
    }
    void TearDown() override {
        // The probe is a member of the fixture, so the global pointers are put back before the
        // base class tears the game down and before the probe itself is destroyed.
        RaceInfoHud::Instance = oldInfo;
        RaceButtonsHud::Instance = oldButtons;
        RaceWorld::TearDown();
    }
    AICarController* Opponent(size_t i = 0) { return Race().cars.at(i); }
    // Puts a car at `p`, standing still; the trigger volumes see it on the next step.
    void Place(AICarController* car, Vector3 p) {
        // The small lift sets the car down from just above the point instead of starting it sunk
        // into the ground.
        car->transform()->SetPosition(p + Vector3::up() * 0.2f);
        car->rigid->SetVelocity(Vector3::zero());
        // The transform was moved directly, so physics has to be told; otherwise the next step
        // could still test the car's colliders at the old place.
        Physics::SyncTransforms();
    }
    // Prefers a solid collider, since a car may also carry trigger volumes. A trigger is returned
    // only when there is nothing else, and null when the car has no colliders, so callers that
    // dereference the result rely on at least one.
    Collider* BodyOf(AICarController* car) {
        std::vector<Collider*> cs;
        car->gameObject()->GetComponentsInChildren<Collider>(cs, true);
        for (Collider* c : cs)
            if (!c->isTrigger) return c;
        return cs.empty() ? nullptr : cs.front();
    }
    HudProbe hud;
    RaceInfoHud* oldInfo = nullptr;
    RaceButtonsHud* oldButtons = nullptr;
};

// The hundredths are refreshed only every tenth of a second; when the seconds tick they must
// follow at once, so the clock never reads ahead and then steps back.
TEST_F(RaceTrack, TheRaceClockNeverRunsBackwardsAcrossASecond) {
    GameControll& gc = Race();
    float last = 0;
    int ticks = 0;
    // The predicate returns true only when the clock steps back, so running into the time-out is
    // the passing result. The 3.5 s window is long enough for three changes of the seconds, which
    // the tick count below confirms; without it a frozen clock would pass.
    EXPECT_FALSE(RunUntil(
        [&] {
            const float shown = hud.ShownSeconds();
            EXPECT_GE(shown + 1e-4f, last) << "the clock stepped back from " << last << " to " << shown;
            // The race's time is whole seconds plus a fraction of a second, so the two fields add
            // up directly. A shown value may lag behind this sum but may not exceed it.
            EXPECT_LE(shown, static_cast<float>(gc.second) + gc.millisecond + 1e-4f) << "ahead of the race's time";
            if (shown < last - 1e-4f) return true;  // one report is enough
            if (std::stoi(hud.second) != static_cast<int>(last)) ++ticks;
            last = shown;
            return false;
        },
        3.5f));
    EXPECT_GE(ticks, 3) << "the seconds ticked while watched";
}

TEST_F(RaceTrack, TheGaugeBoostLastsAsManySecondsAsTheGaugeHoldsAndItsButtonShowsAboveFiveUnits) {
    GameControll& gc = Race();
    VehicleController* vc = gc.playerCarControll;
    // The limit is strict: 5 offers nitro, 5.5 offers the gauge boost, 3 offers nitro again. In
    // this order each call has to change the recorded button, so a value left from the previous
    // case cannot pass.
    for (float units : {5.f, 5.5f, 3.f}) {
        gc.fullTime = units;
        gc.BtnNOSFULL_Set();
        EXPECT_EQ(hud.gaugeButton, units > 5 ? 1 : 0) << units;
    }
    gc.fullTime = 4.9f;
    gc.UseNosInGame();
    EXPECT_FALSE(gc.useFull);

    gc.fullTime = 7;
    // Read before the boost starts, because the boost raises the same field by 20.
    const float top = vc->maxspeed;
    gc.UseNosInGame();
    ASSERT_TRUE(gc.usefulltime);
    EXPECT_EQ(gc.decliningrate, 1);
    EXPECT_EQ(vc->maxspeed, top + 20);
    gc.UseFullInGame();  // one boost at a time
    EXPECT_FALSE(gc.usenostime);
    const float t0 = Time::time();
    ASSERT_TRUE(RunUntil([&] { return !gc.usefulltime; }, 10));
    // At a declining rate of 1 the gauge burns one unit a second, so 7 units last 7 s. The
    // tolerance covers about two frames of 1/45 s, as the end is noticed only between frames.
    EXPECT_NEAR(Time::time() - t0, 7.f, 0.05f);
    EXPECT_FALSE(gc.useFull);
    EXPECT_EQ(vc->maxspeed, vc->initialMaxSpeed);
    EXPECT_EQ(vc->engineTorque, vc->initialEngineTorque);
    EXPECT_LE(hud.fuel, 0.01f);

    // A slide fills the gauge 3 a second, but not while a boost burns it.
    gc.fullTime = 6;
    // From here PlayerUseFull() is called by hand with no frames in between, so each call stands
    // for one frame. With a frame of 1/45 s the slide adds 3/45, taking 6 to about 6.067.
    vc->driftingNow = true;
    gc.PlayerUseFull();
    EXPECT_NEAR(gc.fullTime, 6 + 3 * Time::deltaTime(), 1e-4f);
    gc.UseNosInGame();
    for (int i = 0; i < 5; ++i) {
        const float before = gc.fullTime;
        vc->driftingNow = true;
        gc.PlayerUseFull();
        EXPECT_LT(gc.fullTime, before);
    }
    gc.fullTime = 0;
    gc.PlayerUseFull();
    EXPECT_FALSE(gc.useFull);

    // One unit below full plus 5 would overshoot by 4; the gauge must stop at initialFuel and show
    // a fill of exactly 1.
    gc.fullTime = vc->initialFuel - 1;
    gc.AddFull(5);
    EXPECT_EQ(gc.fullTime, vc->initialFuel);
    EXPECT_EQ(hud.fuel, 1.f);
}

TEST_F(RaceTrack, TheLastNitroChargeIsSpentThroughTheProfileAndAnEmptyStockAsksForMore) {
    GameControll& gc = Race();
    PlayerManager& pm = *PlayerManager::Instance;
    // Takes away whatever the profile holds and then adds one, so the next use spends the last
    // charge whatever the starting stock was.
    pm.GetNos(pm.Nos());
    pm.AddNos(1);
    int asked = 0;
    // The callback is static and captures a local by reference, so it is cleared at the end of the
    // test; left in place it would outlive the counter.
    GameControll::onNeedNos = [&] { ++asked; };
    gc.UseFullInGame();
    EXPECT_TRUE(gc.usenostime);
    EXPECT_EQ(pm.Nos(), 0);
    EXPECT_EQ(gc.useNosNum, 1);
    ASSERT_TRUE(RunUntil([&] { return !gc.usenostime; }, 10));
    EXPECT_LE(hud.nosFill, 0.01f);  // no charge left: the timer images stay empty
    gc.UseFullInGame();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(gc.useFull);
    GameControll::onNeedNos = nullptr;
}

TEST_F(RaceTrack, OnlyPositionsSixTwoAndOneDrawBurstsAndOnExamsTheyAlwaysDo) {
    GameControll& gc = Race();
    AICarController* car = Opponent();
    // Counts how many of `draws` tries make the car burst. The other cars are parked at rank 8,
    // which never draws, and the timer is set past its 8 s wait so that each call really tries. A
    // burst is ended at once, since a car still boosting could not show a new one.
    auto bursts = [&](int rank, int draws) {
        int n = 0;
        for (int i = 0; i < draws; ++i) {
            for (AICarController* c : gc.cars) c->rank = 8;
            car->rank = rank;
            gc.tempFulltime = 8.5f;
            gc.AiNos();
            if (car->usefulling) {
                ++n;
                car->usefulling = false;
                car->carController->AIUseFullOver();
            }
        }
        return n;
    };
    for (int rank : {3, 4, 5, 7, 8}) EXPECT_EQ(bursts(rank, 40), 0) << rank;
    for (int rank : {1, 2, 6}) {
        const int n = bursts(rank, 200);
        // 75 in 100 over 200 draws gives 150 on average with a spread of about 6, so the limits of
        // 120 and 180 lie some five spreads away. The fixture seeds the random generator, which
        // also keeps the result repeatable.
        EXPECT_GT(n, 120) << rank;  // 75 in 100
        EXPECT_LT(n, 180) << rank;
    }
    // A chance of 150 is above the whole range of the draw, so every try succeeds and all 40 must
    // burst.
    gc.probability0 = gc.probability1 = gc.probability2 = 150;  // an exam level's chances
    for (int rank : {1, 2, 6}) EXPECT_EQ(bursts(rank, 40), 40) << rank;
    // The draw itself waits 8 s between tries.
    gc.tempFulltime = 0;
    car->rank = 1;
    gc.AiNos();
    EXPECT_FALSE(car->usefulling);
}

TEST_F(RaceTrack, APickupTakenByAnOpponentIsGoneForEveryCarAndOnlyThePlayerFillsTheGauge) {
    GameControll& gc = Race();
    GameObject* small = SceneManager::FindPath("Track/Pickups/SmallNitro0");
    GameObject* other = SceneManager::FindPath("Track/Pickups/SmallNitro1");
    GameObject* large = SceneManager::FindPath("Track/Pickups/LargeNitro0");
    ASSERT_TRUE(small && other && large);
    gc.fullTime = 0;
    Place(Opponent(0), small->transform()->position());
    // The trigger is noticed by a physics step, not by Place(), so frames must run before the
    // pickup is checked.
    Frames(2);
    EXPECT_FALSE(small->activeSelf());
    EXPECT_EQ(gc.fullTime, 0.f);
    EXPECT_GE(EffectPool::Count("Fire"), 1);
    Place(gc.playerAICarControll, small->transform()->position());
    Frames(2);
    // A small pickup is worth 3 units, so anything under 0.5 shows that it was not taken a second
    // time, while leaving room for a little slide fill.
    EXPECT_LT(gc.fullTime, 0.5f);  // nothing left there to take

    Place(gc.playerAICarControll, other->transform()->position());
    const float before = gc.fullTime;
    Frames(2);
    EXPECT_FALSE(other->activeSelf());
    // Two frames of sliding could add about 0.13 on top of the 3 units, which the tolerance of 0.2
    // allows.
    EXPECT_NEAR(gc.fullTime, before + 3, 0.2f);
    EXPECT_FALSE(gc.playerAICarControll->usefulling);

    AICarController* ai = Opponent(1);
    // Cleared first, so that the flag checked below can only come from this pickup.
    ai->usefulling = false;
    Place(ai, large->transform()->position());
    Frames(2);
    EXPECT_FALSE(large->activeSelf());
    EXPECT_TRUE(ai->usefulling);  // a large pickup always bursts an opponent
}

TEST_F(RaceTrack, AKnockedObstacleIsPushedOnceAndGoneThreeSecondsLater) {
    GameObject* iron = SceneManager::FindPath("Track/Hazards/Iron0");
    ASSERT_NE(iron, nullptr);
    auto* k = iron->GetComponent<TriggerZhangAi>();
    ASSERT_NE(k, nullptr);
    Collider* a = BodyOf(Opponent(0));
    Collider* b = BodyOf(Opponent(1));
    Place(Opponent(0), iron->transform()->position() - iron->transform()->forward() * 3.f);
    // The handler is called directly so that the number of hits is exact. The first hit turns the
    // trigger into a solid, moving body.
    k->OnTriggerEnter(*a);
    EXPECT_TRUE(k->hit);
    EXPECT_FALSE(k->collider->isTrigger);
    EXPECT_FALSE(k->rig->isKinematic);
    Frames(1);
    EXPECT_GT(k->rig->velocity().magnitude(), 2.f);
    // The first push is wiped out so that a second one would stand out: one frame of ordinary
    // gravity gives only about 0.2 m/s, well below the limit of 1.
    k->rig->SetVelocity(Vector3::zero());
    k->rig->SetAngularVelocity(Vector3::zero());
    k->OnTriggerEnter(*b);
    Frames(1);
    EXPECT_LT(k->rig->velocity().magnitude(), 1.f);  // only gravity, no second push
    // A Ref turns false once its object is destroyed, whereas the raw pointer would be left
    // dangling. The 3.5 s limit leaves some slack over the three-second delay.
    Ref<GameObject> gone(iron);
    ASSERT_TRUE(RunUntil([&] { return !gone; }, 3.5f));
}

TEST_F(RaceTrack, BreakablesBurstForCarsOnlyAndSwappingCratesForAnything) {
    GameObject* crate = SceneManager::FindPath("Track/Hazards/Wood0");
    GameObject* swap = SceneManager::FindPath("Track/Hazards/Wood1");
    ASSERT_TRUE(crate && swap);
    auto* e = crate->GetComponent<exploder>();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->debrisList.size(), e->colliders.size());
    const size_t pieces = crate->children().size();
    ASSERT_GT(pieces, 0u);
    // The pieces' colliders stay off while the crate is whole and are switched on by the burst.
    for (auto& c : e->colliders) EXPECT_FALSE(c->enabled());

    GameObject* stray = GameObject::Create("Stray");  // neither the player nor an opponent
    // Kinematic, so the stray body stays where it is instead of falling.
    stray->AddComponent<Rigidbody>()->isKinematic = true;
    auto* strayBox = stray->AddComponent<BoxCollider>();
    e->OnTriggerEnter(*strayBox);
    EXPECT_FALSE(e->exploded);
    EXPECT_EQ(crate->children().size(), pieces);

    e->OnTriggerEnter(*BodyOf(Opponent(0)));
    EXPECT_TRUE(e->exploded);
    // The burst detaches the pieces from the crate, so they are checked below through the
    // exploder's own lists, not as children.
    EXPECT_TRUE(crate->children().empty());
    for (auto& rb : e->debrisList) EXPECT_FALSE(rb->isKinematic);
    for (auto& c : e->colliders) EXPECT_TRUE(c->enabled());
    EXPECT_FALSE(e->render->enabled());

    Ref<GameObject> swapRef(swap);
    swap->GetComponent<swapToExploder>()->OnTriggerEnter(*strayBox);
    // The swapped crate is gone only after a frame has run, so the reference is checked after one.
    Frames(1);
    EXPECT_FALSE(swapRef);
    int burst = 0;
    // The replacement appears at the top level of the scene. The crate burst earlier sits under
    // Track/Hazards, so looking only at root objects leaves it out and the count is one.
    for (auto& root : SceneManager::GetActiveScene()->roots())
        if (auto* x = root->GetComponent<exploder>(); x && x->exploded) ++burst;
    EXPECT_EQ(burst, 1);
}

TEST_F(RaceTrack, ThePlayersCrashSoundIsNotRestartedButEveryCrashCountsAndOpponentsCrashSilently) {
    GameControll& gc = Race();
    VehicleController* player = gc.playerCarControll;
    AudioSource* sound = player->crashSound->GetComponent<AudioSource>();
    GameObject* tie = GameObject::Create("Post");
    tie->tag = "Tie";
    auto* box = tie->AddComponent<BoxCollider>();
    Collision hit;
    hit.collider = box;
    hit.gameObject = tie;
    hit.contacts.push_back({player->transform()->position(), Vector3::up()});
    // Just above the force limit, so the crash counts; the soft hit further down uses half the
    // limit and must not.
    hit.relativeVelocity = {0, 0, player->minimumCollisionForce + 1};
    const int counted = gc.collisionNum;
    OnPlayerCrash(*player, hit);
    ASSERT_TRUE(sound->isPlaying());
    EXPECT_EQ(sound->clip()->name(), "crash/metal");
    const float into = sound->time();
    // This tag maps to the wood clip, so a metal clip afterwards proves that the playing sound was
    // neither swapped nor restarted. The playback position would drop if it had been.
    tie->tag = "Mutou";
    OnPlayerCrash(*player, hit);
    EXPECT_EQ(sound->clip()->name(), "crash/metal");  // still the first crash playing
    EXPECT_GE(sound->time(), into);
    EXPECT_EQ(gc.collisionNum, counted + 2);

    Collision soft = hit;
    soft.relativeVelocity = {0, 0, player->minimumCollisionForce * 0.5f};
    OnPlayerCrash(*player, soft);
    EXPECT_EQ(gc.collisionNum, counted + 2);

    VehicleController* ai = Opponent()->carController.get();
    AudioSource* aiSound = ai->crashSound->GetComponent<AudioSource>();
    // Uses the same hit that counted for the player, so the silence and the unchanged count come
    // from whose car it is, not from a weak impact.
    OnPlayerCrash(*ai, hit);
    EXPECT_FALSE(aiSound->isPlaying());
    EXPECT_EQ(gc.collisionNum, counted + 2);
    EXPECT_EQ(ai->collisionHandler, nullptr);

    struct Case {
        const char* tag;
        const char* clip;
    } clips[] = {{"Mutou", "crash/wood"}, {"Tie", "crash/metal"},         {"AI", "crash/car"},
                 {"Wall", "crash/car"},   {"LuZhang", "crash/roadblock"}, {"Untagged", nullptr}};
    for (const Case& c : clips) {
        const char* got = CrashClipFor(c.tag);
        if (c.clip)
            EXPECT_STREQ(got, c.clip) << c.tag;
        else
            EXPECT_EQ(got, nullptr) << c.tag;
    }
}

TEST_F(RaceTrack, TheBarrierGlowFollowsOpponentsAndWallsAndTheHintVolumesFireOnceForThePlayer) {
    GameObject* zone = SceneManager::FindPath("Track/StarZones/Star0");
    ASSERT_NE(zone, nullptr);
    auto* star = zone->GetComponent<TriggerStar>();
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->go->activeSelf());
    struct Case {
        const char* tag;
        bool lights;
    } cases[] = {{"AI", true}, {"Wall", true}, {"Player", false}, {"Road", false}, {"Untagged", false}};
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create("Visitor");
        g->tag = c.tag;
        auto* box = g->AddComponent<BoxCollider>();
        star->OnTriggerEnter(*box);
        EXPECT_EQ(star->go->activeSelf(), c.lights) << c.tag;
        // Leaving is tried for each tag, which also returns the glow to off before the next
        // visitor.
        star->OnTriggerExit(*box);
        EXPECT_FALSE(star->go->activeSelf()) << c.tag;
    }

    GameObject* hints = GameObject::Create("Hints");
    auto* brake = hints->AddComponent<TriggerBrake>();
    auto* drift = hints->AddComponent<TriggerDift>();
    int brakeHints = 0, driftHints = 0;
    TriggerBrake::onHint = [&] { ++brakeHints; };
    TriggerDift::onHint = [&] { ++driftHints; };
    // Opponents go first: they must neither raise a hint nor use up the single one kept for the
    // player, which the loop below then triggers three times.
    brake->OnTriggerEnter(*BodyOf(Opponent()));
    drift->OnTriggerEnter(*BodyOf(Opponent()));
    EXPECT_EQ(brakeHints + driftHints, 0);
    for (int i = 0; i < 3; ++i) {
        brake->OnTriggerEnter(*BodyOf(Race().playerAICarControll));
        drift->OnTriggerEnter(*BodyOf(Race().playerAICarControll));
    }
    EXPECT_EQ(brakeHints, 1);
    EXPECT_EQ(driftHints, 1);
    // Both callbacks are static and refer to counters local to this test, so they are removed
    // before those go out of scope.
    TriggerBrake::onHint = nullptr;
    TriggerDift::onHint = nullptr;
}

}  // namespace
}  // namespace apex
