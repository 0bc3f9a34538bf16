/*
 * Samples a closed centre line at even distances and answers where things go along it. The
 * TrackSpline constructor does the heavy work: a dense curve, even resampling, headings,
 * curvature, then banking, each step reading the one before. At and Project convert between
 * distance and world position on those samples. The placing functions use At for waypoints, lines
 * and grid slots, while PlanBrakeZones walks the samples directly and turns curvature into speeds.
 */
#include "race/track_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace apex {
namespace {

// Centripetal Catmull-Rom: no cusps or self-loops between unevenly spaced points.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    auto knot = [](float ti, Vector3 a, Vector3 b) {
        // The square root of the distance is what makes the curve centripetal. The floor keeps
        // each knot at least 0.01 past the last, so coincident points cannot cause a division by
        // zero below.
        float d = std::sqrt(std::max((b - a).magnitude(), 1e-4f));
        return ti + d;
    };
    float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    // Only the middle stretch is evaluated: t of 0 gives p1 and 1 gives p2, while p0 and p3 shape
    // the tangents.
    float u = t1 + (t2 - t1) * t;
    auto lerp = [](Vector3 a, Vector3 b, float ta, float tb, float x) {
        return a * ((tb - x) / (tb - ta)) + b * ((x - ta) / (tb - ta));
    };
    Vector3 a1 = lerp(p0, p1, t0, t1, u), a2 = lerp(p1, p2, t1, t2, u), a3 = lerp(p2, p3, t2, t3, u);
    Vector3 b1 = lerp(a1, a2, t0, t2, u), b2 = lerp(a2, a3, t1, t3, u);
    return lerp(b1, b2, t1, t2, u);
}

// fmod keeps the sign of its first argument, so negatives need a full lap added: -40 on a 1000 m
// lap becomes 960. The length must not be zero.
float Wrap(float d, float len) {
    d = std::fmod(d, len);
    return d < 0 ? d + len : d;
}

}  // namespace

TrackSpline::TrackSpline(std::vector<Vector3> points, float spacing, float bankingDegrees)
    : points_(std::move(points)), spacing_(std::max(0.25f, spacing)) {
    const size_t n = points_.size();
    // Leaves the samples empty; At then returns a default frame and Project returns 0.
    if (n < 3) return;
    // Dense polyline along the spline, then resampled at even distances.
    std::vector<Vector3> dense;
    for (size_t i = 0; i < n; ++i) {
        Vector3 p0 = points_[(i + n - 1) % n], p1 = points_[i], p2 = points_[(i + 1) % n], p3 = points_[(i + 2) % n];
        // About four points per sample, and at least 8: 50 m between points at 2 m spacing gives
        // 100 steps. The last step stops short of the next point, which the next stretch supplies.
        int steps = std::max(8, static_cast<int>((p2 - p1).magnitude() / (spacing_ * 0.25f)));
        for (int s = 0; s < steps; ++s) dense.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(s) / steps));
    }
    // One entry longer than the polyline, because the last one includes the closing segment and so
    // holds the lap length.
    std::vector<float> cum(dense.size() + 1, 0.f);
    for (size_t i = 0; i < dense.size(); ++i)
        cum[i + 1] = cum[i] + (dense[(i + 1) % dense.size()] - dense[i]).magnitude();
    length_ = cum.back();
    const int count = std::max(3, static_cast<int>(std::round(length_ / spacing_)));
    // Stretched or shrunk so that a whole number of samples closes the lap: 1000.6 m at 2 m gives
    // 500 samples 2.0012 m apart. At divides by this value to find its sample, so it must stay in
    // step with the sample count.
    spacing_ = length_ / count;
    std::vector<Vector3> pos(count);
    size_t seg = 0;
    for (int k = 0; k < count; ++k) {
        float d = k * spacing_;
        while (seg + 1 < cum.size() - 1 && cum[seg + 1] < d) ++seg;
        // The segment index just moves forward, as the distances rise. A segment of almost no
        // length uses its start point to avoid dividing by zero.
        float segLen = cum[seg + 1] - cum[seg];
        float t = segLen > 1e-6f ? (d - cum[seg]) / segLen : 0.f;
        pos[k] = Vector3::LerpUnclamped(dense[seg], dense[(seg + 1) % dense.size()], t);
    }
    samples_.resize(count);
    for (int k = 0; k < count; ++k) {
        Vector3 ahead = pos[(k + 1) % count], behind = pos[(k + count - 1) % count];
        Vector3 f = (ahead - behind).normalized();
        // The right vector comes from the level heading, so slopes add no roll before banking. A
        // vertical heading has no level part and falls back to world forward.
        Vector3 flat{f.x, 0, f.z};
        Vector3 right =
            Vector3::Cross(Vector3::up(), flat.sqrMagnitude() > 1e-8f ? flat.normalized() : Vector3::forward())
                .normalized();
        TrackFrame& fr = samples_[k];
        fr.position = pos[k];
        fr.forward = f;
        fr.right = right;
        fr.distance = k * spacing_;
    }
    // Signed curvature from the turn of the heading over a few metres, lightly smoothed.
    std::vector<float> raw(count);
    // At 2 m spacing the span is 2 samples, so headings are compared across 8 m. The wrapped
    // indices below stay non-negative only while the span does not exceed the sample count.
    const int span = std::max(1, static_cast<int>(std::round(4.f / spacing_)));
    for (int k = 0; k < count; ++k) {
        const TrackFrame& a = samples_[(k + count - span) % count];
        const TrackFrame& b = samples_[(k + span) % count];
        Vector3 fa{a.forward.x, 0, a.forward.z}, fb{b.forward.x, 0, b.forward.z};
        float ang = Vector3::SignedAngle(fa, fb, Vector3::up()) * Mathf::Deg2Rad;
        raw[k] = ang / (2.f * span * spacing_);
    }
    for (int k = 0; k < count; ++k) {
        float s = 0;
        for (int j = -span; j <= span; ++j) s += raw[(k + j + count) % count];
        samples_[k].curvature = s / (2 * span + 1);
        maxCurvature_ = std::max(maxCurvature_, std::fabs(samples_[k].curvature));
    }
    for (auto& fr : samples_) {
        float bank = 0;
        // Needs the final maximum, hence a separate loop. The tightest bend gets the full angle,
        // one with half its curvature gets half, and the sign follows the direction of the bend.
        if (maxCurvature_ > 1e-6f) bank = -bankingDegrees * fr.curvature / maxCurvature_;
        Quaternion roll = Quaternion::AngleAxis(bank, fr.forward);
        // Must come before the right vector is rolled; otherwise the roll would be applied to up
        // twice.
        fr.up = (roll * Vector3::Cross(fr.forward, fr.right)).normalized();
        fr.right = (roll * fr.right).normalized();
    }
}

