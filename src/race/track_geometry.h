#pragma once
// The geometry of a closed circuit: a smooth centre line through authored control points,
// sampled evenly by distance, and the placements the race needs along it (rank waypoints, AI
// lines, the start grid, brake zones). Pure maths, deterministic for the same parameters.
#include <vector>

#include "platform/core/math.h"

namespace apex {

// Authored track coordinates stay within this many metres of the origin on every axis; a lap
// is at most kMaxTrackLength long. Beyond that float precision and sample memory run out.
constexpr float kTrackWorldExtent = 10000.f;
constexpr float kMaxTrackLength = 50000.f;

struct TrackFrame {
    Vector3 position;
    Vector3 forward;      // direction of travel
    Vector3 right;        // across the road, to the driver's right
    Vector3 up;           // road normal (tilted by banking)
    float curvature = 0;  // 1/m, positive in right-hand bends
    float distance = 0;   // from the first control point along the centre line
};

class TrackSpline {
public:
    // `points`: at least 3, in driving order; the loop closes from the last to the first.
    // `bankingDegrees`: the road leans into bends up to this angle at the tightest bend.
    TrackSpline(std::vector<Vector3> points, float spacing = 1.f, float bankingDegrees = 0.f);

    float length() const { return length_; }
    const std::vector<TrackFrame>& samples() const { return samples_; }
    // Frame at a distance along the loop (wraps both ways), interpolated between samples.
    TrackFrame At(float distance) const;
    // Distance along the loop of the centre-line point closest to `p`, and the sideways offset.
    float Project(Vector3 p, float* lateral = nullptr) const;
    float maxCurvature() const { return maxCurvature_; }

private:
    std::vector<Vector3> points_;
    std::vector<TrackFrame> samples_;
    float spacing_;
    float length_ = 0;
    float maxCurvature_ = 0;
};

struct TrackPose {
    Vector3 position;
    Quaternion rotation;
};

struct BrakeZonePlan {
    float startDistance;  // zone begins before the bend
    float endDistance;    // and ends at its apex
    float targetSpeed;    // km/h a driver should not exceed inside
};

// Evenly spaced poses with their forward axis along the road, starting at `startDistance`.
std::vector<TrackPose> PlaceWaypoints(const TrackSpline& track, int count, float startDistance = 0.f);

// A driving line: `lateral` metres right of centre (negative: left), plus `apexPull` (0..1) of
// the room towards the inside of each bend, smoothed along the track. Returns `count` poses
// at the same distances as PlaceWaypoints, so index i of every line matches rank waypoint i.
std::vector<TrackPose> PlaceLine(const TrackSpline& track, int count, float startDistance, float lateral,
                                 float apexPull, float halfRoom);

// Eight grid slots in two staggered columns behind `lineDistance`; slot 7 is at the back.
std::vector<TrackPose> PlaceGrid(const TrackSpline& track, float lineDistance, float roadWidth, float rowGap = 8.f);

// Corner speed from curvature with an arcade grip: v = sqrt(grip * g * radius), in km/h.
float CornerSpeedKmh(float curvature, float grip = 1.6f);
// Zones before every bend whose corner speed is below `fastSpeed`.
std::vector<BrakeZonePlan> PlanBrakeZones(const TrackSpline& track, float fastSpeedKmh = 170.f, float lead = 40.f);

// Deterministic 0..1 value for placement of the i-th item of a kind; not a random stream.
float PlacementHash(int i, int kind, int salt);

}  // namespace apex
