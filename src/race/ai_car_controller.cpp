/*
 * Drives a car along the waypoint path and keeps its race progress, rank and pickups, for
 * opponents and the player's car alike. OnEnable creates the navigation agent, Update keeps it at
 * the front axle, and FixedUpdate runs the driving steps in order while there is a goal. Progress
 * is kept apart from driving: SetRankWayPoint sets the start state, CalculateForwardDis advances
 * it one rank waypoint at a time, and CalculateRankForward compares the cars. RestPos uses the
 * same progress to choose where to put a car back.
 */
#include "race/ai_car_controller.h"

#include <cmath>

#include "cameras/car_camera.h"
#include "audio/sound_manager.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/track_hazards.h"
#include "race/waypoints.h"

namespace apex {

void AICarController::Fields(FieldVisitor& v) {
    v("carController", carController);
    v("waypointsContainer", waypointsContainer);
    v("nextWaypoint", nextWaypoint);
    v("nextWaypointPassRadius", nextWaypointPassRadius);
    v("_AIType", _AIType);
    v("target", target);
    v("isRaycast", isRaycast);
    v("obstacleLayers", obstacleLayers);
    v("wideRayLength", wideRayLength);
    v("tightRayLength", tightRayLength);
    v("sideRayLength", sideRayLength);
    v("smoothedSteer", smoothedSteer);
    v("limitSpeed", limitSpeed);
    v("info", info);
    v("carRank", carRank);
    v("racerName", racerName);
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
    // From here on the field holds the squared radius, so 20 becomes 400, and code that reads it
    // must compare squared distances. A second run would square it again.
    nextWaypointPassRadius *= nextWaypointPassRadius;
    if (gameObject()->CompareTag(Tag::Player)) {
        if (VehicleController* vc = carController.get()) vc->AIController = false;
        isPlayer = true;
        racername = "You";
        if (GameObject* labels = gameObject()->Find("Info")) {
            DestroyImmediate(labels);
            // The labels are destroyed just above, so the link to them is dropped as well.
            info = nullptr;
        }
    } else if (!info) {
        // A link that is already set is kept; only a missing one is looked up by name.
        if (GameObject* labels = gameObject()->Find("Info")) info = labels->transform();
    }
}

void AICarController::OnEnable() {
    // SetRankWayPoint switches the component off, so it can be enabled more than once. Later
    // enables stop here, or a second Navigator would be added and alltime reset.
    if (enabledOnce_) return;
    Scene* scene = gameObject()->scene();
    // The garage exit comes before enabledOnce_ is set, so a later enable in another scene still
    // does the whole setup.
    if (scene && scene->name() == "Garage") {
        SetEnabled(false);
        return;
    }
    enabledOnce_ = true;
    alltime = 0;
    auto nav = std::make_unique<GameObject>("Navigator");
    nav->layer = gameObject()->layer;
    GameObject* n = gameObject()->AdoptChild(std::move(nav));
    n->transform()->SetLocalPosition(Vector3::zero());
    auto* agent = n->AddComponent<NavMeshAgent>();
    agent->radius = 1;
    agent->speed = 1;
    agent->angularSpeed = 1000;
    agent->height = 1;
    agent->avoidancePriority = 50;
    navigator = agent;
    navigatorObject = n;
    // The player's car wakes its driver when it is spawned; it is handed to the driver only at
    // the finish or by the autopilot, which mark it AI-driven themselves.
    if (VehicleController* vc = carController.get(); vc && !isPlayer) vc->AIController = true;
    if (info && onLabelsShown) onLabelsShown(*info);
}

void AICarController::Update() {
    // The agent rides on the centre line at the front axle.
    GameObject* n = navigatorObject.get();
    VehicleController* vc = carController.get();
    if (!n || !vc || !vc->FrontLeftWheelCollider) return;
    // The wheel's position is taken into the car's local space and its x is dropped: a wheel at
    // (-0.8, 0.3, 1.4) puts the agent at (0, 0.3, 1.4).
    const Vector3 w = transform()->InverseTransformPoint(vc->FrontLeftWheelCollider->transform()->position());
    n->transform()->SetLocalPosition({0, w.y, w.z});
}

void AICarController::FixedUpdate() {
    VehicleController* vc = carController.get();
    if (!vc) return;
    const float dt = Time::deltaTime();
    // Nothing to drive to: a car dropped in a scene without a race stands where it is.
    const bool hasGoal = _AIType == AIType::ChaseTarget ? static_cast<bool>(target)
                                                         : waypointsContainer && !waypointsContainer->waypoints.empty();
    if (vc->canControl && hasGoal) {
        Navigation();
        if (isRaycast) FixedRaycasts();
        ApplyTorques();
        Resetting();
        RecoveryNet(dt);
    }
    // The countdown stands outside the driving check, so it also runs out while canControl is
    // false or there is no goal.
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
    // The object's name becomes the id as text; the readable name goes to racername and the label.
    gameObject()->name = std::to_string(id);
    cl = level;
    racername = name;
    carname = car;
    if (VehicleController* vc = carController.get()) {
        // acc is used directly as engine torque. Without a vehicle controller, only the fields of
        // this component are set.
        vc->engineTorque = acc;
        vc->maxspeed = maxspeed;
    }
    maximumSpeed = maxspeed;
    if (Text* label = racerName.get()) label->text = racername;
}

void AICarController::UpdateNextWaypoint() {
    AIWaypointsContainer* path = waypointsContainer.get();
    const int n = path ? static_cast<int>(path->waypoints.size()) : 0;
    if (n == 0) return;
    // Wraps at both ends: with 10 points, forward from 9 leads to 0 and backward from 0 leads to
    // 9.
    nextWaypoint = isForward ? (nextWaypoint + 1 >= n ? 0 : nextWaypoint + 1) : (nextWaypoint - 1 < 0 ? n - 1 : nextWaypoint - 1);
}

void AICarController::OnTriggerEnter(Collider& other) {
    GameObject* g = other.gameObject();
    if (!g) return;
    // Pickups are handled first and return, so a pickup is not examined as a brake zone.
    if (g->CompareTag(Tag::NOS1) || g->CompareTag(Tag::NOS2)) {
        HandlePickup(*g);
        return;
    }
    if (auto* zone = g->GetComponent<AIBrakeZone>()) {
        inBrakeZone = true;
        maximumSpeedInBrakeZone = zone->targetSpeed;
    }
}

// One flag and one speed hold the zone state, so the brake zones on a track must not overlap.
void AICarController::OnTriggerExit(Collider& other) {
    GameObject* g = other.gameObject();
    if (!g || !g->GetComponent<AIBrakeZone>()) return;
    maximumSpeedInBrakeZone = 0;
    inBrakeZone = false;
}

void AICarController::HandlePickup(GameObject& pickup) {
    // Several colliders of one car enter together; the first takes the pickup.
    if (!pickup.activeInHierarchy()) return;
    const bool large = pickup.CompareTag(Tag::NOS2);
    pickup.SetActive(false);
    VehicleController* vc = carController.get();
    const bool aiDriven = vc && vc->AIController;
    GameControll* gc = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
    // A car not driven by the AI hands the pickup to the game control, 5 for a large one and 3 for
    // a small one. An AI car gets no such credit and may use its pickup at once, below.
    if (!aiDriven && gc) gc->AddFull(large ? 5 : 3);
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio("eat");
    EffectPool::Spawn("Fire", pickup.transform()->position());
    // A large pickup always leads to UseFull. A small one does so only for a draw of 21 or more,
    // so draws from 0 to 20 leave it unused.
    if (aiDriven && (large || Random::Int(0, 99) >= 21)) UseFull();
}

// Must run before CalculateForwardDis can advance the car. rankway must not be null, and start and
// current must be valid indexes into its waypoints. The component is left switched off, so driving
// waits until it is enabled again.
void AICarController::SetRankWayPoint(RankWaypointsContainer* rankway, bool forward, int startLap, int start,
                                      int aiwaypoint, int current) {
    SetEnabled(false);
    isForward = forward;
    lap = startLap;
    // Kept equal to lap, so that CalculateForwardDis sees only later lap changes.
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

// Positive while the waypoint is ahead, zero or negative once the car's head has passed it. Only
// the part along the waypoint's forward axis counts: a waypoint 12 ahead and 5 to the side gives
// 12. With no next waypoint the result is 0.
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
    // The waypoint is not reached yet, so the progress stays as it is. At most one waypoint is
    // passed per call.
    if (distance > 0) return;
    const int count = static_cast<int>(rw->waypoints.size());
    const int p = nextRankWaypoint;
    // Makes the increment below land on 0: with 8 points, current is set to 7 here and then wraps
    // to 0, while next becomes 1.
    if (p == 0) currentRankWaypoint = count - 1;
    // Laps are counted at the waypoint the car started with. The pass made while isfrist is set
    // belongs to the start and adds no lap.
    if (p == startRank) {
        if (!isfrist) lap += 1;
        isfrist = false;
    }
    // Keeps growing where the waypoint indexes wrap, so ranking can compare cars within a lap.
    pointNum += 1;
    nextRankWaypoint = (p + 1) % count;
    currentRankWaypoint = (currentRankWaypoint + 1) % count;
    nextRankWayTrans = rw->waypoints[nextRankWaypoint];
    currentDir = rw->waypoints[nextRankWaypoint]->position() - rw->waypoints[currentRankWaypoint]->position();
    // The finish is tested only when the lap changes: with lapCount 3, starttime is cleared as lap
    // reaches 3.
    if (lapTemp != lap) {
        lapTemp = lap;
        if (lap >= lapCount) starttime = false;
    }
    // Measured again to the new waypoint; the old value, zero or less, would make the car look
    // closest in the ranking.
    distance = SignedDistanceToNext();
}

// The rank is one plus the number of cars found ahead. Lap decides first, then pointNum, then the
// shorter distance between cars at the same currentRankWaypoint. On lap 2, with one rival on lap 3
// and another on lap 1, this car is second. Exact ties count for neither, so two cars can share a
// rank. Update the progress of all cars first, or old and new positions get mixed.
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
    // ranktemp holds the rank last shown, so the label is rewritten only on a change.
    if (rank != ranktemp && !isPlayer) {
        ranktemp = rank;
        if (Text* label = carRank.get()) label->text = std::to_string(rank);
    }
}