TrackFrame TrackSpline::At(float distance) const {
    if (samples_.empty()) return {};
    float d = Wrap(distance, length_);
    int count = static_cast<int>(samples_.size());
    // The limit covers a distance just short of the full lap whose division rounds up to the
    // sample count. On a 1000 m lap at 2 m spacing, -5 wraps to 995 and falls halfway between
    // samples 497 and 498.
    int i = std::min(count - 1, static_cast<int>(d / spacing_));
    float t = (d - i * spacing_) / spacing_;
    const TrackFrame& a = samples_[i];
    const TrackFrame& b = samples_[(i + 1) % count];
    TrackFrame f;
    f.position = Vector3::Lerp(a.position, b.position, t);
    f.forward = Vector3::Lerp(a.forward, b.forward, t).normalized();
    f.right = Vector3::Lerp(a.right, b.right, t).normalized();
    f.up = Vector3::Lerp(a.up, b.up, t).normalized();
    f.curvature = Mathf::Lerp(a.curvature, b.curvature, t);
    f.distance = d;
    return f;
}

// Scans every sample for the nearest, so the cost grows with the lap, then refines along that
// sample's heading. The wrap is needed because a point just behind sample 0 gives a negative
// distance. A null lateral is allowed; otherwise it receives the sideways offset, positive to the
// right.
float TrackSpline::Project(Vector3 p, float* lateral) const {
    if (samples_.empty()) return 0;
    size_t best = 0;
    float bestD = INFINITY;
    for (size_t i = 0; i < samples_.size(); ++i) {
        float d = (samples_[i].position - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    const TrackFrame& f = samples_[best];
    float along = Vector3::Dot(p - f.position, f.forward);
    if (lateral) *lateral = Vector3::Dot(p - f.position, f.right);
    return Wrap(f.distance + along, length_);
}

std::vector<TrackPose> PlaceWaypoints(const TrackSpline& track, int count, float startDistance) {
    // Zero room clamps each offset to 0, which leaves the poses on the centre line.
    return PlaceLine(track, count, startDistance, 0.f, 0.f, 0.f);
}

std::vector<TrackPose> PlaceLine(const TrackSpline& track, int count, float startDistance, float lateral,
                                 float apexPull, float halfRoom) {
    std::vector<TrackPose> out;
    if (count <= 0 || track.length() <= 0) return out;
    const float step = track.length() / count;
    // The floor avoids dividing by zero on a track without curvature.
    const float kMax = std::max(track.maxCurvature(), 1e-4f);
    // Average curvature over a window gives a line that starts turning in before the apex.
    auto pull = [&](float d) {
        float s = 0;
        const int taps = 9;
        // Integer division makes this -4 to 4: nine samples 5 m apart, reaching 20 m either way.
        for (int j = -taps / 2; j <= taps / 2; ++j) s += track.At(d + j * 5.f).curvature;
        return Mathf::Clamp(s / taps / kMax, -1.f, 1.f);
    };
    for (int i = 0; i < count; ++i) {
        float d = startDistance + i * step;
        TrackFrame f = track.At(d);
        float offset = lateral + apexPull * halfRoom * pull(d);  // right bends pull the line right
        offset = Mathf::Clamp(offset, -halfRoom, halfRoom);
        out.push_back({f.position + f.right * offset, Quaternion::LookRotation(f.forward, f.up)});
    }
    return out;
}

std::vector<TrackPose> PlaceGrid(const TrackSpline& track, float lineDistance, float roadWidth, float rowGap) {
    std::vector<TrackPose> out;
    const float column = roadWidth * 0.22f;
    for (int i = 0; i < 8; ++i) {
        // Slots fill in pairs, left then right. With an 8 m row gap slot 5 is in row 2 on the
        // right, 6 + 16 + 4 = 26 m behind the line, and slot 7 is the furthest back.
        int row = i / 2;
        float side = (i % 2 == 0) ? -column : column;
        // Staggered like a real grid: the right column sits half a row back.
        float back = 6.f + row * rowGap + (i % 2) * rowGap * 0.5f;
        TrackFrame f = track.At(lineDistance - back);
        out.push_back({f.position + f.right * side + f.up * 0.6f, Quaternion::LookRotation(f.forward, f.up)});
    }
    return out;
}

// The speed at which the sideways acceleration v²k equals grip times gravity. A 50 m radius (0.02)
// with grip 1 gives 22.1 m/s, about 80 km/h. Near-zero curvature returns 400 to avoid dividing by
// zero.
float CornerSpeedKmh(float curvature, float grip) {
    float k = std::fabs(curvature);
    if (k < 1e-5f) return 400.f;
    return std::sqrt(grip * 9.81f / k) * 3.6f;
}

std::vector<BrakeZonePlan> PlanBrakeZones(const TrackSpline& track, float fastSpeed, float lead) {
    std::vector<BrakeZonePlan> out;
    const auto& s = track.samples();
    const int n = static_cast<int>(s.size());
    if (n == 0) return out;
    // Walk from a fast part of the track so a bend is never split across the loop's seam.
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (CornerSpeedKmh(s[i].curvature) >= fastSpeed) {
            start = i;
            break;
        }
    bool inBend = false;
    int apex = 0;
    float apexSpeed = 0;
    int bendStart = 0;
    // The extra step at n counts as fast, so a bend still open at the end of the walk is closed
    // and reported. If no sample is fast, the walk starts at 0 and yields one zone.
    for (int j = 0; j <= n; ++j) {
        int i = (start + j) % n;
        float v = CornerSpeedKmh(s[i].curvature);
        bool slow = v < fastSpeed && j < n;
        if (slow && !inBend) {
            inBend = true;
            bendStart = i;
            apex = i;
            apexSpeed = v;
        } else if (slow && v < apexSpeed) {
            apex = i;
            apexSpeed = v;
        } else if (!slow && inBend) {
            inBend = false;
            // A zone ends at the slowest point, not at the end of the bend. On a 1000 m lap with a
            // 40 m lead, a bend starting at 990 with its apex at 5 gives 950 to 1005; callers must
            // accept ends past the lap and negative starts.
            float a = s[bendStart].distance - lead, b = s[apex].distance;
            if (b < a) b += track.length();
            out.push_back({a, b, std::max(45.f, std::round(apexSpeed))});
        }
    }
    return out;
}

float PlacementHash(int i, int kind, int salt) {
    uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ static_cast<uint32_t>(kind) * 0x85EBCA77u ^
                 static_cast<uint32_t>(salt) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result is at least 0 and always below 1.
    // Changing any constant here moves the placed items on existing tracks.
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

}  // namespace apex
