/*
 * Turns a track spline, a style and a few measures into what the player sees of a track, plus the
 * colliders of its surfaces. BuildTrackSurfaces sweeps cross-sections along the spline's samples;
 * road, kerbs, run-off and walls are each built twice, cut into pieces for drawing and whole for
 * collision. Scenery is gathered into one mesh per material and piece, then drawn through the same
 * piece renderer. DressTrackObjects gives looks to objects that already stand under the root, and
 * RenderMinimap paints the samples into a texture. Swept meshes hold positions in the spline's own
 * space, so their objects keep the default transform.
 */
#include "race/track_visuals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/tags.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace apex {
namespace {

GameObject* NewChild(GameObject* parent, const std::string& name, const char* tag = nullptr,
                     int layer = Layers::kDefault) {
    // A child of the same name goes first, so building twice under one parent replaces the old
    // object instead of doubling it. Pointers to the old child are dead after this.
    if (GameObject* old = parent->Find(name)) DestroyImmediate(old);
    auto g = std::make_unique<GameObject>(name);
    if (tag) g->tag = tag;
    g->layer = layer;
    return parent->AdoptChild(std::move(g));
}

// The colour is set with or without a texture; textured callers mostly pass white so that the
// picture keeps its own colours.
std::shared_ptr<Material> Lit(Color c, std::shared_ptr<Texture> tex = nullptr) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor("_DiffuseColor", c);
    if (tex) m->SetTexture("_MainTex", std::move(tex));
    return m;
}
std::shared_ptr<Material> Glow(Color c) {
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor("_DiffuseColor", c);
    return m;
}

void Show(GameObject* g, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, bool shadows = true) {
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterial = std::move(mat);
    r->castShadows = shadows;
}

// The collider wants signed indices, so they are copied; the mesh itself is left untouched and can
// still be drawn.
void Solid(GameObject* g, const Mesh& mesh) {
    std::vector<int> tris(mesh.indices.begin(), mesh.indices.end());
    g->AddComponent<MeshCollider>()->SetMesh(mesh.positions, std::move(tris));
}

constexpr auto Vtx = MeshBuilder::AddVertex;
constexpr auto Tri = MeshBuilder::AddTriangle;
// Corners must run around the rim, because the two triangles share the diagonal from a to c. One
// normal on all four vertices keeps the face flat shaded.
void Quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 ua = {0, 0}, Vector2 ub = {1, 0},
          Vector2 uc = {1, 1}, Vector2 ud = {0, 1}) {
    uint32_t i0 = Vtx(m, a, n, ua), i1 = Vtx(m, b, n, ub), i2 = Vtx(m, c, n, uc), i3 = Vtx(m, d, n, ud);
    Tri(m, i0, i1, i2, n);
    Tri(m, i0, i2, i3, n);
}

// The loop in pieces of about kPieceMetres, each drawn by its own renderer with its own bounds,
// so the camera and the shadow pass skip the pieces they cannot see.
constexpr float kPieceMetres = 100.f;
// Cuts the loop by sample index, not by distance. With 95 samples on 1000 m, per is 9.5 rounded to
// 10 and count is 10; the last piece holds only samples 90 to 94.
struct Pieces {
    size_t samples, per, count;
    explicit Pieces(const TrackSpline& t) : samples(t.samples().size()) {
        // At least one sample per piece: on a sparsely sampled loop the rounding could give 0, and
        // the next line divides by it.
        per = std::max<size_t>(1, static_cast<size_t>(std::lround(kPieceMetres * samples / t.length())));
        count = (samples + per - 1) / per;
    }
    size_t Begin(size_t c) const { return c * per; }
    // Exclusive, and equal to the next piece's Begin. The mesh builders add a cross-section at
    // this index too, which is what closes the seam between neighbours.
    size_t End(size_t c) const { return std::min(samples, (c + 1) * per); }
    // The piece a distance along the loop falls in.
    size_t At(float d, float length) const {
        // fmod keeps the sign of d, so -10 on a 1000 m loop stays -10 and the next line turns it
        // into 990.
        float w = std::fmod(d, length);
        if (w < 0) w += length;
        // Goes by the share of the lap, so it matches Begin and End as far as the samples are
        // evenly spaced. Rounding can bring w up to the full length, which would give an index one
        // past the end; the min holds it in the last piece.
        return std::min(count - 1, static_cast<size_t>(w / length * samples) / per);
    }
};

