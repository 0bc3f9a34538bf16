#pragma once
// Puts a car back on the road at the last rank waypoint it passed when it falls below the
// world's floor or leaves the world's bounds (through a gap in a wall, off a ramp, a physics
// blow-up). It watches every car of the scene: the player's, the opponents', the sandbox's.
// The race can give its own idea of a car's last waypoint and hear about each put-back.
#include <functional>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class RankWaypointsContainer;
class VehicleController;

class TrackRecovery : public Component {
    APEX_COMPONENT(TrackRecovery)
public:
    float floorDepth = 40.f;   // metres below the lowest rank waypoint: the world's floor
    float sideMargin = 300.f;  // metres beyond the waypoints' extent, across the ground
    float ceiling = 400.f;     // metres above the highest rank waypoint

    // Optional: the race's last rank waypoint of a car (-1: unknown). Without it, or when it
    // answers -1, the last waypoint this component saw the car pass is used.
    std::function<int(const VehicleController&)> lastWaypointOf;
    // Called after a car was put back at `waypoint`.
    std::function<void(VehicleController&, int waypoint)> onPutBack;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;

    bool OutOfWorld(Vector3 p) const;
    // The waypoint a car would be put back at (-1 when the track has none).
    int LastWaypoint(const VehicleController& car) const;
    void PutBack(VehicleController& car, int waypoint);
    int putBacks() const { return putBacks_; }

private:
    struct Watched {
        Ref<VehicleController> car;
        int last = -1;
    };
    void FindCars();
    void Follow(Watched& w);
    int Count() const;
    Transform* Waypoint(int i) const;

    Ref<RankWaypointsContainer> rank_;
    std::vector<Watched> cars_;
    float rescan_ = 0;
    Vector3 min_, max_;
    std::vector<Vector3> points_;  // waypoint positions, read again with every rescan
    // The points by square cells as wide as the on-road distance, so a car looks at the nine
    // cells about it: cell c holds cellItems_[cellStart_[c] .. cellStart_[c + 1]), in index order.
    void Bin();
    float cellX0_ = 0, cellZ0_ = 0;
    int cellsX_ = 0, cellsZ_ = 0;
    std::vector<int> cellStart_, cellItems_;
    int putBacks_ = 0;
};

}  // namespace apex
