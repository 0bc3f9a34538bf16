// Every shipped car template: complete, standing on four wheels, reaching its sheet top speed and
// staying on its wheels in a hard turn. Figures print with APEX_CAR_FIGURES=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/app/game_loop.h"
#include "platform/audio/audio_source.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_batch.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/play_share.h"
#include "support/frame_content.h"

namespace apex {
namespace {

using Json = nlohmann::json;

// Builds the path from the source directory instead of the asset root, because the parameter list
// is made outside SetUp, before the fixture has set that root. A file that cannot be read makes
// the parse throw.
Json Sheet(const std::string& name) {
    std::ifstream f(std::string(APEX_SOURCE_DIR) + "/assets/data/" + name + ".json");
    return Json::parse(f);
}

// One test parameter: a prefab with the figures it should carry as shipped and at its fastest.
struct Template {
    std::string prefab;
    bool player;
    float maxspeed, torque;     // the sheet's first-row values
    float topSpeed, topTorque;  // fully upgraded (players) or boosting (opponents)
};

// GoogleTest finds this by argument lookup and prints the prefab name in messages instead of the
// raw bytes of the struct.
void PrintTo(const Template& t, std::ostream* os) { *os << t.prefab; }

// Gathers the parameters from both sheets. A player car has one row per level: the level 0 row
// opens an entry, and every row overwrites its top figures, so the last one stays. Rows with
// speeds 200, 220 and 240 give maxspeed 200 and topSpeed 240. This relies on a car's rows being
// together with level 0 first, because later rows go to whatever entry is at the back.
std::vector<Template> AllTemplates() {
    std::vector<Template> out;
    const Json cars = Sheet("CarInfoConfigSheetSerializableSet")["CarInfoConfigs"];
    const Json ai = Sheet("AiCarInfoConfigSheetSerializableSet")["AiCarInfoConfigs"];
    for (auto& row : cars) {
        if (row["level"] == 0)
            out.push_back({"Car_" + row["carname"].get<std::string>(), true, row["carMaxSpeed"][2].get<float>(),
                           row["carAcc"][2].get<float>(), 0, 0});
        out.back().topSpeed = row["carMaxSpeed"][2].get<float>();  // rows run from level 0 up
        out.back().topTorque = row["carAcc"][2].get<float>();
    }
    for (auto& row : ai) {
        // An opponent has a single row. Its top figures add the same 30 and 3000 that AIUseFull
        // adds, so 210 and 2800 become 240 and 5800.
        const float v = row["maxspeed"].get<float>(), a = row["acc"].get<float>();
        out.push_back({"AI_" + row["carname"].get<std::string>(), false, v, a, v + 30, a + 3000});
    }
    return out;
}

// Gives each test an empty scene with a long strip of ground, and helpers to place the template's
// car and run fixed steps.
class CarTemplates : public ::testing::TestWithParam<Template> {
protected:
    // Read when the fixture is constructed, before SetUp replaces the root, so that TearDown can
    // put it back.
    std::string oldRoot = Assets::Root();
    void SetUp() override {
        GameLoop::Reset();
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        SceneLoader::Install();
        SceneManager::Activate(std::make_unique<Scene>("CarTemplates"));
        GameObject* ground = GameObject::Create("Ground");
        ground->layer = Layers::NameToLayer("Scene");  // not road: no navigation mesh for a strip this size
        ground->transform()->SetPosition({0, -0.5f, 0});
        // The strip runs from z = -6000 to 6000 and cars start at -5800, which leaves 11800 units
        // for the long top-speed run.
        ground->AddComponent<BoxCollider>()->size = {600, 1, 12000};
    }
    void TearDown() override {
        GameLoop::Reset();
        // Painting a car also changes its template, so the templates are dropped here. The next
        // test then starts from factory colours.
        Prefabs::Clear();
        Assets::SetRoot(oldRoot);
    }
    // Places a copy of the template and points vc at it. After a second Drop, vc refers to the
    // newer car only.
    GameObject* Drop(Vector3 at = {0, 0.05f, -5800}) {
        GameObject* car = Instantiate(Prefabs::Get(GetParam().prefab), at, Quaternion::identity());
        vc = car->GetComponent<VehicleController>();
        return car;
    }
    void Step(float seconds, const std::function<void()>& each = {}) {
        // Adding 0.5 rounds to the nearest step. Plain truncation could lose one when the float
        // division lands just under a whole number.
        for (int i = 0, n = static_cast<int>(seconds / 0.02f + 0.5f); i < n; ++i) {
            GameLoop::Step(0.02f);
            if (each) each();
        }
    }
    VehicleController* vc = nullptr;
};

TEST_P(CarTemplates, AreCompleteAndTunedFromTheirSheet) {
    const Template& t = GetParam();
    GameObject* tmpl = Prefabs::Get(t.prefab);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->tag, t.player ? "Player" : "AI");
    EXPECT_EQ(Layers::LayerToName(tmpl->layer), "Car");
    auto* v = tmpl->GetComponent<VehicleController>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->maxspeed, t.maxspeed);
    EXPECT_EQ(v->initialMaxSpeed, t.maxspeed);
    EXPECT_EQ(v->engineTorque, t.torque);
    EXPECT_EQ(v->initialEngineTorque, t.torque);
    EXPECT_EQ(v->AIController, !t.player);
    EXPECT_NE(tmpl->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(tmpl->Find("Info") != nullptr, !t.player) << "the label holder rides on opponents only";
    ASSERT_NE(tmpl->Find("HoodCam"), nullptr) << "the hood view needs its mount";
    GameObject* light = tmpl->Find("Light");
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->activeSelf()) << "the light only flashes";

