/*
 * Implements the vector, quaternion, matrix and scalar maths behind transforms, cameras and
 * animation. Public angles are in degrees and become radians only around the trigonometric calls.
 * Matrices act on column vectors, so the right-hand factor of a product applies first, and
 * quaternion products are read the same way. Functions that divide or take an arc cosine mostly
 * test for tiny lengths or clamp first, so degenerate input gives a plain fallback such as zero,
 * identity or the target.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cstdio>

namespace apex {

Vector2 Vector2::normalized() const {
    float m = magnitude();
    // Shorter vectors count as having no direction and give zero, which avoids dividing by almost
    // nothing.
    return m > 1e-5f ? *this / m : Vector2{};
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    float d = Mathf::Clamp(Dot(from, to) / denom, -1.f, 1.f);
    return std::acos(d) * Mathf::Rad2Deg;
}
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    // The cross product points along or against the axis depending on the sense of the turn. A dot
    // of exactly zero keeps the angle positive.
    float s = Dot(axis, Cross(from, to));
    return s < 0 ? -a : a;
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
// Turns the direction and blends the length separately. Halfway from (2, 0, 0) to (0, 4, 0) the
// result points at 45 degrees with length 3, where a straight blend would cut the corner.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    float ma = a.magnitude(), mb = b.magnitude();
    // A vector of almost no length has no direction to turn from or to.
    if (ma < 1e-6f || mb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 na = a / ma, nb = b / mb;
    float d = Mathf::Clamp(Dot(na, nb), -1.f, 1.f);
    float theta = std::acos(d) * t;
    // What is left of nb without its part along na; once normalised, it spans the plane of the
    // turn together with na.
    Vector3 rel = nb - na * d;
    if (rel.sqrMagnitude() < 1e-12f) {
        if (d > 0) return LerpUnclamped(a, b, t);
        // Opposite directions: turn about any perpendicular axis.
        Vector3 axis = Cross(na, std::fabs(na.x) < 0.9f ? right() : up()).normalized();
        rel = axis;
    } else {
        rel = rel.normalized();
    }
    Vector3 dir = na * std::cos(theta) + rel * std::sin(theta);
    return dir * Mathf::LerpUnclamped(ma, mb, t);
}
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // Arriving within the step returns the target exactly, so repeated calls settle instead of
    // circling it. The second test keeps the division below off a zero length.
    if (m <= maxDelta || m < 1e-9f) return target;
    return current + d / m * maxDelta;
}
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
    // Dividing by the squared length means n need not be a unit vector: (3, 4, 0) onto (2, 0, 0)
    // gives 6 / 4 = 1.5 times n, which is (3, 0, 0).
    float s = n.sqrMagnitude();
    if (s < 1e-15f) return zero();
    return n * (Dot(v, n) / s);
}
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }

namespace {
// n must already be of unit length, or the result is not a unit quaternion. A quaternion holds
// half the angle, so 90 degrees uses the sine and cosine of 45.
Quaternion UnitAngleAxis(float degrees, Vector3 n) {
    const float h = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}
}  // namespace
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() < 1e-12f) return identity();
    return UnitAngleAxis(degrees, n);
}
Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // Z first, then X, then Y; the axes are unit already.
    return UnitAngleAxis(ey, Vector3::up()) * UnitAngleAxis(ex, Vector3::right()) *
           UnitAngleAxis(ez, Vector3::forward());
}

static float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below. Values within
    // 0.0005 of a full turn become 0, so rounding noise does not show as 360.
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    if (a >= 359.9995f) a = 0.f;
    return a;
}

// Rotates the three basis axes and reads the angles from where they land, undoing the Z, X, Y
// order of Euler. Pitch comes back as 0..90 or 270..360, so the angles may differ from those given
// to Euler while the rotation is the same.
Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    Vector3 f = q * Vector3::forward();
    Vector3 r = q * Vector3::right();
    Vector3 u = q * Vector3::up();
    float sx = Mathf::Clamp(-f.y, -1.f, 1.f);
    float ex = std::asin(sx);
    float ey, ez;
    // With pitch near 90 degrees either way, yaw and roll turn about the same line and f.x and f.z
    // fade to zero. Roll is then set to 0 and yaw carries the whole turn, read from the right axis
    // instead.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(f.x, f.z);
        ez = std::atan2(r.y, u.y);
    } else {
        ez = 0.f;
        ey = std::atan2(-r.z, r.x);
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

// Turns three perpendicular unit axes into a quaternion. Each branch solves first for a component
// known to be large and divides by four times it, so s does not come near zero. The identity has
// trace 3, giving s = 4 and w = 1.
static Quaternion FromBasis(Vector3 xa, Vector3 ya, Vector3 za) {
    // Columns are the rotated axes.
    float m00 = xa.x, m01 = ya.x, m02 = za.x;
    float m10 = xa.y, m11 = ya.y, m12 = za.y;
    float m20 = xa.z, m21 = ya.z, m22 = za.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

// Up is only a hint: the right axis is built from it, then the true up is rebuilt from forward and
// right so that all three are perpendicular. A zero forward gives the identity.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = forward.normalized();
    if (z.sqrMagnitude() < 1e-12f) return identity();
    Vector3 xa = Vector3::Cross(up, z);
    if (xa.sqrMagnitude() < 1e-12f) {
        // Forward parallel to up: pick any stable right axis.
        xa = Vector3::Cross(std::fabs(z.y) < 0.9f ? Vector3::up() : Vector3::forward(), z);
        if (xa.sqrMagnitude() < 1e-12f) xa = Vector3::right();
    }
    xa = xa.normalized();
    Vector3 ya = Vector3::Cross(z, xa);
    return FromBasis(xa, ya, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
        // For opposite vectors both the cross product and 1 + d vanish, so any perpendicular axis
        // serves for the half turn. If a lies along right, the first cross product is zero and up
        // is used.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.f, axis);
    }
    // The cross product has length sin and w is 1 + cos, a ratio equal to the tangent of half the
    // angle, so normalising gives the half-angle form without trigonometry. At 90 degrees both are
    // 1, which is 45 degrees.
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations would divide by a sine close to zero, and a normalised straight blend
    // is practically the same there.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(Mathf::Clamp(d, -1.f, 1.f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}
float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The dot of unit quaternions is the cosine of half the angle, hence the doubling below; its
    // absolute value treats q and -q as equal. Angles under about 0.16 degrees are reported as 0,
    // so RotateTowards snaps to its target from there.
    float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.f);
    return d > 0.999999f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}
Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle < 1e-6f) return to;
    // 90 degrees apart with a limit of 30 gives t = 1/3; the cap at 1 prevents overshooting.
    return Slerp(from, to, std::min(1.f, maxDegrees / angle));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
            r(row, c) = s;
        }
    return r;
}
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Affine matrices have w = 1 and pass unchanged; a projection needs the divide. With w near
    // zero the undivided point is returned.
    if (std::fabs(w) > 1e-12f) return {x / w, y / w, z / w};
    return {x, y, z};
}
Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) r(a, b) = (*this)(b, a);
    return r;
}
// Builds the transposed cofactors and divides them by the determinant, so it handles projections
// as well as affine matrices. The determinant reuses the first column of cofactors against the
// first row.
Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A matrix too close to singular yields a default-constructed one. A uniform scale of 1e-7
    // already counts, with a determinant of about 1e-21.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    // The formulas below hold only for unit quaternions; any other length would add scale or skew.
    q = q.normalized();
    Matrix4x4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r(0, 0) = 1 - 2 * (yy + zz);
    r(0, 1) = 2 * (xy - wz);
    r(0, 2) = 2 * (xz + wy);
    r(1, 0) = 2 * (xy + wz);
    r(1, 1) = 1 - 2 * (xx + zz);
    r(1, 2) = 2 * (yz - wx);
    r(2, 0) = 2 * (xz - wy);
    r(2, 1) = 2 * (yz + wx);
    r(2, 2) = 1 - 2 * (xx + yy);
    return r;
}
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r = Rotate(q);
    // Scaling the columns applies scale before rotation, and the translation is added last,
    // unscaled.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}
Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
    Matrix4x4 r;
    float t = 1.f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    // Cleared because only five cells are set below, and the others must be zero.
    for (float& v : r.m) v = 0;
    r(0, 0) = t / aspect;
    r(1, 1) = t;
    r(2, 2) = (f + n) / (f - n);
    r(2, 3) = -2.f * f * n / (f - n);
    // Copies view z into w, so the camera looks along +z and the later divide shrinks distant
    // points. Depth maps near to -1 and far to 1: with n = 1 and f = 3, z = 3 gives (2 * 3 - 3) /
    // 3 = 1.
    r(3, 2) = 1.f;
    return r;
}
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
    Matrix4x4 r;
    r(0, 0) = 2.f / (rt - l);
    r(1, 1) = 2.f / (t - b);
    r(2, 2) = 2.f / (f - n);
    // Shifts the centre of the box to 0. For l = 0 and rt = 200 the scale is 0.01 and the shift
    // -1, so x = 50 lands at -0.5.
    r(0, 3) = -(rt + l) / (rt - l);
    r(1, 3) = -(t + b) / (t - b);
    r(2, 3) = -(f + n) / (f - n);
    return r;
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Mathf {
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
// floor rather than truncation makes negatives wrap upwards: -30 over 360 gives 330. The clamp
// catches rounding at the ends.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
float PingPong(float t, float length) {
    // One full cycle is there and back, twice the length. With length 3, t = 4 gives 3 - 1 = 2, on
    // the way down.
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
}
float DeltaAngle(float current, float target) {
    // Picks the shorter way round, above -180 and up to 180: from 350 to 10 the raw -340 wraps to
    // 20, and from 10 to 350 it wraps to 340 and becomes -20.
    float d = Repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}
// The result is not wrapped: 350 towards 10 ends at 370.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve 3t² - 2t³ is flat at both ends; t = 0.25 gives 0.15625.
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}
// Follows the target like a critically damped spring, with e approximating exp(-omega * dt). The
// caller must keep velocity between calls, since it carries the motion from one step to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits how far behind the spring believes it is, and so its speed. The working target moves
    // to match, while original keeps the real one for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has reached or passed the real target from either side; the value then
    // stops there rather than swinging back.
    if ((original - current > 0.f) == (out > original)) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}
bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, so near 1000 a gap below 0.001 counts as equal;
    // the Epsilon term takes over close to zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}
}  // namespace Mathf

std::string ToString(Vector3 v) {
    char buf[96];
    // snprintf cuts very large values off at the buffer's end and still terminates the text.
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return buf;
}
std::string ToString(Color c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buf;
}

}  // namespace apex
