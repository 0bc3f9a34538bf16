/*
 * Plays the two camera sequences before a race from scenes written as JSON and checks poses,
 * timing and clean-up. The fly-over picks one complete shot from its list and moves its camera
 * from start to end over the shot's timer. The start camera then has three shots of two seconds
 * each, shows the banner after the last and removes its own object. The tests count frames of 1/45
 * s, so 90 frames make one start shot, and they use the log to see that incomplete data was
 * noticed.
 */
#include "cameras/intro_cameras.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "support/engine_fixture.h"

namespace apex::test {
namespace {

class IntroCameras : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fixed seed makes any random choice in the cameras the same on every run.
        Random::Seed(7);
    }
    static bool Near(Vector3 a, Vector3 b, float eps = 1e-3f) { return Vector3::Distance(a, b) < eps; }
    // The rotation version compares by the angle between the two in degrees, so its tolerance is
    // not in the same unit as the position's.
    static bool Near(Quaternion a, Quaternion b, float deg = 0.05f) { return Quaternion::Angle(a, b) < deg; }
};

// A scene with a fly-over camera and the given shots, authored the way race scenes author them.
const char* kFlyOverScene = R"({"objects":[
  {"name":"FlyCam","components":[{"type":"Camera"}]},
  {"name":"Poses","children":[
     {"name":"A0","position":[100,20,0],"rotation":[20,0,0]},
     {"name":"A1","position":[0,10,100],"rotation":[10,90,0]},
     {"name":"B0","position":[50,20,50]}]},
  {"name":"CameraLookScene","components":[{"type":"CameraLookScene","cameraTran":"@FlyCam",
     "clsat":[%SHOTS%]}]}]})";

std::string FlyOver(const std::string& shots) {
    std::string s = kFlyOverScene;
    // The 7 is the length of the marker %SHOTS%, which is replaced as a whole by the shot list.
    s.replace(s.find("%SHOTS%"), 7, shots);
    return s;
}

TEST_F(IntroCameras, AFlyOverShotOfTwoSecondsEndsWithTheFrameThatReachesTwo) {
    WriteAsset("scenes/1.json", FlyOver(R"({"startpos":"@Poses/A0","endpos":"@Poses/A1","timer":2})"));
    SceneManager::LoadSceneNow("1");
    auto* cls = SceneManager::FindPath("CameraLookScene")->GetComponent<CameraLookScene>();
    Transform* cam = cls->cameraTran.get();
    Transform* a0 = SceneManager::FindPath("Poses/A0")->transform();
    Transform* a1 = SceneManager::FindPath("Poses/A1")->transform();
    // Starting the routine runs it up to its first wait, so the chosen shot and the start pose can
    // be checked before any frame.
    RoutineHandle h = cls->StartRoutine(cls->LookScene());
    EXPECT_EQ(cls->current.timer, 2);
    EXPECT_TRUE(Near(cam->position(), a0->position(), 0.5f)) << "it starts at the shot's start";
    int frames = 0;
    // The limit of 500 frames ends the loop if the routine never finishes, and the frame count
    // then fails the test.
    while (Routines::IsRunning(h) && frames < 500) {
        Frames(1);
        ++frames;
    }
    // 2 s of 1/45 s frames, then the frame that sees t at 2 ends it.
    EXPECT_NEAR(frames, 91, 1);
    EXPECT_TRUE(Near(cam->position(), a1->position(), 0.05f));
    EXPECT_TRUE(Near(cam->rotation(), a1->rotation(), 0.5f));
}

TEST_F(IntroCameras, ShotsWithoutPosesAreSkippedWithALogLine) {
    WriteAsset("scenes/1.json", FlyOver(R"({"startpos":"@Poses/A0","endpos":null},
                                            {"startpos":"@Poses/B0","endpos":"@Poses/A1","timer":3})"));
    SceneManager::LoadSceneNow("1");
    auto* cls = SceneManager::FindPath("CameraLookScene")->GetComponent<CameraLookScene>();
    // Several runs are made because a single one could land on the complete shot by chance.
    for (int i = 0; i < 5; ++i) {
        cls->StartRoutine(cls->LookScene());
        EXPECT_EQ(cls->current.timer, 3) << "only the complete shot plays";
    }
    EXPECT_TRUE(Log::Contains("fly-over shot(s) without a start or end pose are skipped"));

    cls->clsat.clear();
    cls->StartRoutine(cls->LookScene());
    // The last run left a timer of 3 here, so zero shows that the empty list reset it.
    EXPECT_EQ(cls->current.timer, 0) << "no shot: the intro does not wait for one";
    EXPECT_TRUE(Log::Contains("no fly-over shot; the fly-over is skipped"));
}

// A negative timer must stop the load, and the message has to lead to the mistake: the file, the
// component's list and the key in it.
TEST_F(IntroCameras, BadShotFieldsNameTheFileObjectAndField) {
    WriteAsset("scenes/1.json", FlyOver(R"({"startpos":"@Poses/A0","endpos":"@Poses/A1","timer":-1})"));
    try {
        SceneManager::LoadSceneNow("1");
        FAIL() << "a negative shot length loads";
    } catch (const DataError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("1.json"), std::string::npos) << m;
        EXPECT_NE(m.find("CameraLookScene.clsat"), std::string::npos) << m;
        EXPECT_NE(m.find("timer"), std::string::npos) << m;
    }
}