    // The checks so far read the template itself. From here on they read a placed copy, whose
    // references must lead to its own parts.
    GameObject* car = Drop();
    ASSERT_EQ(vc->rigid.get(), car->GetComponent<Rigidbody>());
    ASSERT_NE(vc->carHead.get(), nullptr);
    EXPECT_GT(vc->carHead->localPosition().z, 0.f) << "the head point is ahead of the middle";
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(vc->wheel(i), nullptr) << i;
        EXPECT_NE(vc->wheel(i)->wheelModel.get(), nullptr) << i;
    }
    for (GameObject* flame : {vc->Flame1.get(), vc->Flame2.get()}) {
        ASSERT_NE(flame, nullptr);
        EXPECT_FALSE(flame->activeSelf());
    }
    for (GameObject* s : {vc->engineSound.get(), vc->NOSSound.get(), vc->skidSound.get(), vc->crashSound.get()}) {
        ASSERT_NE(s, nullptr);
        auto* src = s->GetComponent<AudioSource>();
        ASSERT_NE(src, nullptr) << s->name;
        EXPECT_NE(src->clip(), nullptr) << s->name;
    }
    auto* ps = car->GetComponent<PlayShare>();
    ASSERT_NE(ps, nullptr);
    for (auto* list : {&ps->bodyRenderers, &ps->spoilerRenderers, &ps->windowRenderers}) EXPECT_FALSE(list->empty());
    // Compares material pointers, so each renderer must share the very material that PlayShare
    // holds, not one that merely looks the same.
    for (auto& r : ps->bodyRenderers) EXPECT_EQ(r->sharedMaterial, ps->bodyMaterial.material);
    for (auto& r : ps->spoilerRenderers) EXPECT_EQ(r->sharedMaterial, ps->spoilerMaterial.material);
    for (auto& r : ps->windowRenderers) EXPECT_EQ(r->sharedMaterial, ps->chechuangMaterial.material);
}