void AICarController::RestPos() {
    Rigidbody* rb = rigid.get();
    // Motion is stopped first, so the car does not carry its old speed to the new place. This
    // happens even if no usable waypoint is found below.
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
        // Driving the track in reverse needs the opposite heading: a waypoint yaw of 30 becomes
        // 210.
        rot = Quaternion::Euler(e.x, e.y + 180.f, e.z);
    }
    transform()->SetPositionAndRotation(w->position() + Vector3::up() * 0.3f, rot);
    // Time gathered at the old place must not count against the car at the new one.
    stuckFor_ = flippedFor_ = offRoadFor_ = 0;
    resetTime = 0;
    if (VehicleController* vc = carController.get()) vc->direction = 1;
    // Aim at the path point ahead of where the car now stands.
    if (waypointsContainer && !waypointsContainer->waypoints.empty())
        nextWaypoint = Mathf::Clamp(nextRankWaypoint, 0, static_cast<int>(waypointsContainer->waypoints.size()) - 1);
    // Only the player's reset moves the view; an opponent's must not yank the camera.
    if (isPlayer && CarCamera::Instance) CarCamera::Instance->SetStartCameraPos();
    if (onRestPos) onRestPos(*this);
}

// A call while one use is running is ignored and does not extend it. FixedUpdate counts the timer
// down from 5 and then calls AIUseFullOver.
void AICarController::UseFull() {
    if (usefulling) return;
    usedFullTimer = 5;
    usefulling = true;
    if (VehicleController* vc = carController.get()) vc->AIUseFull();
}

}  // namespace apex
