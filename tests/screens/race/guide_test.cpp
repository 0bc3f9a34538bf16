// The tutorial: the lessons and what ends each of them, the hint volumes firing once, the HUD's
// gating, and the end of the tutorial in the garage with nothing paid.
#include "screens/menu/menu_view.h"
#include "screens/race/guide_env.h"
#include "settings/set_manager.h"

namespace apex {
namespace {

// Plays the tutorial by touch, tilt and keyboard and checks which input ends each lesson. The
// steps follow a fixed order: EnterGuide brings up the layout choice, Choose leads to the steering
// prompt, PassSteering ends it, and only then are the brake, drift and nitro lessons called up.
// Most tests call the onHint hooks directly to reach a lesson; one lets the autopilot drive into
// the volumes. A prompt holds the time scale at 0, and Step::None goes with a scale of 1, so step
// and time scale are checked together.
class Tutorial : public test::GuideWorld {
protected:
    // The device is level again before the next frame runs, so exactly the given number of frames
    // sees the tilt. At 45 frames a second, 18 frames make 0.4 s.
    void Tilt(float x, int frames) {
        Input::SetAcceleration({x, 0, -1});
        Frames(frames);
        Input::SetAcceleration({0, 0, -1});
    }
    // The brake lesson asked for and passed by its own input.
    void PassBrake(bool arrows) {
        // Calls the hook the brake volume uses, so the lesson starts without driving there.
        TriggerBrake::onHint();
        ASSERT_EQ(Guide().step, Step::Brake);
        // Each layout has its own brake button, and pressing the other layout's would miss.
        Tap(arrows ? Hud().btnBrakeA1.get() : Hud().btnBrakeG.get());
        ASSERT_EQ(Guide().step, Step::None);
    }
    // Drift builds on what was learnt before, so steering and brake are passed first, as on the
    // track. On return the drift prompt is up and the race is frozen.
    void ReachDrift(bool arrows) {
        Choose(arrows);
        PassSteering(arrows);
        PassBrake(arrows);
        TriggerDift::onHint();
        ASSERT_EQ(Guide().step, Step::Drift);
    }
    // Finds the car's solid collider for tests that play a volume entry by hand. Trigger colliders
    // are passed over, and the result is null if no solid one exists.
    Collider* CarCollider() {
        std::vector<Collider*> cs;
        Car().gameObject()->GetComponentsInChildren<Collider>(cs, false);
        for (Collider* c : cs)
            if (!c->isTrigger) return c;
        return nullptr;
    }
};

// Each lesson against the inputs that end it and those that must not.
TEST_F(Tutorial, EachLessonEndsByTheAskedInputOnly) {
    // A case runs in three parts: reach brings up the prompt, act gives the input, and check looks
    // at the result while the fingers or keys from act may still be down. A check that leaves
    // something pressed has to release it if the release matters.
    struct Case {
        const char* name;
        bool arrows;
        std::function<void()> reach;  // from the layout choice to the lesson's prompt
        std::function<void()> act;
        Step after;
        std::function<void()> check;
    };
    // The lambdas only describe the steps. Nothing runs until the loop below calls them, each time
    // on a newly entered tutorial.
    const std::vector<Case> cases = {
        {"arrows: the left arrow's first press ends steering, its release clears the flag", true, [&] { Choose(true); },
         [&] { Press(Hud().btnSteerLeft.get()); }, Step::None,
         [&] {
             // The finger is still down here, so the flag that ended the prompt also steers the
             // car until the release.
             EXPECT_TRUE(In().left);
             Lift();
             EXPECT_FALSE(In().left);
         }},
        {"arrows: the right arrow ends it too", true, [&] { Choose(true); }, [&] { Tap(Hud().btnSteerRight.get()); },
         Step::None, [&] { EXPECT_FALSE(In().right); }},
        {"arrows: the brake is shut during the steering prompt", true, [&] { Choose(true); },
         [&] { Tap(Hud().btnBrakeA1.get()); }, Step::Steer, [&] { EXPECT_FALSE(In().brake); }},
        {"tilt: 0.4 s of tilt keeps the prompt", false, [&] { Choose(false); }, [&] { Tilt(0.4f, 18); }, Step::Steer,
         [] {}},
        {"tilt: small tilts never count", false, [&] { Choose(false); }, [&] { Tilt(0.03f, 60); }, Step::Steer, [] {}},
        {"tilt: 0.3 s and 0.3 s in two stretches end it", false, [&] { Choose(false); },
         [&] {
             // 14 frames are about 0.31 s, too short alone, but the two stretches add up to about
             // 0.62 s. The 20 level frames between them do not reset the sum, and the direction of
             // the tilt makes no difference.
             Tilt(0.4f, 14);
             Frames(20);
             Tilt(-0.4f, 14);
         },
         Step::None, [] {}},
        {"arrows: the first brake press ends the brake lesson and the button shuts at once", true,
         [&] {
             Choose(true);
             PassSteering(true);
             TriggerBrake::onHint();
         },
         [&] { Press(Hud().btnBrakeA1.get()); }, Step::None,
         [&] {
             // The press that ends the lesson still brakes, although the button is shut to new
             // presses at the same moment.
             EXPECT_TRUE(In().brake);
             EXPECT_FALSE(GameView::IsEnabled(Hud().btnBrakeA1.get()));
             EXPECT_TRUE(GameView::IsEnabled(Hud().btnSteerLeft.get()));
             Lift();
             // A shut button must still hear the release, or the car would go on braking with no
             // finger on the screen.
             EXPECT_FALSE(In().brake) << "the release ends the brake";
         }},
        {"tilt: the tilt brake ends the brake lesson", false,
         [&] {
             Choose(false);
             PassSteering(false);
             TriggerBrake::onHint();
         },
         [&] { Tap(Hud().btnBrakeG.get()); }, Step::None,
         [&] { EXPECT_FALSE(GameView::IsEnabled(Hud().btnBrakeG.get())); }},
        {"arrow drift: braking without holding left brakes normally and keeps the prompt", true,
         [&] { ReachDrift(true); }, [&] { Press(Hud().btnBrakeA1.get()); }, Step::Drift,
         [&] {
             // The brake works as a brake here; it is the missing left arrow that keeps the car
             // out of the drift.
             EXPECT_TRUE(In().brake);
             EXPECT_NE(Car().behaviorType, BehaviorType::Drift);
             Lift();
         }},
        {"arrow drift: holding left, then braking, starts the drift and ends the lesson", true,
         [&] { ReachDrift(true); },
         [&] {
             // Two finger numbers are needed because the arrow stays held while the brake goes
             // down. The arrow comes first: the case above shows that the brake alone does not
             // start a drift.
             Press(Hud().btnSteerLeft.get(), 0);
             Press(Hud().btnBrakeA1.get(), 1);
         },
         Step::None,
         [&] {
             EXPECT_EQ(Car().behaviorType, BehaviorType::Drift);
             EXPECT_FALSE(Guide().UIRoot->activeSelf());
             // Only the braking finger is lifted while the arrow stays held, so the end of the
             // drift is tied to the brake.
             Lift(1);
             EXPECT_NE(Car().behaviorType, BehaviorType::Drift) << "the release ends the drift";
             Lift(0);
             // With this lesson over, the controls learnt so far are open again for free driving.
             EXPECT_TRUE(GameView::IsEnabled(Hud().btnBrakeA1.get()));
             EXPECT_TRUE(GameView::IsEnabled(Hud().btnSteerRight.get()));
         }},
        {"tilt drift: tilting, then braking, starts the drift and ends the lesson", false, [&] { ReachDrift(false); },
         [&] {
             // The tilt gets two frames before the brake goes down, so the car is already steering
             // when the press arrives.
             Input::SetAcceleration({0.4f, 0, -1});
             Frames(2);
             Press(Hud().btnBrakeG.get());
         },
         Step::None,
         [&] {
             EXPECT_EQ(Car().behaviorType, BehaviorType::Drift);
             // 40 frames are close to a second with tilt and brake both held, long enough for a
             // prompt that wrongly returned to freeze the race.
             Frames(40);
             EXPECT_EQ(Time::timeScale(), 1) << "no freeze once the drift has started";
             Lift();
             Input::SetAcceleration({0, 0, -1});
         }},
        {"keyboard: the Right key ends the arrow steering prompt", true, [&] { Choose(true); },
         [&] {
             // The key ends the prompt without a touch, so the lesson listens to the steering
             // input and not only to the button.
             Input::SetKey("Right", true);
             Frames(2);
         },
         Step::None,
         [&] {
             Input::SetKey("Right", false);
             Frames(1);
             EXPECT_FALSE(In().right);
         }},
        {"keyboard: Space alone keeps the arrow drift prompt", true, [&] { ReachDrift(true); },
         [&] {
             Input::SetKey("Space", true);
             Frames(2);
         },
         Step::Drift, [&] { Input::SetKey("Space", false), Frames(1); }},
        {"keyboard: Left held, then Space, starts the drift and ends the lesson", true, [&] { ReachDrift(true); },
         [&] {
             Input::SetKey("Left", true);
             // One frame passes between the keys so that Left counts as held when Space arrives.
             Frames(1);
             Input::SetKey("Space", true);
             Frames(2);
         },
         Step::None,
         [&] {
             EXPECT_EQ(Car().behaviorType, BehaviorType::Drift);
             // Both keys are released in the same frame, which must end the drift just as lifting
             // the brake finger does.
             Input::SetKey("Space", false);
             Input::SetKey("Left", false);
             Frames(1);
             EXPECT_NE(Car().behaviorType, BehaviorType::Drift);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterGuide();
        c.reach();
        // The prompt has to be up before the input is given; otherwise a lesson that never started
        // would look like one that had ended.
        ASSERT_TRUE(Prompting());
        c.act();
        EXPECT_EQ(Guide().step, c.after);
        // A finished lesson lets the race run at 1, while one that still waits keeps it at 0.
        EXPECT_EQ(Time::timeScale(), c.after == Step::None ? 1 : 0);
        c.check();
        // Fingers left down by a case would be reported as held in the next one, so both the
        // fixture's list and the input are emptied.
        fingers_.clear();
        Input::SetTouches({});
    }
}

TEST_F(Tutorial, NitroLessonTakesTwoPressesAndBurnsNothing) {
    for (bool arrows : {true, false}) {
        SCOPED_TRACE(arrows ? "arrows" : "tilt");
        EnterGuide();
        // The stock is read before the lessons, and any Nos burnt on the way would show against it
        // at the end.
        const int nos = PlayerManager::Instance->Nos();
        Choose(arrows);
        PassSteering(arrows);
        TriggerFull::onHint();
        ASSERT_EQ(Guide().step, Step::Nitro);
        Button* full = arrows ? Hud().btnFullA1.get() : Hud().btnFullG.get();
        ASSERT_TRUE(full->gameObject()->activeInHierarchy());
        if (arrows) {
            // With the arrow layout the steering shuts while this prompt is up, leaving the nitro
            // button as the one to press.
            EXPECT_FALSE(GameView::IsEnabled(Hud().btnSteerLeft.get()));
        }
        Tap(full);
        EXPECT_EQ(Guide().step, Step::None);
        EXPECT_EQ(Time::timeScale(), 1);
        // Time::time is scaled and stands still during a prompt, so the clock is read after the
        // first press has set the race moving again.
        const float t0 = Time::time();
        ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::NitroAgain; }, 3));
        // The second prompt follows 0.8 s after the first press, give or take a tenth.
        EXPECT_NEAR(Time::time() - t0, 0.8f, 0.1f);
        Tap(full);
        EXPECT_EQ(Guide().step, Step::None);
        EXPECT_EQ(Time::timeScale(), 1);
        Tap(full);  // later presses do nothing
        EXPECT_EQ(Guide().step, Step::None);
        // Three presses have been made by now, and none of them may have started a burn or touched
        // the stock.
        EXPECT_FALSE(Race().useFull);
        EXPECT_EQ(PlayerManager::Instance->Nos(), nos);
        if (arrows) {
            EXPECT_TRUE(GameView::IsEnabled(Hud().btnSteerLeft.get()));
        }
        EXPECT_TRUE(GameView::IsEnabled(arrows ? Hud().btnBrakeA1.get() : Hud().btnBrakeG.get()))
            << "the brake learnt before stays usable";
    }
    // The keyboard's nitro key presses the button too, and burns nothing either.
    EnterGuide();
    const int nos = PlayerManager::Instance->Nos();
    Choose(true);
    PassSteering(true);
    TriggerFull::onHint();
    Input::SetKey("N", true);
    Frames(1);
    Input::SetKey("N", false);
    Frames(1);
    EXPECT_EQ(Guide().step, Step::None);
    // The key goes down and up once and must count as one press of the button, not one for each
    // frame it is held.
    EXPECT_EQ(Hud().isDownNum, 1);
    EXPECT_EQ(PlayerManager::Instance->Nos(), nos);
}

TEST_F(Tutorial, HudStartsShutAndOpensOnlyWhatALessonTeaches) {
    EnterGuide();
    // The list covers both layouts, so no button is open before a lesson has taught it, whichever
    // layout is then chosen.
    for (Button* b : {Hud().btnBrakeG.get(), Hud().btnBrakeA1.get(), Hud().btnBrakeA2.get(), Hud().btnSteerLeft.get(),
                      Hud().btnSteerRight.get(), Hud().btnFullG.get(), Hud().btnFullA1.get(), Hud().btnFullA2.get()})
        EXPECT_FALSE(GameView::IsEnabled(b)) << b->gameObject()->name;
    EXPECT_FALSE(Hud().UIRoot->activeSelf()) << "the HUD waits behind the layout choice";
    EXPECT_FALSE(Hud().btnControll->gameObject()->activeSelf()) << "the layout is not switched mid-tutorial";
    Tap(Guide().btnA.get());
    // Type 1 is the arrow layout, the one btnA stands for.
    EXPECT_EQ(SetManager::Instance->ControlType(), 1) << "the choice is saved";
    EXPECT_TRUE(In().arrowInput);
    Frames(10);
    // Free driving before the first lesson: a finger on the steering does nothing.
    Tap(Hud().btnSteerLeft.get());
    // The finger passes through the same hit test as later on, so it is the shut button that keeps
    // the car from steering and not a missed touch.
    EXPECT_FALSE(In().left);
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Steer; }, 5));
    // The steering lesson opens the two arrows and nothing else, so the brake stays shut until its
    // own lesson.
    EXPECT_TRUE(GameView::IsEnabled(Hud().btnSteerLeft.get()));
    EXPECT_TRUE(GameView::IsEnabled(Hud().btnSteerRight.get()));
    EXPECT_FALSE(GameView::IsEnabled(Hud().btnBrakeA1.get()));
    EXPECT_TRUE(Guide().imgHandRight->gameObject()->activeSelf());
    EXPECT_TRUE(Guide().imgHandLeft->gameObject()->activeSelf());
    // The hand's ring sits on the button it points at.
    auto ring = ui::ScreenCentre(*Guide().imgHandRight->gameObject());
    ASSERT_TRUE(ring.has_value());
    // Both centres are in screen pixels, and less than two pixels apart counts as on the button.
    EXPECT_LT((Vector2(*ring) - Centre(Hud().btnSteerRight.get())).magnitude(), 2.f);
    // The pause button works in the tutorial and the prompt survives a resume.
    int opened = 0;
    // The hook is static, so the old one is kept and put back once the press has been counted.
    // With the counter in its place the press opens no pause screen.
    auto old = GameView::openPause;
    GameView::openPause = [&] { ++opened; };
    Tap(Hud().btnPause.get());
    EXPECT_EQ(opened, 1);
    GameView::openPause = old;
    // The resume is played by hand: the HUD is shown again and GamePause(true) lets the race go,
    // after which the waiting prompt has to stop it once more.
    Hud().ShowPanel();
    GameMgr::Instance->GamePause(true);
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 0) << "the prompt holds the race again after a resume";
    EXPECT_EQ(Guide().step, Step::Steer);
}