// One child renderer per piece under `g` (named by its number), sharing one material; the
// collider stays whole on `g`. `build(first, last, step)` makes a piece from every step-th sample;
// far away a piece draws from every kFarStep-th (under a pixel of difference there).
constexpr size_t kFarStep = 4;
constexpr float kFarMetres = 250.f;
template <class Build>
void ShowPieces(GameObject* g, const Pieces& pieces, Build&& build, const std::shared_ptr<Material>& mat,
                bool shadows = true) {
    for (size_t c = 0; c < pieces.count; ++c) {
        std::shared_ptr<Mesh> mesh = build(pieces.Begin(c), pieces.End(c), size_t{1});
        // A piece with nothing in it gets no child, so the numbers used as names can have gaps.
        if (!mesh || mesh->positions.empty()) continue;
        auto child = std::make_unique<GameObject>(std::to_string(c));
        // Pieces take over the layer of `g`, so it must be set before this call. The tag is not
        // passed on.
        child->layer = g->layer;
        GameObject* piece = g->AdoptChild(std::move(child));
        Show(piece, std::move(mesh), mat, shadows);
        // Under eight samples a far form would save next to nothing, so the piece keeps its full
        // mesh at every distance.
        if (pieces.End(c) - pieces.Begin(c) < 2 * kFarStep) continue;
        auto* r = piece->GetComponent<MeshRenderer>();
        r->farMesh = build(pieces.Begin(c), pieces.End(c), kFarStep);  // null: no lighter form
        r->farDistance = r->farMesh ? kFarMetres : 0.f;
    }
}

// A surface between two sideways offsets along samples [k0, k1) of the loop (the whole loop by
// default). `liftA`/`liftB` raise each edge along the road normal; `dropB` lowers the outer edge
// to an absolute height when set.
struct Edge {
    // Metres along the frame's right vector from the centre line; negative is the left side.
    float lateral;
    float lift;
};
// Every `step`-th sample of [k0, k1], and k1 itself, so pieces built at any step still meet.
std::vector<size_t> Stations(size_t k0, size_t k1, size_t step) {
    // Stations(0, 10, 4) gives 0, 4, 8, 10. An empty range gives only k1, a single cross-section
    // from which no triangle is made.
    std::vector<size_t> ks;
    // A step of 0 would never reach k1, hence the lower bound of 1.
    for (size_t k = k0; k < k1; k += std::max<size_t>(1, step)) ks.push_back(k);
    ks.push_back(k1);
    return ks;
}

std::shared_ptr<Mesh> Strip(const TrackSpline& t, Edge a, Edge b, float uA, float uB, float metresPerV,
                            const float* dropTo = nullptr, size_t k0 = 0, size_t k1 = SIZE_MAX, size_t step = 1) {
    auto m = std::make_shared<Mesh>();
    const auto& s = t.samples();
    const size_t n = s.size();
    // Callers pass SIZE_MAX for the whole loop; here it becomes the number of samples.
    k1 = std::min(k1, n);
    std::vector<uint32_t> ia, ib;
    for (size_t k : Stations(k0, k1, step)) {
        // Station n is sample 0 again, which closes the loop.
        const TrackFrame& f = s[k % n];
        // Sample 0 has distance 0, so at the closing station the lap length is used instead. On a
        // 1200 m loop with 12 m per repeat the last v is 100; with 0 the whole texture would run
        // backwards across the last segment.
        float v = (k == n ? t.length() : f.distance) / metresPerV;
        Vector3 pa = f.position + f.right * a.lateral + f.up * a.lift;
        Vector3 pb = f.position + f.right * b.lateral + f.up * b.lift;
        if (dropTo) pb.y = *dropTo;
        Vector3 across = pb - pa;
        Vector3 normal = Vector3::Cross(f.forward, across).normalized();
        // The cross product changes sign with the order of the edges, so it is turned upward and
        // callers may list either edge first.
        if (Vector3::Dot(normal, Vector3::up()) < 0) normal = -normal;
        ia.push_back(Vtx(*m, pa, normal, {uA, v}));
        ib.push_back(Vtx(*m, pb, normal, {uB, v}));
    }
    for (size_t k = 0; k + 1 < ia.size(); ++k) {
        // Both triangles of a segment take the normal of its first station as their facing.
        Vector3 up = m->normals[ia[k]];
        Tri(*m, ia[k], ib[k], ib[k + 1], up);
        Tri(*m, ia[k], ib[k + 1], ia[k + 1], up);
    }
    return m;
}

