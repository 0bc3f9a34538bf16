/*
 * Turns the authored numbers of a track into scene objects under the builder's own object.
 * Generate validates the parameters, samples the centre line into a spline, and then each build
 * step asks that spline for frames at distances along the lap and hangs named children there. Rank
 * waypoints, AI lines and layouts share one waypoint count, so their indices agree. Surfaces,
 * dressing, triggers, hazards and fences are added after the build steps have filled the root.
 * Placement draws on a hash of index, kind and salt instead of a random generator, which keeps the
 * result repeatable.
 */
#include "race/track_builder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/tags.h"
#include "platform/render/mesh_renderer.h"
#include "race/level.h"
#include "race/track_recovery.h"
#include "race/track_triggers.h"
#include "race/track_hazards.h"
#include "race/track_visuals.h"
#include "race/waypoints.h"

namespace apex {

// These names are also the ones CheckParameters puts in its errors, so an author can find the
// field to correct; rename them together.
void TrackBuilder::Fields(FieldVisitor& v) {
    v("controlPoints", controlPoints);
    v("roadWidth", roadWidth);
    v("banking", banking);
    v("spacing", spacing);
    v("wallHeight", wallHeight);
    v("wallOffset", wallOffset);
    v("waypointCount", waypointCount);
    v("layoutStarts", layoutStarts);
    v("layoutStartLaps", layoutStartLaps);
    v("smallNitro", smallNitro);
    v("largeNitro", largeNitro);
    v("ironObstacles", ironObstacles);
    v("woodObstacles", woodObstacles);
    v("roadBlocks", roadBlocks);
    v("starZones", starZones);
    v("flyOverShots", flyOverShots);
    v("salt", salt);
}

// Replaces a child of the same name, so generating twice does not pile up duplicates. Two siblings
// therefore need different names, or the second destroys the first, and pointers to the replaced
// object must not be kept. The parent owns the new object; the returned pointer just refers to it.
GameObject* TrackBuilder::Child(GameObject* parent, const std::string& name, Vector3 pos, Quaternion rot) {
    if (GameObject* old = parent->Find(name)) DestroyImmediate(old);
    auto g = std::make_unique<GameObject>(name);
    // Generated objects are placed in world terms; the builder's own object is expected at the origin.
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalRotation(rot);
    return parent->AdoptChild(std::move(g));
}

// Authored numbers are checked before any sampling: a huge or non-finite point makes the
// sample count explode or the length NaN.
void TrackBuilder::CheckParameters() const {
    if (controlPoints.size() < 3) throw FieldError("controlPoints: a closed track needs at least 3 points");
    if (controlPoints.size() > 2000) throw FieldError("controlPoints: more than 2000 points");
    auto inWorld = [](float v) { return std::isfinite(v) && std::fabs(v) <= kTrackWorldExtent; };
    float chord = 0;
    for (size_t i = 0; i < controlPoints.size(); ++i) {
        const Vector3& p = controlPoints[i];
        if (!inWorld(p.x) || !inWorld(p.y) || !inWorld(p.z))
            throw FieldError("controlPoints[" + std::to_string(i) + "]: each coordinate must be within +-" +
                             std::to_string(static_cast<int>(kTrackWorldExtent)) + " metres");
        // The modulo adds the closing stretch from the last point back to the first. The next
        // point may not have been checked yet, but the following pass throws on a bad one before
        // the sum is used.
        chord += (controlPoints[(i + 1) % controlPoints.size()] - p).magnitude();
    }
    // The centre line is never much longer than the polygon through its points.
    if (chord > kMaxTrackLength)
        throw FieldError("controlPoints: the lap is longer than " + std::to_string(static_cast<int>(kMaxTrackLength)) + " m");
    // Both ends are allowed, and the finite test turns away NaN and infinity.
    auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!within(roadWidth, 6.f, 40.f)) throw FieldError("roadWidth: must be between 6 and 40 metres");
    if (!within(spacing, 0.25f, 20.f)) throw FieldError("spacing: must be between 0.25 and 20 metres");
    if (!within(banking, -45.f, 45.f)) throw FieldError("banking: must be between -45 and 45 degrees");
    if (!within(wallHeight, 0.f, 20.f)) throw FieldError("wallHeight: must be between 0 and 20 metres");
    if (!within(wallOffset, 0.f, 50.f)) throw FieldError("wallOffset: must be between 0 and 50 metres");
    if (waypointCount < 0 || waypointCount > 2000) throw FieldError("waypointCount: must be between 0 and 2000");
    // Later steps read layoutStarts.front() without a test, so an empty list has to stop here.
    if (layoutStarts.empty()) throw FieldError("layoutStarts: at least one layout is needed");
    if (!layoutStartLaps.empty() && layoutStartLaps.size() != layoutStarts.size())
        throw FieldError("layoutStartLaps: needs one entry per layout start");
    // The real lap length is unknown before sampling, so the bound is kMaxTrackLength. A start
    // beyond the end of the lap wraps round, through fmod in BuildLayouts and through
    // TrackSpline::At elsewhere.
    for (size_t i = 0; i < layoutStarts.size(); ++i)
        if (!within(layoutStarts[i], 0.f, kMaxTrackLength))
            throw FieldError("layoutStarts[" + std::to_string(i) + "]: must be between 0 and the lap length");
    const std::pair<const char*, int> counts[] = {{"smallNitro", smallNitro},   {"largeNitro", largeNitro},
                                                  {"ironObstacles", ironObstacles}, {"woodObstacles", woodObstacles},
                                                  {"roadBlocks", roadBlocks},   {"starZones", starZones},
                                                  {"flyOverShots", flyOverShots}};
    for (auto& [name, n] : counts)
        if (n < 0 || n > 200) throw FieldError(std::string(name) + ": must be between 0 and 200");
}

