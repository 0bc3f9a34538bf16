// The tutorial's race controller: one car, no opponents, no settlement; the guide panel runs the
// lessons on top of it.
#include "core/game_context.h"
#include "core/player_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/map_manager.h"
#include "race/ai_car_controller.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/game_play.h"
#include "race/input_system.h"
#include "race/level.h"
#include "race/race_hud.h"

namespace apex {

Map* GC_Guide::TutorialMap() {
    MapManager* mm = MapManager::Instance;
    return mm && !mm->mapList.empty() ? mm->mapList.front().get() : nullptr;
}

GC_Guide::GC_Guide() {
    map_ = TutorialMap();
    if (RaceInfoHud* h = RaceInfoHud::Instance) h->ShowLapCounter(), h->DestroySomeThing();
}

GC_Guide::~GC_Guide() {
    // The guided brake belongs to this race only.
    InputSystem::guideBrake = false;
    InputSystem::guideCanDift = false;
}

void GC_Guide::GameStart(const std::vector<AIWaypointsContainer*>& points,
                         const std::vector<Transform*>& aiSpawnPoint) {
    GamePlay* gp = GamePlay::Instance;
    Level* level = gp ? gp->currentLevel.get() : nullptr;
    if (!map() || !level || !GameContext::gameContext || points.empty() || aiSpawnPoint.size() < 8)
        throw DataError("the tutorial race cannot be built: no level, scene layout, AI path or game context");
    cars.clear();
    activeCars.clear();
    level->playerSpawnPoint = aiSpawnPoint[7];
    SpawnPlayer(points);
    cars.push_back(playerAICarControll);
    LineUp();
}

void GC_Guide::LoadMaps() {
    if (InputSystem* in = InputSystem::Instance) in->carController = playerCarControll;
    InputSystem::guideBrake = true;
    InputSystem::guideCanDift = false;
    FollowPlayerCar();
    // The gauge starts empty: the drift lesson is what fills it.
    fullTime = 0;
    if (RaceInfoHud* h = RaceInfoHud::Instance) {
        // Written although the lessons do not need them, so the HUD never shows placeholders.
        const int nos = PlayerManager::Instance ? PlayerManager::Instance->Nos() : 0;
        h->SetNosTexts(std::string("X").append(std::to_string(nos)));
        h->Show(1, static_cast<int>(cars.size()), lapCount());
        h->SetFuelFill(0);
    }
    BtnNOSFULL_Set();
    if (RaceButtonsHud* b = RaceButtonsHud::Instance) b->InitInGuideScene();
    for (auto& fn : onLoaded) fn(*this);
}

void GC_Guide::GameRacing() {
    GameControll::GameRacing();
    if (RaceButtonsHud* b = RaceButtonsHud::Instance) b->HidePanel();
    if (RaceGuideHud* g = RaceGuideHud::Instance) g->ShowSelectControll();
}

void GC_Guide::CalculateStar(int) { star = 3; }

void GC_Guide::GameOver() {
    if (over) return;
    over = true;
    start = false;  // the race clock stops
    alltime = static_cast<float>(minute) * 60.f + static_cast<float>(second) + millisecond;
    CalculateStar(1);
    if (AICarController* p = playerAICarControll) {
        if (VehicleController* vc = playerCarControll) {
            vc->AIController = true;
            if (GameObject* skid = vc->skidSound.get())
                if (auto* src = skid->GetComponent<AudioSource>()) src->Stop();
        }
        p->SetEnabled(true);
        p->nextWaypoint = p->nextRankWaypoint;
    }
    if (RaceInfoHud* h = RaceInfoHud::Instance) h->ShowInfo(false);
    if (RaceButtonsHud* b = RaceButtonsHud::Instance) b->HidePanel();
    if (InputSystem* in = InputSystem::Instance) in->SetEnabled(false);
    if (PlayerManager* pm = PlayerManager::Instance) pm->SetGuideEd(true);
    // A prompt may have frozen the race in its last moments; the garage must run.
    Time::SetTimeScale(1);
    Log::Info("tutorial done in ", Help::FormatSeconds(alltime));
    SceneManager::LoadScene("Garage");
}

}  // namespace apex