TEST_P(CarTemplates, StandOnFourWheelsWithTheWheelsInTheirArches) {
    GameObject* car = Drop();
    Step(3);
    for (int i = 0; i < 4; ++i) {
        WheelCollider* w = vc->wheel(i);
        EXPECT_TRUE(w->isGrounded) << i;
        // The visible wheel rests near where the body's arch was drawn round it.
        const Vector3 local = car->transform()->InverseTransformPoint(w->wheelModel->position());
        // The car's origin sits at ground level, so a resting wheel has its centre one radius up.
        // A radius of 0.34 allows 0.28 to 0.40.
        EXPECT_NEAR(local.y, w->radius, 0.06f) << "wheel " << i << " floats or sinks";
    }
    EXPECT_GT(car->transform()->up().y, 0.999f);
    EXPECT_NEAR(car->transform()->position().y, 0.f, 0.06f) << "the body rides at its drawn height";
    EXPECT_LT(vc->CurrentSpeed, 0.5f);
}

TEST_P(CarTemplates, ReachTheirSheetTopSpeedAndTurnHardWithoutFlipping) {
    const Template& t = GetParam();
    struct Tune {
        const char* what;
        float maxspeed, torque;
    };
    // Each tune gets a freshly dropped car, so damage to position or speed from the hard turn does
    // not carry over.
    for (const Tune tune : {Tune{"first row", t.maxspeed, t.torque}, Tune{"fastest", t.topSpeed, t.topTorque}}) {
        SCOPED_TRACE(tune.what);
        GameObject* car = Drop();
        vc->maxspeed = tune.maxspeed;
        vc->engineTorque = tune.torque;
        // Lets the car settle on its wheels before the throttle opens and the clock starts.
        Step(1);
        vc->gasInput = 1;
        float elapsed = 0, to100 = -1, top = 0, minUp = 1;
        Step(90, [&] {
            elapsed += 0.02f;
            top = std::max(top, vc->CurrentSpeed);
            // Keeps the first time 100 is reached; -1 means not yet. That -1 would pass the check
            // for under 10 s, so the result is also required to be above 0.
            if (to100 < 0 && vc->CurrentSpeed >= 100) to100 = elapsed;
        });
        EXPECT_GE(top, tune.maxspeed - 3.f);
        EXPECT_LE(top, tune.maxspeed + 1.f);
        EXPECT_GT(to100, 0.f);
        EXPECT_LT(to100, 10.f) << "0-100 km/h";
        EXPECT_NEAR(car->transform()->position().x, 0.f, 1.f) << "runs straight";

        // Full lock at speed: the car slides or turns but stays on its wheels.
        vc->steerInput = 1;
        Step(4, [&] { minUp = std::min(minUp, car->transform()->up().y); });
        // The cosine of the tilt again: 0.85 is about 32 degrees, looser than for a straight run
        // because the body leans in the turn.
        EXPECT_GT(minUp, 0.85f) << "rolls over in a hard turn";
        EXPECT_GT(vc->CurrentSpeed, 40.f);
        if (std::getenv("APEX_CAR_FIGURES"))
            std::printf("%-12s %-9s sheet %5.0f  top %6.1f  0-100 %5.2f s  min up.y in turn %.3f\n", t.prefab.c_str(),
                        tune.what, tune.maxspeed, top, to100, minUp);
        // The next pass drops its car at the same spot, so this one has to go first. The loop runs
        // one step after Destroy.
        Destroy(car);
        GameLoop::Step(0.02f);
    }
}