// The parameter and length checks come before the first Child call, so a rejected track leaves the
// existing children as they were. If a length check throws, spline_ already holds the new centre
// line.
void TrackBuilder::Generate() {
    CheckParameters();
    // The look is authored beside the builder; a track without one gets the default style.
    TrackStyle fallback;
    const TrackStyle* found = gameObject()->GetComponent<TrackStyle>();
    // Refers to the component or to the local default without copying, so fallback has to outlive
    // every use of look.
    const TrackStyle& look = found ? *found : fallback;
    spline_ = std::make_shared<TrackSpline>(controlPoints, spacing, banking);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(spline_->length() >= 200.f)) throw FieldError("controlPoints: the lap is shorter than 200 m");
    // The earlier check measured straight lines between the points; this one measures the sampled
    // curve, which can be longer.
    if (spline_->length() > kMaxTrackLength)
        throw FieldError("controlPoints: the lap is longer than " + std::to_string(static_cast<int>(kMaxTrackLength)) + " m");
    // An automatic count follows the lap length: 1010 m at 25 m spacing gives 40 waypoints.
    int count = waypointCount > 0 ? waypointCount : std::max(8, static_cast<int>(spline_->length() / kWaypointSpacing));
    GameObject* root = gameObject();
    BuildWaypoints(root, count);
    BuildLayouts(root, count);
    BuildBrakeZones(root);
    BuildPickupsAndHazards(root);
    BuildShots(root);
    BuildTrackSurfaces(root, *spline_, look, {roadWidth, wallHeight, wallOffset, salt, layoutStarts.front()});
    DressTrackObjects(root, look, roadWidth, wallOffset);
    AddTrackTriggers(root);
    AddTrackHazards(root);
    // The fence runs at the barrier's distance from the centre line: with the default 14 m road
    // and 1.5 m offset, 8.5 m.
    AddCatchFences(root, *spline_, roadWidth * 0.5f + wallOffset, wallHeight);
    GameObject* sun = Child(root, "Sun", {}, Quaternion::Euler(look.sunEuler));
    auto* light = sun->AddComponent<Light>();
    light->color = look.sunColor;
    light->intensity = look.sunIntensity;
    light->ambientColor = look.ambient;
    minimap = RenderMinimap(*spline_, roadWidth, 512, minimapScale, minimapCentre);
    // Any car that leaves the world is put back on this track.
    if (!root->GetComponent<TrackRecovery>()) root->AddComponent<TrackRecovery>();
}