// A barrier: inner face, top and outer face, following the road's lean.
std::shared_ptr<Mesh> Barrier(const TrackSpline& t, float lateral, float height, float thickness, size_t k0 = 0,
                              size_t k1 = SIZE_MAX, size_t step = 1) {
    auto m = std::make_shared<Mesh>();
    const auto& s = t.samples();
    const size_t n = s.size();
    // Outward direction: +1 right of the centre line, -1 left of it. It lets one set of formulas
    // serve both barriers.
    const float side = lateral < 0 ? -1.f : 1.f;
    const std::vector<size_t> ks = Stations(k0, std::min(k1, n), step);
    for (size_t i = 0; i + 1 < ks.size(); ++i) {
        const size_t k = ks[i], next = ks[i + 1];
        const TrackFrame& f0 = s[k];
        // Only `next` can reach n and needs wrapping; k stays below the last station.
        const TrackFrame& f1 = s[next % n];
        float v0 = f0.distance / 4.f, v1 = (next == n ? t.length() : f1.distance) / 4.f;
        auto at = [&](const TrackFrame& f, float lat, float h) {
            // Sideways offsets follow the road's tilt, but height goes along world up, so the
            // faces stay upright on a banked road.
            return f.position + f.right * lat + Vector3::up() * h;
        };
        // `lateral` is the middle of the barrier. At -10 with a thickness of 0.5 the inner face
        // lies at -9.75 and the outer at -10.25.
        float in = lateral - side * thickness * 0.5f, out = lateral + side * thickness * 0.5f;
        Vector3 faceIn = -f0.right * side, faceOut = f0.right * side;
        // The side faces start half a metre below the road surface, so no slit opens between the
        // barrier and the run-off beneath it.
        Quad(*m, at(f0, in, -0.5f), at(f1, in, -0.5f), at(f1, in, height), at(f0, in, height), faceIn, {v0, 0}, {v1, 0},
             {v1, 1}, {v0, 1});
        Quad(*m, at(f0, in, height), at(f1, in, height), at(f1, out, height), at(f0, out, height), Vector3::up(),
             {v0, 0}, {v1, 0}, {v1, 1}, {v0, 1});
        Quad(*m, at(f0, out, -0.5f), at(f1, out, -0.5f), at(f1, out, height), at(f0, out, height), faceOut, {v0, 0},
             {v1, 0}, {v1, 1}, {v0, 1});
    }
    return m;
}

// Clamps before converting, since callers may exceed 1, and rounds to nearest: 0.5 becomes 128.
uint8_t U8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Asphalt with white edge lines and a dashed centre line; u across the road, v along (one
// repeat every 12 m).
std::shared_ptr<Texture> RoadTexture() {
    // Painted on the first call and shared by every track after that.
    static std::shared_ptr<Texture> tex = [] {
        auto base = Textures::Asphalt(256);
        // Works on a copy of the asphalt's pixels. The indexing below relies on 256 by 256 texels
        // of four bytes, so the size passed above and n must change together.
        std::vector<uint8_t> px = base->pixels();
        const int n = 256;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
                bool edge = (u > 0.035f && u < 0.055f) || (u > 0.945f && u < 0.965f);
                // With a repeat every 12 m, 0.45 of v is a 5.4 m dash followed by a 6.6 m gap.
                bool dash = u > 0.492f && u < 0.508f && v < 0.45f;
                if (edge || dash) {
                    uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                    p[0] = p[1] = 232;
                    p[2] = 222;
                }
            }
        return Texture::Create(n, n, std::move(px), {true, true, true});
    }();
    return tex;
}

std::shared_ptr<Texture> WindowsTexture() {
    static std::shared_ptr<Texture> tex = [] {
        const int n = 64;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Cells of 8 by 8 texels: a pane over texels 2 to 5 with two texels of wall on
                // each side, so panes stay evenly spaced where the texture repeats.
                bool window = (x % 8) >= 2 && (x % 8) <= 5 && (y % 8) >= 2 && (y % 8) <= 5;
                // Hashed by cell, not by texel, so a whole pane is either lit or dark, and the
                // picture is the same on every run.
                float lit = PlacementHash(x / 8, y / 8, 91) > 0.45f ? 1.f : 0.f;
                // A lit pane's red comes to 1.05, which U8 clamps.
                Color c = window ? Color{0.95f * lit + 0.1f, 0.8f * lit + 0.1f, 0.45f * lit + 0.14f, 1}
                                 : Color{0.09f, 0.1f, 0.13f, 1};
                uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                p[0] = U8(c.r), p[1] = U8(c.g), p[2] = U8(c.b), p[3] = 255;
            }
        return Texture::Create(n, n, std::move(px), {false, false, true});
    }();
    return tex;
}

// Small shape builders, appended into one mesh per material so scenery costs few draw calls.
void AddBox(Mesh& m, Vector3 centre, Vector3 size, float yaw = 0, float uvScale = 1) {
    Quaternion q = Quaternion::Euler(0, yaw, 0);
    Vector3 h = size * 0.5f;
    // Half-axes of the box. Only yaw turns them, so boxes stand upright however the road tilts.
    Vector3 ax = q * Vector3::right() * h.x, ay = Vector3::up() * h.y, az = q * Vector3::forward() * h.z;
    // `n` reaches from the box's centre to the face, `u` and `v` from the face's centre to its
    // edges. Texture coordinates grow with the size in metres, so a picture keeps its scale on
    // boxes of different sizes.
    auto face = [&](Vector3 n, Vector3 u, Vector3 v, float uw, float vh) {
        Vector3 c = centre + n;
        Quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n.normalized(), {0, 0}, {uw * uvScale, 0},
             {uw * uvScale, vh * uvScale}, {0, vh * uvScale});
    };
    face(az, ax, ay, size.x, size.y);
    face(-az, -ax, ay, size.x, size.y);
    face(ax, -az, ay, size.z, size.y);
    face(-ax, az, ay, size.z, size.y);
    face(ay, ax, -az, size.x, size.z);
}
void AddCone(Mesh& m, Vector3 base, float radius, float height, int sides = 7) {
    Vector3 tip = base + Vector3::up() * height;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * Mathf::PI * i / sides, a1 = 2 * Mathf::PI * (i + 1) / sides;
        Vector3 p0 = base + Vector3{std::sin(a0), 0, std::cos(a0)} * radius;
        Vector3 p1 = base + Vector3{std::sin(a1), 0, std::cos(a1)} * radius;
        Vector3 mid = ((p0 + p1) * 0.5f - base);
        // The slope runs `radius` outward for `height` down, so its normal leans `height` outward
        // for `radius` up. For radius 3 and height 4 that is (0.8, 0.6), at right angles to (3,
        // -4).
        Vector3 n = (mid.normalized() * height + Vector3::up() * radius).normalized();
        // Each side has its own copy of the tip, because a shared vertex could not carry a
        // different normal for every side.
        uint32_t a = Vtx(m, p0, n, {0, 0}), b = Vtx(m, p1, n, {1, 0}), c = Vtx(m, tip, n, {0.5f, 1});
        Tri(m, a, b, c, n);
    }
}
// `base` is the foot. AddBox takes a centre, hence the shift by half the height.
void AddPole(Mesh& m, Vector3 base, float radius, float height) {
    AddBox(m, base + Vector3::up() * (height * 0.5f), {radius * 2, height, radius * 2});
}

