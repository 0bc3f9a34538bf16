#pragma once
// The look and the solid surfaces of a generated track: road with markings, kerbs, run-off,
// barriers, embankments down to the ground, scenery in the track's style, and the looks of
// pickups and hazards (their volumes are in track_triggers).
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "race/track_geometry.h"

namespace apex {

class Texture;

enum class TrackScenery { Buildings, Palms, Rocks, Pines, Stands, Trees };
inline constexpr int kSceneryKinds = 6;
inline constexpr const char* kSceneryNames[kSceneryKinds] = {"buildings", "palms", "rocks", "pines", "stands", "trees"};

template <>
struct FieldTraits<TrackScenery> {
    static void Read(TrackScenery& v, const Json& j, ReadContext& ctx);
    static std::string Show(const TrackScenery& v);
    static void Copy(TrackScenery& d, const TrackScenery& s, const RemapContext&) { d = s; }
    static const char* Name() { return "scenery"; }
};

// A track's look, authored in its scene beside the TrackBuilder. The defaults are the night city.
// Scene fields: "name", "sunColor", "sunIntensity", "sunEuler", "ambient", "ground", "shoulder",
// "barrier", "embankment", "grassGround", "scenery" (buildings, palms, rocks, pines, stands,
// trees), "streetLights".
class TrackStyle : public Component {
    APEX_COMPONENT(TrackStyle)
public:
    std::string name = "city_night";
    Color sunColor{0.55f, 0.6f, 0.85f, 1};
    float sunIntensity = 0.55f;
    Vector3 sunEuler{50, -30, 0};
    Color ambient{0.22f, 0.22f, 0.32f, 1};
    Color ground{0.16f, 0.16f, 0.18f, 1};
    Color shoulder{0.3f, 0.3f, 0.32f, 1};
    Color barrier{0.75f, 0.75f, 0.78f, 1};
    Color embankment{0.2f, 0.2f, 0.22f, 1};
    bool grassGround = false;
    TrackScenery scenery = TrackScenery::Buildings;
    bool streetLights = true;

    void Fields(FieldVisitor& v) override;
};

struct TrackVisualParams {
    float roadWidth = 14.f;
    float wallHeight = 1.2f;
    float wallOffset = 1.5f;
    int salt = 1;
    float startLine = 60.f;  // distance of the first layout's start line (checker strip, gantry)
};

// Builds the road, barriers, ground and scenery under `root`.
void BuildTrackSurfaces(GameObject* root, const TrackSpline& track, const TrackStyle& style,
                        const TrackVisualParams& p);

// Dresses the already placed pickups and hazards and the start-line fire with meshes.
void DressTrackObjects(GameObject* root, const TrackStyle& style, float roadWidth, float wallOffset);

// Top-down picture of the road for the minimap; `scale` maps metres to pixels, `centre` is the
// world point at the picture's centre.
std::shared_ptr<Texture> RenderMinimap(const TrackSpline& track, float roadWidth, int size, float& scale,
                                       Vector3& centre);

}  // namespace apex
