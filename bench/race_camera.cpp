// One frame of the race camera's own work: the chase step, the eight cars' labels turned and
// scaled, their name tags placed on screen, and the minimap markers of eight cars and the start
// line placed.
#include <benchmark/benchmark.h>

#include "cameras/car_camera.h"
#include "cameras/floating_label.h"
#include "cameras/mini_map.h"
#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace apex {
namespace {

// A race scene put together by hand, without asset files: a canvas with the minimap, the camera
// rig, seven tagged opponents, the player's car and a start marker. The pointers are borrowed from
// the active scene and end with the reset in the destructor.
struct RaceCameraRig {
    CarCamera* rig = nullptr;
    MiniMap* mm = nullptr;
    std::vector<Transform*> cars;

    RaceCameraRig() {
        Log::SetStderr(false);
        GameLoop::Reset();
        SceneManager::Activate(std::make_unique<Scene>("1"));
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* holder = GameObject::Create("MiniMap", canvas);
        holder->AddComponent<RectTransform>()->sizeDelta = {300, 300};
        // Inactive until mm->map is set, so the minimap first becomes active with its picture in
        // place.
        holder->SetActive(false);
        mm = holder->AddComponent<MiniMap>();
        GameObject* pic = GameObject::Create("Map", holder);
        pic->AddComponent<RectTransform>()->sizeDelta = {300, 300};
        mm->map = pic->AddComponent<Image>();
        holder->SetActive(true);

        GameObject* rigObj = GameObject::Create("CarCamera");
        GameObject* pivot = GameObject::Create("Pivot", rigObj);
        // The Pivot and Camera children exist before CarCamera is added to their parent.
        GameObject::Create("Camera", pivot)->AddComponent<Camera>();
        rig = rigObj->AddComponent<CarCamera>();
        for (int i = 0; i < 8; ++i) {
            GameObject* car = GameObject::Create("Car" + std::to_string(i));
            car->tag = i == 7 ? "Player" : "AI";
            // Two columns 4 m apart with 8 m between successive cars: car 7, the player, stands at
            // (4, 0.5, 56).
            car->transform()->SetPosition({(i % 2) * 4.f, 0.5f, i * 8.f});
            // 40 m/s is about 0.89 m per frame at 45 frames a second, close to the 0.9 m the
            // benchmark moves each car by hand.
            car->AddComponent<Rigidbody>()->SetVelocity({0, 0, 40});
            // The mount is named through CarCamera's own constant, so the two cannot drift apart.
            GameObject::Create(CarCamera::kHoodMount, car);
            car->AddComponent<MapMarker>();
            // Only the opponents, cars 0 to 6, get a label point and a name tag, ranked 1 to 7.
            if (i < 7) {
                GameObject* info = GameObject::Create("Info", car);
                info->transform()->SetLocalPosition({0, 1.5f, 0});
                rig->RegisterLookAtMeTran(info->transform());
                AddTag(info, "Driver " + std::to_string(i), i + 1);
            }
            cars.push_back(car->transform());
        }
        GameObject* go = GameObject::Create("Go");
        go->tag = "StartPos";
        go->AddComponent<MapMarker>();
        // The car is assigned first, then GetPlayerCar, then the camera type; BM_RaceSceneBlur
        // sets up its chase view in the same order.
        rig->playerCar = cars[7];
        rig->GetPlayerCar();
        rig->InitCameraType(0);
    }
    ~RaceCameraRig() { GameLoop::Reset(); }

    // An opponent's name tag as the car templates carry it: its own canvas, a plate, two texts.
    static void AddTag(GameObject* info, const std::string& name, int rank) {
        GameObject* label = GameObject::Create("Label", info);
        label->AddComponent<RectTransform>();
        label->AddComponent<Canvas>()->sortingOrder = 5;
        auto* tag = label->AddComponent<FloatingLabel>();
        GameObject* plate = GameObject::Create("Tag", label);
        // The tag's label is the plate, not the canvas object that carries the component; both
        // texts are children of the plate and go where it goes.
        tag->label = plate->AddComponent<RectTransform>();
        tag->label->sizeDelta = {220, 46};
        tag->label->pivot = {0.5f, 0};
        // The anchor is the Info object, 1.5 m above the car's origin, so the tag follows the car
        // through its parent.
        tag->anchor = info->transform();
        GameObject* n = GameObject::Create("racerName", plate);
        // The name's 150 and the rank's 36 add up to 186, within the plate's 220.
        n->AddComponent<RectTransform>()->sizeDelta = {150, 40};
        tag->nameText = n->AddComponent<Text>();
        tag->nameText->text = name;
        GameObject* r = GameObject::Create("carRank", plate);
        r->AddComponent<RectTransform>()->sizeDelta = {36, 40};
        tag->rankText = r->AddComponent<Text>();
        tag->rankText->text = std::to_string(rank);
    }
};

void BM_RaceCameraFrame(benchmark::State& state) {
    RaceCameraRig r;
    float z = 0;
    for (auto _ : state) {
        z += 0.9f;
        // GameLoop::Step is never called here, so the cars move only by this line, and physics and
        // the other components' updates stay out of the timing.
        for (Transform* c : r.cars) c->SetPosition(c->position() + Vector3{0, 0, 0.9f});
        r.rig->Update();
        r.rig->UpdateLabels();  // every second frame in the game; counted every frame here
        r.rig->ChaseStep(1.f / 45.f);
        // After the chase step, so the tags are placed with the camera where this frame leaves it.
        FloatingLabel::Arrange();
        r.mm->RefreshMarkers();
        benchmark::DoNotOptimize(r.rig->transform()->position());
    }
    benchmark::DoNotOptimize(z);
}
BENCHMARK(BM_RaceCameraFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace apex
