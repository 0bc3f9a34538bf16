/*
 * Drives the race camera rig through real frames and checks where it ends up, how wide it sees and
 * which view is active. SetUp builds a car, a rig and a trackside post; tests then set the car's
 * velocity or switch views, step at 45 frames a second and read the rig. The views differ in
 * parenting: the chase view has no parent, the hood view hangs on the car's mount and the
 * trackside view on the post. The expected values depend on the frame rate and on the distances
 * set here.
 */
#include "cameras/car_camera.h"

#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace apex {
namespace {

// A live scene with the rig (rig / pivot / camera), a trackside post and a car with a hood mount.
class CarCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Log::SetStderr(false);
        Log::ClearRecent();
        SceneManager::Activate(std::make_unique<Scene>("1"));
        car = MakeCar("Car", true);
        GameObject* rigObj = GameObject::Create("CarCamera");
        GameObject* pivot = GameObject::Create("Pivot", rigObj);
        GameObject* camObj = GameObject::Create("Camera", pivot);
        camera = camObj->AddComponent<Camera>();
        GameObject* post = GameObject::Create("Trackside");
        auto* tc = post->AddComponent<TracksideCamera>();
        // The post starts switched off; the rig enables it when it enters the trackside view and
        // disables it on leaving.
        tc->SetEnabled(false);
        rig = rigObj->AddComponent<CarCamera>();
        rig->fixedCam = tc;
        rig->distance = 6;
        rig->height = 2;
        rig->playerCar = car->transform();
        // Has to follow the assignment of playerCar, since this call takes up that car and looks
        // for its hood mount.
        rig->GetPlayerCar();
    }
    void TearDown() override {
        GameLoop::Reset();
        Input::Reset();
        Log::SetStderr(true);
    }
    GameObject* MakeCar(const std::string& name, bool hood) {
        GameObject* c = GameObject::Create(name);
        c->tag = "Player";
        auto* rb = c->AddComponent<Rigidbody>();
        // Without gravity the car keeps its height and the velocity a test gives it, however many
        // frames pass.
        rb->useGravity = false;
        if (hood) GameObject::Create(CarCamera::kHoodMount, c)->transform()->SetLocalPosition({0, 0.9f, 1.2f});
        return c;
    }
    // The velocity is given in the car's own axes, so z is along its nose and x sideways whatever
    // its heading.
    void Drive(Vector3 localVelocity) {
        car->GetComponent<Rigidbody>()->SetVelocity(car->transform()->TransformDirection(localVelocity));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) GameLoop::Step(1.f / 45.f);
    }
    GameObject* car = nullptr;
    CarCamera* rig = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CarCameraTest, FieldOfViewFollowsSpeedAndTheBoostsSpeedf) {
    // The expected angle is 55 plus the share of speedf reached, at most 1, times the distance to
    // maximumFOV, plus 5. At 100 km/h with speedf 200 and a maximum of 70 that is 55 + 0.5 * 15 +
    // 5 = 67.5.
    struct Case {
        float kmh;
        int speedf;
        float maximumFOV;
        float expected;
    } cases[] = {
        {0, 200, 70, 55 + 5},                               // standstill: the narrow end
        {200, 200, 70, 70 + 5},                             // at speedf: the wide end
        {260, 200, 70, 70 + 5},                             // beyond it: still the wide end
        {100, 200, 70, 62.5f + 5}, {100, 100, 80, 80 + 5},  // a boost halves speedf and widens the view
    };
    for (const Case& c : cases) {
        rig->speedf = c.speedf;
        rig->maximumFOV = c.maximumFOV;
        // Velocities are in metres per second, so km/h is divided by 3.6.
        Drive({0, 0, c.kmh / 3.6f});
        // The camera's own angle eases towards the target, so it gets over five seconds to settle
        // and a wider tolerance than the target itself.
        Frames(240);
        EXPECT_NEAR(rig->targetFieldOfView, c.expected, 0.05f) << c.kmh << " km/h, speedf " << c.speedf;
        EXPECT_NEAR(camera->fieldOfView, c.expected, 0.3f) << c.kmh << " km/h, speedf " << c.speedf;
    }
}

TEST_F(CarCameraTest, ChaseViewSitsBehindAndAboveTheCarAndRollsWithTheSlide) {
    car->transform()->SetEulerAngles({0, 90, 0});  // heading +x
    Drive({0, 0, 20});
    Frames(200);
    Transform* t = rig->transform();
    Vector3 carPos = car->transform()->position();
    Vector3 flat = t->position() - carPos;
    // Dropping the height leaves the ground distance, which is what the rig's distance of 6 sets;
    // the height of 2 is checked separately.
    flat.y = 0;
    EXPECT_NEAR(flat.magnitude(), 6, 0.05f);
    EXPECT_LT(Vector3::Dot(flat.normalized(), car->transform()->forward()), -0.99f) << "behind the car";
    EXPECT_NEAR(t->position().y, carPos.y + 2, 0.05f);
    EXPECT_GT(Vector3::Dot(t->forward(), car->transform()->forward()), 0.9f) << "looking along the car";

    // Sliding sideways rolls the view against the slide, never past 10 degrees.
    Drive({-30, 0, 20});
    Frames(5);
    EXPECT_GT(rig->tiltAngle, 0);
    // Euler angles may be reported from 0 to 360, so DeltaAngle turns the roll into a signed
    // value: 350 would read as -10, not as a large positive roll.
    float roll = Mathf::DeltaAngle(0, t->eulerAngles().z);
    EXPECT_GT(roll, 0);
    // The extra 0.01 only absorbs rounding at the 10 degree limit.
    EXPECT_LE(roll, 10.01f);
}

