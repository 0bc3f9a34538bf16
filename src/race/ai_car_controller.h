#pragma once
// On every car of a race: who drives it (name, car, class), how far it has come round the track
// (rank waypoints crossed, lap, position) and, for computer-driven cars, the driver itself.
#include <string>
#include <vector>

#include "core/game_types.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class VehicleController;
class Rigidbody;
class RankWaypointsContainer;
class AIWaypointsContainer;
class TrackSpline;

class AICarController : public Component {
    APEX_COMPONENT(AICarController)
public:
    Ref<VehicleController> carController;
    Ref<Rigidbody> rigid;
    Ref<AIWaypointsContainer> waypointsContainer;
    int nextWaypoint = 0;
    bool isRaycast = false;
    float maximumSpeed = 100;
    bool usefulling = false;
    float usedFullTimer = 4;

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

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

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

private:
    // One physics step of the computer driver: writes the vehicle's steer, gas and brake inputs.
    // Lives in its own file so the driver can be replaced without touching the progress code.
    void DriveStep(float dt);
    float SignedDistanceToNext() const;

    const TrackSpline* spline_ = nullptr;
    bool splineLooked_ = false;
    float stuckFor_ = 0;
    float along_ = 0;      // distance along the centre line, re-projected now and then
    int projectIn_ = 0;
};

}  // namespace apex
