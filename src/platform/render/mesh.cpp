/*
 * Builds triangle meshes procedurally, from direct builder calls or from JSON descriptions, and
 * keeps the version numbers that tell caches when geometry has changed. A description is checked
 * for its kind and fields first, then handed to one builder; the road and wall builders also turn
 * its points into a spline sampled by distance. The builders write vertices and triangles through
 * the same two helpers, which return indices and settle winding from an outward direction.
 * Normals, UVs and positions grow in step, while an empty colour array stands for white.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/json_private.h"

namespace apex {

// Counting starts at 1, so the 0 in a new mesh's boundsVersion_ and gpuVersion can't match a real
// version. The counter is shared by the whole process and atomic, so two meshes get different
// numbers even when built on different threads.
uint64_t Mesh::NextVersion() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

Mesh::Mesh() = default;
// The release hook is a plain function pointer that may be unset, and handle 0 means nothing was
// uploaded; both are tested before the call.
Mesh::~Mesh() {
    if (gpuHandle && gpuRelease) gpuRelease(gpuHandle);
}
// gpuHandle and gpuVersion are left out on purpose: two meshes holding one handle would release it
// twice. The copy takes a new version from the member initialiser and starts with an empty bounds
// cache.
Mesh::Mesh(const Mesh& o)
    : positions(o.positions),
      normals(o.normals),
      uvs(o.uvs),
      colors(o.colors),
      indices(o.indices),
      description(o.description) {}
// The target keeps its own GPU handle and takes a new version, which marks both the uploaded data
// and the cached bounds as stale. Self-assignment changes nothing, so it doesn't force another
// upload.
Mesh& Mesh::operator=(const Mesh& o) {
    if (this != &o) {
        positions = o.positions;
        normals = o.normals;
        uvs = o.uvs;
        colors = o.colors;
        indices = o.indices;
        description = o.description;
        version_ = NextVersion();
    }
    return *this;
}

Bounds Mesh::bounds() const {
    if (positions.empty()) return {};
    // The count check catches vertices added through AddVertex, which leaves the version alone.
    // Moving existing vertices without changing their number goes unnoticed until MarkChanged is
    // called.
    if (boundsVersion_ == version_ && boundsCount_ == positions.size()) return bounds_;
    // Starting from the first point rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    Bounds b{positions[0], positions[0]};
    for (const Vector3& p : positions)
        for (int i = 0; i < 3; ++i) {
            b.min[i] = std::min(b.min[i], p[i]);
            b.max[i] = std::max(b.max[i], p[i]);
        }
    bounds_ = b;
    boundsVersion_ = version_;
    boundsCount_ = positions.size();
    return b;
}

void Mesh::Append(const Mesh& o, Vector3 offset) {
    // Taken before any position is added, because the appended indices are shifted by it: with 4
    // vertices already here, index 2 of the other mesh becomes 6.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const bool hadColors = !colors.empty() || !o.colors.empty();
    // Once either mesh has colours, the array needs one entry per vertex. Appending 3 coloured
    // vertices to 4 plain ones first writes 4 whites, so the new colours land at 4 to 6.
    if (hadColors && colors.size() < positions.size()) colors.resize(positions.size(), Color::white());
    for (const Vector3& p : o.positions) positions.push_back(p + offset);
    normals.insert(normals.end(), o.normals.begin(), o.normals.end());
    uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
    if (hadColors) {
        // The positions have already grown here, so the resize covers the appended vertices too.
        if (o.colors.empty())
            colors.resize(positions.size(), Color::white());
        else
            colors.insert(colors.end(), o.colors.begin(), o.colors.end());
    }
    for (uint32_t i : o.indices) indices.push_back(base + i);
    version_ = NextVersion();
}

namespace MeshBuilder {
uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv);
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vector3 outward);
}  // namespace MeshBuilder

namespace {
using MeshBuilder::AddVertex;
void AddTri(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    MeshBuilder::AddTriangle(m, a, b, c, outward);
}
// Quad around `c` spanned by half-axes u (right on the face) and v (up on the face).
void AddQuad(Mesh& m, Vector3 c, Vector3 u, Vector3 v, Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1}) {
    // The normal comes from v x u, so the order of the half-axes decides which way the quad faces:
    // u = +X and v = +Y give -Z, towards a viewer looking along +Z.
    Vector3 n = Vector3::Cross(v, u).normalized();
    uint32_t p0 = AddVertex(m, c - u - v, n, {uvMin.x, uvMin.y});
    uint32_t p1 = AddVertex(m, c - u + v, n, {uvMin.x, uvMax.y});
    uint32_t p2 = AddVertex(m, c + u + v, n, {uvMax.x, uvMax.y});
    uint32_t p3 = AddVertex(m, c + u - v, n, {uvMax.x, uvMin.y});
    // The two triangles share the diagonal p0-p2.
    AddTri(m, p0, p1, p2, n);
    AddTri(m, p0, p2, p3, n);
}

// Shoelace formula: positive for a counter-clockwise outline, negative for a clockwise one. The
// square (0,0), (1,0), (1,1), (0,1) sums to 2 and returns 1.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 &q = p[i], &r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return a * 0.5f;
}
// Twice the signed area of triangle abc: positive when c lies to the left of the line from a to b,
// zero when the three are in line.
float Cross2(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
// Expects a, b, c counter-clockwise. Points on an edge count as inside, so an ear that another
// vertex merely touches is not clipped.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    float d1 = Cross2(a, b, p), d2 = Cross2(b, c, p), d3 = Cross2(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}
// Ear clipping of a simple polygon given counter-clockwise; returns index triples.
std::vector<uint32_t> Triangulate(const std::vector<Vector2>& poly) {
    // idx lists the corners still in the outline. Clipping removes entries from it and never from
    // poly, so the triples keep referring to the caller's numbering.
    std::vector<uint32_t> out, idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint32_t>(i);
    size_t guard = 0;
    // A pass either clips one corner or leaves the loop, so a polygon of n points needs at most n
    // - 3 passes; the guard is only an upper bound.
    while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
            // Zero is refused along with negative values, because a corner in line with its
            // neighbours would yield a triangle without area.
            if (Cross2(poly[a], poly[b], poly[c]) <= 0) continue;  // reflex corner
            bool inside = false;
            for (uint32_t k : idx)
                if (k != a && k != b && k != c && InTriangle(poly[k], poly[a], poly[b], poly[c])) {
                    inside = true;
                    break;
                }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            // Erasing changes the neighbours of the corners around it, so the scan starts again
            // from the first entry.
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate outline: keep what we have
    }
    // The last three corners form the final triangle: 5 points give 2 clipped ears plus this one.
    // After an early stop more than three remain and nothing is added.
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}
}  // namespace

// ---- Spline ----

Spline::Spline(std::vector<Vector3> points, bool closed) : points_(std::move(points)), closed_(closed) {
    // Eval needs at least one segment. The zero length set here is what RoadRibbon and Wall test
    // before they sample.
    if (points_.size() < 2) {
        length_ = 0;
        return;
    }
    // A closed spline has one more segment, from the last point back to the first: 4 points give 4
    // segments closed and 3 open.
    const int segs = static_cast<int>(closed_ ? points_.size() : points_.size() - 1);
    // Each segment is measured as 16 straight chords, so the length is a close approximation,
    // slightly short on curves.
    const int per = 16;
    Vector3 prev = Eval(0);
    // The tables pair a parameter with the distance reached there. Distances never decrease, which
    // the binary search in PointAt relies on.
    tableT_.push_back(0);
    tableS_.push_back(0);
    for (int i = 1; i <= segs * per; ++i) {
        float t = static_cast<float>(i) / per;
        Vector3 p = Eval(t);
        length_ += Vector3::Distance(prev, p);
        tableT_.push_back(t);
        tableS_.push_back(length_);
        prev = p;
    }
}

Vector3 Spline::Eval(float t) const {
    const int n = static_cast<int>(points_.size());
    const int segs = closed_ ? n : n - 1;
    // The clamp makes the end of the range belong to the last segment: with 5 open points, t = 4
    // gives segment 3 and f = 1, which is the last point.
    int seg = std::clamp(static_cast<int>(std::floor(t)), 0, segs - 1);
    float f = t - static_cast<float>(seg);
    // Supplies the neighbours outside the segment. A closed spline wraps, so index -1 of 4 points
    // becomes 3; an open one repeats its end point.
    auto at = [&](int i) {
        if (closed_) return points_[((i % n) + n) % n];
        return points_[std::clamp(i, 0, n - 1)];
    };
    Vector3 p0 = at(seg - 1), p1 = at(seg), p2 = at(seg + 1), p3 = at(seg + 2);
    float f2 = f * f, f3 = f2 * f;
    // At f = 0 this reduces to p1 and at f = 1 to p2, so the curve passes through the control
    // points; p0 and p3 only shape it in between.
    return (p1 * 2.f + (p2 - p0) * f + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * f2 +
            (p1 * 3.f - p0 - p2 * 3.f + p3) * f3) *
           0.5f;
}

Vector3 Spline::PointAt(float s) const {
    if (points_.empty()) return {};
    if (points_.size() < 2 || length_ <= 0) return points_[0];
    // Distances beyond either end continue around a closed spline, which TangentAt needs at the
    // seam; on an open one they stop at the end.
    if (closed_) s = Mathf::Repeat(s, length_);
    s = std::clamp(s, 0.f, length_);
    // Finds the first entry at or past s, then interpolates the parameter from the entry before
    // it. With distances 0, 1.0, 2.2 and s = 1.6, hi is 2 and f is 0.5, halfway between t = 1/16
    // and 2/16.
    size_t hi = static_cast<size_t>(std::lower_bound(tableS_.begin(), tableS_.end(), s) - tableS_.begin());
    if (hi == 0) return Eval(0);
    if (hi >= tableS_.size()) return Eval(tableT_.back());
    float s0 = tableS_[hi - 1], s1 = tableS_[hi];
    float f = s1 > s0 ? (s - s0) / (s1 - s0) : 0;
    return Eval(tableT_[hi - 1] + (tableT_[hi] - tableT_[hi - 1]) * f);
}

Vector3 Spline::TangentAt(float s) const {
    // The direction is taken between two points e before and after s. e is at least 0.01 and grows
    // with the spline: a length of 500 gives 0.05.
    const float e = std::max(0.01f, length_ * 1e-4f);
    float a = s - e, b = s + e;
    // At the ends of an open spline the difference becomes one-sided.
    if (!closed_) {
        a = std::max(0.f, a);
        b = std::min(length_, b);
    }
    Vector3 d = PointAt(b) - PointAt(a);
    // Coincident samples have no direction, so forward is returned instead of normalising a zero
    // vector.
    return d.sqrMagnitude() > 0 ? d.normalized() : Vector3::forward();
}

// ---- Builders ----

namespace MeshBuilder {

// Grows the three per-vertex arrays together but neither touches colours nor the version; after
// editing a mesh that is already in use, call MarkChanged.
uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    // Swapping b and c reverses the winding when the triangle's own normal points against
    // `outward`, so callers may give corners in either order. A triangle without area keeps the
    // order given.
    Vector3 n = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

std::shared_ptr<Mesh> Box(Vector3 size) {
    auto m = std::make_shared<Mesh>();
    Vector3 h = size * 0.5f;
    const Vector3 X{h.x, 0, 0}, Y{0, h.y, 0}, Z{0, 0, h.z};
    // Every face gets its own four vertices, 24 in all, because a shared corner could hold only
    // one normal. Each u, v pair is chosen so that v x u points out of the box.
    AddQuad(*m, -Z, X, Y);   // back (-Z)
    AddQuad(*m, Z, -X, Y);   // front (+Z)
    AddQuad(*m, X, Z, Y);    // right
    AddQuad(*m, -X, -Z, Y);  // left
    AddQuad(*m, Y, X, Z);    // top
    AddQuad(*m, -Y, X, -Z);  // bottom
    m->description = "box " + ToString(size);
    return m;
}

std::shared_ptr<Mesh> Cylinder(float radius, float width, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    const float hx = width * 0.5f;
    std::vector<uint32_t> l, r;
    // The loop includes `segments` itself: the first and last pairs share a position but have u =
    // 0 and u = 1, so the texture closes without running backwards over the last strip.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        Vector3 n{0, std::cos(a), std::sin(a)};
        float u = static_cast<float>(i) / static_cast<float>(segments);
        l.push_back(AddVertex(*m, Vector3{-hx, 0, 0} + n * radius, n, {u, 0}));
        r.push_back(AddVertex(*m, Vector3{hx, 0, 0} + n * radius, n, {u, 1}));
    }
    for (int i = 0; i < segments; ++i) {
        // Only the winding uses this direction; shading uses the radial vertex normals, which make
        // the side look round.
        Vector3 out = (m->normals[l[i]] + m->normals[l[i + 1]]).normalized();
        AddTri(*m, l[i], r[i], r[i + 1], out);
        AddTri(*m, l[i], r[i + 1], l[i + 1], out);
    }
    // The caps need vertices of their own, since their normals point along X rather than outwards
    // from the axis.
    for (int side = -1; side <= 1; side += 2) {
        Vector3 n{static_cast<float>(side), 0, 0};
        uint32_t c = AddVertex(*m, n * hx, n, {0.5f, 0.5f});
        std::vector<uint32_t> ring;
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
            ring.push_back(AddVertex(*m, Vector3{side * hx, std::cos(a) * radius, std::sin(a) * radius}, n,
                                     {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}));
        }
        // Both caps list the ring in the same order, and AddTri turns the triangles of one of
        // them.
        for (int i = 0; i < segments; ++i) AddTri(*m, c, ring[i], ring[i + 1], n);
    }
    m->description = "cylinder r=" + ShowFloat(radius) + " w=" + ShowFloat(width);
    return m;
}

std::shared_ptr<Mesh> ExtrudeProfile(const std::vector<Vector2>& profileIn, float width) {
    auto m = std::make_shared<Mesh>();
    if (profileIn.size() < 3) return m;
    std::vector<Vector2> prof = profileIn;  // (z, y)
    // Both the outward normals below and Triangulate depend on a counter-clockwise outline, so a
    // clockwise one is reversed first.
    if (SignedArea(prof) < 0) std::reverse(prof.begin(), prof.end());
    const float hx = width * 0.5f;
    const size_t n = prof.size();
    // Sides: flat-shaded bands, one per outline edge.
    float run = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = prof[i], b = prof[(i + 1) % n];
        Vector2 d = b - a;
        float len = d.magnitude();
        // A repeated point makes an edge with no direction, and so no normal.
        if (len <= 0) continue;
        // Outline is counter-clockwise in (z, y), so the outside is to the right of travel.
        Vector3 out = Vector3{0, -d.x, d.y}.normalized();
        // Edges don't share vertices, which keeps the creases sharp. `run` carries the length
        // covered so far into v, so the texture keeps its scale along short and long edges alike.
        uint32_t v0 = AddVertex(*m, {-hx, a.y, a.x}, out, {0, run});
        uint32_t v1 = AddVertex(*m, {hx, a.y, a.x}, out, {1, run});
        uint32_t v2 = AddVertex(*m, {hx, b.y, b.x}, out, {1, run + len});
        uint32_t v3 = AddVertex(*m, {-hx, b.y, b.x}, out, {0, run + len});
        AddTri(*m, v0, v1, v2, out);
        AddTri(*m, v0, v2, v3, out);
        run += len;
    }
    // Caps.
    std::vector<uint32_t> tris = Triangulate(prof);
    // The cap UVs map the outline's bounding box to 0..1, and an axis without extent gets 0.
    Bounds b2{{0, prof[0].y, prof[0].x}, {0, prof[0].y, prof[0].x}};
    for (auto& p : prof) {
        b2.min.y = std::min(b2.min.y, p.y), b2.max.y = std::max(b2.max.y, p.y);
        b2.min.z = std::min(b2.min.z, p.x), b2.max.z = std::max(b2.max.z, p.x);
    }
    Vector3 sz = b2.size();
    for (int side = -1; side <= 1; side += 2) {
        Vector3 nrm{static_cast<float>(side), 0, 0};
        // Triangulate numbers points within the outline, so each cap adds its own start. A 5-point
        // profile without repeated points has 20 side vertices, putting the caps at 20 and 25.
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (auto& p : prof)
            AddVertex(*m, {side * hx, p.y, p.x}, nrm,
                      {sz.z > 0 ? (p.x - b2.min.z) / sz.z : 0, sz.y > 0 ? (p.y - b2.min.y) / sz.y : 0});
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            AddTri(*m, base + tris[t], base + tris[t + 1], base + tris[t + 2], nrm);
    }
    m->description = "extrude " + std::to_string(n) + " points w=" + ShowFloat(width);
    return m;
}

namespace {
// Arc-length stations along a spline, ending exactly at its length.
std::vector<float> Stations(const Spline& s, float step) {
    std::vector<float> out;
    // The lower limit keeps a tiny or negative step from producing an enormous or invalid count.
    step = std::max(0.05f, step);
    // Rounding up keeps the spacing at or below the step: a length of 10 with step 3 gives 4
    // intervals of 2.5, hence 5 stations.
    int count = std::max(1, static_cast<int>(std::ceil(s.length() / step)));
    for (int i = 0; i <= count; ++i) out.push_back(s.length() * static_cast<float>(i) / static_cast<float>(count));
    return out;
}
Vector3 RightOf(Vector3 tangent) {
    // up x tangent is horizontal, so strips don't bank sideways. For a vertical tangent the
    // product vanishes and world right stands in.
    Vector3 r = Vector3::Cross(Vector3::up(), tangent);
    return r.sqrMagnitude() > 1e-8f ? r.normalized() : Vector3::right();
}
}  // namespace

std::shared_ptr<Mesh> RoadRibbon(const Spline& spline, float width, float uvLength, float segmentLength, float offset) {
    auto m = std::make_shared<Mesh>();
    if (spline.length() <= 0) return m;
    const float hw = width * 0.5f;
    uvLength = uvLength > 0 ? uvLength : 10.f;
    uint32_t prevL = 0, prevR = 0;
    bool first = true;
    for (float s : Stations(spline, segmentLength)) {
        // The offset moves the strip sideways, but s is still measured on the spline itself, so a
        // kerb and its road get matching v values at the same station.
        Vector3 t = spline.TangentAt(s), r = RightOf(t), p = spline.PointAt(s) + r * offset;
        Vector3 n = Vector3::Cross(t, r).normalized();
        uint32_t l = AddVertex(*m, p - r * hw, n, {0, s / uvLength});
        uint32_t rr = AddVertex(*m, p + r * hw, n, {1, s / uvLength});
        // The first station has no predecessor to join. A closed road gets separate vertices at
        // distance 0 and at full length, so v runs on to the end instead of jumping back.
        if (!first) {
            AddTri(*m, prevL, l, rr, n);
            AddTri(*m, prevL, rr, prevR, n);
        }
        prevL = l, prevR = rr, first = false;
    }
    m->description = "road " + ShowFloat(spline.length()) + " m w=" + ShowFloat(width);
    return m;
}

std::shared_ptr<Mesh> Wall(const Spline& spline, float height, float thickness, float segmentLength, float offset) {
    auto m = std::make_shared<Mesh>();
    if (spline.length() <= 0) return m;
    const float ht = thickness * 0.5f;
    // Vertices go in pairs, one pair per face: 0 and 1 for the left side, 2 and 3 for the right, 4
    // and 5 for the top. They are not shared because the faces have different normals.
    struct Ring {
        uint32_t v[6];
    };
    bool first = true;
    Ring prev{};
    for (float s : Stations(spline, segmentLength)) {
        // The wall rises along world Y from the spline's height, even where the spline slopes.
        Vector3 t = spline.TangentAt(s), r = RightOf(t), p = spline.PointAt(s) + r * offset, up{0, height, 0};
        // UVs are plain distances along and up the wall, not scaled to 0..1.
        Vector2 uv0{s, 0}, uv1{s, height};
        Ring ring{{AddVertex(*m, p - r * ht, -r, uv0), AddVertex(*m, p - r * ht + up, -r, uv1),
                   AddVertex(*m, p + r * ht, r, uv0), AddVertex(*m, p + r * ht + up, r, uv1),
                   AddVertex(*m, p - r * ht + up, Vector3::up(), {s, 0}),
                   AddVertex(*m, p + r * ht + up, Vector3::up(), {s, thickness})}};
        if (!first) {
            for (int face = 0; face < 3; ++face) {
                uint32_t a = prev.v[face * 2], b = prev.v[face * 2 + 1], c = ring.v[face * 2 + 1], d = ring.v[face * 2];
                // The vertices of a face at one station share a normal, so the first one serves to
                // orient both triangles.
                Vector3 out = m->normals[a];
                AddTri(*m, a, b, c, out);
                AddTri(*m, a, c, d, out);
            }
        }
        prev = ring, first = false;
    }
    m->description = "wall " + ShowFloat(spline.length()) + " m h=" + ShowFloat(height);
    return m;
}

std::shared_ptr<Mesh> Plane(Vector2 size, Vector2 uvScale) {
    auto m = std::make_shared<Mesh>();
    // u along X and v along Z give an upward normal. uvScale becomes the far corner's UV, so {4,
    // 4} spans four texture units each way.
    AddQuad(*m, {}, {size.x * 0.5f, 0, 0}, {0, 0, size.y * 0.5f}, {0, 0}, uvScale);
    m->description = "plane " + ShowFloat(size.x) + "x" + ShowFloat(size.y);
    return m;
}

namespace {
float Num(const JsonNode& j, const char* key, float def) {
    // Only a missing key takes the default; a value of the wrong type, null included, throws with
    // the key's name. Int, Bool and Vec follow the same rule.
    auto it = j.find(key);
    if (it == j.end()) return def;
    if (!it->is_number()) throw FieldError(std::string("\"") + key + "\": expected a number, got " + it->type_name());
    return it->get<float>();
}
int Int(const JsonNode& j, const char* key, int def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    // Stricter than Num: 24 is accepted, 24.0 is not.
    if (!it->is_number_integer()) throw FieldError(std::string("\"") + key + "\": expected an integer");
    return it->get<int>();
}
bool Bool(const JsonNode& j, const char* key, bool def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    if (!it->is_boolean()) throw FieldError(std::string("\"") + key + "\": expected true or false");
    return it->get<bool>();
}
template <class V, int N>
V Vec(const JsonNode& j, const char* key, V def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    V v = def;
    // Components are written through a pointer to x, so V must hold N consecutive floats beginning
    // there.
    float* f = &v.x;
    if (!it->is_array() || it->size() != N)
        throw FieldError(std::string("\"") + key + "\": expected " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) throw FieldError(std::string("\"") + key + "\": expected numbers");
        f[i] = (*it)[i].get<float>();
    }
    return v;
}
template <class V, int N>
std::vector<V> VecList(const JsonNode& j, const char* key, size_t minCount) {
    auto it = j.find(key);
    // Unlike the scalar readers this one has no default: a missing list is an error.
    if (it == j.end() || !it->is_array()) throw FieldError(std::string("\"") + key + "\": expected an array of points");
    std::vector<V> out;
    for (size_t i = 0; i < it->size(); ++i) {
        // Wrapping the element in a small object lets Vec check it. Its message would name the
        // helper key "p", so the catch replaces it with the real key and index, such as
        // "points"[2].
        JsonNode wrap = {{"p", (*it)[i]}};
        try {
            out.push_back(Vec<V, N>(wrap, "p", V{}));
        } catch (const FieldError&) {
            throw FieldError(std::string("\"") + key + "\"[" + std::to_string(i) + "]: expected " + std::to_string(N) +
                             " numbers");
        }
    }
    if (out.size() < minCount)
        throw FieldError(std::string("\"") + key + "\": needs at least " + std::to_string(minCount) + " points");
    return out;
}
float Positive(float v, const char* key) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(v > 0)) throw FieldError(std::string("\"") + key + "\" must be greater than 0");
    return v;
}
}  // namespace

std::shared_ptr<Mesh> FromJson(const Json& in) {
    const JsonNode& j = *in;
    if (!j.is_object()) throw FieldError(std::string("expected a mesh object {\"kind\": ...}, got ") + j.type_name());
    auto k = j.find("kind");
    if (k == j.end() || !k->is_string())
        throw FieldError("mesh needs \"kind\": box, cylinder, extrude, road, wall or plane");
    const std::string kind = k->get<std::string>();
    // Lists the fields each kind accepts, so a misspelt one is reported instead of quietly falling
    // back to its default. A new kind needs an entry here and a branch below.
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"box", {"size"}},
        {"cylinder", {"radius", "width", "segments"}},
        {"extrude", {"profile", "width"}},
        {"road", {"points", "width", "closed", "uvLength", "segmentLength", "offset"}},
        {"wall", {"points", "height", "thickness", "closed", "segmentLength", "offset"}},
        {"plane", {"size", "uvScale"}},
    };
    auto a = allowed.find(kind);
    if (a == allowed.end())
        throw FieldError("unknown mesh kind \"" + kind + "\" (box, cylinder, extrude, road, wall, plane)");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "kind" && !a->second.count(it.key()))
            throw FieldError("mesh kind \"" + kind + "\" has no field \"" + it.key() + "\"");
    if (kind == "box") {
        Vector3 s = Vec<Vector3, 3>(j, "size", {1, 1, 1});
        // Tested here because Box itself takes whatever size it is given.
        if (!(s.x > 0 && s.y > 0 && s.z > 0)) throw FieldError("\"size\" must be positive on every axis");
        return Box(s);
    }
    if (kind == "cylinder")
        return Cylinder(Positive(Num(j, "radius", 0.35f), "radius"), Positive(Num(j, "width", 0.25f), "width"),
                        std::clamp(Int(j, "segments", 24), 3, 256));
    if (kind == "extrude")
        return ExtrudeProfile(VecList<Vector2, 2>(j, "profile", 3), Positive(Num(j, "width", 1.8f), "width"));
    if (kind == "road") {
        Spline s(VecList<Vector3, 3>(j, "points", 2), Bool(j, "closed", false));
        return RoadRibbon(s, Positive(Num(j, "width", 12), "width"), Positive(Num(j, "uvLength", 10), "uvLength"),
                          Positive(Num(j, "segmentLength", 2), "segmentLength"), Num(j, "offset", 0));
    }
    if (kind == "wall") {
        Spline s(VecList<Vector3, 3>(j, "points", 2), Bool(j, "closed", false));
        return Wall(s, Positive(Num(j, "height", 1), "height"), Positive(Num(j, "thickness", 0.3f), "thickness"),
                    Positive(Num(j, "segmentLength", 2), "segmentLength"), Num(j, "offset", 0));
    }
    // Only "plane" is left at this point, since unknown kinds have already thrown.
    Vector2 size = Vec<Vector2, 2>(j, "size", {10, 10});
    if (!(size.x > 0 && size.y > 0)) throw FieldError("\"size\" must be positive");
    return Plane(size, Vec<Vector2, 2>(j, "uvScale", {1, 1}));
}

}  // namespace MeshBuilder

void FieldTraits<std::shared_ptr<Mesh>>::Read(std::shared_ptr<Mesh>& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (j.is_null()) {
        v.reset();
        return;
    }
    // The assignment happens after FromJson returns, so a description that throws leaves the
    // previous mesh in place.
    v = MeshBuilder::FromJson(j);
}
std::string FieldTraits<std::shared_ptr<Mesh>>::Show(const std::shared_ptr<Mesh>& v) {
    if (!v) return "null";
    // The vertex count stands in for meshes without a description, such as the empty one
    // RoadRibbon returns for a spline of zero length.
    return v->description.empty() ? std::to_string(v->positions.size()) + " vertices" : v->description;
}

}  // namespace apex