// Where scenery may stand: well clear of every part of the road.
bool ClearOfRoad(const TrackSpline& t, Vector3 p, float clearance) {
    float lateral = 0;
    t.Project(p, &lateral);
    if (std::fabs(lateral) < clearance) return false;
    // Measures distance on the map with heights dropped, so a stretch passing far above or below
    // the point also keeps its clearance. It walks all samples for every candidate, a cost to mind
    // when adding scenery.
    for (const auto& f : t.samples())
        if ((Vector3{f.position.x, 0, f.position.z} - Vector3{p.x, 0, p.z}).sqrMagnitude() < clearance * clearance)
            return false;
    return true;
}

}  // namespace

void TrackStyle::Fields(FieldVisitor& v) {
    v("name", name);
    v("sunColor", sunColor);
    v("sunIntensity", sunIntensity);
    v("sunEuler", sunEuler);
    v("ambient", ambient);
    v("ground", ground);
    v("shoulder", shoulder);
    v("barrier", barrier);
    v("embankment", embankment);
    v("grassGround", grassGround);
    v("scenery", scenery);
    v("streetLights", streetLights);
}

// Accepts only an exact name. Anything else, including a value that is not a string, throws an
// error listing the known names and leaves `v` unchanged.
void FieldTraits<TrackScenery>::Read(TrackScenery& v, const Json& j, ReadContext&) {
    const std::string* s = jsonv::String(j);
    if (s)
        for (int i = 0; i < kSceneryKinds; ++i)
            if (*s == kSceneryNames[i]) {
                // The index in the name table is taken as the enum value, so kSceneryNames must
                // keep the order of TrackScenery.
                v = static_cast<TrackScenery>(i);
                return;
            }
    std::string known;
    for (int i = 0; i < kSceneryKinds; ++i) known += std::string(i ? ", " : "") + kSceneryNames[i];
    throw FieldError("expected one of " + known + ", got " + (s ? "\"" + *s + "\"" : jsonv::Kind(j)));
}
std::string FieldTraits<TrackScenery>::Show(const TrackScenery& v) {
    int i = static_cast<int>(v);
    // The range check keeps an invalid enum value from reading past the table.
    return i >= 0 && i < kSceneryKinds ? kSceneryNames[i] : "?";
}