TEST_F(Tutorial, HintVolumesFireOnceAndTheLapsEndInTheGarageWithNothingPaid) {
    EnterGuide();
    PlayerManager& pm = *PlayerManager::Instance;
    // All three balances are noted at the start because the tutorial must pay nothing and use
    // nothing up.
    const int coins = pm.Coins(), diamonds = pm.Tickets(), nos = pm.Nos();
    int brakeHints = 0, driftHints = 0, nitroHints = 0, results = 0;
    for (auto [hook, n] : {std::pair{&TriggerBrake::onHint, &brakeHints}, std::pair{&TriggerDift::onHint, &driftHints},
                           std::pair{&TriggerFull::onHint, &nitroHints}}) {
        // Each hook is wrapped and not replaced, because the lesson starts inside the original.
        // The copy has to be taken first: by the time the wrapper runs, the hook holds the
        // wrapper, and calling through it would never return.
        auto orig = *hook;
        *hook = [orig, n] {
            ++*n;
            orig();
        };
    }
    // Counts finished races in place of a results screen; the tutorial has to reach its end
    // without raising this event.
    GameControll::onGameOver.push_back([&](GameControll&, const OverArgs&) { ++results; });
    Choose(true);
    PassSteering(true);
    // From here the car drives itself, so the hints come from the real volumes and not from direct
    // calls to the hooks.
    GameMgr::Instance->SetAutopilot(true);
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Brake; }, 60));
    Tap(Hud().btnBrakeA1.get());
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Drift; }, 60));
    // The arrow is held before the brake, the order the drift lesson asks for, and the brake is
    // lifted first.
    Press(Hud().btnSteerLeft.get(), 0);
    Press(Hud().btnBrakeA1.get(), 1);
    Lift(1);
    Lift(0);
    ASSERT_EQ(Guide().step, Step::None);
    // Back into the brake volume: nothing more.
    GameObject* brakeHint = SceneManager::FindPath("Hints/BrakeHint");
    ASSERT_NE(brakeHint, nullptr);
    EXPECT_TRUE(brakeHint->GetComponent<TriggerBrake>()->triggered);
    ASSERT_NE(CarCollider(), nullptr);
    // Entering by hand with the car's solid collider repeats what driving through again would do.
    // The triggered flag has to stop it before the hook is reached.
    brakeHint->GetComponent<TriggerBrake>()->OnTriggerEnter(*CarCollider());
    EXPECT_EQ(Guide().step, Step::None);
    EXPECT_EQ(Time::timeScale(), 1);
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Nitro; }, 60));
    EXPECT_TRUE(Guide().imgHandRight->gameObject()->activeInHierarchy());
    EXPECT_FALSE(Guide().imgHandLeft->gameObject()->activeInHierarchy()) << "one hand, on the nitro button";
    Tap(Hud().btnFullA1.get());
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::NitroAgain; }, 5));
    Tap(Hud().btnFullA1.get());
    // After the second nitro press no prompt is left, so the car drives its laps alone; 120 is the
    // limit for reaching the garage.
    ASSERT_TRUE(RunUntil([&] { return SceneManager::GetActiveScene()->name() == "Garage"; }, 120));
    // One call each, although the car may pass the volumes on every lap and the brake volume was
    // entered again by hand.
    EXPECT_EQ(brakeHints, 1);
    EXPECT_EQ(driftHints, 1);
    EXPECT_EQ(nitroHints, 1);
    EXPECT_EQ(results, 0) << "no results screen";
    // The counter refers to a local variable, so it leaves the list before the test returns. It is
    // the last entry because it was pushed last.
    GameControll::onGameOver.pop_back();
    EXPECT_TRUE(pm.GuideEd());
    EXPECT_EQ(pm.Coins(), coins);
    EXPECT_EQ(pm.Tickets(), diamonds);
    EXPECT_EQ(pm.Nos(), nos);
    // The end of the tutorial must not leave the garage frozen or slowed.
    EXPECT_EQ(Time::timeScale(), 1);
    // The next race steers with the layout chosen in the tutorial.
    Enter(0);
    // The setting chosen at the start has to reach the input of an ordinary race, which builds its
    // scene anew.
    EXPECT_TRUE(In().arrowInput);
}

