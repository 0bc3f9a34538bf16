// The race intro in a shipped race scene, in game time: the fly-over with the level's rows, the
// dips to black, the three start shots with 3-2-1 and their sounds, the start signal, the hand-over
// to the chase view and the intro's own removal.
#include "screens/race/ui_start.h"

#include "audio/sound_manager.h"
#include "cameras/car_camera.h"
#include "cameras/intro_cameras.h"
#include "cameras/mini_map.h"
#include "platform/audio/audio_clip.h"
#include "platform/render/post_effects.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/level.h"
#include "race/race_env.h"
#include "race/track_builder.h"

namespace apex {
namespace {

class RaceIntro : public test::RaceWorld {
protected:
    // Loads level 0's scene and runs the frame in which the race is built and the intro begins.
    void Load() {
        MapManager::Instance->currentMap = &Level(0);
        SceneManager::LoadSceneNow(std::to_string(Level(0).sceneId));
        Frames(1);
        intro = SceneManager::FindPath("RaceKit/RaceIntro")->GetComponent<UIStart>();
        ASSERT_NE(intro, nullptr);
        ASSERT_TRUE(GameMgr::Instance->gameControll);
    }
    // Runs frames until the intro reaches `step`; the game time it took.
    float RunToStep(int step) {
        const float t0 = Time::time();
        EXPECT_TRUE(RunUntil([&] { return !live() || intro->step() >= step; }, 30)) << "step " << step;
        return Time::time() - t0;
    }
    bool live() const { return SceneManager::FindPath("RaceKit/RaceIntro") != nullptr; }
    bool started() const { return GameMgr::Instance->gameControll->start; }
    CameraStartAni* startCamera() const { return GamePlay::Instance->csa.get(); }
    std::vector<bool> numbersShown() const {
        std::vector<bool> out;
        if (CameraStartAni* csa = startCamera())
            for (auto& f : csa->fonts) out.push_back(f && f->activeSelf());
        return out;
    }
    static std::string Clip(const Ref<AudioSource>& s) { return s && s->clip() ? s->clip()->name() : std::string(); }
    float RowX(const Ref<RectTransform>& r) const { return r->localPosition().x; }
    float InfoX() const { return intro->infoPos->localPosition().x; }
    UIStart* intro = nullptr;
};

TEST_F(RaceIntro, RowsSlideInOverTheFlyOverAndAreOffScreenBeforeTheNumbers) {
    Load();
    const Ref<RectTransform> rows[] = {intro->img0, intro->img1, intro->img2};
    for (auto& r : rows) EXPECT_FLOAT_EQ(RowX(r), InfoX() - UIStart::kSlideOut) << "hidden while the race is built";
    // The rows say which level this is.
    EXPECT_EQ(intro->txtPrice->text, std::to_string(Level(0).award.at(2)));
    EXPECT_FALSE(intro->txtName->text.empty());
    EXPECT_FALSE(intro->txtDesc->text.empty());
    CameraLookScene* cls = GamePlay::Instance->cls.get();
    ASSERT_NE(cls, nullptr);
    const float flyOver = cls->current.timer;
    EXPECT_GT(flyOver, 0);

    // The fly-over runs as long as its shot, then the dip to black begins.
    const float toDip = RunToStep(2);
    EXPECT_NEAR(toDip, flyOver, 2.5f / 45);
    for (auto& r : rows) EXPECT_FLOAT_EQ(RowX(r), InfoX()) << "in place during the fly-over";
    Frames(22);  // half a second into the dip the screen is black
    EXPECT_GT(intro->image->color.a, 0.9f);

    RunToStep(3);
    EXPECT_EQ(SceneManager::FindPath("CameraLookScene"), nullptr) << "the fly-over is gone";
    EXPECT_EQ(numbersShown(), (std::vector<bool>{true, false, false}));
    RunToStep(5);
    for (auto& r : rows) EXPECT_FLOAT_EQ(RowX(r), InfoX() - UIStart::kSlideOut) << "off screen before the 2";
}

TEST_F(RaceIntro, CountsThreeTwoOneOnTheStartShotsAndStartsSixAndAHalfSecondsAfterTheFlyOver) {
    Load();
    SoundManager* sm = SoundManager::Instance;
    ASSERT_NE(sm, nullptr);
    RunToStep(2);
    const float flyOverEnd = Time::time();
    struct Beat {
        int step;
        std::vector<bool> numbers;
        int shot;  // start shot running
    } beats[] = {{3, {true, false, false}, 0}, {5, {false, true, false}, 1}, {7, {false, false, true}, 2}};
    for (const Beat& b : beats) {
        RunToStep(b.step);
        Frames(1);
        EXPECT_EQ(numbersShown(), b.numbers) << "step " << b.step;
        ASSERT_NE(startCamera(), nullptr);
        EXPECT_EQ(startCamera()->shot(), b.shot) << "step " << b.step;
        EXPECT_EQ(Clip(sm->btnAudioSource), "go1") << "a beep with each number";
        EXPECT_FALSE(started());
        EXPECT_FALSE(CarCamera::Instance->cam->enabled()) << "the start camera has the screen";
        if (b.step == 7) {
            EXPECT_EQ(Clip(sm->soundAudioSource), "engine") << "the engine roars with the last number";
        } else {
            EXPECT_NE(Clip(sm->soundAudioSource), "engine");
        }
    }
    // The start banner is up as the third shot ends, with the start signal.
    GameObject* banner = GamePlay::Instance->currentLevel->Go.get();
    EXPECT_FALSE(banner->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return started(); }, 10));
    EXPECT_NEAR(Time::time() - flyOverEnd, 6.5f, 1.5f / 45);
    Frames(1);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(Clip(sm->btnAudioSource), "go4");
    EXPECT_TRUE(CarCamera::Instance->cam->enabled());
    EXPECT_TRUE(CarCamera::Instance->enabled());
    EXPECT_EQ(startCamera(), nullptr) << "the start camera removed itself";