void BuildTrackSurfaces(GameObject* root, const TrackSpline& t, const TrackStyle& style, const TrackVisualParams& p) {
    const float half = p.roadWidth * 0.5f;
    const float kerb = 1.2f;
    // Middle of the barrier, from which everything farther out is measured. With a 12 m road and
    // an offset of 4, the kerb spans 6 to 7.2 m, the run-off 7.2 to 10.3 and the barrier 9.75 to
    // 10.25. The offset must be above 0.9, or the run-off would fold back over the kerb.
    const float wall = half + p.wallOffset;

    // Driving surfaces: the road itself, kerbs and the run-off up to the barrier.
    const Pieces pieces(t);
    GameObject* road = NewChild(root, "Road", Tag::Road, LayM::Road);
    ShowPieces(
        road, pieces,
        [&](size_t a, size_t b, size_t step) {
            return Strip(t, {-half, 0}, {half, 0}, 0, 1, 12.f, nullptr, a, b, step);
        },
        Lit(Color::white(), RoadTexture()));
    // The collider comes from every sample of the whole loop, so wheels meet no piece borders and
    // the coarse far meshes never touch the physics.
    Solid(road, *Strip(t, {-half, 0}, {half, 0}, 0, 1, 12.f));

    auto kerbMesh = [&](size_t a, size_t b, size_t step) {
        auto m = Strip(t, {half, 0.02f}, {half + kerb, 0.08f}, 0, 1, 2.f, nullptr, a, b, step);
        // The edges are listed left to right again, so here the high outer edge comes first. Its
        // 0.08 lift equals the run-off's inner edge, which leaves no step between them.
        m->Append(*Strip(t, {-half - kerb, 0.08f}, {-half, 0.02f}, 0, 1, 2.f, nullptr, a, b, step));
        return m;
    };
    GameObject* kerbs = NewChild(root, "Kerbs", Tag::Road, LayM::Road);
    ShowPieces(kerbs, pieces, kerbMesh, Lit(Color::white(), Textures::Kerb()));
    Solid(kerbs, *kerbMesh(0, SIZE_MAX, 1));

    auto runMesh = [&](size_t a, size_t b, size_t step) {
        // Ends 0.3 m past the barrier's middle, just beyond its outer face at 0.25, so the ground
        // under the barrier is closed.
        auto m = Strip(t, {half + kerb, 0.08f}, {wall + 0.3f, 0.05f}, 0, 1, 6.f, nullptr, a, b, step);
        m->Append(*Strip(t, {-wall - 0.3f, 0.05f}, {-half - kerb, 0.08f}, 0, 1, 6.f, nullptr, a, b, step));
        return m;
    };
    GameObject* runoff = NewChild(root, "Runoff", nullptr, LayM::Scene);
    ShowPieces(runoff, pieces, runMesh, Lit(style.shoulder, style.grassGround ? Textures::Grass() : nullptr), false);
    Solid(runoff, *runMesh(0, SIZE_MAX, 1));

    auto wallMesh = [&](size_t a, size_t b, size_t step) {
        auto m = Barrier(t, wall, p.wallHeight, 0.5f, a, b, step);
        m->Append(*Barrier(t, -wall, p.wallHeight, 0.5f, a, b, step));
        return m;
    };
    GameObject* walls = NewChild(root, "Walls", Tag::Wall, LayM::Scene);
    ShowPieces(walls, pieces, wallMesh, Lit(style.barrier));
    Solid(walls, *wallMesh(0, SIZE_MAX, 1));

    // The ground sits below the lowest point of the lap; embankments carry the road down to it.
    float lowest = INFINITY, minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (const auto& f : t.samples()) {
        lowest = std::min(lowest, f.position.y);
        minX = std::min(minX, f.position.x), maxX = std::max(maxX, f.position.x);
        minZ = std::min(minZ, f.position.z), maxZ = std::max(maxZ, f.position.z);
    }
    // Taken from the centre line's lowest sample. The scenery's feet use this height too.
    const float groundY = lowest - 0.6f;
    GameObject* bank = NewChild(root, "Embankments", nullptr, LayM::Scene);
    ShowPieces(
        bank, pieces,
        [&](size_t a, size_t b, size_t step) {
            auto m = Strip(t, {wall + 0.2f, 0.0f}, {wall + 45.f, 0}, 0, 1, 10.f, &groundY, a, b, step);
            m->Append(*Strip(t, {-wall - 45.f, 0}, {-wall - 0.2f, 0.0f}, 0, 1, 10.f, &groundY, a, b, step));
            return m;
        },
        Lit(style.embankment), false);

    GameObject* ground = NewChild(root, "Ground", nullptr, LayM::Scene);
    // Added on all four sides of the centre line's extent. Scenery stands up to 100 m outside the
    // barrier, so lowering this much could leave it beyond the ground's edge.
    const float margin = 400.f;
    Vector2 size{maxX - minX + 2 * margin, maxZ - minZ + 2 * margin};
    auto groundMesh = MeshBuilder::Plane(size, {size.x / 8.f, size.y / 8.f});
    // The plane is built around its own middle, so unlike the swept meshes it has to be moved to
    // the middle of the track.
    ground->transform()->SetLocalPosition({(minX + maxX) * 0.5f, groundY - 0.05f, (minZ + maxZ) * 0.5f});
    Show(ground, groundMesh, Lit(style.ground, style.grassGround ? Textures::Grass() : nullptr), false);
    ground->AddComponent<BoxCollider>()->size = {size.x, 0.2f, size.y};

    // Start line: a chequered strip across the road and a gantry over it.
    GameObject* start = NewChild(root, "StartLine", nullptr, LayM::Scene);
    {
        TrackFrame f = t.At(p.startLine);
        auto line = std::make_shared<Mesh>();
        // Lifted 3 cm along the road's normal; at the same height as the asphalt the two surfaces
        // would flicker.
        Vector3 a = f.position - f.right * half + f.up * 0.03f, b = f.position + f.right * half + f.up * 0.03f;
        Vector3 along = f.forward * 1.5f;
        // The strip is 3 m long, and one repeat covers 1.5 m both ways to keep the squares square:
        // a 12 m road gets 8 by 2 repeats.
        Quad(*line, a - along, b - along, b + along, a + along, f.up, {0, 0}, {p.roadWidth / 1.5f, 0},
             {p.roadWidth / 1.5f, 2}, {0, 2});
        Show(start, line, Lit(Color::white(), Textures::Checker()), false);
        GameObject* gantry = NewChild(start, "Gantry", nullptr, LayM::Scene);
        auto g = std::make_shared<Mesh>();
        Vector3 l = f.position - f.right * (wall + 1.f), r = f.position + f.right * (wall + 1.f);
        // Heading about world up, 0 when facing +z; the arguments are x then z to suit
        // Quaternion::Euler's yaw.
        float yaw = std::atan2(f.forward.x, f.forward.z) * Mathf::Rad2Deg;
        AddBox(*g, l + Vector3::up() * 3.5f, {0.6f, 7.f, 0.6f}, yaw);
        AddBox(*g, r + Vector3::up() * 3.5f, {0.6f, 7.f, 0.6f}, yaw);
        // The beam spans heights 6.6 to 7.8 and so overlaps the 7 m posts. It reaches 1.5 m past
        // the barrier's middle on each side, covering the posts at 1 m.
        AddBox(*g, f.position + Vector3::up() * 7.2f, {2 * wall + 3.f, 1.2f, 0.8f}, yaw);
        Show(gantry, g, Lit({0.12f, 0.12f, 0.14f, 1}));
    }

    // Scenery, deterministic for the track's salt.
    GameObject* scenery = NewChild(root, "Scenery", nullptr, LayM::Scene);
    // One mesh per material and piece of the loop: few draw calls, and the far ones culled.
    struct PieceMeshes {
        std::shared_ptr<Mesh> trunks = std::make_shared<Mesh>(), leaves = std::make_shared<Mesh>(),
                              blocks = std::make_shared<Mesh>(), lights = std::make_shared<Mesh>(),
                              accents = std::make_shared<Mesh>();
    };
    std::vector<PieceMeshes> byPiece(pieces.count);
    using S = TrackScenery;
    // One try for about every 9 m of lap. On a lap under 9 m this is 0, and the loop with its
    // division by count never runs.
    const int count = static_cast<int>(t.length() / 9.f);
    for (int i = 0; i < count; ++i) {
        // Each try is shifted at random within its own slot, which avoids both even rows and
        // clumps. With 100 tries on 900 m, i = 5 and a hash of 0.5 give 49.5 m. The second hash
        // argument separates the choices made for one item; changing it moves the scenery of every
        // track.
        float d = (i + PlacementHash(i, 10, p.salt)) * t.length() / count;
        TrackFrame f = t.At(d);
        float side = PlacementHash(i, 11, p.salt) < 0.5f ? -1.f : 1.f;
        float out = wall + 10.f + PlacementHash(i, 12, p.salt) * 90.f;
        Vector3 pos = f.position + f.right * (side * out);
        pos.y = groundY;
        // A bad spot is dropped, not tried again. Hashes depend on i alone, so the other items
        // stay where they are.
        if (!ClearOfRoad(t, pos, wall + 8.f)) continue;
        float k = PlacementHash(i, 13, p.salt);
        float yaw = std::atan2(f.forward.x, f.forward.z) * Mathf::Rad2Deg;
        // Filed by distance along the lap, so an item is culled together with the road it stands
        // beside.
        PieceMeshes& pm = byPiece[pieces.At(d, t.length())];
        Mesh &trunks = *pm.trunks, &leaves = *pm.leaves, &blocks = *pm.blocks, &accents = *pm.accents;
        switch (style.scenery) {
            case S::Trees:
            case S::Pines: {
                float h = 7.f + k * 7.f;
                AddPole(trunks, pos, 0.35f, h * 0.35f);
                // The cone starts below the trunk's top so that no gap shows: at h = 10 the trunk
                // ends at 3.5 and the leaves run from 2.5 to 12.5.
                AddCone(leaves, pos + Vector3::up() * (h * 0.25f), style.scenery == S::Pines ? 2.2f : 3.2f, h);
                break;
            }
            case S::Palms: {
                float h = 8.f + k * 5.f;
                AddPole(trunks, pos, 0.3f, h);
                // Five fronds 72 degrees apart. Each is 3.6 m long and pushed out by half of that,
                // so its inner end meets the trunk; the offset and the box must use the same
                // angle.
                for (int j = 0; j < 5; ++j)
                    AddBox(leaves,
                           pos + Vector3::up() * h + Quaternion::Euler(0, j * 72.f + k * 40, 0) * Vector3{0, 0, 1.8f},
                           {0.6f, 0.25f, 3.6f}, j * 72.f + k * 40);
                break;
            }
            case S::Rocks: {
                Vector3 sz{3 + k * 8, 2 + k * 7, 3 + PlacementHash(i, 14, p.salt) * 8};
                // Centred at 0.45 of the height, not half, which sinks the foot: a 6 m rock
                // reaches 0.3 m into the ground.
                AddBox(blocks, pos + Vector3::up() * (sz.y * 0.45f), sz, k * 90.f, 0.1f);
                if (PlacementHash(i, 15, p.salt) > 0.6f) {
                    Vector3 c = pos + f.forward * 6.f;
                    AddPole(accents, c, 0.4f, 4.f + k * 2);
                    AddBox(accents, c + Vector3{0.9f, 2.5f, 0}, {1.4f, 0.5f, 0.5f});
                    AddBox(accents, c + Vector3{1.4f, 3.2f, 0}, {0.5f, 1.6f, 0.5f});
                }
                break;
            }
            case S::Buildings: {
                // Buildings are up to 26 m wide across the road, so from 25 m out the near face
                // still keeps 12 m from the barrier's middle.
                if (out < wall + 25.f) break;
                Vector3 sz{12 + k * 14, 15 + PlacementHash(i, 14, p.salt) * 50, 12 + k * 10};
                // The window texture has eight cells and repeats every 8 m here, one window per
                // metre of wall.
                AddBox(blocks, pos + Vector3::up() * (sz.y * 0.5f), sz, yaw, 1.f / 8.f);
                break;
            }
            case S::Stands: {
                // Every third slot leaves stands at least about 18 m apart along the lap, more
                // than their 14 m length and 15 m roof, so they do not run into each other.
                if (i % 3 != 0 || out > wall + 40.f) break;
                // Each row is a full block from the ground up, 1.6 m farther from the road and 1.6
                // m taller than the last. The fifth tops out at 7.6 m, just under the roof at
                // 7.85.
                for (int row = 0; row < 5; ++row)
                    AddBox(blocks, pos + f.right * (side * row * 1.6f) + Vector3::up() * (0.6f + row * 0.8f),
                           {1.6f, 1.2f + row * 1.6f, 14.f}, yaw, 0.5f);
                AddBox(accents, pos + f.right * (side * 4.f) + Vector3::up() * 8.f, {8.f, 0.3f, 15.f}, yaw);
                break;
            }
        }
    }
    // Street lights along the barriers at night.
    if (style.streetLights)
        for (float d = 0; d < t.length(); d += 40.f) {
            TrackFrame f = t.At(d);
            PieceMeshes& pm = byPiece[pieces.At(d, t.length())];
            for (float side : {-1.f, 1.f}) {
                Vector3 base = f.position + f.right * (side * (wall + 1.2f));
                AddPole(*pm.accents, base, 0.12f, 8.f);
                // The pole stands 1.2 m outside the barrier's middle and the lamp hangs 1.2 m
                // back, so it ends up right above the barrier.
                AddBox(*pm.lights, base + Vector3::up() * 8.f - f.right * side * 1.2f, {0.5f, 0.25f, 1.2f});
            }
        }
    auto put = [&](const char* name, std::shared_ptr<Mesh> PieceMeshes::*which, std::shared_ptr<Material> mat) {
        bool any = false;
        for (const PieceMeshes& pm : byPiece) any = any || !(pm.*which)->positions.empty();
        // Leaves before NewChild, so a material this style does not use adds no empty object.
        if (!any) return;
        ShowPieces(
            NewChild(scenery, name, nullptr, LayM::Scene), pieces,
            [&](size_t a, size_t, size_t step) {
                // `a` is the first sample of a piece, so dividing by `per` gives back its number.
                // For the far step it returns null, which makes ShowPieces draw scenery in full at
                // any distance.
                return step == 1 ? byPiece[a / pieces.per].*which : std::shared_ptr<Mesh>();
            },
            mat);
    };
    put("Trunks", &PieceMeshes::trunks, Lit({0.36f, 0.25f, 0.15f, 1}));
    put("Leaves", &PieceMeshes::leaves,
        Lit(style.scenery == S::Palms ? Color{0.2f, 0.55f, 0.2f, 1} : Color{0.12f, 0.38f, 0.16f, 1}));
    // Rocks, buildings and stands all fill `blocks`; a track has a single scenery kind, so one
    // material per mesh is enough.
    put("Blocks", &PieceMeshes::blocks,
        style.scenery == S::Buildings ? Lit(Color::white(), WindowsTexture())
        : style.scenery == S::Stands  ? Lit({0.6f, 0.62f, 0.68f, 1})
                                      : Lit({0.62f, 0.42f, 0.28f, 1}));
    put("Accents", &PieceMeshes::accents,
        Lit(style.scenery == S::Rocks ? Color{0.3f, 0.5f, 0.25f, 1} : Color{0.25f, 0.25f, 0.28f, 1}));
    put("Lights", &PieceMeshes::lights, Glow({1.f, 0.85f, 0.55f, 1}));
}

