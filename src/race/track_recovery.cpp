#include "race/track_recovery.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/waypoints.h"

namespace apex {
namespace {
constexpr float kRescanSeconds = 0.5f;   // cars appear at the start and when a race spawns them
constexpr float kOnRoadDistance = 30.f;  // a car this close to a waypoint is following the road
constexpr float kOnRoadHeight = 6.f;
}  // namespace

void TrackRecovery::Fields(FieldVisitor& v) {
    v("floorDepth", floorDepth);
    v("sideMargin", sideMargin);
    v("ceiling", ceiling);
}

void TrackRecovery::Start() {
    GameObject* holder = gameObject()->Find("RankWaypoints");
    rank_ = holder ? holder->GetComponent<RankWaypointsContainer>() : nullptr;
    if (!rank_) {
        Log::Error("TrackRecovery \"", gameObject()->Path(),
                   "\": no RankWaypoints; cars that leave the world stay lost");
        return;
    }
    min_ = Vector3{INFINITY, INFINITY, INFINITY};
    max_ = -min_;
    for (int i = 0; i < Count(); ++i) {
        const Vector3 p = Waypoint(i)->position();
        min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z)};
        max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z)};
    }
    FindCars();
}

int TrackRecovery::Count() const {
    const RankWaypointsContainer* r = rank_.get();
    if (!r) return 0;
    return static_cast<int>(r->waypoints.size());
}

Transform* TrackRecovery::Waypoint(int i) const { return rank_->waypoints[static_cast<size_t>(i)].get(); }

bool TrackRecovery::OutOfWorld(Vector3 p) const {
    if (Count() == 0) return false;
    // Written so that a NaN position counts as out of the world.
    const bool inside = p.y >= min_.y - floorDepth && p.y <= max_.y + ceiling && p.x >= min_.x - sideMargin &&
                        p.x <= max_.x + sideMargin && p.z >= min_.z - sideMargin && p.z <= max_.z + sideMargin;
    return !inside;
}

void TrackRecovery::FindCars() {
    std::vector<Watched> found;
    const Scene* active = SceneManager::GetActiveScene();
    const Scene* persistent = SceneManager::persistentScene();
    for (VehicleController* vc : VehicleController::All()) {
        const Scene* s = vc->gameObject()->scene();
        if (!s || (s != active && s != persistent)) continue;
        Watched w{vc, -1};
        for (const Watched& old : cars_)
            if (old.car.get() == vc) w.last = old.last;
        found.push_back(w);
    }
    cars_ = std::move(found);
}

// Remembers the last rank waypoint the car passed while it is on the road.
void TrackRecovery::Follow(Watched& w) {
    const Vector3 p = w.car->transform()->position();
    int nearest = -1;
    float best = kOnRoadDistance * kOnRoadDistance;
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vector3 d = p - points_[i];
        if (std::fabs(d.y) > kOnRoadHeight) continue;
        const float sq = d.sqrMagnitude();
        if (sq < best) best = sq, nearest = static_cast<int>(i);
    }
    if (nearest < 0) return;
    Transform* wp = Waypoint(nearest);
    // Not yet across the nearest line: the one before it is the last passed.
    const bool across = Vector3::Dot(p - wp->position(), wp->forward()) >= 0;
    w.last = across ? nearest : (nearest + Count() - 1) % Count();
}

int TrackRecovery::LastWaypoint(const VehicleController& car) const {
    if (Count() == 0) return -1;
    if (lastWaypointOf) {
        const int i = lastWaypointOf(car);
        if (i >= 0 && i < Count()) return i;
    }
    for (const Watched& w : cars_)
        if (w.car.get() == &car && w.last >= 0) return w.last;
    // Never seen on the road: the waypoint nearest to where it is, or the first one.
    const Vector3 p = car.transform()->position();
    int nearest = 0;
    float best = INFINITY;
    for (int i = 0; i < Count(); ++i) {
        const float sq = (p - Waypoint(i)->position()).sqrMagnitude();
        if (sq < best) best = sq, nearest = i;
    }
    return nearest;
}

void TrackRecovery::PutBack(VehicleController& car, int waypoint) {
    if (waypoint < 0 || waypoint >= Count()) return;
    Transform* wp = Waypoint(waypoint);
    Transform* t = car.transform();
    const Vector3 from = t->position();
    t->SetPositionAndRotation(wp->position() + wp->up() * 0.6f, wp->rotation());
    if (Rigidbody* rb = car.rigid.get()) {
        rb->SetVelocity(Vector3::zero());
        rb->SetAngularVelocity(Vector3::zero());
    }
    for (Watched& w : cars_)
        if (w.car.get() == &car) w.last = waypoint;
    ++putBacks_;
    Log::Info("TrackRecovery: ", car.gameObject()->name, " left the world at (", from.x, ", ", from.y, ", ", from.z,
              "); put back at rank waypoint ", waypoint);
    if (onPutBack) onPutBack(car, waypoint);
}

void TrackRecovery::FixedUpdate() {
    if (Count() == 0) return;
    if ((rescan_ -= Time::fixedDeltaTime()) <= 0 || points_.size() != static_cast<size_t>(Count())) {
        rescan_ = kRescanSeconds;
        FindCars();
        // The waypoints stand still; reading them once a rescan spares every car a walk of the
        // whole list of transforms on every step.
        points_.resize(static_cast<size_t>(Count()));
        for (int i = 0; i < Count(); ++i) points_[static_cast<size_t>(i)] = Waypoint(i)->position();
    }
    for (Watched& w : cars_) {
        VehicleController* vc = w.car.get();
        if (!vc || !vc->gameObject()->activeInHierarchy()) continue;
        if (OutOfWorld(vc->transform()->position()))
            PutBack(*vc, LastWaypoint(*vc));
        else
            Follow(w);
    }
}

}  // namespace apex