// The rank waypoints and both AI lines use the same count and start at distance 0, so index k
// means the same distance along the lap in each. Changing the count or start of one alone would
// break that match.
void TrackBuilder::BuildWaypoints(GameObject* root, int count) {
    GameObject* rank = Child(root, "RankWaypoints");
    auto* rc = rank->AddComponent<RankWaypointsContainer>();
    auto poses = PlaceWaypoints(*spline_, count, 0.f);
    for (int k = 0; k < count; ++k)
        rc->waypoints.emplace_back(Child(rank, std::to_string(k), poses[k].position, poses[k].rotation)->transform());

    // Two lines numbered like the rank waypoints: a racing line that takes the inside of
    // bends, and a wider, calmer line.
    GameObject* paths = Child(root, "AIPaths");
    // Room to each side of the centre line, keeping 2 m from the road edge: 5 m on a 14 m road,
    // and 1 m on the narrowest road allowed.
    const float halfRoom = roadWidth * 0.5f - 2.f;
    struct LineSpec {
        const char* name;
        float lateral, pull;
    } lines[] = {{"RacingLine", 0.f, 0.75f}, {"WideLine", -halfRoom * 0.35f, -0.35f}};
    // With 5 m of room the racing line moves up to 3.75 m towards the inside of a bend. The wide
    // line sits 1.75 m left and shifts by up to 1.75 m away from the inside, so it ranges from 3.5
    // m left in a hard right bend to the centre in a hard left one.
    for (const LineSpec& l : lines) {
        GameObject* path = Child(paths, l.name);
        auto* ac = path->AddComponent<AIWaypointsContainer>();
        auto poses = PlaceLine(*spline_, count, 0.f, l.lateral, l.pull, halfRoom);
        for (int k = 0; k < count; ++k)
            ac->waypoints.emplace_back(Child(path, std::to_string(k), poses[k].position, poses[k].rotation)->transform());
    }
}

void TrackBuilder::BuildLayouts(GameObject* root, int count) {
    // Must be the same spacing PlaceWaypoints uses, or the ranks below would point at the wrong
    // waypoints. On a 1000 m lap with 40 waypoints the step is 25 m, and a line at 60 m gives 2.4,
    // rounded up to waypoint 3 at 75 m. The small addition moves a line lying exactly on a
    // waypoint to the next one: 50 m also gives 3.
    const float step = spline_->length() / count;
    for (size_t li = 0; li < layoutStarts.size(); ++li) {
        const float line = layoutStarts[li];
        GameObject* levelObj = Child(root, "Level" + std::to_string(li));
        auto* level = levelObj->AddComponent<Level>();
        // The first rank waypoint past the line completes laps; the one before it is where cars start.
        int startRank = static_cast<int>(std::ceil(std::fmod(line, spline_->length()) / step + 1e-3f)) % count;
        level->startRank = startRank;
        // Adding count before the modulo keeps the index from going negative: start rank 0 gives
        // the last waypoint.
        level->currentRankWayPoint = (startRank + count - 1) % count;
        // A tenth of the lap, but at least 2 waypoints, before the start rank: with 40 waypoints
        // and start rank 3 this is 39.
        level->showEndPos = (startRank + count - std::max(2, count / 10)) % count;
        level->startLap = layoutStartLaps.empty() ? 0 : layoutStartLaps[li];
        GameObject* grid = Child(levelObj, "StartPoint");
        // Level::kGridSize has to be 8: PlaceGrid returns eight poses, and the player's spawn
        // point needs the child named 7, the slot furthest back.
        auto slots = PlaceGrid(*spline_, line, roadWidth);
        for (int i = 0; i < Level::kGridSize; ++i) Child(grid, std::to_string(i), slots[i].position, slots[i].rotation);
        level->playerSpawnPoint = grid->Find("7")->transform();
        TrackFrame f = spline_->At(line);
        Quaternion facing = Quaternion::LookRotation(f.forward, f.up);
        GameObject* start = Child(levelObj, "START", f.position, facing);
        // START already carries the line's position and heading, so this offset is relative to it
        // and lifts the object 5.5 m above the line.
        GameObject* go = Child(start, "Font_GO", {0, 5.5f, 0});
        level->Go = go;
        level->fireStartPos = Child(levelObj, "FireStart", f.position + f.up * 0.2f, facing);
    }
}

