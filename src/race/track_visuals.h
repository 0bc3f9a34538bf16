#pragma once
// The look and the solid surfaces of a generated track: road with markings, kerbs, run-off,
// barriers, embankments down to the ground, scenery in the track's style, and the trigger
// volumes of pickups, hazards and brake zones.
#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "race/track_geometry.h"

namespace apex {

class Texture;

struct TrackStyle {
    std::string name;
    Color sky, sunColor, ambient;
    float sunIntensity = 1.f;
    Vector3 sunEuler{50, -30, 0};
    Color ground, shoulder, barrier, barrierTop, embankment;
    bool grassGround = true;
    enum class Scenery { Buildings, Palms, Rocks, Pines, Stands, Trees } scenery = Scenery::Trees;
    bool streetLights = false;
};

// Throws FieldError for an unknown style name.
TrackStyle StyleByName(const std::string& name);

struct TrackVisualParams {
    float roadWidth = 14.f;
    float wallHeight = 1.2f;
    float wallOffset = 1.5f;
    int salt = 1;
    float startLine = 60.f;  // distance of the first layout's start line (checker strip, gantry)
};

// Builds the road, barriers, ground and scenery under `root`.
void BuildTrackSurfaces(GameObject* root, const TrackSpline& track, const TrackStyle& style, const TrackVisualParams& p);

// Dresses the already placed pickups, hazards, brake zones and star zones with meshes and volumes.
void DressTrackObjects(GameObject* root, const TrackStyle& style, float roadWidth, float wallOffset);

// Top-down picture of the road for the minimap; `scale` maps metres to pixels, `centre` is the
// world point at the picture's centre.
std::shared_ptr<Texture> RenderMinimap(const TrackSpline& track, float roadWidth, int size, float& scale, Vector3& centre);

}  // namespace apex
