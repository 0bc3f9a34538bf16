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

void TrackRecovery::Bin() {
    float x1 = -INFINITY, z1 = -INFINITY;
    cellX0_ = cellZ0_ = INFINITY;
    for (const Vector3& p : points_)
        cellX0_ = std::min(cellX0_, p.x), cellZ0_ = std::min(cellZ0_, p.z), x1 = std::max(x1, p.x),
        z1 = std::max(z1, p.z);
    auto cells = [](float span) { return std::clamp(static_cast<int>(span / kOnRoadDistance) + 1, 1, 4096); };
    cellsX_ = cells(x1 - cellX0_), cellsZ_ = cells(z1 - cellZ0_);
    auto cellOf = [&](const Vector3& p) {
        const int cx = std::clamp(static_cast<int>((p.x - cellX0_) / kOnRoadDistance), 0, cellsX_ - 1);
        const int cz = std::clamp(static_cast<int>((p.z - cellZ0_) / kOnRoadDistance), 0, cellsZ_ - 1);
        return cz * cellsX_ + cx;
    };
    cellStart_.assign(static_cast<size_t>(cellsX_ * cellsZ_) + 1, 0);
    for (const Vector3& p : points_) ++cellStart_[static_cast<size_t>(cellOf(p)) + 1];
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(points_.size());
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < points_.size(); ++i)
        cellItems_[static_cast<size_t>(fill[static_cast<size_t>(cellOf(points_[i]))]++)] = static_cast<int>(i);
}

// Remembers the last rank waypoint the car passed while it is on the road.
void TrackRecovery::Follow(Watched& w) {
    const Vector3 p = w.car->transform()->position();
    int nearest = -1;
    float best = kOnRoadDistance * kOnRoadDistance;
    // Only the nine cells about the car hold points nearer than the on-road distance. Of equally
    // near points the first in the list counts, as a walk of the whole list would find.
    const float fx = std::floor((p.x - cellX0_) / kOnRoadDistance), fz = std::floor((p.z - cellZ0_) / kOnRoadDistance);
    if (!(fx > -2 && fz > -2 && fx < static_cast<float>(cellsX_) + 1 && fz < static_cast<float>(cellsZ_) + 1)) return;
    const int cx = static_cast<int>(fx), cz = static_cast<int>(fz);
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, cellsZ_ - 1); ++z)
        for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, cellsX_ - 1); ++x) {
            const size_t c = static_cast<size_t>(z * cellsX_ + x);
            for (int k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
                const int i = cellItems_[static_cast<size_t>(k)];
                const Vector3 d = p - points_[static_cast<size_t>(i)];
                if (std::fabs(d.y) > kOnRoadHeight) continue;
                const float sq = d.sqrMagnitude();
                if (sq < best || (sq == best && nearest >= 0 && i < nearest)) best = sq, nearest = i;
            }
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
        std::vector<Vector3> now(static_cast<size_t>(Count()));
        for (int i = 0; i < Count(); ++i) now[static_cast<size_t>(i)] = Waypoint(i)->position();
        if (now != points_) {  // binned again only when they did move
            points_ = std::move(now);
            Bin();
        }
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
