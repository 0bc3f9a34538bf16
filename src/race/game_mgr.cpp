/*
 * Keeps the one race manager and drives the race it owns. A boot step creates and destroys the
 * manager; GameStart then opens the race, and until that has happened GameUpdate does nothing.
 * Each update runs the boosts first and the clocks after them, all on the same scaled frame time
 * that GamePause stops.
 */
#include "race/game_mgr.h"

#include "cameras/car_camera.h"
#include "core/game_context.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/input_system.h"
#include "race/race_hud.h"
#include "settings/set_manager.h"

namespace apex {
namespace {
// A function-local static is built on first use, so callers don't depend on initialisation order
// between source files.
std::unique_ptr<GameMgr>& Slot() {
    static std::unique_ptr<GameMgr> m;
    return m;
}
// The value is unused; initialising it registers the boot step.
const bool kBootStep = [] {
    GameContext::RegisterBootStep(
        BootStage::GameMgr, [](GameContext&) { Slot() = std::make_unique<GameMgr>(); }, [] { Slot().reset(); });
    return true;
}();
}  // namespace

void GameMgr::GameStart() {
    GameControll* gc = gameControll.get();
    // A second call would count the race twice in playnum and run GameRacing again.
    if (!gc || gc->start || gc->over) return;
    if (SetManager::Instance && SetManager::Instance->set) inputControll = SetManager::Instance->set->ControlType();
    if (InputSystem* in = InputSystem::Instance) in->SwitchController(inputControll);
    // Tested before the increment, so playnum values 0, 3 and 6 choose the gift panel.
    if (playnum % 3 == 0) bp = BackPanel::Gift;
    playnum += 1;
    gc->start = true;
    gc->GameRacing();
}

void GameMgr::GameUpdate() {
    GameControll* gc = gameControll.get();
    if (!gc || !gc->start) return;
    const float dt = Time::deltaTime();
    gc->PlayerUseFull();
    gc->AiNos();
    gc->time += dt;
    gc->CalculateAndUpdateTime();
    gc->AdvanceCarClocks(dt);
}

// The flag reads in reverse: false hides the race HUD and stops time, true brings both back.
void GameMgr::GamePause(bool isPause) {
    if (!isPause) {
        if (RaceButtonsHud* b = RaceButtonsHud::Instance) b->HidePanel();
        if (RaceInfoHud* h = RaceInfoHud::Instance) h->ShowInfo(false);
        Time::SetTimeScale(0);
    } else {
        if (RaceButtonsHud* b = RaceButtonsHud::Instance) b->ShowPanel();
        if (RaceInfoHud* h = RaceInfoHud::Instance) h->ShowInfo(true);
        Time::SetTimeScale(1);
    }
}

void GameMgr::SetCamera() {
    if (CarCamera* cam = CarCamera::Instance) cam->PlayerChangeCamera();
}

void GameMgr::SetControll() {
    inputControll = inputControll + 1 > 1 ? 0 : inputControll + 1;
    if (InputSystem* in = InputSystem::Instance) in->SwitchController(inputControll);
}

// The choice is stored even with no race running, but the car is touched only between start and
// finish.
void GameMgr::SetAutopilot(bool on) {
    autopilot = on;
    GameControll* gc = gameControll.get();
    if (!gc || !gc->start || gc->over || !gc->playerAICarControll) return;
    AICarController* p = gc->playerAICarControll;
    p->SetEnabled(on);
    if (VehicleController* vc = gc->playerCarControll) vc->AIController = on;
    // Aims the driver at the ranking waypoint due next, since the player may have driven past the
    // one it last followed.
    if (on) p->nextWaypoint = p->nextRankWaypoint;
    else if (VehicleController* vc = gc->playerCarControll) vc->gasInput = 1, vc->brakeInput = 0, vc->direction = 1;
}

}  // namespace apex