// Call once on freshly placed objects: a second call would lift every pickup by another 0.6 m.
// Kinds are told apart by tag, so tags must be set before.
void DressTrackObjects(GameObject* root, const TrackStyle& style, float roadWidth, float wallOffset) {
    (void)style;  // every style shares the same props for now
    // A group the track does not have is skipped silently.
    auto each = [&](const char* group, auto&& fn) {
        if (GameObject* g = root->Find(group))
            for (auto& c : g->children()) fn(c.get());
    };
    // Pickups: a glowing canister.
    each("Pickups", [&](GameObject* g) {
        bool large = g->tag == Tag::NOS2;
        auto mesh = MeshBuilder::Cylinder(large ? 0.7f : 0.45f, large ? 1.6f : 1.1f, 12);
        Show(g, mesh, Glow(large ? Color{1.f, 0.55f, 0.1f, 1} : Color{0.2f, 0.7f, 1.f, 1}), false);
        g->transform()->SetLocalPosition(g->transform()->localPosition() + Vector3::up() * 0.6f);
    });
    // Hazards: an iron barrel, a wooden crate or a striped road block.
    each("Hazards", [&](GameObject* g) {
        if (g->tag == Tag::Tie) {
            Show(g, MeshBuilder::Cylinder(0.45f, 1.1f, 12), Lit({0.55f, 0.58f, 0.62f, 1}));
            // Tips the barrel onto its side. Multiplying on the right turns it about its own axis
            // and keeps the heading it was placed with.
            g->transform()->SetLocalRotation(g->transform()->localRotation() * Quaternion::Euler(0, 0, 90));
        } else if (g->tag == Tag::Mutou) {
            Show(g, MeshBuilder::Box({1.1f, 1.1f, 1.1f}), Lit({0.62f, 0.42f, 0.22f, 1}));
        } else {
            // Any other tag ends up here. This size and the crate's equal the trigger boxes in
            // AddTrackTriggers, so change them together.
            Show(g, MeshBuilder::Box({2.6f, 1.0f, 0.4f}), Lit(Color::white(), Textures::Kerb()));
        }
    });
    // Start-line fire: a burst of flames on both sides, lit during the countdown.
    for (auto& child : root->children()) {
        GameObject* fire = child->Find("FireStart");
        if (!fire) continue;
        // Three cones a side, 1.4 m apart along z, the middle one thinner and taller (3.8 m
        // against 2.6). Positions are relative to the fire object, which therefore has to sit on
        // the centre line facing along the road.
        auto flames = std::make_shared<Mesh>();
        for (float side : {-1.f, 1.f})
            for (int k = 0; k < 3; ++k)
                AddCone(*flames, Vector3{side * (roadWidth * 0.5f + wallOffset + 1.2f), 0, (k - 1) * 1.4f},
                        0.5f - k % 2 * 0.15f, 2.6f + (k % 2) * 1.2f, 6);
        Show(fire, flames, Glow({1.f, 0.5f, 0.08f, 1}), false);
        // Starts hidden; whoever runs the countdown has to switch it on.
        fire->SetActive(false);
    }
}

