/*
 * Builds the race when the scene starts and then feeds it time. Start leaves a scene without a
 * raced level alone; otherwise StartGame gathers the track pieces, rejects unusable content, keeps
 * one layout and lets the mode's controller place the cars. The start signal then comes from the
 * intro hook or, without one, from Update. FixedUpdate and Update pass steps and frames on to the
 * controller, which is held by GameMgr and not by this component, so OnDestroy has to release it
 * there.
 */
#include "race/game_play.h"

#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "cameras/intro_cameras.h"
#include "cameras/mini_map.h"
#include "core/game_context.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"
#include "platform/ui/sprite.h"
#include "progression/map_manager.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/level.h"
#include "race/race_setup.h"
#include "race/track_builder.h"
#include "race/track_hazards.h"
#include "race/waypoints.h"
#include "ui/back_panel.h"
#include "ui/text_luanger_manager.h"

namespace apex {

void GamePlay::Fields(FieldVisitor& v) {
    v("guideScene", guideScene);
    v("startBanner", startBanner);
    v("finishBanner", finishBanner);
    v("lap2Banner", lap2Banner);
    v("lap3Banner", lap3Banner);
    v("cls", cls);
    v("csa", csa);
}

void GamePlay::Awake() { Instance = this; }

// The tutorial scene ignores the selected level. The result is null when no level is loaded or
// selected, and Start then builds nothing.
Map* GamePlay::RacedMap() const {
    if (guideScene) return GC_Guide::TutorialMap();
    return MapManager::Instance ? MapManager::Instance->currentMap : nullptr;
}

// Only the current instance takes the race down. If another GamePlay has already put itself in
// Instance, the controller in GameMgr may belong to that one and must stay.
void GamePlay::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    if (GameMgr::Instance) GameMgr::Instance->gameControll.reset();
}

// The lists are emptied first, so a second call does not double the entries. cls and csa are
// different: a reference already set in the scene data is kept, and the search only fills a gap.
void GamePlay::FindTrackPieces() {
    levels.clear();
    aiways.clear();
    rankWay = nullptr;
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene) return;
    for (auto& root : scene->roots()) {
        std::vector<Level*> ls;
        root->GetComponentsInChildren<Level>(ls, true);
        for (Level* l : ls) levels.emplace_back(l);
        std::vector<AIWaypointsContainer*> ps;
        root->GetComponentsInChildren<AIWaypointsContainer>(ps, true);
        for (auto* p : ps) aiways.emplace_back(p);
        std::vector<RankWaypointsContainer*> rs;
        root->GetComponentsInChildren<RankWaypointsContainer>(rs, true);
        // The first container in root order ranks the race; later ones are ignored.
        if (!rankWay && !rs.empty()) rankWay = rs.front();
        if (!cls)
            if (auto* c = root->GetComponentInChildren<CameraLookScene>(true)) cls = c;
        if (!csa)
            if (auto* c = root->GetComponentInChildren<CameraStartAni>(true)) csa = c;
    }
}

namespace {

// The minimap shows the picture the track builder drew of this scene's road.
void HandTrackPictureToMiniMap(Scene* scene) {
    MiniMap* mm = MiniMap::Instance;
    if (!mm || !scene) return;
    for (auto& root : scene->roots())
        if (auto* tb = root->GetComponentInChildren<TrackBuilder>(true); tb && tb->minimap) {
            mm->SetPicture(mm->mapIndex, Sprites::FromTexture("minimap " + scene->name(), tb->minimap), tb->minimapScale,
                           tb->minimapCentre);
            return;
        }
}

}  // namespace

void GamePlay::Start() {
    // A scene entered without a level (the sandbox, tools) has no race to build.
    if (!MapManager::Instance || !RacedMap() || !GameMgr::Instance) return;
    // Throws DataError on bad content, so neither the intro nor the pending start is reached for a
    // race that was not built.
    StartGame();
    if (intro) intro(*this);
    else startPending_ = true, builtFrame_ = Time::frameCount();
}

