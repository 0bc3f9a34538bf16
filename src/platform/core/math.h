/*
 * Supplies the value types the engine computes with: vectors, quaternions, colours, rays and 4x4
 * matrices, plus scalar helpers in Mathf. They are plain floats with no shared state, so results
 * depend on the operands alone and copies are independent. A rotation is held as a unit
 * quaternion, which turns a Vector3 directly through operator* or goes into a matrix together with
 * a translation and scale. Matrices then apply to points, where translation counts, or to
 * directions, where it does not. Angles cross this interface in degrees, while the standard
 * trigonometric functions want radians, hence the conversion constants in Mathf.
 */
#pragma once
// Engine math. Y up, Z forward, X right, left-handed: a positive rotation about Y turns
// clockwise seen from above. Euler angles are degrees applied Z, then X, then Y.
#include <algorithm>
#include <cmath>
#include <string>

namespace apex {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison of components: a result that differs by one rounding step is unequal, 0
    // equals -0, and a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    Vector2 normalized() const;
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // Index 0 is x and 1 is y; whatever else is passed, 2 included, selects z. The reference
    // returned allows writing one axis chosen at run time.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Skips the square root, so compare it with a squared limit: (3, 4, 0) gives 25, to be tested
    // against 5 * 5 for a distance of 5.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        const float m = magnitude();
        // Lengths of 1e-5 or less give the zero vector instead of dividing by almost nothing, so
        // callers cannot assume a unit result. (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A
        // NaN length fails the comparison too and also ends as zero.
        return m > 1e-5f ? *this / m : Vector3{};
    }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Operand order matters, since swapping a and b negates the result. With these axes Cross(up,
    // forward) is right: (0, 1, 0) and (0, 0, 1) give (1, 0, 0). Parallel inputs give zero.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Unsigned angle in degrees, 0..180.
    static float Angle(Vector3 from, Vector3 to);
    // Signed angle about `axis`, -180..180.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);  // t clamped to 0..1
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    // Spherical interpolation of directions (magnitudes interpolated linearly).
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Works per axis, so the result may equal neither input: (1, 5, 0) and (3, 2, 4) give (1, 2,
    // 0). Together with Max this grows the corners of an axis-aligned box.
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
    // w starts at 1 so that a default quaternion means no rotation; with all four at zero,
    // products with it would collapse to zero.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, not rotations: q and -q turn vectors identically yet are unequal here.
    constexpr bool operator==(const Quaternion&) const = default;

    // The right operand acts first: (a * b) * v equals a * (b * v) for unit quaternions. Applying
    // Z, then X, then Y is therefore written y * x * z.
    Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const {  // rotates v
        const Vector3 u{x, y, z};
        // Shortcut for q * v * inverse(q) that holds only for unit quaternions. For 90 degrees
        // about Y, (0, 0.707, 0, 0.707), and v = (0, 0, 1), t is (1.414, 0, 0); adding t * w = (1,
        // 0, 0) and Cross(u, t) = (0, 0, -1) to v gives (1, 0, 0), so forward turns to right.
        const Vector3 t = Vector3::Cross(u, v) * 2.f;
        return v + t * w + Vector3::Cross(u, t);
    }

    // Euler angles in degrees, each in 0..360.
    Vector3 eulerAngles() const;
    Quaternion normalized() const {
        const float m = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion too short to carry a direction becomes no rotation, which keeps the result
        // unit length where dividing by zero would spread NaN.
        if (m < 1e-9f) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    // Negating the vector part is the conjugate, which equals the inverse only at unit length;
    // normalize first if the value may have drifted.
    Quaternion inverse() const { return {-x, -y, -z, w}; }

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float ex, float ey, float ez);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);  // t clamped
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);   // t clamped, normalised
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    // For unit inputs this is the cosine of half the angle between the rotations. 1 and -1 both
    // mean the same rotation, and a negative value means negating one operand gives the shorter
    // arc.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b);  // degrees
};

struct Color {
    // Alpha defaults to 1, so a default colour is opaque black, unlike clear().
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color a, Color b, float t);
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Not pure (1, 1, 0), so an equality test against that colour fails.
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// A half-line from `origin` along unit `direction` (camera picking, physics queries).
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};
    // The parameter is a true distance only while direction has unit length: with (0, 0, 2),
    // GetPoint(3) lands 6 units away. Negative values give points behind the origin.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Column-major 4x4 matrix: m[column * 4 + row].
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Arguments are row first although storage runs down columns: (0, 3) reads m[12], the x
    // translation.
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
    // Treats p as having w = 1 and ignores the bottom row, so it suits affine matrices; a
    // projection needs the divide in MultiplyPoint.
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Leaves out m[12] to m[14], so translation has no effect, but scale still changes the length.
    // Under non-uniform scale a surface normal sent through here does not stay perpendicular to
    // its surface.
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Rotate(Quaternion r);
    // Left-handed view space looking down +Z, mapped to OpenGL clip space (-1..1 depth).
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// Far smaller than float rounding near 1, so 1 + Epsilon is still 1; it is no use as a general
// comparison tolerance.
inline constexpr float Epsilon = 1.17549435e-38f;
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
// Interpolates angles in degrees along the shorter arc.
float LerpAngle(float a, float b, float t);
float DeltaAngle(float current, float target);  // -180..180
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
bool Approximately(float a, float b);
inline float Abs(float v) { return std::fabs(v); }
// Zero counts as positive, so the result is 1 or -1 and never 0.
inline float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
}  // namespace Mathf

std::string ToString(Vector3 v);
std::string ToString(Color c);

}  // namespace apex