// `scale` and `centre` are results: a world point lands on pixel (x - centre.x) * scale + size /
// 2, and likewise with z for the row. Markers drawn over the map must use the same formula.
std::shared_ptr<Texture> RenderMinimap(const TrackSpline& t, float roadWidth, int size, float& scale, Vector3& centre) {
    float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (const auto& f : t.samples()) {
        minX = std::min(minX, f.position.x), maxX = std::max(maxX, f.position.x);
        minZ = std::min(minZ, f.position.z), maxZ = std::max(maxZ, f.position.z);
    }
    centre = {(minX + maxX) * 0.5f, 0, (minZ + maxZ) * 0.5f};
    // The longer side sets one scale for both axes, so the shape is not stretched. The added road
    // widths leave two on each side: 952 m plus 4 * 12 is 1000, so a 500 pixel map gets 0.5 pixels
    // per metre.
    const float extent = std::max(maxX - minX, maxZ - minZ) + roadWidth * 4;
    scale = size / extent;
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
    // Thick enough to read at a glance on a phone, whatever the track's size.
    const float r = std::max(7.f, roadWidth * 0.5f * scale + 1.f);
    // The line is a row of overlapping discs, one per sample, so samples must lie closer together
    // on the map than a disc is wide.
    for (const auto& f : t.samples()) {
        float cx = (f.position.x - centre.x) * scale + size * 0.5f,
              cy = (f.position.z - centre.z) * scale + size * 0.5f;
        for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
                // Discs near the border reach outside the picture; writing there would run past
                // the buffer or wrap into another row.
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d > r + 1) continue;
                uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
                bool edge = d > r - 1.2f;
                uint8_t v = edge ? 255 : 200;
                // Opacity is full up to r and fades to nothing one pixel farther out, which
                // smooths the outline: with r = 7, a distance of 7.5 gives 115 of 230.
                uint8_t a = static_cast<uint8_t>(std::clamp(r + 1 - d, 0.f, 1.f) * 230);
                // An inner pixel repaints whatever an earlier disc left, while a rim pixel wins
                // only where it is more opaque. The rims inside the line thus vanish, and the
                // white outline remains only around the joined shape.
                if (a > p[3] || (!edge && p[3] > 0)) p[0] = p[1] = p[2] = v, p[3] = std::max(p[3], a);
            }
    }
    return Texture::Create(size, size, std::move(px), {true, false, false});
}

}  // namespace apex