void TrackBuilder::BuildBrakeZones(GameObject* root) {
    GameObject* zones = Child(root, "BrakeZones");
    auto plans = PlanBrakeZones(*spline_);
    // The zones brake only in proportion to the excess speed, so they open early enough to shed
    // it from racing speed without reaching back into the zone before (leaving that one would
    // end the braking). The cars' downforce and the exit of the zone at the apex let them carry
    // more than the flat-road grip limit; the stronger cars then gain on the weaker ones.
    const float len = spline_->length();
    for (size_t i = 0; i < plans.size(); ++i) {
        BrakeZonePlan& z = plans[i];
        // PlanBrakeZones opened the zone a lead ahead of the bend. Adding 40 m gives the start of
        // the bend as long as that default lead is 40, so change the two together.
        const float bend = z.startDistance + 40.f;
        const float v0 = 200.f / 3.6f, vt = z.targetSpeed / 3.6f;
        // Distance to slow from 200 km/h to the target at 9 m/s², held between 40 and 60 m. A
        // target of 100 km/h would need about 129 m and gets 60; 165 km/h gets about 55; 180 km/h
        // would need 33 and gets 40.
        float lead = std::clamp((v0 * v0 - vt * vt) / (2.f * 9.f), 40.f, 60.f);
        if (plans.size() > 1) {
            const BrakeZonePlan& prev = plans[(i + plans.size() - 1) % plans.size()];
            // The first zone's predecessor is the last one, so the gap is brought into the range
            // of one lap. The loop leaves endDistance alone, which makes the result independent of
            // the order in which zones are handled. A 30 m gap cuts the lead to 25 m, leaving 5 m
            // between the zones; under 15 m the 10 m minimum takes over and the zones may touch or
            // overlap.
            float gap = bend - prev.endDistance;
            while (gap < 0) gap += len;
            while (gap > len) gap -= len;
            lead = std::min(lead, std::max(10.f, gap - 5.f));
        }
        // This can be negative for a bend just after distance 0; TrackSpline::At wraps it.
        z.startDistance = bend - lead;
        // Raises the planned speed by a quarter: 100 becomes 125, and 136 becomes 170, which the
        // filter below removes. That filter has to wait until this loop ends, because removed
        // zones still count as neighbours for the gap and erasing here would shift the indices.
        z.targetSpeed = std::max(45.f, std::round(z.targetSpeed * 1.25f));
    }
    // Sweepers that fast need no braking.
    plans.erase(std::remove_if(plans.begin(), plans.end(), [](const BrakeZonePlan& z) { return z.targetSpeed >= 170.f; }),
                plans.end());
    for (size_t i = 0; i < plans.size(); ++i) {
        const BrakeZonePlan& z = plans[i];
        // The midpoint is on the right stretch of road even across the lap's seam, because
        // PlanBrakeZones keeps the end distance larger than the start.
        TrackFrame f = spline_->At((z.startDistance + z.endDistance) * 0.5f);
        GameObject* zone = Child(zones, "Zone" + std::to_string(i), f.position, Quaternion::LookRotation(f.forward, f.up));
        auto* bz = zone->AddComponent<AIBrakeZone>();
        bz->targetSpeed = z.targetSpeed;
        // The zone's length along the road travels with it as its scale (the volume's size).
        float len = std::max(10.f, z.endDistance - z.startDistance);
        // Covers the road and the offset on both sides: 14 m plus twice 1.5 m is 17 m wide.
        zone->transform()->SetLocalScale({roadWidth + 2 * wallOffset, 6.f, len});
    }
}

