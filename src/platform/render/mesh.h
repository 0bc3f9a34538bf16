#pragma once
// Triangle meshes kept on the CPU (the GL device uploads them when `version()` changes) and the
// procedural builders the cars and tracks are made of.
//
// Scene files describe a mesh as an object in a MeshRenderer's "mesh" field:
//   { "kind": "box",      "size": [x, y, z] }
//   { "kind": "cylinder", "radius": r, "width": w, "segments": n }        axis along X (wheels)
//   { "kind": "extrude",  "profile": [[z, y], ...], "width": w }          side profile, extruded along X
//   { "kind": "road",     "points": [[x, y, z], ...], "width": w, "closed": bool, "uvLength": l,
//                         "offset": o, "segmentLength": s }
//   { "kind": "wall",     "points": [[x, y, z], ...], "height": h, "thickness": t, "closed": bool,
//                         "offset": o, "segmentLength": s }
// "offset" shifts the strip sideways from the spline (metres, + to the right of travel): kerbs and
// barriers share the road's spline that way.
//   { "kind": "plane",    "size": [x, z], "uvScale": [u, v] }               ground, facing up
// Every field but "kind" has a default; unknown kinds and fields are errors.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace apex {

struct Bounds {
    Vector3 min, max;
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
};

class Mesh {
public:
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // one per position
    std::vector<Vector2> uvs;       // one per position
    std::vector<Color> colors;      // empty: white
    std::vector<uint32_t> indices;  // triangles, clockwise seen from the front (left-handed)

    // Call after editing the arrays so the device uploads them again. Versions are unique across
    // meshes, so a cache keyed on one never mistakes a new mesh at a freed address for the old.
    void MarkChanged() { version_ = NextVersion(); }
    uint64_t version() const { return version_; }
    // Cached until the next MarkChanged (or a change in the vertex count).
    Bounds bounds() const;
    size_t triangleCount() const { return indices.size() / 3; }
    // Appends another mesh, moved by `offset` (builders combine parts this way).
    void Append(const Mesh& other, Vector3 offset = {});
    std::string description;  // how it was built, shown by `get`

    // Backend bookkeeping; game code never touches these.
    mutable uint32_t gpuHandle = 0;
    mutable uint64_t gpuVersion = 0;
    static inline void (*gpuRelease)(uint32_t handle) = nullptr;

    Mesh();
    ~Mesh();
    Mesh(const Mesh&);
    Mesh& operator=(const Mesh&);

private:
    static uint64_t NextVersion();
    uint64_t version_ = NextVersion();
    mutable Bounds bounds_;
    mutable uint64_t boundsVersion_ = 0;
    mutable size_t boundsCount_ = 0;
};

// Catmull-Rom spline through control points; sampled by arc length for even road segments.
class Spline {
public:
    explicit Spline(std::vector<Vector3> points, bool closed);
    float length() const { return length_; }
    Vector3 PointAt(float distance) const;    // position at arc length `distance`
    Vector3 TangentAt(float distance) const;  // unit direction of travel
    bool closed() const { return closed_; }

private:
    Vector3 Eval(float t) const;  // t in control-point segments
    std::vector<Vector3> points_;
    bool closed_;
    std::vector<float> tableT_, tableS_;  // parameter -> arc length
    float length_ = 0;
};

namespace MeshBuilder {
// Low-level writing for builders elsewhere: a vertex, and a triangle wound so that its front
// faces `outward` (clockwise seen from the front; up-facing road triangles are walkable).
uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv);
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vector3 outward);
std::shared_ptr<Mesh> Box(Vector3 size);
std::shared_ptr<Mesh> Cylinder(float radius, float width, int segments);
// `profile` is a closed outline in the car's side view (z forward, y up); it is capped on both
// sides and extruded `width` across X, centred.
std::shared_ptr<Mesh> ExtrudeProfile(const std::vector<Vector2>& profile, float width);
// A flat ribbon along the spline; u runs across (0..1), v along the road, one unit per `uvLength` metres.
std::shared_ptr<Mesh> RoadRibbon(const Spline& spline, float width, float uvLength = 10.f, float segmentLength = 2.f,
                                 float offset = 0.f);
// A wall along the spline: both faces and the top.
std::shared_ptr<Mesh> Wall(const Spline& spline, float height, float thickness, float segmentLength = 2.f,
                           float offset = 0.f);
std::shared_ptr<Mesh> Plane(Vector2 size, Vector2 uvScale = {1, 1});
// Builds a mesh from its scene description (see the top of this file); throws FieldError.
std::shared_ptr<Mesh> FromJson(const Json& j);
}  // namespace MeshBuilder

template <>
struct FieldTraits<std::shared_ptr<Mesh>> {
    static void Read(std::shared_ptr<Mesh>& v, const Json& j, ReadContext& ctx);
    static std::string Show(const std::shared_ptr<Mesh>& v);
    // Geometry is never edited per copy, so copies share it.
    static void Copy(std::shared_ptr<Mesh>& d, const std::shared_ptr<Mesh>& s, const RemapContext&) { d = s; }
    static const char* Name() { return "mesh"; }
};

}  // namespace apex
