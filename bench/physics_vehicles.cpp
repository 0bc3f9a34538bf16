// One fixed step of a race's physics: 8 cars on a track-sized static mesh, each casting the six
// obstacle rays an opponent casts per step. Also drives one car down a straight and prints its
// speed trace, the handling harness used when tuning.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/app/game_loop.h"
#include "platform/core/scene.h"
#include "platform/vehicle/vehicle_controller.h"
#include "track_fixture.h"

using namespace apex;

namespace {

// A running race built in order: the track data as a member, then a fresh scene, the track's
// objects, the cars and their throttle. The cars are borrowed pointers into that scene, so they
// are good only until the destructor resets the loop.
struct Race {
    bench::Track track = bench::MakeTrack();
    std::vector<VehicleController*> cars;
    int rayHits = 0;

    Race() {
        GameLoop::Reset();
        SceneManager::Activate(std::make_unique<Scene>("BenchTrack"));
        bench::BuildTrackObjects(track);
        for (int i = 0; i < 8; ++i) {
            // Cars start 12 centre points apart, even ones at -3 and odd ones at +3 along world X,
            // each facing the next centre point. Car 7 reads points 84 and 85, so the track needs
            // at least 86.
            const Vector3 p = track.centre[i * 12] + Vector3{(i % 2) ? 3.f : -3.f, 0.6f, 0};
            const Vector3 f = track.centre[i * 12 + 1] - track.centre[i * 12];
            GameObject* car = BuildTestCar("Car" + std::to_string(i), p, Quaternion::LookRotation(f.normalized()));
            cars.push_back(car->GetComponent<VehicleController>());
        }
        for (auto* c : cars) c->gasInput = 0.8f;
        // 50 steps of 0.02 s, one simulated second before timing starts.
        for (int i = 0; i < 50; ++i) Step();  // settle and roll off
    }
    ~Race() { GameLoop::Reset(); }

    // Steers every car away from what its rays meet, then advances the game once, so the new
    // steering is already set when the step runs.
    void Step() {
        // Every layer bit except Road, so the road surface does not count as an obstacle.
        const int mask = ~(1 << Layers::NameToLayer("Road"));
        // Paired by index with lengths: 25 degrees reaches 20 m, 7 degrees 25 m and 90 degrees 5
        // m, on both sides.
        static const float angles[6] = {25, -25, 7, -7, 90, -90};
        static const float lengths[6] = {20, 20, 25, 25, 5, 5};
        for (auto* c : cars) {
            Transform* t = c->transform();
            const Vector3 from = t->position() + Vector3{0, 0.5f, 0};
            float steer = 0;
            for (int r = 0; r < 6; ++r) {
                RaycastHit hit;
                const Vector3 dir = Quaternion::AngleAxis(angles[r], t->up()) * t->forward();
                if (Physics::Raycast(from, dir, lengths[r], mask, hit, false, c->gameObject())) {
                    ++rayHits;
                    // Nearer hits push harder, away from the side of the ray. A hit at 5 m on the
                    // +25 ray adds -(1 - 5/20) = -0.75.
                    steer -= (angles[r] > 0 ? 1.f : -1.f) * (1.f - hit.distance / lengths[r]);
                }
            }
            // Three close hits on one side can sum to nearly 3, hence the clamp.
            c->steerInput = std::clamp(steer, -1.f, 1.f);
        }
        GameLoop::Step(0.02f);
    }
};

void BM_FixedStep8Cars(benchmark::State& state) {
    Race race;
    for (auto _ : state) race.Step();
    state.counters["ray_hits_per_step"] = benchmark::Counter(race.rayHits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FixedStep8Cars)->Unit(benchmark::kMicrosecond);

// 30 s of full throttle down a straight, then braking; prints speed over time once.
void BM_DriveStraight30s(benchmark::State& state) {
    // Zero also means "not reached yet" for zeroTo100 and stop, so a mark that is missed is
    // reported as 0. All three are cleared in each pass, and the counters show the last one.
    float zeroTo100 = 0, top = 0, stop = 0;
    bool printed = false;
    for (auto _ : state) {
        GameLoop::Reset();
        SceneManager::Activate(std::make_unique<Scene>("Straight"));
        GameObject* g = GameObject::Create("Ground");
        g->transform()->SetPosition({0, -0.5f, 0});
        // A box 1 m high centred at y = -0.5 puts the driving surface at y = 0. Starting at z =
        // -2400 leaves the car nearly the whole length ahead.
        g->AddComponent<BoxCollider>()->size = {40, 1, 5000};
        auto* vc = BuildTestCar("Car", {0, 0.3f, -2400}, Quaternion::identity())->GetComponent<VehicleController>();
        vc->gasInput = 1;
        zeroTo100 = stop = top = 0;
        float braking = -1;
        // 2000 steps are 40 s: 30 s of throttle, then 10 s in which to stop.
        for (int i = 0; i < 2000; ++i) {
            const float t = i * 0.02f;
            // Step 1500 is t = 30 s. The commas keep all three assignments under the one if;
            // braking turns from -1 into the moment the brake went on.
            if (i == 1500) vc->gasInput = 0, vc->brakeInput = 1, braking = t;
            GameLoop::Step(0.02f);
            if (!zeroTo100 && vc->CurrentSpeed >= 100) zeroTo100 = t;
            top = std::max(top, vc->CurrentSpeed);
            if (braking >= 0 && !stop && vc->CurrentSpeed < 1) stop = t - braking;
            // Every 50th step is one line per simulated second, in the first pass only.
            if (!printed && i % 50 == 0)
                std::fprintf(stderr, "t=%5.1fs speed=%6.1f km/h gear=%d rpm=%5.0f\n", t, vc->CurrentSpeed,
                             vc->currentGear + 1, vc->engineRPM);
        }
        printed = true;
        GameLoop::Reset();
    }
    state.counters["zero_to_100_s"] = zeroTo100;
    state.counters["top_kmh"] = top;
    state.counters["stop_from_top_s"] = stop;
}
BENCHMARK(BM_DriveStraight30s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
