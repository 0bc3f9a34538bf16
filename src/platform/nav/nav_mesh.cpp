/*
 * Turns a scene's road colliders into a navigation mesh and steers agents over it. ForScene
 * gathers and hashes the road triangles, then returns the cached mesh, a baked one with the same
 * hash, or one newly built with Recast; baked and built tiles both become Detour objects in
 * FromTile. An agent fetches its scene's mesh on first use, and Refresh turns its destination into
 * the corners that the steering getters read. Answers are remembered in the mesh, the corridor and
 * the agent, even inside const methods, so calls on one mesh must not overlap between threads.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/core/app_events.h"
#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/resources/assets.h"

namespace apex {

struct NavMeshData::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polys = 0;
    // The last point found over its hinted polygon.
    mutable struct {
        // `at` is the point asked about, `on` the point found and `height` the vertical extent of
        // that search. A poly of 0 means nothing is remembered yet, and a hint of 0 never gets
        // this far.
        dtPolyRef poly = 0;
        float at[3] = {}, on[3] = {}, height = 0;
    } seen;
    // Detour's nearest polygon, asking `hint` (the last answer) first: a point over the polygon
    // it stood on last, within climbing height of its surface, is nearest there (Detour's own
    // measure puts it at distance 0), which spares the search of the box.
    bool Nearest(const float c[3], const float e[3], dtPolyRef& ref, float pt[3], uint64_t* hint) const {
        if (hint && *hint) {
            const auto h = static_cast<dtPolyRef>(*hint);
            // An agent asks twice a step for where it stands (on the mesh? the way?), from the
            // same point and polygon: the second ask takes the first answer.
            if (h == seen.poly && c[0] == seen.at[0] && c[1] == seen.at[1] && c[2] == seen.at[2] &&
                e[1] == seen.height) {
                std::copy(seen.on, seen.on + 3, pt);
                ref = h;
                return true;
            }
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            // True when the point lies over the polygon seen from above. The height gap must then
            // fit both the climb and the caller's extent: with a climb of 0.5 and an extent of 2,
            // a gap of 0.4 is accepted and one of 0.8 goes on to the box search.
            bool over = false;
            // It passed the filter when it was found, and the filter never changes.
            if (dtStatusSucceed(mesh->getTileAndPolyByRef(h, &tile, &poly)) &&
                dtStatusSucceed(query->closestPointOnPoly(h, c, pt, &over)) && over &&
                std::abs(pt[1] - c[1]) <= std::min(tile->header->walkableClimb, e[1])) {
                ref = h;
                seen.poly = h;
                std::copy(c, c + 3, seen.at);
                std::copy(pt, pt + 3, seen.on);
                seen.height = e[1];
                return true;
            }
        }
        ref = 0;
        // Detour reports success with a zero reference when the box holds no polygon, so both are
        // tested. A failed search leaves the hint as it was; it is checked again before its next
        // use.
        if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, pt)) || !ref) return false;
        if (hint) *hint = ref;
        return true;
    }
    ~Impl() {
        // The query refers to the mesh, so it goes first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

NavMeshData::~NavMeshData() = default;
int NavMeshData::polygonCount() const { return impl_ ? impl_->polys : 0; }

// `ext` holds half extents, so the box reaches that far to each side of `p`. `out` is written only
// on success.
bool NavMeshData::SamplePosition(Vector3 p, Vector3 ext, Vector3& out, uint64_t* hint) const {
    const float c[3] = {p.x, p.y, p.z}, e[3] = {ext.x, ext.y, ext.z};
    dtPolyRef ref = 0;
    float pt[3] = {};
    if (!impl_->Nearest(c, e, ref, pt, hint)) return false;
    out = {pt[0], pt[1], pt[2]};
    return true;
}

// Fills `corners` with the way from start to end, both first moved onto the mesh. On false the
// list is empty. With `keep`, the start polygon, the end and the polygons between are remembered,
// so that repeated calls towards one end can skip most of the searching.
bool NavMeshData::FindPath(Vector3 start, Vector3 end, Vector3 ext, std::vector<Vector3>& corners, NavCorridor* keep,
                           int maxCorners) const {
    corners.clear();
    const float e[3] = {ext.x, ext.y, ext.z};
    const float s[3] = {start.x, start.y, start.z}, t[3] = {end.x, end.y, end.z};
    dtPolyRef sRef = 0, tRef = 0;
    float sp[3], tp[3];
    auto* q = impl_->query;
    // Polygon references mean nothing in another mesh.
    if (keep && keep->mesh != this) keep->startPoly = 0;
    if (!impl_->Nearest(s, e, sRef, sp, keep ? &keep->startPoly : nullptr)) return false;
    const bool sameEnd = keep && keep->mesh == this && keep->endPoly != 0 && keep->end == end;
    if (sameEnd) {
        tRef = static_cast<dtPolyRef>(keep->endPoly);
        tp[0] = keep->endOnMesh.x, tp[1] = keep->endOnMesh.y, tp[2] = keep->endOnMesh.z;
    } else {
        // Forgotten before the search, so a failure cannot leave the old end paired with new data.
        if (keep) keep->endPoly = 0, keep->polys.clear();
        if (dtStatusFailed(q->findNearestPoly(t, e, &impl_->filter, &tRef, tp)) || !tRef) return false;
        if (keep) {
            keep->mesh = this;
            keep->end = end;
            keep->endPoly = tRef;
            keep->endOnMesh = {tp[0], tp[1], tp[2]};
        }
    }
    constexpr int kMax = 256;
    // A way through more than 256 polygons is cut off there and treated as a partial path.
    dtPolyRef path[kMax];
    int n = 0;
    // Still on the kept corridor: the rest of it is the way (the search would find it again).
    if (sameEnd)
        for (size_t i = 0; i < keep->polys.size(); ++i)
            if (keep->polys[i] == sRef) {
                // With A B C D kept and the agent now on C, the way is C D. The kept list was
                // itself filled from `path`, so it fits.
                for (size_t j = i; j < keep->polys.size(); ++j) path[n++] = static_cast<dtPolyRef>(keep->polys[j]);
                break;
            }
    // Reached with a new end, or when the start has left the kept corridor; the result replaces
    // that corridor.
    if (n == 0) {
        if (dtStatusFailed(q->findPath(sRef, tRef, sp, tp, &impl_->filter, path, &n, kMax)) || n == 0) return false;
        if (keep) keep->polys.assign(path, path + n);
    }
    // A partial path ends at the closest reachable point, not at the target.
    if (path[n - 1] != tRef) q->closestPointOnPoly(path[n - 1], tp, tp, nullptr);
    float straight[kMax * 3];
    int m = 0;
    // Zero means up to 256 corners. With a cap of 3 the list holds just the first three, and the
    // last of them need not be the end.
    const int most = maxCorners > 0 ? std::min(maxCorners, kMax) : kMax;
    if (dtStatusFailed(q->findStraightPath(sp, tp, path, n, straight, nullptr, nullptr, &m, most))) return false;
    for (int i = 0; i < m; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return !corners.empty();
}

namespace {
// Recast over the triangles, into one Detour tile (the bytes a baked file keeps).
std::vector<unsigned char> BuildTile(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                     const NavMeshBuildSettings& st) {
    const int nv = static_cast<int>(verts.size()), nt = static_cast<int>(tris.size() / 3);
    if (nv == 0 || nt == 0) throw std::runtime_error("navigation mesh: no road triangles");
    std::vector<float> v(nv * 3);
    // Copies x, y and z in one go, which relies on Vector3 holding them as three consecutive
    // floats.
    for (int i = 0; i < nv; ++i) std::memcpy(&v[i * 3], &verts[i].x, 3 * sizeof(float));
    // Checked up front, because the slope loop below and Recast use the indices as they are.
    for (int idx : tris)
        if (idx < 0 || idx >= nv) throw std::runtime_error("navigation mesh: triangle index out of range");

    rcConfig cfg{};
    cfg.cs = st.cellSize;
    cfg.ch = st.cellHeight;
    cfg.walkableSlopeAngle = st.agentMaxSlope;
    // Recast counts in cells. Height and radius round up and climb rounds down, so rounding never
    // lets an agent through where it would not fit: with cells 0.3 high, a height of 2 becomes 7
    // cells and a climb of 0.5 becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(st.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
    // Twelve world units expressed in cells, so 24 with cells of 0.5.
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both region limits are areas in cells: 64 here and 400 below.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(v.data(), nv, cfg.bmin, cfg.bmax);
    // Leaves room for an agent standing on the highest road point.
    cfg.bmax[1] += st.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Up-facing triangles are road; with clockwise-from-above winding cross(b - a, c - a) points up.
    std::vector<unsigned char> areas(nt, RC_NULL_AREA);
    // The upward part of a unit normal is the cosine of its slope: at a 45 degree limit it must
    // exceed about 0.707.
    const float minUp = std::cos(st.agentMaxSlope * Mathf::Deg2Rad);
    for (int i = 0; i < nt; ++i) {
        const Vector3 a = verts[tris[i * 3]], b = verts[tris[i * 3 + 1]], c = verts[tris[i * 3 + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        const float len = n.magnitude();
        // A triangle with almost no area has no usable normal and would divide by nearly zero, so
        // it stays unwalkable.
        if (len > 1e-8f && n.y / len > minUp) areas[i] = RC_WALKABLE_AREA;
    }

    if (std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) == areas.end())
        throw std::runtime_error("navigation mesh: no triangle faces up");
    if (cfg.width < 1 || cfg.height < 1) throw std::runtime_error("navigation mesh: the road has no extent");
    // One tile covers the whole road; a ground kilometres wide would take gigabytes of cells.
    if (static_cast<long long>(cfg.width) * cfg.height > 16'000'000)
        throw std::runtime_error("navigation mesh: the road spans " + std::to_string(cfg.width) + " x " +
                                 std::to_string(cfg.height) + " cells, more than one tile holds");

    rcContext ctx(false);
    // Frees the Recast objects on every way out, including the exceptions thrown by `fail`.
    struct Scratch {
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        ~Scratch() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } s;
    auto fail = [](const char* step) { throw std::runtime_error(std::string("navigation mesh: ") + step + " failed"); };
    if (!rcCreateHeightfield(&ctx, *s.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        fail("heightfield");
    if (!rcRasterizeTriangles(&ctx, v.data(), nv, tris.data(), areas.data(), nt, *s.hf, cfg.walkableClimb))
        fail("rasterisation");
    // The filters work on the full heightfield, so they come before compaction, which carries over
    // only the spans still walkable.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.hf, *s.chf)) fail("compaction");
    // Pulls the edges in by the agent's radius, so an agent whose centre is on the mesh keeps its
    // body on the road. It comes before the regions, which then leave out that margin.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) fail("erosion");
    // The regions below are grown from these distances.
    if (!rcBuildDistanceField(&ctx, *s.chf)) fail("distance field");
    if (!rcBuildRegions(&ctx, *s.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) fail("regions");
    if (!rcBuildContours(&ctx, *s.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.cset)) fail("contours");
    if (!rcBuildPolyMesh(&ctx, *s.cset, cfg.maxVertsPerPoly, *s.pmesh)) fail("polygon mesh");
    if (!rcBuildPolyMeshDetail(&ctx, *s.pmesh, *s.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *s.dmesh))
        fail("detail mesh");
    // Erosion can eat up a narrow road entirely, which leaves no polygons.
    if (s.pmesh->npolys == 0) throw std::runtime_error("navigation mesh: the road is too narrow for an agent");
    // Vertex indices in the tile are 16 bits wide, with 0xffff kept as the empty mark.
    if (s.pmesh->nverts >= 0xffff) throw std::runtime_error("navigation mesh: too many vertices for one tile");
    // Flag 1 is the one FromTile's filter lets through; change both together, or queries find no
    // polygon.
    for (int i = 0; i < s.pmesh->npolys; ++i) s.pmesh->flags[i] = s.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = s.pmesh->verts;
    p.vertCount = s.pmesh->nverts;
    p.polys = s.pmesh->polys;
    p.polyAreas = s.pmesh->areas;
    p.polyFlags = s.pmesh->flags;
    p.polyCount = s.pmesh->npolys;
    p.nvp = s.pmesh->nvp;
    p.detailMeshes = s.dmesh->meshes;
    p.detailVerts = s.dmesh->verts;
    p.detailVertsCount = s.dmesh->nverts;
    p.detailTris = s.dmesh->tris;
    p.detailTriCount = s.dmesh->ntris;
    // World units here, unlike the cell counts in `cfg`.
    p.walkableHeight = st.agentHeight;
    p.walkableRadius = st.agentRadius;
    p.walkableClimb = st.agentMaxClimb;
    rcVcopy(p.bmin, s.pmesh->bmin);
    rcVcopy(p.bmax, s.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) fail("Detour data");
    // Copied out so the buffer can go back to Detour's own allocator.
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    return tile;
}
}  // namespace

// Makes a usable mesh from tile bytes, whether baked or just built. Throws when the bytes are too
// short, carry another magic or version, or are refused by Detour.
std::shared_ptr<NavMeshData> NavMesh::FromTile(const unsigned char* bytes, size_t size) {
    auto fail = [](const char* step) { throw std::runtime_error(std::string("navigation mesh: ") + step + " failed"); };
    if (size < sizeof(dtMeshHeader)) fail("reading the tile");
    dtMeshHeader header;
    // Copied out instead of cast, since the bytes may not be aligned for the header.
    std::memcpy(&header, bytes, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) fail("reading the tile");
    std::shared_ptr<NavMeshData> out(new NavMeshData());
    out->impl_ = std::make_unique<NavMeshData::Impl>();
    auto& im = *out->impl_;
    // Comes from Detour's allocator because DT_TILE_FREE_DATA makes the mesh free it; the caller's
    // bytes are not needed afterwards.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    if (!data) fail("allocation");
    std::memcpy(data, bytes, size);
    im.mesh = dtAllocNavMesh();
    if (dtStatusFailed(im.mesh->init(data, static_cast<int>(size), DT_TILE_FREE_DATA))) {
        dtFree(data);
        fail("Detour init");
    }
    im.query = dtAllocNavMeshQuery();
    // The 4096 limits the nodes of one search; a way that needs more comes back as a partial path.
    if (dtStatusFailed(im.query->init(im.mesh, 4096))) fail("Detour query");
    im.filter.setIncludeFlags(1);
    im.polys = header.polyCount;
    return out;
}

std::shared_ptr<NavMeshData> NavMesh::Build(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                            const NavMeshBuildSettings& settings) {
    std::vector<unsigned char> tile = BuildTile(verts, tris, settings);
    return FromTile(tile.data(), tile.size());
}

namespace {
// The mesh and the hash of the road it was made from. A null mesh means that none could be made so
// far.
struct CacheEntry {
    uint64_t geometry = 0;
    std::shared_ptr<NavMeshData> mesh;
};
std::map<std::string, CacheEntry>& Cache() {
    // One entry per scene name, so a scene loaded again with the same road finds its mesh here.
    static std::map<std::string, CacheEntry> c;
    // Meshes agents still drive on stay; a scene loaded again rebuilds its own.
    static const AppEvents::Subscription lowMemory = AppEvents::SubscribeEngine(
        AppEvent::LowMemory, [] { std::erase_if(c, [](const auto& e) { return e.second.mesh.use_count() == 1; }); });
    return c;
}
// Mixes in the raw bytes one by one, so order counts: the same colliders gathered in another
// order, or a coordinate differing in its last bit, give another hash and make a baked file stale.
uint64_t Hash(const std::vector<Vector3>& v, const std::vector<int>& t) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(v.data(), v.size() * sizeof(Vector3));
    mix(t.data(), t.size() * sizeof(int));
    return h;
}
}  // namespace

namespace {
// A layer of -1 and an empty tag match nothing, so until SetRoad is called no collider counts as
// road and no scene gets a mesh.
struct Road {
    int layer = -1;
    std::string tag;
};
Road& RoadWords() {
    static Road road;
    return road;
}

// The road surfaces of a scene: colliders on the road layer or with the road tag.
void RoadTriangles(const Scene* scene, std::vector<Vector3>& verts, std::vector<int>& tris) {
    const Road& road = RoadWords();
    for (Collider* c : Physics::AllColliders()) {
        GameObject* g = c->gameObject();
        // Triggers, inactive objects and objects of other scenes, the persistent one included, are
        // not part of the road.
        if (!g || g->scene() != scene || c->isTrigger || !g->activeInHierarchy()) continue;
        const bool onLayer = road.layer >= 0 && g->layer == road.layer;
        if (!onLayer && (road.tag.empty() || !g->CompareTag(road.tag))) continue;
        c->WorldTriangles(verts, tris);
    }
}

// A baked file: this header, then the Detour tile. `geometry` is the hash of the road the tile
// was built from, so a changed track shows as stale.
struct BakedHeader {
    // The struct is written and read as raw bytes, 32 in all, so a change to its fields needs a
    // new kBakedFormat.
    char magic[8];
    uint32_t format;
    uint32_t tileVersion;
    uint64_t geometry;
    uint64_t tileSize;
};
constexpr char kBakedMagic[8] = {'A', 'P', 'X', 'N', 'A', 'V', 0, 0};
constexpr uint32_t kBakedFormat = 1;
// Bumped with any change to the build settings or the Recast configuration above.
constexpr uint32_t kBuildRevision = 1;

// Anything but Loaded makes ForScene build the mesh itself; the value then only picks the reason
// it logs.
enum class Baked { Loaded, Missing, Stale, Unreadable };

// Sets `out` only when it returns Loaded.
Baked LoadBaked(const std::string& sceneName, uint64_t geometry, std::shared_ptr<NavMeshData>& out) {
    auto bytes = Assets::ReadText(NavMesh::BakedPath(sceneName));
    if (!bytes) return Baked::Missing;
    BakedHeader h;
    if (bytes->size() < sizeof(h)) return Baked::Unreadable;
    std::memcpy(&h, bytes->data(), sizeof(h));
    // The tile must fill the rest of the file exactly: a file of 1,000 bytes has to state 968.
    // This rejects truncated files before the tile is read.
    if (std::memcmp(h.magic, kBakedMagic, sizeof(kBakedMagic)) != 0 || h.tileSize != bytes->size() - sizeof(h))
        return Baked::Unreadable;
    // The upper 16 bits of tileVersion carry Detour's tile version and the lower ones
    // kBuildRevision, so a change of either makes the file stale.
    if (h.format != kBakedFormat || h.tileVersion != (DT_NAVMESH_VERSION << 16 | kBuildRevision) ||
        h.geometry != geometry)
        return Baked::Stale;
    // A tile that Detour refuses counts as unreadable, so the scene can still get a built mesh.
    try {
        out = NavMesh::FromTile(reinterpret_cast<const unsigned char*>(bytes->data()) + sizeof(h), h.tileSize);
    } catch (const std::exception&) {
        return Baked::Unreadable;
    }
    return Baked::Loaded;
}
}  // namespace

std::string NavMesh::BakedPath(const std::string& sceneName) { return "nav/" + sceneName + ".nav"; }

// Returns the bytes of a baked file, or nothing when the scene has no road. Errors from BuildTile
// pass through to the caller.
std::optional<std::string> NavMesh::Bake(const Scene* scene) {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    RoadTriangles(scene, verts, tris);
    if (tris.empty()) return std::nullopt;
    // Built with the default settings. The hash covers only the triangles, so a change of settings
    // shows in baked files through kBuildRevision alone.
    std::vector<unsigned char> tile = BuildTile(verts, tris, {});
    BakedHeader h{};
    std::memcpy(h.magic, kBakedMagic, sizeof(kBakedMagic));
    h.format = kBakedFormat;
    h.tileVersion = DT_NAVMESH_VERSION << 16 | kBuildRevision;
    h.geometry = Hash(verts, tris);
    h.tileSize = tile.size();
    std::string out(reinterpret_cast<const char*>(&h), sizeof(h));
    out.append(reinterpret_cast<const char*>(tile.data()), tile.size());
    return out;
}

// Loads the tile in full, so true also means that Detour accepted it. The cache is neither used
// nor filled.
bool NavMesh::BakedIsCurrent(const Scene* scene) {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    RoadTriangles(scene, verts, tris);
    std::shared_ptr<NavMeshData> mesh;
    return !tris.empty() && LoadBaked(scene->name(), Hash(verts, tris), mesh) == Baked::Loaded;
}

// Null when there is no scene, no road or no way to build a mesh. The road is gathered and hashed
// on every call, even when the cache has the answer, so callers should keep the pointer, as the
// agent does.
std::shared_ptr<NavMeshData> NavMesh::ForScene(const Scene* scene) {
    if (!scene) return nullptr;
    std::vector<Vector3> verts;
    std::vector<int> tris;
    RoadTriangles(scene, verts, tris);
    if (tris.empty()) return nullptr;
    const uint64_t h = Hash(verts, tris);
    CacheEntry& e = Cache()[scene->name()];
    if (e.mesh && e.geometry == h) return e.mesh;
    // Anything but Loaded leaves e.mesh alone, so a mesh of the earlier road may still be in it
    // until the build below replaces or drops it.
    const Baked baked = LoadBaked(scene->name(), h, e.mesh);
    if (baked == Baked::Loaded) {
        e.geometry = h;
        return e.mesh;
    }
    const char* why = baked == Baked::Missing ? "no baked mesh"
                      : baked == Baked::Stale ? "the baked mesh is stale"
                                              : "the baked mesh is unreadable";
    // A road that cannot be built costs the scene its navigation, not its load. The failure is not
    // remembered, so the next call tries again.
    try {
        e.mesh = Build(verts, tris);
        e.geometry = h;
        Log::Info("navigation mesh for \"", scene->name(), "\": ", why, " (", BakedPath(scene->name()), "), built ",
                  e.mesh->polygonCount(), " polygons");
    } catch (const std::exception& ex) {
        Log::Error("scene \"", scene->name(), "\": ", ex.what());
        // What is left here belongs to another road.
        e.mesh.reset();
    }
    return e.mesh;
}

// Agents that already hold a mesh keep it alive through their own pointer.
void NavMesh::ClearCache() { Cache().clear(); }

void NavMesh::SetRoad(int layer, std::string tag) {
    RoadWords() = {layer, std::move(tag)};  // cached meshes are keyed on the road they came from
}
// Looks up without adding an entry, and does not check whether the road has changed since.
std::shared_ptr<NavMeshData> NavMesh::Cached(const std::string& sceneName) {
    auto it = Cache().find(sceneName);
    return it == Cache().end() ? nullptr : it->second.mesh;
}

namespace {
// Readies a newly active scene's mesh at the end of its first frame, during the load, rather than
// when the first agent asks for it (the start signal of a race): when the scene has a baked mesh
// or agents. Elsewhere (the sandbox, menus) nothing is built.
class NavPrebuild : public EngineSystem {
public:
    void FrameEnd() override {
        const Scene* s = SceneManager::GetActiveScene();
        // The name is compared too, since a new scene may be allocated at the address of the one
        // before. The old pointer is only compared, never followed.
        if (s == last_ && (!s || s->name() == lastName_)) return;
        last_ = s;
        lastName_ = s ? s->name() : std::string();
        if (s && (NavMeshAgent::AnyIn(s) || Assets::Exists(NavMesh::BakedPath(s->name())))) NavMesh::ForScene(s);
    }

private:
    const Scene* last_ = nullptr;
    std::string lastName_;
};
// Runs during static initialisation. The object is static because Systems keeps only its address.
const bool prebuildRegistered = [] {
    static NavPrebuild prebuild;
    Systems::Add(&prebuild);
    return true;
}();
}  // namespace

// --- agent ---------------------------------------------------------------------------------

namespace {
// The enabled agents of all scenes, as plain pointers; OnDisable has to take an agent out before
// it is freed.
std::vector<NavMeshAgent*>& LiveAgents() {
    static std::vector<NavMeshAgent*> v;
    return v;
}
}  // namespace

void NavMeshAgent::OnEnable() {
    auto& v = LiveAgents();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void NavMeshAgent::OnDisable() {
    auto& v = LiveAgents();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
void NavMeshAgent::OnDestroy() { OnDisable(); }
bool NavMeshAgent::AnyIn(const Scene* scene) {
    for (NavMeshAgent* a : LiveAgents())
        if (a->gameObject() && a->gameObject()->scene() == scene) return true;
    return false;
}

void NavMeshAgent::Fields(FieldVisitor& v) {
    v("radius", radius);
    v("speed", speed);
    v("angularSpeed", angularSpeed);
    v("height", height);
    v("avoidancePriority", avoidancePriority);
}

// Once found, the mesh is kept for good, even if the road changes later. A null answer is not
// kept, so an agent without a mesh asks ForScene on each call.
std::shared_ptr<NavMeshData> NavMeshAgent::Mesh() const {
    if (!mesh_ && gameObject()) mesh_ = NavMesh::ForScene(gameObject()->scene());
    return mesh_;
}

// The answer holds until the transform or an ancestor changes; a new radius or height alone does
// not renew it.
bool NavMeshAgent::isOnNavMesh() const {
    auto m = Mesh();
    if (!m) return false;
    const Transform* t = transform();
    if (onMeshVersion_ == t->version()) return onMesh_;
    const Vector3 p = t->position();
    Vector3 on;
    onMeshVersion_ = t->version();
    // The search covers a box, the test after it a circle: with a radius of 1, a point 0.8 away on
    // both x and z lies in the box, but 1.28 is more than 1, so the agent is off the mesh.
    onMesh_ = m->SamplePosition(p, {radius, height, radius}, on, &onMeshPoly_) &&
              (on.x - p.x) * (on.x - p.x) + (on.z - p.z) * (on.z - p.z) <= radius * radius &&
              std::abs(on.y - p.y) <= height;
    return onMesh_;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    auto m = Mesh();
    // Asked again for the way it already has (drivers ask every step).
    if (m && hasPath_ && target == destination_) return true;
    Vector3 on;
    // The corners lead to the old destination, so the next getter has to work them out again.
    cacheValid_ = false;
    // The target may lie up to 4 units to the side of the mesh and 8 above or below it.
    if (!m || !m->SamplePosition(target, {4, 8, 4}, on)) {
        hasPath_ = false;
        return false;
    }
    destination_ = target;
    hasPath_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    cacheValid_ = false;
    corners_.clear();
    // Without the corridor, the next path is searched from scratch.
    corridor_ = NavCorridor{};
}

// Steering looks at the next corner beyond the one it stands on; three corners are enough.
constexpr int kSteeringCorners = 3;

// Works out the corners again after the agent has moved, the destination has changed, or the whole
// way is wanted and only its start is known. A full list also serves the steering getters, but a
// short one cannot serve remainingDistance.
void NavMeshAgent::Refresh(bool full) const {
    const Transform* t = transform();
    if (cacheValid_ && t->version() == cachedVersion_ && (cornersFull_ || !full)) return;
    cacheValid_ = true;
    cachedVersion_ = t->version();
    cornersFull_ = full;
    corners_.clear();
    auto m = Mesh();
    // The corners stay empty, which the getters read as no way to go: the agent's own position, no
    // velocity and no distance.
    if (!m || !hasPath_ || !isOnNavMesh()) return;
    m->FindPath(t->position(), destination_, {radius * 2, height, radius * 2}, corners_, &corridor_,
                full ? 0 : kSteeringCorners);
}

Vector3 NavMeshAgent::steeringTarget() const {
    Refresh(false);
    const Vector3 p = transform()->position();
    for (const Vector3& c : corners_) {
        const float dx = c.x - p.x, dz = c.z - p.z;
        // Squared, so corners within 0.1 units on the ground are passed over. The first corner is
        // the agent's own place on the mesh and is normally skipped by this.
        if (dx * dx + dz * dz > 0.01f) return c;
    }
    return corners_.empty() ? p : corners_.back();
}

Vector3 NavMeshAgent::desiredVelocity() const {
    Refresh(false);
    if (corners_.empty()) return Vector3::zero();
    Vector3 d = steeringTarget() - transform()->position();
    d.y = 0;
    const float len = d.magnitude();
    // Scales the flat direction to the agent's speed: an offset of (3, 0, 4) has length 5, and at
    // speed 10 it becomes (6, 0, 8). Below a millimetre-sized length of 0.001 there is no
    // direction to scale.
    return len < 1e-3f ? Vector3::zero() : d * (speed / len);
}

// Adds up the legs from the agent through all corners, so it needs the full list. Zero can mean
// that it has arrived or that there is no path, and on a partial path the sum ends at the closest
// reachable point.
float NavMeshAgent::remainingDistance() const {
    Refresh(true);
    if (corners_.empty()) return 0;
    float sum = 0;
    Vector3 prev = transform()->position();
    for (const Vector3& c : corners_) sum += Vector3::Distance(prev, c), prev = c;
    return sum;
}

}  // namespace apex
