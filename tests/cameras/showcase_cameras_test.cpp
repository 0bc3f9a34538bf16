// The garage's orbit camera and idle fly-through.
#include <gtest/gtest.h>

#include "cameras/camera_move.h"
#include "cameras/camera_rotate.h"
#include "platform/app/game_loop.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"

namespace apex {
namespace {

// Holds an empty scene with one target at the origin. Time moves only through Frames, at 0.02 s a
// step, so 50 frames make one second and the frame counts below can be read as durations.
class ShowcaseCameras : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        SceneManager::Activate(std::make_unique<Scene>("CameraTest"));
        target = GameObject::Create("Target");
    }
    void TearDown() override { GameLoop::Reset(); }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) GameLoop::Step(dt);
    }
    // The target and the delay are set before the first frame, so the camera already has them when
    // it first runs. It starts at (0, 1, -5), about 5.1 units from the target.
    CameraRotate* Orbit(float rotateOnOff) {
        GameObject* cam = GameObject::Create("Orbit");
        cam->transform()->SetPosition({0, 1, -5});
        auto* cr = cam->AddComponent<CameraRotate>();
        cr->targetObject = target->transform();
        cr->rotateOnOff = rotateOnOff;
        Frames(1);
        return cr;
    }
    GameObject* target = nullptr;
};

TEST_F(ShowcaseCameras, PitchDragsStopAtTheLimits) {
    CameraRotate* cr = Orbit(0);
    // Dragging down by a negative dy raises the pitch. The huge drags overshoot on purpose, and
    // the third case shows that the camera can leave the lower limit again. No frame runs in
    // between, so the limit must be applied inside Drag.
    struct Case {
        float dy, pitch;
    } cases[] = {{-100000, 80}, {100000, -80}, {-100000, 80}};
    for (const Case& c : cases) {
        cr->Drag(0, c.dy);
        EXPECT_FLOAT_EQ(cr->yDeg, c.pitch);
    }
    // The camera keeps its distance from what it orbits.
    Frames(200);
    EXPECT_NEAR(Vector3::Distance(cr->transform()->position(), target->transform()->position()), cr->averageDistance,
                0.01f);
}

TEST_F(ShowcaseCameras, TheAutomaticTurnNeedsAPositiveDelay) {
    struct Case {
        float rotateOnOff;
        bool turns;
    } cases[] = {{0, false}, {-1, false}, {1, true}};
    for (const Case& c : cases) {
        CameraRotate* cr = Orbit(c.rotateOnOff);
        const float yaw = cr->xDeg;
        // Four seconds is well past the delay of 1 in the last case, while 0 and -1 must leave the
        // yaw alone however long it waits.
        Frames(200);  // 4 s untouched
        EXPECT_EQ(cr->xDeg > yaw, c.turns) << c.rotateOnOff;
        // A finger on the view holds it still.
        cr->drag = true;
        const float held = cr->xDeg;
        Frames(50);
        EXPECT_FLOAT_EQ(cr->xDeg, held);
        // Each case creates its own camera, so the finished one is switched off before the next is
        // built.
        cr->gameObject()->SetActive(false);
    }
}

TEST_F(ShowcaseCameras, APresetViewpointOverridesDrags) {
    CameraRotate* cr = Orbit(1);
    GameObject* view = GameObject::Create("View");
    view->transform()->SetRotation(Quaternion::Euler(20, 90, 0));
    auto* p = view->AddComponent<PointCarmeraVec>();
    p->bodyTemp = view->transform();
    // The preset supplies a rotation and a distance; the camera still circles the target, so it
    // ends 4 units from it and not at the view object's position.
    p->distancel = 4;
    cr->bodyUp = p;
    cr->SetTarget(1);
    const float yaw = cr->xDeg;
    // While a preset is set the drag is ignored, so the yaw stays as it was. The following 6 s
    // also outlast the automatic turn's delay of 1, so that turn must not pull the camera off the
    // preset either.
    cr->Drag(500, 0);
    EXPECT_FLOAT_EQ(cr->xDeg, yaw);
    Frames(300);
    EXPECT_LT(Quaternion::Angle(cr->transform()->rotation(), view->transform()->rotation()), 0.5f);
    EXPECT_NEAR(Vector3::Distance(cr->transform()->position(), target->transform()->position()), 4, 0.05f);
    cr->ClearTarget();
    EXPECT_FALSE(cr->setTarget);
}

TEST_F(ShowcaseCameras, AShotAtHalfSpeedLastsFourSeconds) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    b->transform()->SetPosition({10, 0, 0});
    GameObject* shot = GameObject::Create("Shot");
    auto* p = shot->AddComponent<CameraMovePosition>();
    p->startPos = a->transform();
    p->endPos = b->transform();
    p->t = 0.5f;
    GameObject* shot2 = GameObject::Create("Shot2");
    auto* p2 = shot2->AddComponent<CameraMovePosition>();
    p2->startPos = b->transform();
    p2->endPos = a->transform();
    GameObject* fade = GameObject::Create("Fade");
    auto* img = fade->AddComponent<Image>();
    GameObject* cam = GameObject::Create("Tour");
    auto* cm = cam->AddComponent<CameraMove>();
    // Shots play in list order, so the cut moves currentIndex from 0 to 1.
    cm->points = {Ref<CameraMovePosition>(p), Ref<CameraMovePosition>(p2)};
    cm->mat = img;
    cm->PlayCameraAni();
    // No frame has run yet: the tour starts fully covered and fades in from there.
    EXPECT_FLOAT_EQ(cm->Alpha(), 1);
    Frames(100);  // 2 s: halfway, long faded in
    EXPECT_EQ(cm->currentIndex, 0);
    // At an even pace, 10 units in 200 frames is 0.05 a frame, so the tolerance of 0.2 allows for
    // about four frames.
    EXPECT_NEAR(cam->transform()->position().x, 5, 0.2f);
    EXPECT_FLOAT_EQ(cm->Alpha(), 0);
    Frames(99);  // just under 4 s
    EXPECT_FALSE(cm->isChanging);
    // This brings the total to 202 frames, or 4.04 s. The fade has begun but the index must not
    // change yet, or the cut would be visible.
    Frames(3);
    EXPECT_TRUE(cm->isChanging);
    EXPECT_EQ(cm->currentIndex, 0);
    Frames(30);  // the cut happens behind the fade
    EXPECT_EQ(cm->currentIndex, 1);
    // Stopping fades half way, then hands back.
    bool back = false;
    // The callback may come only once the fade is done: not after 5 frames (0.1 s), but by 25
    // frames (0.5 s).
    cm->StopCameraAni([&back] { back = true; });
    Frames(5);
    EXPECT_FALSE(back);
    Frames(20);
    EXPECT_TRUE(back);
}

}  // namespace
}  // namespace apex
