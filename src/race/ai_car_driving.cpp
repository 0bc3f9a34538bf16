// The computer driver of a car: a line follower that aims at its AI path some way ahead and
// keeps to the speed the bends ahead allow. It also stands in as the player's autopilot.
#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/ai_car_controller.h"
#include "race/track_builder.h"
#include "race/track_geometry.h"
#include "race/waypoints.h"

namespace apex {

void AICarController::DriveStep(float dt) {
    VehicleController* vc = carController.get();
    AIWaypointsContainer* path = waypointsContainer.get();
    if (!vc || !path || path->waypoints.empty()) return;
    if (!splineLooked_) {
        splineLooked_ = true;
        for (GameObject* g = path->gameObject(); g; g = g->parent())
            if (auto* b = g->GetComponent<TrackBuilder>()) {
                spline_ = b->spline();
                break;
            }
    }
    const auto& pts = path->waypoints;
    const int n = static_cast<int>(pts.size());
    Transform* t = transform();
    const Vector3 pos = t->position();
    nextWaypoint = ((nextWaypoint % n) + n) % n;
    for (int guard = 0; guard < n && pts[nextWaypoint] && Vector3::Distance(pts[nextWaypoint]->position(), pos) < 18.f;
         ++guard)
        nextWaypoint = (nextWaypoint + 1) % n;
    if (!pts[nextWaypoint]) return;
    const Vector3 aim = pts[nextWaypoint]->position() - pos;
    const float angle = Vector3::SignedAngle(Vector3::ProjectOnPlane(t->forward(), Vector3::up()),
                                             Vector3::ProjectOnPlane(aim, Vector3::up()), Vector3::up());
    vc->steerInput = std::clamp(angle / 20.f, -1.f, 1.f);

    float target = maximumSpeed;
    if (spline_) {
        // A full projection scans the whole centre line; between them the car's own speed
        // carries the estimate forward.
        if (projectIn_-- <= 0) {
            along_ = spline_->Project(pos);
            projectIn_ = 10;
        } else {
            along_ += vc->CurrentSpeed / 3.6f * dt;
        }
        const float along = along_;
        for (float ahead = 0; ahead < 90.f; ahead += 10.f)
            target = std::min(target, CornerSpeedKmh(spline_->At(along + ahead).curvature) * 0.8f);
    }
    vc->gasInput = vc->CurrentSpeed < target ? 1.f : 0.f;
    vc->brakeInput = vc->CurrentSpeed > target + 12.f ? 1.f : 0.f;

    // Wedged against a wall or another car: back on the track after three seconds.
    stuckFor_ = vc->CurrentSpeed < 3.f ? stuckFor_ + dt : 0.f;
    if (stuckFor_ > 3.f) RestPos();
}

}  // namespace apex
