#pragma once
// Builds a race track from authored parameters while the scene loads: rank waypoints, AI
// lines, the layouts with their grids and start banners, brake zones, pickups, obstacles,
// star zones and camera shots. Same parameters, same track, every time.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/scene_io/scene_io.h"
#include "race/track_geometry.h"

namespace apex {

class Texture;

class TrackBuilder : public Component, public ISceneGenerator {
    APEX_COMPONENT(TrackBuilder)
public:
    std::vector<Vector3> controlPoints;  // closed centre line in driving order
    float roadWidth = 14.f;
    float banking = 0.f;       // degrees at the tightest bend
    float spacing = 2.f;       // centre-line sample spacing, metres
    float wallHeight = 1.2f;
    float wallOffset = 1.5f;   // from the road edge to the barrier
    int waypointCount = 0;     // 0: one every 25 m
    std::vector<float> layoutStarts{60.f};  // start line distance of each layout
    std::vector<int> layoutStartLaps;        // per layout; default 0
    int smallNitro = 6;
    int largeNitro = 2;
    int ironObstacles = 3;     // Tag::Tie
    int woodObstacles = 3;     // Tag::Mutou
    int roadBlocks = 2;        // Tag::LuZhang
    int starZones = 4;
    int flyOverShots = 3;
    int salt = 1;              // varies scenery and pickup placement between tracks

    void Fields(FieldVisitor& v) override;
    void Generate() override;

    // The centre line of the built track (valid after Generate).
    const TrackSpline* spline() const { return spline_.get(); }
    // Top-down picture of the road with its world-to-picture scale and centre (minimap).
    std::shared_ptr<Texture> minimap;
    float minimapScale = 1.f;
    Vector3 minimapCentre;
    static constexpr float kWaypointSpacing = 25.f;

private:
    void CheckParameters() const;
    GameObject* Child(GameObject* parent, const std::string& name, Vector3 pos = {}, Quaternion rot = {});
    void BuildWaypoints(GameObject* root, int count);
    void BuildLayouts(GameObject* root, int count);
    void BuildBrakeZones(GameObject* root);
    void BuildPickupsAndHazards(GameObject* root);
    void BuildShots(GameObject* root);

    std::shared_ptr<TrackSpline> spline_;
};

}  // namespace apex