// The shot poses and the numbers are children of the start camera, so they move along with it. The
// banner is a separate object that starts inactive.
const char* kStartScene = R"({"objects":[
  {"name":"Go","active":false},
  {"name":"StartCam","components":[{"type":"CameraStartAni","camera":"@StartCam/Camera",
     "pos0start":"@StartCam/P0s","pos0end":"@StartCam/P0e","pos1start":"@StartCam/P1s","pos1end":"@StartCam/P1e",
     "pos2start":"@StartCam/P2s","pos2end":"@StartCam/P2e","fonts":["@StartCam/N3","@StartCam/N2","@StartCam/N1"]}],
   "children":[
     {"name":"Camera","components":[{"type":"Camera"}]},
     {"name":"P0s","position":[6,1,6]},{"name":"P0e","position":[5,1.5,-2],"rotation":[0,30,0]},
     {"name":"P1s","position":[-4,1,4]},{"name":"P1e","position":[-5,2,-4],"rotation":[5,120,0]},
     {"name":"P2s","position":[0,4,-10]},{"name":"P2e","position":[0,2.2,-6],"rotation":[8,0,0]},
     {"name":"N3"},{"name":"N2"},{"name":"N1"}]}]})";

TEST_F(IntroCameras, EachStartShotEndsInItsEndPoseAndTheThirdRevealsTheBanner) {
    WriteAsset("scenes/1.json", kStartScene);
    SceneManager::LoadSceneNow("1");
    GameObject* root = SceneManager::FindPath("StartCam");
    auto* csa = root->GetComponent<CameraStartAni>();
    csa->Go = SceneManager::FindPath("Go");
    // Moved to the grid slot like race setup does: the shots travel with it.
    root->transform()->SetPositionAndRotation({100, 0, 50}, Quaternion::Euler(0, 90, 0));
    Transform* cam = csa->camera->transform();
    const char* ends[] = {"P0e", "P1e", "P2e"};
    std::vector<Vector3> endPos;
    std::vector<Quaternion> endRot;
    for (const char* e : ends) {
        endPos.push_back(root->Find(e)->transform()->position());
        endRot.push_back(root->Find(e)->transform()->rotation());
    }
    csa->CameraAnimation();
    EXPECT_TRUE(Near(cam->position(), root->Find("P0s")->transform()->position()));
    for (int s = 0; s < 3; ++s) {
        // 2 s into the shot: its last frame shows (almost) the end pose.
        Frames(89);
        EXPECT_EQ(csa->shot(), s);
        EXPECT_TRUE(Near(cam->position(), endPos[s], 0.15f)) << "shot " << s;
        EXPECT_TRUE(Near(cam->rotation(), endRot[s], 2.f)) << "shot " << s;
        EXPECT_FALSE(SceneManager::FindPath("Go")->activeSelf()) << "no banner during shot " << s;
        // The 90th frame closes the shot; after the third round it is the one that shows the
        // banner.
        Frames(1);
    }
    EXPECT_TRUE(SceneManager::FindPath("Go")->activeSelf());
    // Removal takes one more frame. After it root, csa and cam point to destroyed objects, so the
    // check looks the object up by path again.
    Frames(1);
    EXPECT_EQ(SceneManager::FindPath("StartCam"), nullptr) << "the start camera removes itself";
}

TEST_F(IntroCameras, AStartShotWithoutPosesHoldsItsTwoSeconds) {
    WriteAsset("scenes/1.json", kStartScene);
    SceneManager::LoadSceneNow("1");
    auto* csa = SceneManager::FindPath("StartCam")->GetComponent<CameraStartAni>();
    // Only the middle shot loses its end pose, so the shots around it show that the timetable does
    // not shift: it begins at frame 90 and ends at frame 180.
    csa->pos1end.Reset();
    csa->CameraAnimation();
    Frames(90);
    EXPECT_EQ(csa->shot(), 1);
    Frames(90);
    EXPECT_EQ(csa->shot(), 2);
    EXPECT_TRUE(Log::Contains("start shot 1 has no start or end pose"));
    // 90 frames for the last shot and one for the removal.
    Frames(91);
    EXPECT_EQ(SceneManager::FindPath("StartCam"), nullptr);
}

}  // namespace
}  // namespace apex::test
