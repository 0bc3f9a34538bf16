/*
 * Builds and runs one race. GameStart spawns the opponents and the player and lines them up,
 * InitPlayer loads the player's car figures, LoadMaps fills the HUD and GameRacing lets the cars
 * go. After that GameFrame ranks the cars and watches laps and direction, while
 * CalculateAndUpdateTime keeps the race clock. Finishing the last lap, or being knocked out in the
 * elimination mode, leads to GameOver, which scores through the mode's CalculateStar, collects the
 * result through Settlement and hands it to the onGameOver hooks. The `over` flag is the shared
 * latch: once it is set, ranking frames and a second GameOver do nothing.
 */
#include "race/game_controll.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "cameras/mini_map.h"
#include "core/game_context.h"
#include "core/player_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/post_effects.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "progression/play_share.h"
#include "race/ai_car_controller.h"
#include "race/game_mgr.h"
#include "race/game_play.h"
#include "race/input_system.h"
#include "race/level.h"
#include "race/race_hud.h"
#include "race/track_hazards.h"
#include "race/waypoints.h"
#include "settings/set_manager.h"
#include "ui/text_luanger_manager.h"

namespace apex {
namespace {
// Null while no race HUD exists, so callers test the pointer before each use; the same holds for
// Buttons.
RaceInfoHud* Info() { return RaceInfoHud::Instance; }
RaceButtonsHud* Buttons() { return RaceButtonsHud::Instance; }
// Plays one random line of the list. An empty list has to leave first, since the index range would
// otherwise be 0 to -1.
void Voice(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const std::string& clip = lines[static_cast<size_t>(Random::Int(0, static_cast<int>(lines.size()) - 1))];
    if (SoundManager::Instance) SoundManager::Instance->PlayAudioUninterrupted(clip, true);
}
void Sound(const std::string& name) {
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(name);
}
}  // namespace

// The level is taken once here, and later code reads it through map(), so scoring still refers to
// the raced level after GameOver has unlocked the next one. Without a MapManager it stays null,
// which is why users of map() test it.
GameControll::GameControll() : map_(MapManager::Instance ? MapManager::Instance->currentMap : nullptr) {
    Map* mp = map();
    const float p = mp && mp->isexam ? 150.f : 75.f;
    probability0 = probability1 = probability2 = p;
}

void GameControll::PauseForBackground() {
    if (!start || over) return;
    // A subscribed hook takes over the pausing completely; the direct freeze is only the fallback.
    // GamePause takes false to pause.
    if (onBackground)
        onBackground();
    else if (GameMgr* mgr = GameMgr::Instance)
        mgr->GamePause(false);  // no pause screen: frozen all the same
}

// Falls back to a one-lap race when no level is set, so lap comparisons still have a valid limit.
int GameControll::lapCount() const {
    Map* mp = map();
    return mp ? mp->lap : 1;
}

std::unique_ptr<GameControll> GameControll::CreateControl(bool guideScene, GameMode gm) {
    // The guide scene wins over the mode: gm is not looked at when it is set.
    if (guideScene) return std::make_unique<GC_Guide>();
    switch (gm) {
        case GameMode::Classics:
            return std::make_unique<GC_Classics>();
        case GameMode::LimitTime:
            return std::make_unique<GC_LimitTime>();
        case GameMode::WeedOut:
            return std::make_unique<GC_WeedOut>();
        case GameMode::Exam:
            return std::make_unique<GC_Exam>();
    }
    // Reached only by a value outside the four modes; the caller gets an empty pointer rather than
    // a default race.
    return nullptr;
}

GC_Classics::GC_Classics() {
    // The comma chains both calls under the single null test, a form used throughout for HUD
    // calls. The HUD must exist before the race object is built, because this setup is not
    // repeated.
    if (RaceInfoHud* h = Info()) h->ShowLapCounter(), h->DestroySomeThing();
}
GC_Exam::GC_Exam() {
    if (RaceInfoHud* h = Info()) h->ShowLapCounter(), h->DestroySomeThing();
}
GC_LimitTime::GC_LimitTime() {
    // The target time that CalculateStar later compares with the finish time; it is read before
    // the HUD call below, which displays it.
    if (Map* mp = map()) passTime = mp->passtimer;
    if (RaceInfoHud* h = Info()) h->ShowLimitTime(passTime), h->ShowLapCounter(), h->DestroySomeThing();
}
GC_WeedOut::GC_WeedOut() {
    if (RaceInfoHud* h = Info()) h->ShowLapCounter(), h->PrepareWeedOut();
}

// Everything the build needs is checked before the first car is spawned or the play counter
// raised, so a failure at that point leaves both untouched. A missing car template throws later,
// when some opponents may already stand on the grid.
void GameControll::GameStart(const std::vector<AIWaypointsContainer*>& points,
                             const std::vector<Transform*>& aiSpawnPoint) {
    Map* mp = map();
    GamePlay* gp = GamePlay::Instance;
    Level* level = gp ? gp->currentLevel.get() : nullptr;
    GameContext* ctx = GameContext::gameContext;
    // Eight spawn points are required even with fewer opponents, because index 7 is the player's
    // slot.
    if (!mp || !gp || !level || !ctx || points.empty() || aiSpawnPoint.size() < 8)
        throw DataError("the race cannot be built: no level, scene layout, AI path or game context");
    if (PlayerManager* pm = PlayerManager::Instance) pm->SetPlayNum(pm->PlayNum() + 1);
    cars.clear();
    activeCars.clear();
    std::vector<AICarController*> opponents;

    const size_t n = mp->aiCars.size();
    // Works on a copy of the shared name list. Surplus entries are struck out at random until one
    // per opponent is left, so no entry goes to two cars: with 20 names and 7 opponents, 13 are
    // removed.
    std::vector<std::string> names = TextLuangerManager::aiRacerName;
    while (names.size() > n) names.erase(names.begin() + Random::Int(0, static_cast<int>(names.size()) - 1));

    // A template may come without a driver component; one is added then, so the result can be used
    // without a test.
    auto controllerOf = [](GameObject* car) {
        auto* ai = car->GetComponent<AICarController>();
        if (!ai) ai = car->AddComponent<AICarController>();
        return ai;
    };
    for (size_t i = 0; i < n; ++i) {
        const AiCar& aiCar = mp->aiCars[i];
        GameObject* tmpl = ctx->GetAICarByName(aiCar.carname);
        if (!tmpl) throw DataError("opponent car \"" + aiCar.carname + "\" has no template");
        Transform* slot = aiSpawnPoint[i];
        GameObject* car = Instantiate(tmpl, slot->position(), slot->rotation());
        AICarController* ai = controllerOf(car);
        // Each opponent draws its own path, and several may share one. The player gets points[0]
        // instead, in SpawnPlayer.
        ai->waypointsContainer = points[static_cast<size_t>(Random::Int(0, static_cast<int>(points.size()) - 1))];
        ai->isRaycast = true;
        ai->SetAiInfo(aiCar.id, names[i], aiCar.carname, aiCar.cl, aiCar.maxspeed, aiCar.acc);
        opponents.push_back(ai);
    }
    // Must be set before SpawnPlayer, which reads the position from the level.
    level->playerSpawnPoint = aiSpawnPoint[7];
    SpawnPlayer(points);
    cars = opponents;
    // Opponents are held with engine off and controller disabled until GameRacing. The player
    // joins the list after this loop because LineUp holds that car itself.
    for (AICarController* o : cars)
        if (VehicleController* vc = o->carController.get()) vc->Run(false), vc->SetEnabled(false);
    cars.push_back(playerAICarControll);
    LineUp();
}

void GameControll::SpawnPlayer(const std::vector<AIWaypointsContainer*>& points) {
    GamePlay* gp = GamePlay::Instance;
    Level* level = gp->currentLevel.get();
    GameContext* ctx = GameContext::gameContext;
    Car* current = CarManager::Instance ? CarManager::Instance->currentCar : nullptr;
    if (!current) throw DataError("the race cannot be built: no current car");
    const auto templates = ctx->CarTemplateObjects();
    // The car id doubles as the index into the templates, so it is range-checked and the slot
    // tested for null before use.
    if (current->id < 0 || current->id >= static_cast<int>(templates.size()) || !templates[current->id])
        throw DataError("car " + std::to_string(current->id) + " has no template in the game context's carTemplates");
    Transform* ps = level->playerSpawnPoint.get();
    GameObject* playerCar = Instantiate(templates[current->id], ps->position(), ps->rotation());
    playerCarControll = playerCar->GetComponent<VehicleController>();
    playerAICarControll = playerCar->GetComponent<AICarController>();
    if (!playerAICarControll) playerAICarControll = playerCar->AddComponent<AICarController>();
    playerAICarControll->isPlayer = true;
    // The car's lap and lapTemp start equal, so the first ranking pass in LineUp sees no lap
    // change and records nothing.
    playerAICarControll->lap = level->startLap;
    lapTemp = level->startLap;
    playerAICarControll->SetAiInfo(0, "You", current->carname, current->carRate, current->CurrentMaxSpeed(),
                                   current->CurrentAcc());
    if (gp->cm)
        if (auto* share = playerCar->GetComponent<PlayShare>()) share->SetCubeMap(gp->cm);
    playerAICarControll->waypointsContainer = points[0];
    playerAICarControll->currentRankWaypoint = level->currentRankWayPoint;
}

void GameControll::LineUp() {
    GamePlay* gp = GamePlay::Instance;
    Level* level = gp->currentLevel.get();
    if (playerCarControll) {
        playerCarControll->Run(false);
        playerCarControll->SetEnabled(false);
        if (playerCarControll->rigid) playerCarControll->rigid->isKinematic = false;
    }
    // Appends to activeCars without clearing it; GameStart empties the list first, and a second
    // call without that would enter each car twice.
    for (AICarController* c : cars) {
        activeCars.push_back(c);
        c->lapCount = lapCount();
        c->SetRankWayPoint(gp->rankWay.get(), level->isForward, level->startLap, level->startRank, level->startRank,
                           level->currentRankWayPoint);
    }
    CarCamera* cam = CarCamera::Instance;
    fbp = cam && cam->cam ? cam->cam->GetComponent<RadialBlur>() : nullptr;
    // A marker per car on the minimap, and the opponents' name labels turned to the viewer.
    for (AICarController* c : cars) {
        if (!c->GetComponent<MapMarker>()) c->gameObject()->AddComponent<MapMarker>();
        // The player's own label is left out, and so are cars without an "Info" child.
        if (GameObject* info = c->gameObject()->Find("Info"); info && cam && c != playerAICarControll)
            cam->RegisterLookAtMeTran(info->transform());
    }
    // Starts from last place, so the first pass reports a change only if the player is ranked
    // better: with eight cars, rank 8 stays silent. It must be set before that pass.
    rankTemp = static_cast<int>(activeCars.size());
    CalcuCarsDisAndRank();
}

// Needs the player's car, so it belongs after GameStart. Boost state and `start` are reset even
// when the car is missing; the figures below are then skipped.
void GameControll::InitPlayer() {
    decliningrate = 0;
    start = false;
    useFull = false;
    GameContext* ctx = GameContext::gameContext;
    const GameConfig* cfg = ctx && ctx->gameConfig ? ctx->gameConfig.get() : nullptr;
    const float factor = cfg && cfg->doubleNosTime ? 2.f : 1.f;
    Car* car = CarManager::Instance ? CarManager::Instance->currentCar : nullptr;
    VehicleController* vc = playerCarControll;
    if (!car || !vc) return;
    // With this config flag the car runs on its maximum figures instead of its current upgrade
    // level.
    const bool toMax = cfg && cfg->carPropertyToMax;
    const float brake = toMax ? car->MaxBrake() : car->CurrentBrake();
    const float fuel = toMax ? car->MaxFuel() : car->CurrentFuel();
    const float acc = toMax ? car->MaxAcc() : car->CurrentAcc();
    const float speed = toMax ? car->MaxSpeed() : car->CurrentMaxSpeed();
    vc->initialBrakeTorque = brake;
    // The fuel figure is doubled when doubleNosTime is set: 6 becomes 12. The other figures are
    // not scaled.
    vc->initialFuel = factor * fuel;
    vc->initialEngineTorque = acc;
    vc->initialMaxSpeed = speed;
    // The engine speed limit comes from the spawned vehicle itself, unlike the figures above,
    // which come from the player's Car.
    vc->initialMaxEngingeRPM = vc->maxEngineRPM;
    // The initial values are the reference and these are the working copies, so the initial ones
    // have to be filled first.
    vc->brakeTorque = vc->initialBrakeTorque;
    vc->engineTorque = vc->initialEngineTorque;
    vc->maxspeed = vc->initialMaxSpeed;
    // Keeps the computer driver's limit equal to the car's, which matters once it takes over under
    // autopilot or after the finish.
    if (playerAICarControll) playerAICarControll->maximumSpeed = vc->maxspeed;
    vc->gasInput = 1;
    vc->collisionHandler = OnPlayerCrash;
    // A full tank at the start; LoadMaps shows the gauge as fullTime divided by initialFuel, so 6
    // of 12 would fill half.
    fullTime = vc->initialFuel;
    BtnNOSFULL_Set();
}

void GameControll::FollowPlayerCar() {
    CarCamera* cam = CarCamera::Instance;
    if (!cam) return;
    // Assigned before GetPlayerCar is called, so the camera is working with this race's car. It
    // may be null if no car was spawned.
    cam->playerCar = playerCarControll ? playerCarControll->transform() : nullptr;
    cam->GetPlayerCar();
    cam->SetEnabled(false);  // the intro's cameras have the screen until the start
    cam->InitCameraType(SetManager::Instance && SetManager::Instance->set ? SetManager::Instance->set->CameraPoint()
                                                                          : 0);
}

// Comes after GameStart and InitPlayer, since it reads the car list and the fuel they set.
void GameControll::LoadMaps() {
    const int nos = PlayerManager::Instance ? PlayerManager::Instance->Nos() : 0;
    if (RaceInfoHud* h = Info()) {
        h->SetNosTexts(std::string("X").append(std::to_string(nos)));
        h->Show(1, static_cast<int>(cars.size()), lapCount());
        // The test avoids a division by zero for a car with no fuel figure.
        if (playerCarControll && playerCarControll->initialFuel > 0)
            h->SetFuelFill(fullTime / playerCarControll->initialFuel);
    }
    if (InputSystem* in = InputSystem::Instance) in->carController = playerCarControll;
    FollowPlayerCar();
    if (RaceButtonsHud* b = Buttons()) b->InitInGameScene();
    for (auto& fn : onLoaded) fn(*this);
}

// Undoes the hold from GameStart and LineUp: controllers on, engines running, car clocks ticking,
// and the chase camera that FollowPlayerCar switched off back on.
void GameControll::GameRacing() {
    CarCamera* cam = CarCamera::Instance;
    if (cam && cam->cam) cam->cam->SetEnabled(true);
    for (AICarController* c : cars) {
        // The player's own driver wakes only for the autopilot: waking marks the car AI-driven.
        if (c != playerAICarControll || GameMgr::autopilot) c->SetEnabled(true);
        if (VehicleController* vc = c->carController.get()) vc->SetEnabled(true), vc->Run(true);
        c->starttime = true;
        if (c->info) c->info->gameObject()->SetActive(true);  // name tags from the start, not over the intro
    }
    if (playerCarControll && GameMgr::autopilot) playerCarControll->AIController = true;
    if (playerCarControll && playerCarControll->rigid) playerCarControll->rigid->isKinematic = false;
    if (RaceInfoHud* h = Info()) {
        h->ShowInfo(true);
        if (playerAICarControll) h->SetText(HudText::Rank, std::to_string(playerAICarControll->rank));
    }
    if (RaceButtonsHud* b = Buttons()) b->ShowPanel();
    if (cam) cam->SetEnabled(true);
}

void GameControll::GameFrame() {
    if (over) return;
    CalcuCarsDisAndRank();
    // The ranking pass can finish the race; without this second test CheckDir could still reset a
    // car that has just crossed the line.
    if (over) return;
    CheckDir();
}

void GameControll::CalcuCarsDisAndRank() {
    // Two separate passes: all distances must be fresh before the first car is ranked, or it would
    // be compared with positions from the previous frame. Knocked-out cars are no longer in the
    // list and are not ranked again here.
    for (AICarController* c : activeCars) c->CalculateForwardDis();
    for (AICarController* c : activeCars) c->CalculateRankForward(activeCars);
    UpdateRankAndLapView();
}

void GameControll::UpdateRankAndLapView() {
    AICarController* p = playerAICarControll;
    if (!p) return;
    RaceInfoHud* hud = Info();
    if (rankTemp != p->rank) {
        const float now = Time::time();
        // At most one attempt at a voice line every 3 seconds. The time is stored before the dice
        // roll, so a roll that stays silent also uses up the interval. A lower rank number means
        // the player moved up.
        if (now - lastPlyaAuidoTime > 3.f) {
            lastPlyaAuidoTime = now;
            if (Random::Int(0, 9) > 2) Voice(p->rank < rankTemp ? rank_UpMusicName : rank_DownMusicName);
        }
        rankTemp = p->rank;
        if (hud) hud->SetText(HudText::Rank, std::to_string(rankTemp)), hud->ShowRankChange(rankTemp);
    }
    const int laps = lapCount();
    if (lapTemp != p->lap) {
        // Built before lapTemp moves and the counters are cleared, because it describes the lap
        // just left. Going from lap 0 to 1 records lap number 1.
        LapdateArgs rec(lapTemp + 1, time, useNosNum, collisionNum);
        lapTemp = p->lap;
        // Reaching lap 0, as from a startLap of -1, only begins the first lap: nothing is recorded
        // and the counters run on.
        if (lapTemp == 0) return;
        useNosNum = 0;
        collisionNum = 0;
        time = 0;
        lapdates.push_back(rec);
        if (hud) hud->SetText(HudText::Lap, std::to_string(lapTemp + 1));
        // Laps count from 0, so a 3-lap race ends when the value reaches 3. Returning at once
        // keeps the banner code below from running on a finished race.
        if (lapTemp >= laps) {
            GameOver();
            return;
        }
    }
    GamePlay* gp = GamePlay::Instance;
    Level* level = gp ? gp->currentLevel.get() : nullptr;
    if (!gp || !level) return;
    GameObject* banner = nullptr;
    // Points at the one-shot field belonging to the chosen banner. It stays null for combinations
    // not listed, such as races of more than three laps, and then no banner is put up.
    bool* flag = nullptr;
    if (laps == 1)
        banner = gp->finishBanner.get(), flag = &cratefinsih;
    else if (laps == 2 && p->lap == 0)
        banner = gp->lap2Banner.get(), flag = &cratelap2;
    else if (laps == 2 && p->lap == 1)
        banner = gp->finishBanner.get(), flag = &cratefinsih;
    else if (laps == 3 && p->lap == 0)
        banner = gp->lap2Banner.get(), flag = &cratelap2;
    else if (laps == 3 && p->lap == 1)
        banner = gp->lap3Banner.get(), flag = &cratelap3;
    else if (laps == 3 && p->lap == 2)
        banner = gp->finishBanner.get(), flag = &cratefinsih;
    // The banner appears once the player's next ranking waypoint is showEndPos. That holds for
    // many frames, so the flag limits it to one creation.
    if (flag && !*flag && p->nextRankWaypoint == level->showEndPos) {
        gp->CrateobjInGO(banner);
        *flag = true;
    }
    if (laps == 1 && !fireactive && p->nextRankWaypoint == level->showEndPos) {
        fireactive = true;
        if (GameObject* fire = level->fireStartPos.get()) fire->SetActive(true);
    }
}

void GameControll::ClockTexts(bool secondTicked, bool minuteTicked) {
    RaceInfoHud* hud = Info();
    if (!hud) return;
    // Minutes are rewritten only on the tick that changes them; HudText::Minute otherwise keeps
    // its last text.
    if (minuteTicked) hud->SetText(HudText::Minute, Help::Digits(minute, mm) + m);
    if (!secondTicked) return;
    hud->SetText(HudText::Second, Help::Digits(second, mm) + m);
    // The hundredths with it, or until their next throttled update the clock would read up to a
    // second ahead ("04:95" at 4.02 s) and then step back.
    hud->SetText(HudText::MilliSecond, HundredthsText());
}

std::string GameControll::HundredthsText() const {
    // The cap matters after a long frame: a 2.5 s step adds one second and leaves 1.5, which would
    // give 150 and overflow the two digits, so 99 is shown.
    return Help::Digits(std::min(99L, static_cast<long>(millisecond * 100.f)), mm);
}

void GameControll::FastTexts(float dt) {
    txtUpdateTimer += dt;
    // The fast fields are refreshed a little over every 0.1 s instead of each frame.
    if (txtUpdateTimer <= 0.1f) return;
    txtUpdateTimer = 0;
    if (RaceInfoHud* hud = Info()) {
        hud->SetText(HudText::MilliSecond, HundredthsText());
        // The displayed speed is 1.5 times the car's CurrentSpeed: 100 reads 150.
        const float speed = playerCarControll ? playerCarControll->CurrentSpeed * 1.5f : 0.f;
        hud->SetText(HudText::CurrentSpeed, Help::Digits(std::lround(speed), mmm));
    }
}

void GameControll::CalculateAndUpdateTime() {
    const float dt = Time::deltaTime();
    millisecond += dt;
    bool secondTicked = false, minuteTicked = false;
    // Carries one second at most per call; any excess stays in millisecond and is carried by the
    // following frames, so no time is lost.
    if (millisecond >= 1) {
        second += 1;
        millisecond -= 1;
        secondTicked = true;
        if (second >= 60) minute += 1, second = 0, minuteTicked = true;
    }
    ClockTexts(secondTicked, minuteTicked);
    FastTexts(dt);
}

void GameControll::AdvanceCarClocks(float dt) {
    // Runs over all cars, not just activeCars; starttime alone decides whether a clock advances.
    for (AICarController* c : cars)
        if (c->starttime) c->alltime += dt;
}

// Pointing more than 130 degrees away from the track direction for 2 s brings up the warning, and
// a little over 2 s more puts the car back through RestPos, about 4 s in all. One frame at 130
// degrees or less clears both timers and the warning.
void GameControll::CheckDir() {
    AICarController* p = playerAICarControll;
    if (!p || !playerCarControll) return;
    const float dt = Time::deltaTime();
    const float a = Vector3::Angle(p->currentDir, playerCarControll->transform()->forward());
    if (a > 130.f) {
        checkDirTime += dt;
    } else {
        nixingTimer = 0;
        checkDirTime = 0;
        if (nixing)
            if (RaceInfoHud* h = Info()) h->HideNiXing();
        nixing = false;
    }
    if (checkDirTime >= 2.f && !nixing) {
        nixing = true;
        if (RaceInfoHud* h = Info()) h->ShowNiXing();
        checkDirTime = 0;
    }
    if (nixing) {
        nixingTimer += dt;
        if (nixingTimer > 2.f) {
            p->RestPos();
            nixingTimer = 0;
            nixing = false;
            checkDirTime = 0;
            if (RaceInfoHud* h = Info()) h->HideNiXing();
        }
    }
}

// The order matters: the old best time and the final time are read first, then the ranks are
// refreshed, then stars are scored, and only then is the result settled, since each step uses the
// one before.
void GameControll::GameOver() {
    if (over) return;
    start = false;
    Map* mp = map();
    const float best = mp ? mp->BestTime() : 0.f;
    alltime = static_cast<float>(minute) * 60.f + static_cast<float>(second) + millisecond;
    // When an elimination brought us here, this pass may find the player's last lap done and run a
    // nested GameOver to its end; the test below then drops the outer call.
    CalcuCarsDisAndRank();
    if (over) return;  // the last pass cannot end the race twice
    over = true;       // set now: the rest runs once even if a hook re-enters
    CalculateStar(playerAICarControll ? playerAICarControll->rank : 0);
    if (AICarController* p = playerAICarControll) {
        // From here the computer driver steers the player's car, so it keeps going behind the
        // results.
        if (VehicleController* vc = playerCarControll) {
            vc->AIController = true;
            if (GameObject* skid = vc->skidSound.get())
                if (auto* src = skid->GetComponent<AudioSource>()) src->Stop();
        }
        p->SetEnabled(true);
        // Starts the driver at the waypoint the player was heading for rather than at whatever
        // target it last held.
        p->nextWaypoint = p->nextRankWaypoint;
    }
    if (RaceInfoHud* h = Info()) h->ShowInfo(false);
    if (RaceButtonsHud* b = Buttons()) b->HidePanel();
    if (InputSystem* in = InputSystem::Instance) in->SetEnabled(false);
    if (GamePlay* gp = GamePlay::Instance) gp->SetEnabled(false);
    // Has to precede the unlocking below, because Settlement asks MapManager for the current map
    // and unlocking moves that on.
    OverArgs oa = Settlement();
    // A best of 0 means there is no earlier time. The difference is negative for an improvement:
    // 85 s against 90 s gives -5.
    oa.SetInfo(best != 0, best, alltime - best, mp ? mp->first_price : 0, mp ? mp->record : 0);
    if (oa.star >= 1 && mp) {
        // Stars run from 1 to 3 and the award list from 0, so one star pays award[0]; a missing
        // entry pays 0.
        const size_t i = static_cast<size_t>(oa.star - 1);
        oa.passAward = i < mp->award.size() ? mp->award[i] : 0;
        if (MapManager::Instance) MapManager::Instance->UnLockedNextEpisodeOrNextMap();
    }
    overArgs = oa;
    Log::Info("race over: mode ", ModeName(), ", rank ", oa.rank, ", stars ", oa.star, ", time ",
              Help::FormatSeconds(alltime));
    // Iterates over a copy, so a hook may add or remove subscribers without invalidating the loop.
    auto hooks = onGameOver;
    for (auto& fn : hooks) fn(*this, overArgs);
}

void GameControll::RecordStars() {
    if (Map* mp = map()) mp->SetStarNum(star);
}

void GC_Classics::CalculateStar(int rank) {
    // Places 1, 2 and 3 earn 3, 2 and 1 stars. Lower places keep star at 0 and record none, but
    // the map is still passed on below.
    if (rank >= 1 && rank <= 3) {
        star = 4 - rank;
        RecordStars();
    }
    PassCurrentMap();
}

void GC_LimitTime::CalculateStar(int) {
    // Counts seconds over the target, whatever the rank. With a target of 60 s, 60 earns three
    // stars, 75 two, 90 one and anything slower none.
    const float d = alltime - passTime;
    if (d <= 0)
        star = 3;
    else if (d <= 15)
        star = 2;
    else if (d <= 30)
        star = 1;
    if (star > 0) RecordStars();
    PassCurrentMap();
}

void GC_WeedOut::CalculateStar(int rank) {
    // Laps are the sign of elimination: a player knocked out has not completed them all, so no
    // stars or time are recorded.
    if (!playerAICarControll || playerAICarControll->lap < lapCount()) return;  // eliminated
    if (rank == 1)
        star = 3;
    else if (rank == 2 || rank == 3)
        star = 2;
    else if (rank == 4)
        star = 1;
    if (star > 0) RecordStars();
    PassCurrentMap();
}

// All or nothing: only first place counts.
void GC_Exam::CalculateStar(int rank) { star = rank == 1 ? 3 : 0; }

void GameControll::PassCurrentMap() {
    Map* mp = map();
    MapManager* mm = MapManager::Instance;
    if (!mp || !mm) return;
    // Ordinary levels hand over their time and stop here; the unlocking below concerns exam
    // levels.
    if (!mp->isexam) {
        mp->SetBestTime(alltime);
        return;
    }
    if (mm->Episodes.empty() || mm->GetCurrentMapInEpisode() == mm->Episodes.back()->id) return;
    mm->UnLockedEpisode(mp->episodeid);
}

OverArgs GameControll::Settlement() {
    // One row per car, placed by rank: rank 1 goes to index 0. The range test keeps an unset rank
    // from writing outside the list.
    std::vector<OverRankInfoArgs> rows(cars.size());
    for (AICarController* c : cars) {
        // The player's time is the race clock that GameOver totalled; opponents use their own
        // clocks.
        const float timer = c->isPlayer ? alltime : c->alltime;
        const int r = c->rank;
        if (r >= 1 && r <= static_cast<int>(rows.size()))
            rows[static_cast<size_t>(r - 1)] =
                OverRankInfoArgs(r, c->racername, c->cl, c->carname, timer, c->isPlayer, c->lap);
    }
    size_t p = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isPlayer) {
            p = i;
            break;
        }
    // Rows behind the player get 0.6 s times their index, so equal clocks still come out in rank
    // order: with the player second, the third row gains 1.2 s and the fourth 1.8 s. SetTime then
    // refreshes the text from the changed timer.
    for (size_t k = p + 1; k < rows.size(); ++k) {
        rows[k].timer += 0.6f * static_cast<float>(k);
        rows[k].SetTime();
    }
    Map* mp = map();
    const int examname =
        MapManager::Instance && !MapManager::Instance->Episodes.empty()
            ? MapManager::Instance->Episodes.at(static_cast<size_t>(MapManager::Instance->GetCurrentMapInEpisode()))
                  ->episode_name
            : 0;
    const GameContext* ctx = GameContext::gameContext;
    // Without a game config the reward multiplier is 1.
    const int mult = ctx && ctx->gameConfig ? ctx->gameConfig->rewadMultiple : 1;
    return OverArgs(std::move(rows), lapdates, star, mp ? mp->id : 0, mp && mp->isexam, examname,
                    playerAICarControll ? playerAICarControll->rank : 0, mult);
}

