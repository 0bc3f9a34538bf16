#include "race/ai_car_controller.h"

#include <cmath>

#include "cameras/car_camera.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/waypoints.h"

namespace apex {

void AICarController::Fields(FieldVisitor& v) {
    v("carController", carController);
    v("waypointsContainer", waypointsContainer);
    v("nextWaypoint", nextWaypoint);
    v("isRaycast", isRaycast);
    v("maximumSpeed", maximumSpeed);
    v("usefulling", usefulling);
    v("usedFullTimer", usedFullTimer);
    v("racername", racername);
    v("carname", carname);
    v("isPlayer", isPlayer);
    v("nextRankWaypoint", nextRankWaypoint);
    v("currentRankWaypoint", currentRankWaypoint);
    v("startRank", startRank);
    v("pointNum", pointNum);
    v("distance", distance);
    v("lap", lap);
    v("rank", rank);
    v("starttime", starttime);
    v("alltime", alltime);
}

void AICarController::Awake() {
    if (!carController) carController = GetComponent<VehicleController>();
    if (!rigid) rigid = GetComponent<Rigidbody>();
}

void AICarController::FixedUpdate() {
    VehicleController* vc = carController.get();
    if (!vc) return;
    const float dt = Time::deltaTime();
    if (vc->canControl) DriveStep(dt);
    if (usefulling) {
        usedFullTimer -= dt;
        if (usedFullTimer <= 0) {
            usefulling = false;
            vc->AIUseFullOver();
        }
    }
}

void AICarController::SetAiInfo(int id, const std::string& name, const std::string& car, CarLevel level, float maxspeed,
                                float acc) {
    gameObject()->name = std::to_string(id);
    cl = level;
    racername = name;
    carname = car;
    if (VehicleController* vc = carController.get()) {
        vc->engineTorque = acc;
        vc->maxspeed = maxspeed;
    }
    maximumSpeed = maxspeed;
}

void AICarController::SetRankWayPoint(RankWaypointsContainer* rankway, bool forward, int startLap, int start,
                                      int aiwaypoint, int current) {
    SetEnabled(false);
    isForward = forward;
    lap = startLap;
    lapTemp = startLap;
    startRank = start;
    nextRankWaypoint = start;
    currentRankWaypoint = current;
    nextWaypoint = aiwaypoint;
    rankWaypointsContainer = rankway;
    const auto& w = rankway->waypoints;
    nextRankWayTrans = w[start];
    currentDir = w[nextRankWaypoint]->position() - w[currentRankWaypoint]->position();
}

float AICarController::SignedDistanceToNext() const {
    Transform* next = nextRankWayTrans.get();
    if (!next) return 0;
    VehicleController* vc = carController.get();
    Transform* head = vc && vc->carHead ? vc->carHead.get() : transform();
    // The projection of the way still to go on the waypoint's forward axis.
    return Vector3::Dot(next->position() - head->position(), next->forward().normalized());
}

void AICarController::CalculateForwardDis() {
    RankWaypointsContainer* rw = rankWaypointsContainer.get();
    if (!rw || rw->waypoints.size() < 2) return;
    distance = SignedDistanceToNext();
    if (distance > 0) return;
    const int count = static_cast<int>(rw->waypoints.size());
    const int p = nextRankWaypoint;
    if (p == 0) currentRankWaypoint = count - 1;
    if (p == startRank) {
        if (!isfrist) lap += 1;
        isfrist = false;
    }
    pointNum += 1;
    nextRankWaypoint = (p + 1) % count;
    currentRankWaypoint = (currentRankWaypoint + 1) % count;
    nextRankWayTrans = rw->waypoints[nextRankWaypoint];
    currentDir = rw->waypoints[nextRankWaypoint]->position() - rw->waypoints[currentRankWaypoint]->position();
    if (lapTemp != lap) {
        lapTemp = lap;
        if (lap >= lapCount) starttime = false;
    }
    distance = SignedDistanceToNext();
}

void AICarController::CalculateRankForward(const std::vector<AICarController*>& cars) {
    int r = 1;
    for (AICarController* o : cars) {
        if (o == this) continue;
        if (o->lap > lap) ++r;
        else if (o->lap == lap) {
            if (o->pointNum > pointNum) ++r;
            else if (o->currentRankWaypoint == currentRankWaypoint && o->distance < distance) ++r;
        }
    }
    rank = r;
    if (rank != ranktemp && !isPlayer) ranktemp = rank;
}

void AICarController::RestPos() {
    Rigidbody* rb = rigid.get();
    if (rb) {
        rb->SetVelocity(Vector3::zero());
        rb->SetAngularVelocity(Vector3::zero());
    }
    RankWaypointsContainer* rw = rankWaypointsContainer.get();
    if (!rw || currentRankWaypoint < 0 || currentRankWaypoint >= static_cast<int>(rw->waypoints.size())) return;
    Transform* w = rw->waypoints[currentRankWaypoint].get();
    if (!w) return;
    Quaternion rot = w->rotation();
    if (!isForward) {
        Vector3 e = w->eulerAngles();
        rot = Quaternion::Euler(e.x, e.y + 180.f, e.z);
    }
    transform()->SetPositionAndRotation(w->position() + Vector3::up() * 0.3f, rot);
    stuckFor_ = 0;
    projectIn_ = 0;
    // Only the player's reset moves the view; an opponent's must not yank the camera.
    if (isPlayer && CarCamera::Instance) CarCamera::Instance->SetStartCameraPos();
    if (onRestPos) onRestPos(*this);
}

void AICarController::UseFull() {
    if (usefulling) return;
    usedFullTimer = 5;
    usefulling = true;
    if (VehicleController* vc = carController.get()) vc->AIUseFull();
}

}  // namespace apex
