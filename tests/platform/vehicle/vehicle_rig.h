#pragma once
// A flat test ground with one car on it, stepped at the fixed rate.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/app/game_loop.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"

namespace apex::test {

struct VehicleRig {
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    Rigidbody* rb = nullptr;

    explicit VehicleRig(float groundSize = 4000.f) {
        GameLoop::Reset();
        SceneManager::Activate(std::make_unique<Scene>("VehicleRig"));
        GameObject* ground = GameObject::Create("Ground");
        ground->layer = Layers::NameToLayer("Scene");  // not road: a ground this size is no navigation mesh
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {groundSize, 1, groundSize};
        car = BuildTestCar("Car", {0, 0.3f, -groundSize * 0.45f}, Quaternion::identity());
        vc = car->GetComponent<VehicleController>();
        rb = car->GetComponent<Rigidbody>();
    }
    ~VehicleRig() { GameLoop::Reset(); }

    // Runs `seconds` of fixed steps; `each` sees the time after every step.
    void Drive(float seconds, const std::function<void(float)>& each = {}) {
        const int n = static_cast<int>(seconds / 0.02f + 0.5f);
        for (int i = 0; i < n; ++i) {
            GameLoop::Step(0.02f);
            elapsed += 0.02f;
            if (each) each(elapsed);
            if (std::getenv("APEX_VEHICLE_TRACE") && i % 10 == 0)
                std::printf(
                    "t=%6.2f speed=%6.1f gear=%d rpm=%5.0f slip=%5.1f drift=%d y=%.2f fwd.y=%.3f right.y=%.3f\n",
                    elapsed, vc->CurrentSpeed, vc->currentGear, vc->engineRPM, vc->rearSlipAngle(), vc->driftingNow,
                    car->transform()->position().y, car->transform()->forward().y, car->transform()->right().y);
        }
    }
    float elapsed = 0;
};

}  // namespace apex::test