TEST_F(CarCameraTest, TheCameraButtonTogglesHoodAndChaseViews) {
    rig->InitCameraType(0);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    rig->PlayerChangeCamera();
    EXPECT_EQ(rig->cameraMode, CameraMode::FPS);
    EXPECT_EQ(rig->transform()->parent(), rig->hoodCam.get());
    // The target angle changes in the switch itself, before a frame has run, while the position
    // needs the frames below to reach the mount.
    EXPECT_EQ(rig->targetFieldOfView, rig->hoodCameraFOV);
    Frames(30);
    EXPECT_LT(Vector3::Distance(rig->transform()->position(), rig->hoodCam->position()), 1e-3f)
        << "settled on the mount";
    rig->PlayerChangeCamera();
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_EQ(rig->cameraSwitchCount, 0);
    // Leaving the hood view must detach the rig, or it would go on moving rigidly with the car.
    EXPECT_EQ(rig->transform()->parent(), nullptr);

    rig->InitCameraType(1);  // the camera setting asks for the hood view
    EXPECT_EQ(rig->cameraMode, CameraMode::FPS);
    EXPECT_EQ(rig->cameraSwitchCount, 1);
}

TEST_F(CarCameraTest, ACarWithoutAHoodMountKeepsTheChaseView) {
    GameObject* bare = MakeCar("Bare", false);
    rig->playerCar = bare->transform();
    // The car is swapped after SetUp, so the rig has to take it up again before the mount found on
    // the first car is forgotten.
    rig->GetPlayerCar();
    EXPECT_TRUE(Log::Contains("has no hood camera mount \"HoodCam\""));
    rig->InitCameraType(0);
    rig->PlayerChangeCamera();
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    // A second press shows that the failed switch left no trace: the mode and the count are the
    // same as after the first.
    rig->PlayerChangeCamera();
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_EQ(rig->cameraSwitchCount, 0);
}

TEST_F(CarCameraTest, TheWidestViewComesAt200UntilTheFirstBoostEndsAndAt150After) {
    EXPECT_EQ(rig->speedf, 200) << "a race starts with the widest view at 200";
    // The boosts write speedf and maximumFOV as they start and end; the view follows the speed.
    struct Step {
        // The rows use the same formula as the speed test. At 150 km/h with speedf 200 the share
        // is 0.75, giving 55 + 11.25 = 66.25; at 120 with speedf 150 it is 0.8, giving 67. The
        // constant 5 is then added.
        const char* phase;
        int speedf;
        float maximumFOV, kmh, expected;
    } steps[] = {
        {"before any boost", 200, 70, 150, 66.25f + 5},  // 150 is not yet the widest
        {"before any boost", 200, 70, 200, 70 + 5},
        {"boosting", 100, 75, 100, 75 + 5},
        {"after the boost", 150, 70, 150, 70 + 5},  // now 150 is enough
        {"after the boost", 150, 70, 120, 67 + 5},
        {"after the boost", 150, 70, 200, 70 + 5},
    };
    for (const Step& s : steps) {
        // The test writes both fields itself, so no boost runs here and only the camera's response
        // is measured.
        rig->speedf = s.speedf;
        rig->maximumFOV = s.maximumFOV;
        Drive({0, 0, s.kmh / 3.6f});
        Frames(240);
        EXPECT_NEAR(camera->fieldOfView, s.expected, 0.3f) << s.phase << " at " << s.kmh << " km/h";
    }
}

TEST_F(CarCameraTest, LabelsFaceTheViewerAndGrowWithDistance) {
    rig->InitCameraType(0);
    Frames(5);
    Vector3 eye = rig->pivot->transform()->position();
    struct Case {
        float distance, scale;
    } cases[] = {{10, 1}, {20, 1}, {60, 3}};
    std::vector<Transform*> labels;
    for (const Case& c : cases) {
        GameObject* l = GameObject::Create("Info" + std::to_string(static_cast<int>(c.distance)));
        // The direction {0.6, 0, 0.8} has length 1, so each label stands exactly its listed
        // distance from the eye.
        l->transform()->SetPosition(eye + Vector3{0.6f, 0, 0.8f} * c.distance);
        rig->RegisterLookAtMeTran(l->transform());
        labels.push_back(l->transform());
    }
    rig->UpdateLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        // The rig and its pivot nearly coincide; the scale is measured from the rig.
        float d = Vector3::Distance(labels[i]->position(), rig->transform()->position());
        // The scale is the distance divided by 20 but not below 1: 60 units give 3, while 10 units
        // would give 0.5 and stay at 1.
        EXPECT_NEAR(labels[i]->localScale().x, std::max(d / 20, 1.f), 1e-4f);
        EXPECT_NEAR(labels[i]->localScale().x, cases[i].scale, 0.05f) << cases[i].distance << " units";
        Vector3 toEye = (eye - labels[i]->position()).normalized();
        EXPECT_GT(Vector3::Dot(labels[i]->forward(), toEye), 0.999f);
    }
    // Labels of destroyed cars drop out.
    DestroyImmediate(labels[0]->gameObject());
    rig->UpdateLabels();
    EXPECT_EQ(rig->lookatMe.size(), 2u);
}

