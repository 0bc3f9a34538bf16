/*
 * Runs the content checks for race cameras on scenes and cars built in memory. Check wraps a
 * fragment of object definitions into scene 7, builds it and returns the list of problems, which
 * the tests search by part of the message. A complete object adds no message about itself, so both
 * the presence and the absence of text matter.
 */
#include "cameras/camera_content.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fixture.h"

namespace apex::test {
namespace {

class CameraContent : public EngineTest {
protected:
    std::vector<std::string> Check(const std::string& objects) {
        auto scene = SceneLoader::BuildFromText("7.json", R"({"objects":[)" + objects + "]}", "7");
        return CheckRaceCameras(*scene);
    }
    // Matching on a part of the text lets a test ignore the rest of a message and the order of the
    // list.
    static bool Has(const std::vector<std::string>& all, const std::string& part) {
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    }
};

TEST_F(CameraContent, NamesEveryMissingPieceOfARaceScene) {
    // Each camera object exists but is incomplete, so the checks must go into its fields. Only
    // pos0start and the shot's startpos point at a real pose.
    auto problems = Check(R"(
      {"name":"CarCamera","components":[{"type":"CarCamera"}]},
      {"name":"Poses","children":[{"name":"A"}]},
      {"name":"CameraLookScene","components":[{"type":"CameraLookScene",
        "clsat":[{"startpos":"@Poses/A","endpos":null}]}]},
      {"name":"CameraStartAni","components":[{"type":"CameraStartAni","pos0start":"@Poses/A","fonts":[]}]})");
    const char* expected[] = {
        "scene 7: CarCamera: no camera among its children",
        "scene 7: CarCamera: fixedCam: no trackside camera",
        "scene 7: CameraLookScene: cameraTran: no fly-over camera",
        "scene 7: CameraLookScene: clsat[0].endpos: missing",
        "scene 7: CameraStartAni: camera: no camera object",
        "scene 7: CameraStartAni: pos2end: missing start shot pose",
        "scene 7: CameraStartAni: fonts: expected the three numbers",
    };
    for (const char* e : expected) EXPECT_TRUE(Has(problems, e)) << e;
    EXPECT_FALSE(Has(problems, "pos0start")) << "the authored pose is fine";

    // A scene with no fly-over object at all is reported too, with the number found.
    EXPECT_TRUE(Has(Check("{\"name\":\"Empty\"}"), "CameraLookScene: expected exactly one fly-over, found 0"));
}

TEST_F(CameraContent, ADrivableCarNeedsAHoodMount) {
    GameObject car("Car_Test");
    EXPECT_EQ(CheckCarCameraMount(car).size(), 1u);
    auto mount = std::make_unique<GameObject>("HoodCam");
    auto body = std::make_unique<GameObject>("Body");
    // The mount sits two levels below the car, so the check has to search deeper than the direct
    // children. Ownership moves with each adoption, which is why the tree is built from the inside
    // out.
    body->AdoptChild(std::move(mount));
    car.AdoptChild(std::move(body));
    EXPECT_TRUE(CheckCarCameraMount(car).empty());
}

}  // namespace
}  // namespace apex::test