    // Five seconds on the intro is gone, the start fire with it.
    ASSERT_TRUE(RunUntil([&] { return !live(); }, 6));
    EXPECT_EQ(GamePlay::intro, nullptr);
    if (GameObject* fire = GamePlay::Instance->currentLevel->fireStartPos.get()) {
        EXPECT_FALSE(fire->activeSelf());
    }
}

TEST_F(RaceIntro, TheChaseViewTakesOverBehindThePlayersCar) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return started(); }, 20));
    Frames(90);
    CarCamera* cc = CarCamera::Instance;
    Transform* car = GameMgr::Instance->gameControll->playerCarControll->transform();
    ASSERT_EQ(cc->playerCar.get(), car);
    Camera* cam = cc->cam.get();
    Vector3 onScreen = cam->WorldToScreenPoint(car->position() + Vector3::up() * 0.6f);
    EXPECT_GT(onScreen.z, 0) << "in front of the camera";
    EXPECT_GT(onScreen.x, cam->pixelWidth() * 0.3f);
    EXPECT_LT(onScreen.x, cam->pixelWidth() * 0.7f);
    EXPECT_LT(onScreen.y, cam->pixelHeight() * 0.5f) << "in the lower half (y from the bottom)";
    // The minimap: the picture the track builder drew, a marker per car, the start line under them.
    MiniMap* mm = MiniMap::Instance;
    ASSERT_NE(mm, nullptr);
    EXPECT_TRUE(mm->hasPicture());
    EXPECT_EQ(mm->markers.size(), GameMgr::Instance->gameControll->cars.size());
    auto* start = GamePlay::Instance->currentLevel->Go->GetComponent<MapMarker>();
    ASSERT_TRUE(start && start->markerImage);
    EXPECT_EQ(start->markerImage->transform()->GetSiblingIndex(), 0);
    // The HUD camera button goes to the hood view and back.
    GameMgr::Instance->SetCamera();
    EXPECT_EQ(cc->cameraMode, CameraMode::FPS);
    GameMgr::Instance->SetCamera();
    EXPECT_EQ(cc->cameraMode, CameraMode::TPS);
}

TEST_F(RaceIntro, MissingCameraPiecesAreSkippedWithALogLineAndTheRaceStillStarts) {
    MapManager::Instance->currentMap = &Level(0);
    SceneManager::LoadSceneNow(std::to_string(Level(0).sceneId));
    // Damage the scene before its first frame: no fly-over shots, a start shot without its end,
    // no track picture for the minimap.
    SceneManager::FindPath("CameraLookScene")->GetComponent<CameraLookScene>()->clsat.clear();
    SceneManager::FindPath("CameraStartAni")->GetComponent<CameraStartAni>()->pos1end.Reset();
    SceneManager::FindPath("Track")->GetComponent<TrackBuilder>()->minimap.reset();
    Log::ClearRecent();
    Frames(1);
    intro = SceneManager::FindPath("RaceKit/RaceIntro")->GetComponent<UIStart>();
    ASSERT_TRUE(RunUntil([&] { return started(); }, 12)) << "the race starts without them";
    EXPECT_TRUE(Log::Contains("no fly-over shot; the fly-over is skipped"));
    EXPECT_TRUE(Log::Contains("start shot 1 has no start or end pose"));
    EXPECT_TRUE(Log::Contains("no track picture"));
    // A car without its hood mount keeps the chase view when the camera button is pressed.
    CarCamera* cc = CarCamera::Instance;
    Transform* mount = cc->hoodCam.get();
    ASSERT_NE(mount, nullptr);
    DestroyImmediate(mount->gameObject());
    GameMgr::Instance->SetCamera();
    EXPECT_EQ(cc->cameraMode, CameraMode::TPS);
    EXPECT_TRUE(Log::Contains("no hood camera mount on the player's car"));
}

TEST_F(RaceIntro, TheGaugeBoostWidensTheChaseViewAndBlursItUntilItBurnsOut) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return started(); }, 20));
    GameControll& gc = *GameMgr::Instance->gameControll;
    CarCamera* cc = CarCamera::Instance;
    auto* blur = cc->cam->GetComponent<RadialBlur>();
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(blur->enabled());
    EXPECT_EQ(cc->speedf, 200);
    Frames(60);
    EXPECT_NEAR(cc->maximumFOV, 60, 0.5f) << "without a boost the widest view eases to 60";
    gc.UseNosInGame();
    ASSERT_TRUE(gc.useFull);
    EXPECT_TRUE(blur->enabled()) << "the blur setting is on";
    EXPECT_EQ(cc->speedf, 100);
    Frames(45);
    EXPECT_NEAR(cc->maximumFOV, 75, 0.5f);
    // It burns out: the blur goes, the widest view comes at 150 from now on, no jitter is left.
    gc.fullTime = 0.01f;
    ASSERT_TRUE(RunUntil([&] { return !gc.useFull; }, 2));
    EXPECT_FALSE(blur->enabled());
    EXPECT_EQ(cc->speedf, 150);
    EXPECT_EQ(cc->cam->transform()->localRotation(), Quaternion::identity());
}

}  // namespace
}  // namespace apex