void TrackBuilder::BuildPickupsAndHazards(GameObject* root) {
    const float len = spline_->length();
    const float halfRoad = roadWidth * 0.5f;
    const float firstLayoutLine = layoutStarts.front();
    // Spread items over the lap, away from the start grid.
    auto place = [&](GameObject* parent, const std::string& prefix, const char* tag, int n, int kind, float lateralSpan) {
        for (int i = 0; i < n; ++i) {
            // Each item gets its own share of the lap and lands in the middle half of it, so
            // neighbours stay at least half a share apart. With 4 items the first falls between
            // 0.0625 and 0.1875.
            float t = (i + 0.25f + 0.5f * PlacementHash(i, kind, salt)) / std::max(1, n);
            // On a 1000 m lap items lie from 120 to 880 m past the first layout's line, which
            // keeps them 120 m clear of it in both directions.
            float d = firstLayoutLine + 120.f + t * (len - 240.f);
            // A second kind number gives the side its own hash value, so it is not tied to the
            // distance. The result runs from minus to plus lateralSpan, positive to the right.
            float side = (PlacementHash(i, kind + 100, salt) * 2.f - 1.f) * lateralSpan;
            TrackFrame f = spline_->At(d);
            GameObject* g = Child(parent, prefix + std::to_string(i), f.position + f.right * side + f.up * 0.5f,
                                  Quaternion::LookRotation(f.forward, f.up));
            g->tag = tag;
        }
    };
    GameObject* pickups = Child(root, "Pickups");
    // The kind numbers 1 to 5 feed the hash. Keep them distinct, or two sorts of item with equal
    // counts would share distances; changing one moves all items of that sort.
    place(pickups, "SmallNitro", Tag::NOS1, smallNitro, 1, halfRoad - 2.f);
    place(pickups, "LargeNitro", Tag::NOS2, largeNitro, 2, halfRoad - 3.f);
    GameObject* hazards = Child(root, "Hazards");
    // Hazards sit towards the road edges so a clean line avoids them.
    place(hazards, "Iron", Tag::Tie, ironObstacles, 3, halfRoad - 1.f);
    place(hazards, "Wood", Tag::Mutou, woodObstacles, 4, halfRoad - 1.f);
    place(hazards, "RoadBlock", Tag::LuZhang, roadBlocks, 5, halfRoad - 1.5f);
    GameObject* stars = Child(root, "StarZones");
    for (int i = 0; i < starZones; ++i) {
        // Zones sit at the middle of equal shares and ignore the salt: 4 zones on a 1000 m lap lie
        // 125, 375, 625 and 875 m past the line, alternating sides from the right, 1 m inside the
        // road edge.
        float d = firstLayoutLine + (i + 0.5f) * len / std::max(1, starZones);
        TrackFrame f = spline_->At(d);
        float side = (i % 2 == 0 ? 1.f : -1.f) * (halfRoad - 1.f);
        Child(stars, "Star" + std::to_string(i), f.position + f.right * side, Quaternion::LookRotation(f.forward, f.up));
    }
}

void TrackBuilder::BuildShots(GameObject* root) {
    const float len = spline_->length();
    GameObject* fly = Child(root, "FlyOver");
    for (int i = 0; i < flyOverShots; ++i) {
        // Three shots on a 900 m lap start 90, 390 and 690 m past the first line.
        float d = layoutStarts.front() + (i + 0.3f) * len / std::max(1, flyOverShots);
        TrackFrame a = spline_->At(d), b = spline_->At(d + 120.f);
        // On a 14 m road the camera starts 26 m to the side and ends 13 m out on the same side,
        // since the end uses half of this value.
        float side = (i % 2 == 0 ? 1.f : -1.f) * (roadWidth + 12.f);
        Vector3 from = a.position + a.right * side + Vector3::up() * 22.f;
        // Ends above the street lights (8 m) so the shot never flies through one.
        Vector3 to = b.position + b.right * side * 0.5f + Vector3::up() * 12.f;
        GameObject* shot = Child(fly, "Shot" + std::to_string(i));
        // The shot opens looking at the road 120 m ahead and closes looking 200 m ahead, so the
        // view keeps leading the camera.
        Child(shot, "Start", from, Quaternion::LookRotation(b.position - from));
        Child(shot, "End", to, Quaternion::LookRotation(spline_->At(d + 200.f).position - to));
    }
    // The start camera's three shots frame the player's grid slot (the back of the grid).
    TrackFrame line = spline_->At(layoutStarts.front());
    // A fixed 40 m behind the line on the centre line, not read from PlaceGrid. If the grid's row
    // gap changes, this distance needs to follow or the shots miss the player's car.
    TrackFrame back = spline_->At(layoutStarts.front() - 40.f);
    Vector3 car = back.position;
    GameObject* sc = Child(root, "StartShots");
    auto pose = [&](const std::string& name, Vector3 p, Vector3 look) {
        Child(sc, name, p, Quaternion::LookRotation(look - p));
    };
    // The first pair views the car from its right and the second from its left. The third comes
    // from behind and ends looking at the start line.
    pose("pos0start", car + back.right * 6.f + Vector3::up() * 1.2f + back.forward * 6.f, car);
    pose("pos0end", car + back.right * 5.f + Vector3::up() * 1.5f - back.forward * 2.f, car);
    pose("pos1start", car - back.right * 4.f + Vector3::up() * 0.8f + back.forward * 4.f, car);
    pose("pos1end", car - back.right * 5.f + Vector3::up() * 2.f - back.forward * 4.f, car);
    pose("pos2start", car - back.forward * 10.f + Vector3::up() * 4.f, car + back.forward * 10.f);
    pose("pos2end", car - back.forward * 6.f + Vector3::up() * 2.2f, line.position);
}

}  // namespace apex
