#pragma once
// On every car of a race: who drives it (name, car, class), how far it has come round the track
// (rank waypoints crossed, lap, position) and, for computer-driven cars, the driver itself: a
// navigation agent aims it at the next point of its AI path, six rays steer it round obstacles,
// brake zones and bends take the throttle off, and it backs out when it is stuck.
#include <string>
#include <vector>

#include "core/game_types.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class VehicleController;
class Rigidbody;
class NavMeshAgent;
class Text;
class Collider;
class RankWaypointsContainer;
class AIWaypointsContainer;
class TrackSpline;

// Where the computer drivers' time goes (nanoseconds, all cars), for the race benchmark.
struct DriverProfile {
    long long rays = 0, agent = 0, steering = 0;
    bool on = false;
};

enum class AIType { FollowWaypoints = 0, ChaseTarget = 1 };

class AICarController : public Component {
    APEX_COMPONENT(AICarController)
public:
    Ref<VehicleController> carController;
    Ref<Rigidbody> rigid;
    Ref<AIWaypointsContainer> waypointsContainer;
    int nextWaypoint = 0;
    int nextWaypointPassRadius = 40;  // squared when the component wakes
    AIType _AIType = AIType::FollowWaypoints;
    Ref<Transform> target;
    Ref<NavMeshAgent> navigator;
    Ref<GameObject> navigatorObject;

    bool isRaycast = false;
    int obstacleLayers = -1;
    int wideRayLength = 20, tightRayLength = 20, sideRayLength = 3;
    Vector3 v{0, 0, 1};
    float rayInput = 0;
    bool raycasting = false;
    bool ignoreWaypointNow = false;

    float steerInput = 0, gasInput = 0, brakeInput = 0;
    bool smoothedSteer = true;
    bool limitSpeed = false;
    float maximumSpeed = 100;
    bool inBrakeZone = false;
    float maximumSpeedInBrakeZone = 0;
    float resetTime = 0;
    bool usefulling = false;
    float usedFullTimer = 4;

    Ref<Transform> info;
    Ref<Text> carRank, racerName;

    CarLevel cl = CarLevel::C;
    std::string racername, carname;
    bool isPlayer = false;

    // Progress round the track.
    Ref<RankWaypointsContainer> rankWaypointsContainer;
    int nextRankWaypoint = 1;
    Ref<Transform> nextRankWayTrans;
    int currentRankWaypoint = 0;
    int startRank = 0;
    bool isfrist = true;
    int pointNum = 0;
    float distance = 0;
    Vector3 currentDir;
    int lap = 0, lapTemp = 0;
    int rank = 0;
    int ranktemp = -1;
    bool starttime = false;
    float alltime = 0;
    bool isForward = true;
    int lapCount = 1;  // laps of the level; the car's clock stops when `lap` reaches it

    // Put back on the track by the recovery net (flipped, wedged for long, off the road).
    int resets = 0;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void UpdateNextWaypoint();
    void Navigation();
    void FixedRaycasts();
    void ApplyTorques();
    void Resetting();
    // Steering of the six rays for the hits given as (ray, distance); ray order: wide right,
    // wide left, tight right, tight left, side right, side left; a negative distance is no hit.
    static float RayContribution(int ray, float hitDistance, float length);
    Vector3 RayOrigin() const;

    static inline DriverProfile profile;

    void SetAiInfo(int id, const std::string& racername, const std::string& carname, CarLevel cl, float maxspeed,
                   float acc);
    void SetRankWayPoint(RankWaypointsContainer* rankway, bool isForward, int lap, int startRank, int aiwaypoint,
                         int currentRankWaypoint);
    void CalculateForwardDis();
    void CalculateRankForward(const std::vector<AICarController*>& cars);
    // Back on the track at the last rank waypoint passed, standing still, facing the way of the race.
    void RestPos();
    void UseFull();

    // Called when the car has been put back on the track (the race camera snaps behind it).
    static inline std::function<void(AICarController&)> onRestPos;
    // An opponent's label holder goes live; the chase camera keeps it turned towards itself.
    static inline std::function<void(Transform&)> onLabelsShown;

private:
    float SignedDistanceToNext() const;
    // Puts a car back that is upside down, has been stuck for long or has left the road.
    void RecoveryNet(float dt);
    void HandlePickup(GameObject& pickup);

    bool enabledOnce_ = false;
    float flippedFor_ = 0, stuckFor_ = 0, offRoadFor_ = 0;
};

}  // namespace apex