TEST_F(CarCameraTest, AfterTheFinishTheViewsCycleEveryThreeSeconds) {
    rig->InitCameraType(0);
    Drive({0, 0, 15});
    struct Step {
        CameraMode mode;
        float distance, height, angle;
    } cycle[] = {
        {CameraMode::FIXED, 0, 0, 0},         {CameraMode::TPS, 3.06f, 0.91f, 270}, {CameraMode::FPS, 0, 0, 0},
        {CameraMode::TPS, 4.52f, 1.38f, 180}, {CameraMode::TPS, 3.92f, 1.14f, 160}, {CameraMode::FIXED, 0, 0, 0},
    };
    // AutoChange enters the first view straight away; the later ones follow from stepping frames
    // alone.
    rig->AutoChange();
    for (size_t i = 0; i < std::size(cycle); ++i) {
        const Step& s = cycle[i];
        EXPECT_EQ(rig->cameraMode, s.mode) << "view " << i;
        if (s.mode == CameraMode::TPS) {
            EXPECT_FLOAT_EQ(rig->distance, s.distance);
            EXPECT_FLOAT_EQ(rig->height, s.height);
            EXPECT_FLOAT_EQ(rig->angle, s.angle);
        }
        if (s.mode == CameraMode::FIXED) {
            EXPECT_TRUE(rig->fixedCam->enabled());
            // The trackside view is the post's own view: the rig becomes its child and the post
            // has to be enabled to follow the car.
            EXPECT_EQ(rig->transform()->parent(), rig->fixedCam->transform());
        } else {
            EXPECT_FALSE(rig->fixedCam->enabled());
        }
        int framesToNext = 0;
        int before = rig->autoCurrentCameraIndex;
        // The cap turns a cycle that has stopped into a failed count instead of an endless loop.
        while (rig->autoCurrentCameraIndex == before && framesToNext < 400) {
            Frames(1);
            ++framesToNext;
        }
        // 3 s at 45 fps, unless the trackside post handed on early after its third move.
        if (s.mode != CameraMode::FIXED)
            EXPECT_NEAR(framesToNext, 136, 1) << "view " << i;
        else
            EXPECT_LE(framesToNext, 137) << "view " << i;
    }
}

TEST_F(CarCameraTest, TheTracksidePostHandsOnAfterItsThirdMove) {
    rig->InitCameraType(0);
    rig->AutoChange();  // the cycle opens on the trackside view
    ASSERT_EQ(rig->cameraMode, CameraMode::FIXED);
    auto* post = rig->fixedCam.get();
    EXPECT_EQ(post->changeCount, 0) << "the first placement does not count";
    int index = rig->autoCurrentCameraIndex;
    // The car races away: each time it gets too far, the post jumps ahead of it.
    for (int jump = 1; jump <= 3; ++jump) {
        // With the post up to lead units ahead, this move leaves the car at least 5 units beyond
        // maxDistance, so each round forces exactly one jump.
        car->transform()->SetPosition(car->transform()->position() +
                                      car->transform()->forward() * (post->maxDistance + post->lead + 5));
        Frames(1);
        // A single frame is enough for the post to come back within range of the car.
        EXPECT_LT(Vector3::Distance(post->transform()->position(), car->transform()->position()), post->maxDistance);
        // The third jump is left out here because it is the one that advances the cycle, as the
        // checks after the loop expect.
        if (jump < 3) {
            EXPECT_EQ(rig->autoCurrentCameraIndex, index) << jump;
        }
    }
    EXPECT_EQ(rig->autoCurrentCameraIndex, index + 1);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_FALSE(post->enabled());
}

TEST_F(CarCameraTest, StartPositionPutsTheRigOnTheCarPitchedDown) {
    car->transform()->SetPositionAndRotation({5, 1, 7}, Quaternion::Euler(0, 45, 0));
    rig->SetStartCameraPos();
    EXPECT_EQ(rig->transform()->position(), car->transform()->position());
    // The pitch of 10 degrees comes from the rig, since the car has none; the yaw of 45 is the
    // car's.
    EXPECT_NEAR(rig->transform()->eulerAngles().x, 10, 1e-3f);
    EXPECT_NEAR(rig->transform()->eulerAngles().y, 45, 1e-3f);
    // And nothing happens without a car.
    rig->playerCar.Reset();
    rig->transform()->SetPosition({1, 2, 3});
    rig->GetPlayerCar();
    rig->SetStartCameraPos();
    EXPECT_EQ(rig->transform()->position(), (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace apex