void GamePlay::StartGame() {
    FindTrackPieces();
    Map* mp = RacedMap();
    const int row = mp->id;
    RaceSceneShape shape{static_cast<int>(levels.size()), static_cast<int>(aiways.size())};
    // Problems are collected rather than thrown one at a time, so a single error names them all,
    // joined as "first; second".
    auto problems = CheckLevelSetup(*mp, row, shape, TextLuangerManager::aiRacerName.size(), GameContext::gameContext);
    for (auto& p : CheckDrivingContent(*gameObject()->scene())) problems.push_back(p);
    if (!rankWay || rankWay->waypoints.size() < 2)
        problems.push_back("scene " + gameObject()->scene()->name() + ": RankWaypointsContainer: needs at least 2 waypoints");
    if (!problems.empty()) {
        std::string all;
        for (auto& p : problems) all += (all.empty() ? "" : "; ") + p;
        throw DataError("level cannot be raced: " + all);
    }
    if (CarCamera* cam = CarCamera::Instance; cam && cam->cam) cam->cam->SetEnabled(false);
    // The start camera runs as a copy; the template stays in the scene, asleep.
    if (CameraStartAni* tmpl = csa.get()) {
        // From here csa means the copy, so StarGame moves and plays the copy and leaves the
        // template untouched. Its camera and fonts are switched off until the shots begin;
        // StarGame turns the camera on.
        GameObject* copy = Instantiate(tmpl->gameObject());
        copy->name = "StartCamera";
        copy->SetActive(true);
        csa = copy->GetComponent<CameraStartAni>();
        if (GameObject* c = csa->camera.get()) c->SetActive(false);
        for (auto& f : csa->fonts)
            if (GameObject* g = f.get()) g->SetActive(false);
    } else {
        Log::Warn("scene ", gameObject()->scene()->name(), ": no start camera (CameraStartAni); the start shots are skipped");
    }
    if (!cls) Log::Warn("scene ", gameObject()->scene()->name(), ": no fly-over (CameraLookScene); it is skipped");
    HandTrackPictureToMiniMap(gameObject()->scene());
    // levelindex counts layouts in scene order, so reordering the scene's roots changes which
    // layout a level races on. This must be set before the controller's GameStart, because the
    // tutorial controller reads it through GamePlay::Instance.
    currentLevel = levels[static_cast<size_t>(guideScene ? 0 : mp->levelindex)];
    GameMgr& mgr = *GameMgr::Instance;
    mgr.gameControll = GameControll::CreateControl(guideScene, mp->gameMode);
    Level* level = currentLevel.get();
    // Activation comes before the grid is read and the banner is shown: a layout that was asleep
    // fills aiSpawnPoint when it wakes, and its first enabling hides Go again.
    level->gameObject()->SetActive(true);
    for (auto& l : levels)
        if (l.get() != level) Destroy(l->gameObject());
    // The list must not keep the destroyed layouts. From now on it holds one entry, so levelindex
    // no longer indexes it.
    levels = {currentLevel};
    if (SoundManager::Instance) SoundManager::Instance->PlayBGM("BGM" + std::to_string(Random::Int(1, 4)));
    if (!level->currentLAP) CrateobjInGO(startBanner.get());
    // The banner over the start line is up from the grid on; an intro may hide it for its shots.
    if (GameObject* go = level->Go.get()) go->SetActive(true);
    std::vector<AIWaypointsContainer*> paths;
    for (auto& p : aiways) paths.push_back(p.get());
    // Points are passed in slot order and a missing one stays in as null, so the index remains the
    // slot number. The tutorial controller relies on this when it puts the player on entry 7.
    std::vector<Transform*> grid;
    for (auto& s : level->aiSpawnPoint) grid.push_back(s.get());
    GameControll& gc = *mgr.gameControll;
    // The order matters: GameStart creates the cars, and LoadMaps then connects them to the input
    // and the HUD, as the tutorial controller does with playerCarControll and the car count.
    gc.GameStart(paths, grid);
    gc.InitPlayer();
    gc.LoadMaps();
    GameMgr::bp = BackPanel::Cars;
    Log::Info("race built: map ", mp->id, " (", gc.ModeName(), ", ", mp->lap, " laps, ", gc.cars.size(), " cars) on ",
              level->gameObject()->Path());
}

// Call it after StartGame, which makes the camera copy and has the controller choose
// playerSpawnPoint. Without a start camera it does nothing.
void GamePlay::StarGame() {
    CameraStartAni* start = csa.get();
    Level* level = currentLevel.get();
    if (!start || !level) return;
    start->Go = level->Go;
    if (GameObject* c = start->camera.get()) c->SetActive(true);
    if (Transform* spawn = level->playerSpawnPoint.get())
        start->transform()->SetPositionAndRotation(spawn->position(), spawn->rotation());
    start->CameraAnimation();
}

// Replaces the banner hanging at the layout's Go. The checks come before the old copy is
// destroyed, so a call with a null banner leaves the present one up.
void GamePlay::CrateobjInGO(GameObject* banner) {
    Level* level = currentLevel.get();
    if (!level || !level->Go || !banner) return;
    if (GameObject* old = level->currentLAP.get()) Destroy(old);
    GameObject* copy = Instantiate(banner, level->Go.get());
    copy->SetActive(true);
    Transform* t = copy->transform();
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale(Vector3(3, 3, 3));
    level->currentLAP = copy;
}

void GamePlay::FixedUpdate() {
    if (GameMgr::Instance) GameMgr::Instance->GameUpdate();
}

void GamePlay::Update() {
    GameMgr* mgr = GameMgr::Instance;
    if (!mgr || !mgr->gameControll) return;
    // A race built in frame 100 fails this test in frame 100 and starts in frame 101. The check
    // sits above the even-frame filter, so the signal can also fall on an odd frame.
    if (startPending_ && Time::frameCount() > builtFrame_) {
        // No intro: the start signal comes once the first frame of the built race has run.
        startPending_ = false;
        mgr->GameStart();
    }
    // Markers and GameFrame run on even frames only: 102 and 104, but not 103.
    if (Time::frameCount() % 2 != 0) return;
    if (MiniMap* mm = MiniMap::Instance) mm->RefreshMarkers();
    mgr->gameControll->GameFrame();
}

}  // namespace apex