OverArgs GC_WeedOut::Settlement() {
    std::vector<OverRankInfoArgs> rows(cars.size());
    const int laps = lapCount();
    for (AICarController* c : cars) {
        const int r = c->rank;
        if (r < 1 || r > static_cast<int>(rows.size())) continue;
        OverRankInfoArgs row(r, c->racername, c->cl, c->carname, c->alltime, c->isPlayer, c->lap);
        // A car short of the full lap count shows OUT in place of a time, whatever its clock
        // reads.
        if (row.alllap < laps) row.time = "OUT";
        rows[static_cast<size_t>(r - 1)] = row;
    }
    // The base settlement supplies stars, laps, level and reward data; its car rows, with their
    // added gaps, are replaced by the ones built above.
    OverArgs base = GameControll::Settlement();
    base.carsArgs = std::move(rows);
    return base;
}

// The base clock with an elimination countdown on top, advanced on the same second tick so both
// displays change together.
void GC_WeedOut::CalculateAndUpdateTime() {
    const float dt = Time::deltaTime();
    millisecond += dt;
    bool secondTicked = false, minuteTicked = false;
    if (millisecond >= 1) {
        second += 1;
        weedOutTimer += 1;
        const int w = weedOutTimer;
        millisecond -= 1;
        secondTicked = true;
        RaceInfoHud* hud = Info();
        if (hud) hud->SetText(HudText::NexteltminationTime, std::to_string(kInterval - w));
        // The large warning covers the last five seconds: 10 counted seconds show 5, and 14 show
        // 1. At 15 the elimination runs and the count restarts.
        if (w >= 10 && w <= 14 && hud) hud->ShowPlayerOutTime(std::to_string(kInterval - w));
        if (w >= kInterval) {
            WeekOut();
            weedOutTimer = 0;
        }
        if (second >= 60) minute += 1, second = 0, minuteTicked = true;
    }
    // WeekOut may have ended the race by eliminating the player, and the HUD has been put away by
    // then.
    if (over) return;
    ClockTexts(secondTicked, minuteTicked);
    FastTexts(dt);
}

void GC_WeedOut::WeekOut() {
    if (over || activeCars.empty()) return;
    // The last car standing is the winner, not the next one out: it drives its laps to the end.
    if (activeCars.size() == 1) return;
    // The highest rank number is the last car. The scan covers only cars still racing, so one
    // already out is not picked again.
    AICarController* last = activeCars.front();
    for (AICarController* c : activeCars)
        if (c->rank > last->rank) last = c;
    // The player going out ends the whole race instead of hiding the car; GameOver then scores it
    // with laps missing, which gives no stars.
    if (last == playerAICarControll) {
        GameOver();
        return;
    }
    Sound("racerout");
    last->gameObject()->SetActive(false);
    if (RaceInfoHud* h = Info()) h->ShowtxtOut(last->racername + "  OUT");
    // Removed from activeCars only. The car stays in `cars` with the rank it had, so Settlement
    // still has a row for it: the first out of eight keeps row 8.
    activeCars.erase(std::find(activeCars.begin(), activeCars.end(), last));
    if (RaceInfoHud* h = Info()) h->SetText(HudText::CarsNum, "/" + std::to_string(activeCars.size()));
}

}  // namespace apex
