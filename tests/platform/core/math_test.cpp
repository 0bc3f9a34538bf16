/*
 * Pins the conventions of the vector, quaternion, matrix and angle helpers by checking known
 * results: left-handed axes, Y up, angles in degrees. Rotations are mostly compared by where they
 * send a vector and not by their components, because a quaternion and its negation are the same
 * rotation. The tests share no state, so they can run in any order.
 */
#include "platform/core/math.h"

#include <gtest/gtest.h>

namespace apex {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, PositiveYawTurnsClockwiseSeenFromAbove) {
    // Left-handed, Y up: facing +Z, a +90 degree yaw faces +X (right).
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    // Positive pitch looks down.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
}

TEST(Math, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 60, 45);
    // The rightmost factor acts on the vector first, so this product turns about Z, then X, then
    // Y.
    Quaternion manual = Quaternion::AngleAxis(60, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(45, Vector3::forward());
    ExpectNear(q * Vector3{1, 2, 3}, manual * Vector3{1, 2, 3});
    // Round trip through eulerAngles, including values that come back as 0..360.
    for (Vector3 e : {Vector3{30, 60, 45}, Vector3{350, 10, 200}, Vector3{0, 270, 0}, Vector3{89, 0, 0}}) {
        // Several sets of Euler angles can describe one rotation, so the round trip is judged by
        // the rotated vector and not by the angles.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        ExpectNear(back * Vector3{1, 2, 3}, q * Vector3{1, 2, 3});
        Quaternion r = Quaternion::Euler(e);
        ExpectNear(Quaternion::Euler(r.eulerAngles()) * Vector3{1, 2, 3}, r * Vector3{1, 2, 3}, 2e-3f);
    }
}

TEST(Math, LookRotationFacesTheDirectionWithUpKept) {
    Quaternion q = Quaternion::LookRotation({1, 0, 1}, Vector3::up());
    ExpectNear(q * Vector3::forward(), Vector3{1, 0, 1}.normalized());
    ExpectNear(q * Vector3::up(), Vector3::up());
    EXPECT_NEAR(q.eulerAngles().y, 45.f, 1e-3f);
    // Straight up does not produce NaNs.
    Vector3 f = Quaternion::LookRotation(Vector3::up()) * Vector3::forward();
    ExpectNear(f, Vector3::up());
}

TEST(Math, LerpsClampAndAnglesTakeTheShortArc) {
    // LerpAngle does not wrap its result: from 350 to 10 the short way is +20, so halfway gives
    // 350 + 10 = 360, while plain Lerp gives 180.
    struct Case {
        float a, b, t, lerp, lerpAngle;
    } cases[] = {
        {0, 10, 0.5f, 5, 5}, {0, 10, 2, 10, 10}, {0, 10, -1, 0, 0}, {350, 10, 0.5f, 180, 360}, {10, 350, 0.5f, 180, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp) << c.a << " " << c.b << " " << c.t;
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.lerpAngle, 1e-4f) << c.a << " " << c.b << " " << c.t;
    }
    ExpectNear(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 3), {2, 4, 6});
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
}

TEST(Math, AngleIsUnsignedUpTo180) {
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::left()), 90.f, 1e-4f);
    // A zero vector has no direction; the rule is an angle of 0 and not a NaN from dividing by its
    // length.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.f);
}

TEST(Math, SlerpKeepsUnitLengthAndEndsExactly) {
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 170, 0);
    Quaternion mid = Quaternion::Slerp(a, b, 0.5f);
    EXPECT_NEAR(mid.eulerAngles().y, 85.f, 1e-2f);
    ExpectNear(Quaternion::Slerp(a, b, 1.5f) * Vector3::forward(), b * Vector3::forward());
    // Lengths are blended along with directions: 1 and 3 give 2 at the halfway point, 45 degrees
    // round.
    Vector3 v = Vector3::Slerp(Vector3::forward(), Vector3::right() * 3, 0.5f);
    EXPECT_NEAR(v.magnitude(), 2.f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(v, Vector3::forward()), 45.f, 1e-3f);
}

TEST(Math, MatrixInverseUndoesTransform) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{5, -1, 2};
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f);
}

}  // namespace
}  // namespace apex
