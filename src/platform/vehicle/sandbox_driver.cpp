/*
 * Puts a car in the scene, drives it from the keyboard and follows it with a camera. Start creates
 * the car and picks the chase object, then keeps both along with the start pose. FixedUpdate turns
 * held keys into the controller's inputs, puts a fallen or overturned car right and logs its
 * speed, while LateUpdate moves the camera after it. Both updates do nothing once the car is gone.
 */
#include "platform/vehicle/sandbox_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"

namespace apex {

// Lists only the authored settings. The car, chase object, start pose and timers are runtime state
// and are not visited.
void SandboxDriver::Fields(FieldVisitor& v) {
    v("spawnPosition", spawnPosition);
    v("spawnYaw", spawnYaw);
    v("chaseDistance", chaseDistance);
    v("chaseHeight", chaseHeight);
    v("reportInterval", reportInterval);
    v("fallDepth", fallDepth);
    v("spawnPath", spawnPath);
    v("carPrefab", carPrefab);
    v("carName", carName);
    v("carTag", carTag);
}

void SandboxDriver::Start() {
    Vector3 pos = spawnPosition;
    Quaternion rot = Quaternion::Euler(0, spawnYaw, 0);
    if (!spawnPath.empty()) {
        GameObject* at = SceneManager::FindPath(spawnPath);
        if (!at) {
            Log::Error("sandbox: no object at \"", spawnPath, "\" to start from; starting at the origin");
        } else {
            // A found object overrides both spawnPosition and spawnYaw. The 0.3 lift becomes part
            // of the stored start pose, so a car that falls off returns to the raised point too.
            pos = at->transform()->position() + Vector3::up() * 0.3f;
            rot = at->transform()->rotation();
        }
    }
    GameObject* car = nullptr;
    if (!carPrefab.empty()) {
        try {
            car = Instantiate(Prefabs::Get(carPrefab), pos, rot);
        } catch (const DataError& e) {
            Log::Error("sandbox: ", e.what(), "; driving the test car instead");
        }
        // FixedUpdate and LateUpdate work only through a VehicleController, so a prefab without
        // one is destroyed and `car` cleared to reach the same fallback as a failed load.
        if (car && !car->GetComponent<VehicleController>()) {
            Log::Error("sandbox: prefab \"", carPrefab, "\" has no VehicleController; driving the test car instead");
            DestroyImmediate(car);
            car = nullptr;
        }
    }
    // Covers an empty carPrefab, a load that threw and a rejected prefab, so `car` is set from
    // here on.
    if (!car) {
        car = BuildTestCar(carName, pos, rot);
        // The test car has no body of its own; a plain box shows where it is.
        auto* body = car->AddComponent<MeshRenderer>();
        body->mesh = MeshBuilder::Box({1.8f, 1.1f, 4.2f});
        body->material()->SetColor("_DiffuseColor", {0.9f, 0.35f, 0.1f, 1});
    }
    if (!carTag.empty()) car->tag = carTag;
    if (auto* rb = car->GetComponent<Rigidbody>()) rb->interpolate = true;  // the chase view follows it every frame
    car_ = car->GetComponent<VehicleController>();
    startPos_ = pos;
    startRot_ = rot;
    // The scene's main camera rides behind the car; without one the chase view brings its own.
    GameObject* chase = nullptr;
    if (Camera* main = Camera::main()) {
        chase = main->gameObject();
    } else {
        chase = GameObject::Create("ChaseView");
        auto* cam = chase->AddComponent<Camera>();
        cam->farClipPlane = 3000;
    }
    chase_ = chase;
    // Turns the camera to the car straight away and takes the first easing step. It must come
    // after car_ and chase_ are set, or it would return early.
    LateUpdate();
    Log::Info("sandbox: Up/W throttle, Down/S brake and reverse, Left/Right steer, Space drift, R reset");
}

void SandboxDriver::FixedUpdate() {
    VehicleController* vc = car_.get();
    if (!vc) return;
    const float dt = Time::fixedDeltaTime();
    const bool gas = Input::GetKey("Up") || Input::GetKey("W");
    const bool brake = Input::GetKey("Down") || Input::GetKey("S");
    const bool left = Input::GetKey("Left") || Input::GetKey("A");
    const bool right = Input::GetKey("Right") || Input::GetKey("D");

    // Steering eases in and out like a thumb on a phone, faster back to the centre.
    const float target = (right ? 1.f : 0.f) - (left ? 1.f : 0.f);
    // Returning to the centre or crossing it runs at 6 per second, steering outwards at 3, so full
    // lock takes a third of a second and release half that. The clamp in the next line stops the
    // last step from overshooting the target.
    const float rate = (target == 0 || target * vc->steerInput < 0) ? 6.f : 3.f;
    vc->steerInput += std::clamp(target - vc->steerInput, -rate * dt, rate * dt);

    // Brake held at a standstill selects reverse; throttle selects forward again.
    if (brake && vc->CurrentSpeed < 3)
        reverseHold_ += dt;
    else if (!brake)
        reverseHold_ = 0;
    // Speeds are in km/h. The hold time grows only below 3, stays as it is while braking faster,
    // and clears on release, so a short dab at a standstill does not select reverse. With both
    // keys held, the next line wins and the car stays in forward.
    if (reverseHold_ > 0.3f) vc->direction = -1;
    if (gas && vc->direction == -1 && vc->CurrentSpeed < 3) vc->direction = 1;
    if (vc->direction == 1) {
        vc->gasInput = gas ? 1.f : 0.f;
        vc->brakeInput = brake ? 1.f : 0.f;
    } else {
        vc->gasInput = gas ? 1.f : 0.f;      // brakes while backing up
        vc->brakeInput = brake ? 1.f : 0.f;  // reverse throttle
    }

    const bool drift = Input::GetKey("Space");
    // SetDrift and SetRacing are called only on the step where the key changes. drifting_ holds
    // the previous step's state, so it is updated after both tests.
    if (drift && !drifting_) vc->SetDrift();
    if (!drift && drifting_) vc->SetRacing();
    drifting_ = drift;

    // Off the edge of the ground: falling for ever helps nobody.
    const Vector3 at = vc->transform()->position();
    // The comparison is negated so that a NaN height also counts as fallen, which a plain `<`
    // would miss. With a start height of 2 and a fallDepth of 50, the car is returned below -48.
    if (!(at.y >= startPos_.y - fallDepth) || !std::isfinite(at.x) || !std::isfinite(at.z)) {
        Log::Info("sandbox: the car fell out of the world; back to the start");
        vc->transform()->SetPositionAndRotation(startPos_, startRot_);
        // Without clearing both velocities the car would arrive at the start still falling and
        // spinning.
        if (vc->rigid) {
            vc->rigid->SetVelocity(Vector3::zero());
            vc->rigid->SetAngularVelocity(Vector3::zero());
        }
    }

    if (Input::GetKeyDown("R")) {
        Transform* t = vc->transform();
        // Flattening the forward vector drops pitch and roll but keeps the heading, so the car is
        // set upright where it is, one unit higher. A car standing on its nose leaves almost no
        // horizontal part and faces world forward instead.
        const Vector3 f = Vector3::ProjectOnPlane(t->forward(), Vector3::up());
        t->SetPositionAndRotation(t->position() + Vector3::up() * 1.f,
                                  Quaternion::LookRotation(f.magnitude() > 0.1f ? f.normalized() : Vector3::forward()));
        if (vc->rigid) {
            vc->rigid->SetVelocity(Vector3::zero());
            vc->rigid->SetAngularVelocity(Vector3::zero());
        }
    }

    // The timer advances inside the condition, and only when reportInterval is positive; zero or
    // less turns the report off.
    if (reportInterval > 0 && (reportTimer_ += dt) >= reportInterval) {
        reportTimer_ = 0;
        Log::Info("sandbox: ", static_cast<int>(vc->CurrentSpeed), " km/h, gear ", vc->currentGear + 1,
                  vc->driftingNow ? ", drifting" : "");
    }
}

void SandboxDriver::LateUpdate() {
    VehicleController* vc = car_.get();
    GameObject* chase = chase_.get();
    if (!vc || !chase) return;
    Transform* t = vc->transform();
    Vector3 back = Vector3::ProjectOnPlane(t->forward(), Vector3::up());
    // A nearly vertical car has no usable heading, and normalising so short a vector would make
    // the camera swing about, so world forward stands in.
    back = back.magnitude() > 0.1f ? back.normalized() : Vector3::forward();
    const Vector3 want = t->position() - back * chaseDistance + Vector3::up() * chaseHeight;
    Transform* c = chase->transform();
    // Follows with a little lag so speed and turns read on screen.
    const float k = std::clamp(8.f * Time::deltaTime(), 0.f, 1.f);
    // Covers a share of the remaining gap each frame, about 13% at 60 frames a second. The clamp
    // on `k` takes effect for frames longer than 0.125 s, where the camera lands on `want` instead
    // of passing it.
    c->SetPosition(Vector3::Lerp(c->position(), want, k));
    // The aim has no lag, so the car stays in the centre of the view even while the position
    // trails behind.
    c->LookAt(t->position() + Vector3::up() * 0.8f);
}

}  // namespace apex
