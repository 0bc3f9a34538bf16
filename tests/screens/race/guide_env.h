#pragma once
// The tutorial scene in-process, with real fingers on the HUD: presses go through the touch
// hit test, so a button that cannot be touched is missed as a finger would miss it.
#include <map>

#include "core/player_manager.h"
#include "platform/core/device.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/input_system.h"
#include "race/race_env.h"
#include "race/track_hazards.h"
#include "screens/race/game_view.h"
#include "screens/race/guide_view.h"

namespace apex::test {

class GuideWorld : public RaceWorld {
protected:
    using Step = GuideView::Step;
    void SetUp() override {
        RaceWorld::SetUp();
        Screen::SetSize(1920, 1080);
        EventSystem::Reset();
    }
    void TearDown() override {
        Input::Reset();
        EventSystem::Reset();
        Screen::SetSize(1280, 720);
        RaceWorld::TearDown();
    }
    // The tutorial race built and at "go": the layout choice is up and the race frozen.
    void EnterGuide() {
        SceneManager::LoadSceneNow("Guide");
        Frames(3);
        // The intro's fly-over and 3-2-1 come first.
        ASSERT_TRUE(RunUntil([&] { return PanelBase<GuideView>::Instance && Guide().step == Step::Choose; }, 20))
            << "no layout choice after the intro";
    }
    GuideView& Guide() { return *PanelBase<GuideView>::Instance; }
    GameView& Hud() { return *PanelBase<GameView>::Instance; }
    InputSystem& In() { return *InputSystem::Instance; }
    VehicleController& Car() { return *Race().playerCarControll; }

    static Vector2 Centre(Button* b) { return ui::ScreenCentre(*b->gameObject()).value_or(Vector2{-1, -1}); }
    // A finger lands on the button's middle and stays there until lifted; fingers held before
    // stay down.
    void Press(Button* b, int finger = 0) {
        ASSERT_NE(b, nullptr);
        fingers_[finger] = Centre(b);
        Send(finger, TouchPhase::Began);
        Frames(1);
        Send(-1, TouchPhase::Stationary);
    }
    void Lift(int finger = 0) {
        Send(finger, TouchPhase::Ended);
        Frames(1);
        fingers_.erase(finger);
        Send(-1, TouchPhase::Stationary);
    }
    void Tap(Button* b, int finger = 0) {
        Press(b, finger);
        Lift(finger);
        Frames(1);
    }
    void Send(int finger, TouchPhase phase) {
        std::vector<Touch> ts;
        for (auto& [id, p] : fingers_) ts.push_back({id, p, {0, 0}, id == finger ? phase : TouchPhase::Stationary});
        Input::SetTouches(ts);
    }
    std::map<int, Vector2> fingers_;
    // A lesson's prompt as the player sees it: the prompt box up and the race frozen.
    bool Prompting() {
        Text* d = Guide().txtDes.get();
        return d && d->gameObject()->activeInHierarchy() && Time::timeScale() == 0;
    }
    // Choose a layout and wait out the 2 s before the steering prompt.
    void Choose(bool arrows) {
        Button* b = arrows ? Guide().btnA.get() : Guide().btnG.get();
        Tap(b);
        ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Steer; }, 5)) << "no steering prompt";
    }
    // Pass the steering prompt by its own input.
    void PassSteering(bool arrows) {
        if (arrows) {
            Tap(Hud().btnSteerRight.get());
        } else {
            Input::SetAcceleration({0.4f, 0, -1});
            for (int i = 0; i < 40 && Guide().step == Step::Steer; ++i) Frames(1);
            Input::SetAcceleration({0, 0, -1});
        }
        ASSERT_EQ(Guide().step, Step::None);
    }
};

}  // namespace apex::test
