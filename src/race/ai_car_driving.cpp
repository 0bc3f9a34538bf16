// The computer driver of a car, one physics step at a time: the navigation agent gives the
// direction to the next point of the AI path, six rays push the steering away from obstacles,
// the throttle eases off in bends and brake zones, and a stuck car backs out. Opponents drive
// with it all race; the player's car with it after the finish and under the autopilot.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/tags.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/waypoints.h"

namespace apex {
namespace {

using Clock = std::chrono::steady_clock;

// Adds the time since `from` to `into` when the benchmark asks for it.
class Stopwatch {
public:
    explicit Stopwatch(long long& into) : into_(into), on_(AICarController::profile.on) {
        if (on_) from_ = Clock::now();
    }
    ~Stopwatch() {
        if (on_) into_ += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from_).count();
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    long long& into_;
    bool on_;
    Clock::time_point from_;
};

struct RaySpec {
    float angle;
    float a;
};
// wide right, wide left, tight right, tight left, side right, side left
constexpr RaySpec kRays[6] = {{25, -0.5f}, {-25, 0.5f}, {7, -1}, {-7, 1}, {90, -1}, {-90, 1}};

}  // namespace

float AICarController::RayContribution(int ray, float hitDistance, float length) {
    if (ray < 0 || ray >= 6 || hitDistance < 0 || length <= 0) return 0;
    return Mathf::Lerp(kRays[ray].a, 0, hitDistance / length);
}

Vector3 AICarController::RayOrigin() const {
    const Vector3 p = transform()->position();
    VehicleController* vc = carController.get();
    const float y = vc && vc->FrontLeftWheelCollider ? vc->FrontLeftWheelCollider->transform()->position().y : p.y;
    return {p.x, y, p.z};
}

void AICarController::Navigation() {
    VehicleController* vc = carController.get();
    NavMeshAgent* agent = navigator.get();
    float pathSteer = 0;
    {
        Stopwatch sw(profile.agent);
        if (agent) {
            const Vector3 d = transform()->InverseTransformDirection(agent->desiredVelocity());
            pathSteer = Mathf::Clamp(d.x * 1.5f, -1.f, 1.f);
            if (agent->isOnNavMesh()) {
                if (_AIType == AIType::ChaseTarget) {
                    if (Transform* t = target.get()) agent->SetDestination(t->position());
                } else if (AIWaypointsContainer* path = waypointsContainer.get();
                           path && nextWaypoint >= 0 && nextWaypoint < static_cast<int>(path->waypoints.size()) &&
                           path->waypoints[static_cast<size_t>(nextWaypoint)]) {
                    agent->SetDestination(path->waypoints[static_cast<size_t>(nextWaypoint)]->position());
                }
            }
        }
    }
    Stopwatch sw(profile.steering);
    const float speed = vc->CurrentSpeed;
    const float s = vc->direction == 1 ? (ignoreWaypointNow ? rayInput : rayInput + pathSteer) : -pathSteer - rayInput;
    steerInput = Mathf::Clamp(s, -1.f, 1.f);

    const float zone = maximumSpeedInBrakeZone;
    if (inBrakeZone && zone > 0) {
        brakeInput = Mathf::Lerp(0, 1, (speed - zone) / zone);
        gasInput = vc->changingGear ? 0.f : Mathf::Lerp(1, 0, speed / zone);
    } else {
        brakeInput = speed >= 25 ? Mathf::Lerp(0, 0.85f, std::abs(steerInput)) : 0.f;
        if (speed >= 10 && !vc->changingGear)
            gasInput = Mathf::Clamp(std::abs(rayInput / 10) - std::abs(pathSteer / 10) + 1, 0.75f, 1.f);
        else
            gasInput = vc->changingGear ? 0.f : 1.f;
    }

    if (_AIType == AIType::FollowWaypoints) {
        AIWaypointsContainer* path = waypointsContainer.get();
        if (path && nextWaypoint >= 0 && nextWaypoint < static_cast<int>(path->waypoints.size()))
            if (Transform* w = path->waypoints[static_cast<size_t>(nextWaypoint)].get())
                if ((transform()->position() - w->position()).sqrMagnitude() <
                    static_cast<float>(nextWaypointPassRadius))
                    UpdateNextWaypoint();
    }
}

void AICarController::FixedRaycasts() {
    Stopwatch sw(profile.rays);
    Transform* t = transform();
    const Vector3 origin = RayOrigin();
    const Vector3 forward = t->TransformDirection(v);
    const Vector3 up = t->up();
    const int lengths[6] = {wideRayLength, wideRayLength, tightRayLength, tightRayLength, sideRayLength, sideRayLength};
    const Transform* own = t->root();
    RayQuery rays[6];
    for (int i = 0; i < 6; ++i)
        rays[i] = {origin, Quaternion::AngleAxis(kRays[i].angle, up) * forward, static_cast<float>(lengths[i])};
    RaycastHit hits[6];
    Physics::RaycastBatch(rays, 6, obstacleLayers, hits, false, gameObject(), this);
    float sum = 0;
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        const RaycastHit& hit = hits[i];
        if (!hit.collider || hit.collider->isTrigger || hit.transform()->root() == own) continue;
        any = true;
        sum += RayContribution(i, hit.distance, rays[i].maxDistance);
    }
    raycasting = any;
    rayInput = any ? sum : 0.f;
    ignoreWaypointNow = any && std::abs(rayInput) > 0.5f;
}