TEST_P(CarTemplates, PaintTheDisplayCarAndTheRaceCopyWearsItButNoOtherCar) {
    GameObject* tmpl = Prefabs::Get(GetParam().prefab);
    // Needs a car other than the one under test: Sparrow is compared with Falcon, and the rest
    // with Sparrow.
    const std::string other = GetParam().prefab == "Car_Sparrow" ? "Car_Falcon" : "Car_Sparrow";
    GameObject* display = Drop({0, 0.05f, 0});
    // Read before any painting, so it is the true factory colour to compare with afterwards.
    const Color otherFactory = Prefabs::Get(other)->GetComponent<PlayShare>()->BodyColor();
    GameObject* otherCar = Instantiate(Prefabs::Get(other), Vector3{10, 0.05f, 0}, Quaternion::identity());
    const Color paint{0.1f, 0.9f, 0.2f, 1};
    display->GetComponent<PlayShare>()->Paint(paint);
    // Dropped after the painting on purpose. Paint on the display car reaches the template, and a
    // copy made from then on takes its colour from there.
    GameObject* race = Drop({5, 0.05f, 0});
    auto* ps = race->GetComponent<PlayShare>();
    for (auto& r : ps->bodyRenderers) EXPECT_EQ(r->material()->GetColor("_DiffuseColor"), paint);
    for (auto& r : ps->spoilerRenderers) EXPECT_EQ(r->material()->GetColor("_DiffuseColor"), paint);
    EXPECT_EQ(tmpl->GetComponent<PlayShare>()->BodyColor(), paint);
    EXPECT_EQ(otherCar->GetComponent<PlayShare>()->BodyColor(), otherFactory);
    EXPECT_EQ(otherCar->Find("Body")->GetComponent<MeshRenderer>()->material()->GetColor("_DiffuseColor"),
              otherFactory);
    // The glass is not paint.
    EXPECT_NE(ps->chechuangMaterial->GetColor("_DiffuseColor"), paint);
}

// Each car draws its rigid parts merged, and what the game does to a car still shows: the paint,
// the boost flames, the garage's flashing glow, the wheels turning.
TEST_P(CarTemplates, DrawsInAFewMergedDrawsThatLookLikeItsParts) {
    Screen::SetSize(1280, 720);
    Renderer::Install(std::make_unique<NullRenderDevice>());
    GameObject* eye = GameObject::Create("Eye");
    eye->AddComponent<Camera>();
    eye->transform()->SetPosition({4, 2.5f, -6});
    eye->transform()->LookAt({0, 0.5f, 0});
    GameObject* car = Drop({0, 0.05f, 0});
    auto* batch = car->GetComponent<MeshBatch>();
    ASSERT_NE(batch, nullptr);
    // Steps once, collects a frame with the batch on, then one with it off, and requires the same
    // content. No step runs between the two, so both show the same moment. The batch is switched
    // back on for the next call, and the two draw counts are returned.
    auto expectLikeParts = [&](const char* what) {
        GameLoop::Step(0.02f);
        RenderFrame merged = Renderer::CollectFrame();
        const auto seen = test::FrameContent(merged);
        batch->SetEnabled(false);
        RenderFrame alone = Renderer::CollectFrame();
        EXPECT_TRUE(test::SameContent(seen, test::FrameContent(alone))) << what;
        batch->SetEnabled(true);
        return std::make_pair(merged.cameras[0].items.size(), alone.cameras[0].items.size());
    };
    auto [merged, alone] = expectLikeParts("as dropped");
    // A handful for the body, trim, glass, spoiler and lamps, plus the four wheels with their rims.
    EXPECT_LE(merged, 14u);
    // Guards against a batch that merges nothing: with 14 merged draws the separate parts must
    // need at least 24.
    EXPECT_GE(alone, merged + 10);
    car->GetComponent<PlayShare>()->Paint({0.1f, 0.9f, 0.2f, 1});
    expectLikeParts("painted");
    vc->Flame1->SetActive(true);
    expectLikeParts("a flame lit");
    car->Find("Light")->SetActive(true);
    expectLikeParts("the glow on");
    // Merged geometry has to follow the car, so a batch that kept its old place would differ from
    // the parts here.
    car->transform()->SetPosition({1, 0.3f, 2});
    expectLikeParts("moved");
    Renderer::Uninstall();
}

// The prefab name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shipped, CarTemplates, ::testing::ValuesIn(AllTemplates()),
                         [](const ::testing::TestParamInfo<Template>& i) { return i.param.prefab; });

}  // namespace
}  // namespace apex