TEST_F(Tutorial, LeavingMidPromptDoesNotCarryTheFreezeIntoTheGarage) {
    EnterGuide();
    Choose(false);
    // The steering prompt is up and holds the race, the state that must not leak into the next
    // scene.
    ASSERT_EQ(Time::timeScale(), 0);
    SceneManager::LoadScene("Garage");
    // LoadScene does not switch on the spot as LoadSceneNow does, so frames have to run before the
    // garage is active.
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Garage");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(PlayerManager::Instance->GuideEd()) << "leaving early does not count as done";
    // The flag is static and outlives the scene, so it must be clear by now or the next race would
    // inherit it.
    EXPECT_FALSE(InputSystem::guideBrake);
}

TEST_F(Tutorial, MenuButtonWearsItsBadgeAndBreathesUntilTheTutorialIsDone) {
    Frames(3);
    MenuView& menu = *PanelBase<MenuView>::Instance;
    GameObject* badge = menu.imgGuideNew.get();
    Transform* button = menu.btnGuide->transform();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->activeSelf());
    // The start values lie outside the scales expected, so the first sample replaces both. A
    // button that never moved would end with a spread of 0.
    float smallest = 2, largest = 0;
    for (int i = 0; i < 60; ++i, Frames(1)) {
        smallest = std::min(smallest, button->localScale().x);
        largest = std::max(largest, button->localScale().x);
    }
    // The spread is measured over 60 frames, so the check does not depend on where in the pulse it
    // begins.
    EXPECT_GT(largest - smallest, 0.05f) << "the button pulses";
    PlayerManager::Instance->SetGuideEd(true);
    Frames(1);
    EXPECT_FALSE(badge->activeSelf());
    // The scale has to return to exactly 1 and not stop wherever the pulse happened to be.
    EXPECT_FLOAT_EQ(button->localScale().x, 1.f);
}

}  // namespace
}  // namespace apex