void AICarController::ApplyTorques() {
    Stopwatch sw(profile.steering);
    VehicleController* vc = carController.get();
    const float dt = Time::deltaTime();
    const float speed = vc->CurrentSpeed;
    if (vc->direction == 1) {
        float gas = gasInput;
        if (limitSpeed) gas *= Mathf::Clamp01(Mathf::Lerp(10, 0, speed / std::max(1.f, maximumSpeed)));
        vc->gasInput = gas;
        vc->brakeInput = brakeInput;
    } else {
        vc->gasInput = 0;
        vc->brakeInput = gasInput;  // the reverse throttle
    }
    vc->steerInput = smoothedSteer ? Mathf::Lerp(vc->steerInput, steerInput, 20 * dt) : steerInput;
}

void AICarController::Resetting() {
    VehicleController* vc = carController.get();
    Rigidbody* rb = rigid.get();
    const float speed = vc->CurrentSpeed;
    const float along = rb ? transform()->InverseTransformDirection(rb->velocity()).z : 0.f;
    if (speed <= 5 && along < 1) resetTime += Time::deltaTime();
    if (resetTime >= 2) vc->direction = -1;
    if (resetTime >= 4 || speed >= 25) {
        vc->direction = 1;
        resetTime = 0;
    }
}

void AICarController::RecoveryNet(float dt) {
    // Backing out does not free every car: one on its roof, one pinned for a long time or one
    // that has left the road is put back at the last rank waypoint it passed.
    Transform* t = transform();
    VehicleController* vc = carController.get();
    flippedFor_ = t->up().y < 0.3f ? flippedFor_ + dt : 0.f;
    stuckFor_ = vc->CurrentSpeed < 8 ? stuckFor_ + dt : 0.f;
    if (static_cast<int>(Time::fixedTime() / dt) % 10 == 0) {
        static const int roadMask = 1 << LayM::Road;
        RaycastHit hit;
        const bool onRoad =
            Physics::Raycast(t->position() + Vector3::up() * 1.5f, Vector3::down(), 15.f, roadMask, hit);
        offRoadFor_ = onRoad ? 0.f : offRoadFor_ + 10 * dt;
    }
    if (flippedFor_ > 3 || stuckFor_ > 8 || offRoadFor_ > 2) {
        ++resets;
        RestPos();
    }
}

}  // namespace apex
