#pragma once
// Navigation meshes built by Recast from road surfaces, queried through Detour.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace apex {

class Scene;

struct NavMeshBuildSettings {
    float cellSize = 0.4f;
    float cellHeight = 0.2f;
    float agentHeight = 1.0f;
    float agentRadius = 0.5f;
    float agentMaxClimb = 0.6f;
    float agentMaxSlope = 40.f;  // degrees
};

// The polygons of a planned path and the end it leads to, kept so that the next plan to the same
// end from a point along them follows them on instead of searching the mesh again.
struct NavCorridor {
    std::vector<uint64_t> polys;
    Vector3 end{};
    uint64_t endPoly = 0;  // 0: nothing kept
    Vector3 endOnMesh{};
    uint64_t startPoly = 0;      // where the last plan started
    const void* mesh = nullptr;  // what it was planned on
};

class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    int polygonCount() const;
    // Nearest point of the mesh within `halfExtents` of `p`; false when none. `hint` keeps the
    // polygon found, to be tried first the next time (an agent asks from nearby every step).
    bool SamplePosition(Vector3 p, Vector3 halfExtents, Vector3& onMesh, uint64_t* hint = nullptr) const;
    // The straight path (corners, starting at the start point) from start to end; at most
    // `maxCorners` of its first corners when given. With `keep`, the plan is kept there and an
    // earlier one to the same end is followed on from wherever start lies along it.
    bool FindPath(Vector3 start, Vector3 end, Vector3 halfExtents, std::vector<Vector3>& corners,
                  NavCorridor* keep = nullptr, int maxCorners = 0) const;

private:
    friend class NavMesh;
    NavMeshData() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class NavMesh {
public:
    // Walkable triangles face up with their corners clockwise seen from above, as every mesh
    // of this engine is wound. Throws std::runtime_error when Recast cannot build.
    static std::shared_ptr<NavMeshData> Build(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                              const NavMeshBuildSettings& settings = {});
    // The Detour tile of Build (a baked file's payload) made live; throws std::runtime_error.
    static std::shared_ptr<NavMeshData> FromTile(const unsigned char* bytes, size_t size);
    // Which colliders are road: those on `layer` or tagged `tag` (-1 / empty: neither). The project
    // says so once at boot; until it does, no scene has road.
    static void SetRoad(int layer, std::string tag);
    // The road surfaces of a scene: colliders on the road layer or with the road tag. Read from the
    // scene's baked file when that matches the road, built (with a log line) when it is missing or
    // stale; once per scene name and road geometry, then served from memory. Null without road.
    static std::shared_ptr<NavMeshData> ForScene(const Scene* scene);
    // The baked file of a scene, under the asset root.
    static std::string BakedPath(const std::string& sceneName);
    // The bytes of a scene's baked file (the same road always gives the same bytes); none without road.
    static std::optional<std::string> Bake(const Scene* scene);
    // Whether the scene's baked file exists and matches its road.
    static bool BakedIsCurrent(const Scene* scene);
    // What the cache holds for a scene name, without building.
    static std::shared_ptr<NavMeshData> Cached(const std::string& sceneName);
    static void ClearCache();
};

// Steers along the navigation mesh: the object's transform is its position; the agent never
// moves it, it only says where to go (desiredVelocity).
class NavMeshAgent : public Component {
    APEX_COMPONENT(NavMeshAgent)
public:
    float radius = 0.5f;
    float speed = 3.5f;
    float angularSpeed = 120.f;
    float height = 2.f;
    int avoidancePriority = 50;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Whether an enabled agent is in the scene.
    static bool AnyIn(const Scene* scene);

    // False (and no path) when there is no mesh or the target is nowhere near it.
    bool SetDestination(Vector3 target);
    void ResetPath();
    Vector3 destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    bool isOnNavMesh() const;
    // Direction along the corridor towards the destination, scaled to `speed`; zero without a path.
    Vector3 desiredVelocity() const;
    Vector3 steeringTarget() const;  // the next corner
    float remainingDistance() const;

private:
    std::shared_ptr<NavMeshData> Mesh() const;
    // `full`: every corner to the destination, not only the next few steering needs.
    void Refresh(bool full) const;

    Vector3 destination_{};
    bool hasPath_ = false;
    mutable std::shared_ptr<NavMeshData> mesh_;
    mutable std::vector<Vector3> corners_;
    mutable Vector3 cachedFrom_{1e30f, 0, 0};
    mutable uint64_t cachedVersion_ = 0;
    mutable bool cacheValid_ = false;
    mutable bool cornersFull_ = false;
    mutable NavCorridor corridor_;
    // The on-mesh answer for the transform's version it was worked out at (0: none).
    mutable uint64_t onMeshVersion_ = 0;
    mutable bool onMesh_ = false;
    mutable uint64_t onMeshPoly_ = 0;
};

}  // namespace apex
