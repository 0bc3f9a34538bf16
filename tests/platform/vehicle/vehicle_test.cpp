/*
 * Drives a single test car on flat ground and checks how it accelerates, shifts, brakes, slides,
 * collides and sounds. Each test builds its own VehicleRig, sets inputs or tunables on the
 * controller, and lets Drive run fixed steps of 0.02 s. Extremes such as the top speed or the
 * worst tilt are gathered in the callback after each step, because the state at the end would miss
 * a brief peak. The rig resets the game loop when built and when destroyed, so two rigs must not
 * be alive at once.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/vehicle/vehicle_controller.h"
#include "vehicle_rig.h"

using namespace apex;
using apex::test::VehicleRig;

namespace {

// Signed speed along the car's nose. The factor 3.6 turns metres per second into km/h, so 10 m/s
// backwards gives -36.
float ForwardSpeed(const VehicleRig& rig) {
    return Vector3::Dot(rig.rb->velocity(), rig.car->transform()->forward()) * 3.6f;
}
// Holds full throttle one fixed step at a time until the speed is reached, or gives up after 3000
// steps, which is 60 s. The gas is still at 1 on return, so a test that wants to brake or ease off
// must change it. A failed ASSERT leaves only this helper, and the calling test carries on.
void ReachSpeed(VehicleRig& rig, float kmh) {
    rig.vc->gasInput = 1;
    for (int i = 0; i < 3000 && rig.vc->CurrentSpeed < kmh; ++i) rig.Drive(0.02f);
    ASSERT_GE(rig.vc->CurrentSpeed, kmh);
}

TEST(VehicleController, ReachesButNeverExceedsItsTopSpeed) {
    struct Case {
        float maxspeed, torque;
    };
    for (const Case c : {Case{160, 1800}, Case{200, 2500}, Case{260, 3500}}) {
        SCOPED_TRACE(::testing::Message() << "maxspeed " << c.maxspeed << ", torque " << c.torque);
        VehicleRig rig;
        rig.vc->maxspeed = c.maxspeed;
        rig.vc->engineTorque = c.torque;
        rig.vc->gasInput = 1;
        // The highest speed starts at 0 and the lowest up.y at 1, the value for a level car, so
        // the first step can replace either.
        float top = 0, minUp = 1;
        rig.Drive(40, [&](float) {
            top = std::max(top, rig.vc->CurrentSpeed);
            minUp = std::min(minUp, rig.car->transform()->up().y);
        });
        EXPECT_LE(top, c.maxspeed + 0.5f);
        EXPECT_GE(rig.vc->CurrentSpeed, c.maxspeed - 2.f);
        EXPECT_EQ(rig.vc->currentGear, rig.vc->totalGears - 1);
        // The y of the up vector is the cosine of the tilt, so 0.995 allows a little under 6
        // degrees.
        EXPECT_GT(minUp, 0.995f) << "stays flat at speed";
        EXPECT_NEAR(rig.car->transform()->position().x, 0.f, 0.5f) << "runs straight";
    }
}

TEST(VehicleController, GearChangesCutTheDriveForAShiftTime) {
    VehicleRig rig;
    rig.vc->gasInput = 1;
    int shifts = 0;
    bool prev = false;
    float shiftStart = 0, longest = 0;
    rig.Drive(15, [&](float t) {
        // A shift is counted on the step where changingGear turns on and timed on the step where
        // it turns off. Both edges are seen only after a step, so the length is known to about one
        // step of 0.02 s, which the 0.03 tolerance covers.
        if (rig.vc->changingGear && !prev) ++shifts, shiftStart = t;
        if (!rig.vc->changingGear && prev) longest = std::max(longest, t - shiftStart);
        prev = rig.vc->changingGear;
    });
    // One upshift between each pair of neighbouring gears: with 6 gears that is 5. A higher count
    // would mean the box shifts back and forth.
    EXPECT_EQ(shifts, rig.vc->totalGears - 1);
    EXPECT_NEAR(longest, rig.vc->gearShiftingDelay, 0.03f);
    EXPECT_GT(rig.vc->engineRPM, rig.vc->minEngineRPM);
    EXPECT_LE(rig.vc->engineRPM, rig.vc->maxEngineRPM);
}

TEST(VehicleController, RunFalseHoldsTheCarAgainstFullThrottle) {
    VehicleRig rig;
    // The rig spawns the car at a height of 0.3, so it settles for a second before the start point
    // is taken. Otherwise the drop would count as movement.
    rig.Drive(1);
    const Vector3 start = rig.car->transform()->position();
    rig.vc->Run(false);
    rig.vc->gasInput = 1;
    rig.Drive(3);
    EXPECT_LT(rig.vc->CurrentSpeed, 0.5f);
    EXPECT_LT(Vector3::Distance(start, rig.car->transform()->position()), 0.05f);
    // The hold is plain brake torque on all four wheels. After Run(true) it must be back at
    // exactly 0, or the car would drag.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.vc->wheel(i)->brakeTorque, 10000.f);
    rig.vc->Run(true);
    rig.Drive(2);
    EXPECT_GT(rig.vc->CurrentSpeed, 20.f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.vc->wheel(i)->brakeTorque, 0.f);
}

TEST(VehicleController, AHeldCarWaitsOnItsWheelsWithItsControllerDisabled) {
    // Race setup holds every car with Run(false) and disables its controller until the start.
    VehicleRig rig;
    GameObject* ground = SceneManager::FindPath("Ground");
    ground->transform()->SetRotation(Quaternion::Euler(-6, 0, 0));  // uphill ahead, the car would roll back
    // The ground turns about its own centre. At the rig's spawn point, z = -1800, a 6 degree slope
    // would put the surface roughly 190 units below the car, so the car moves to the middle.
    rig.car->transform()->SetPosition({0, 0.3f, 0});
    rig.vc->Run(false);
    // With the controller disabled, the hold has to last on what Run(false) already set.
    rig.vc->SetEnabled(false);
    rig.Drive(4);
    const Vector3 held = rig.car->transform()->position();
    rig.Drive(2);
    EXPECT_LT(Vector3::Distance(held, rig.car->transform()->position()), 0.05f) << "held on the slope";
    RaycastHit below;
    // The ray starts one unit above the car's position, so a distance of 1 means that position is
    // level with the ground.
    ASSERT_TRUE(Physics::Raycast(rig.car->transform()->position() + Vector3::up(), Vector3::down(), 5, ~0, below, false,
                                 rig.car));
    EXPECT_NEAR(below.distance, 1.f, 0.15f) << "standing on its springs (on its belly it would be 1.4)";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(rig.vc->wheel(i)->isGrounded);
    rig.vc->SetEnabled(true);
    rig.vc->Run(true);
    rig.Drive(3);
    EXPECT_LT(Vector3::Dot(rig.rb->velocity(), rig.car->transform()->forward()), -1.f) << "released, it rolls back";
}

TEST(VehicleController, BrakingStopsTheCarStraightAndFlat) {
    VehicleRig rig;
    ReachSpeed(rig, 150);
    // ReachSpeed leaves the throttle fully open, so it is closed before the brake goes on.
    rig.vc->gasInput = 0;
    rig.vc->brakeInput = 1;
    float minUp = 1;
    rig.Drive(8, [&](float) { minUp = std::min(minUp, rig.car->transform()->up().y); });
    EXPECT_LT(rig.vc->CurrentSpeed, 1.f);
    EXPECT_GT(minUp, 0.99f);
    EXPECT_NEAR(rig.car->transform()->position().x, 0.f, 0.5f);
}

TEST(VehicleController, DirectionMinusOneBacksUpOnTheBrakeInput) {
    VehicleRig rig;
    rig.vc->direction = -1;
    rig.vc->brakeInput = 1;
    rig.Drive(6);
    // Both bounds are negative. With a maxReverseSpeed of 40 the speed must lie between -40.5 and
    // -37: close to the limit, but not past it.
    EXPECT_LT(ForwardSpeed(rig), -rig.vc->maxReverseSpeed + 3.f);
    EXPECT_GE(ForwardSpeed(rig), -rig.vc->maxReverseSpeed - 0.5f);
    rig.vc->brakeInput = 0;
    rig.vc->gasInput = 1;  // the gas pedal brakes while reversing
    rig.Drive(3);
    // CurrentSpeed has to end near zero, so the car must neither keep reversing nor pull away
    // forwards on the gas.
    EXPECT_LT(rig.vc->CurrentSpeed, 1.f);
}

TEST(VehicleController, HeldTurnUnderSetDriftSlidesAndStaysCatchable) {
    VehicleRig rig;
    ReachSpeed(rig, 130);
    rig.vc->SetDrift();
    rig.vc->steerInput = 1;
    bool drifted = false;
    float maxSlip = 0, minUp = 1, minSpeed = 1e9f;
    rig.Drive(3, [&](float) {
        // Latches, so one drifting step is enough here. The later check on driftingNow asks
        // whether the slide still lasts after the 3 s.
        drifted = drifted || rig.vc->driftingNow;
        maxSlip = std::max(maxSlip, rig.vc->rearSlipAngle());
        minUp = std::min(minUp, rig.car->transform()->up().y);
        minSpeed = std::min(minSpeed, rig.vc->CurrentSpeed);
    });
    EXPECT_TRUE(drifted);
    EXPECT_TRUE(rig.vc->driftingNow) << "a held turn keeps sliding";
    EXPECT_LT(maxSlip, 50.f) << "a slide, not a spin";
    EXPECT_GT(minUp, 0.97f);
    EXPECT_GT(minSpeed, 60.f);
    // Let go and back to grip: the slide ends.
    rig.vc->steerInput = 0;
    rig.vc->SetRacing();
    rig.Drive(3);
    EXPECT_FALSE(rig.vc->driftingNow);
    EXPECT_LT(rig.vc->rearSlipAngle(), 3.f);
}

TEST(VehicleController, FullLockAtSpeedInRacingTrimGripsWithoutRollingOver) {
    VehicleRig rig;
    ReachSpeed(rig, 160);
    rig.vc->steerInput = 1;
    float minUp = 1, maxSlip = 0;
    rig.Drive(4, [&](float) {
        minUp = std::min(minUp, rig.car->transform()->up().y);
        maxSlip = std::max(maxSlip, rig.vc->rearSlipAngle());
    });
    EXPECT_GT(minUp, 0.97f);
    // The slip may pass the drift threshold by up to 3 degrees, but a real slide would go well
    // beyond it.
    EXPECT_LT(maxSlip, rig.vc->driftAngleThreshold + 3.f);
}

TEST(VehicleController, KerbsAndAnotherCarDoNotFlipIt) {
    {
        SCOPED_TRACE("an angled kerb strip at full throttle");
        VehicleRig rig;
        GameObject* kerb = GameObject::Create("Kerb");
        // The box is 0.12 high and centred at 0.06, so it rests on the ground, 100 units ahead of
        // the spawn at z = -1800. The 30 degree turn makes the wheels meet it one after another
        // instead of in pairs.
        kerb->transform()->SetPositionAndRotation({0, 0.06f, -1700}, Quaternion::Euler(0, 30, 0));
        kerb->AddComponent<BoxCollider>()->size = {30, 0.12f, 0.8f};
        rig.vc->gasInput = 1;
        float minUp = 1;
        rig.Drive(8, [&](float) { minUp = std::min(minUp, rig.car->transform()->up().y); });
        EXPECT_GT(minUp, 0.95f);
        EXPECT_GT(rig.car->transform()->position().z, -1660.f) << "drove on over it";
    }
    {
        SCOPED_TRACE("side by side, leaning into the other car");
        VehicleRig rig;
        // Starts level with the rig's car and 2 units to the side. Both get full throttle, so they
        // stay alongside until the steering nudge.
        GameObject* other = BuildTestCar("Other", {2.0f, 0.3f, -1800}, Quaternion::identity());
        auto* ovc = other->GetComponent<VehicleController>();
        int touches = 0;
        // No minimum force, so even a light rub reaches the handler.
        rig.vc->minimumCollisionForce = 0;
        rig.vc->collisionHandler = [&](VehicleController&, const Collision& c) {
            // The collision may name a child object, so its root is compared. Contact with
            // anything but the other car adds 0.
            touches += c.gameObject->transform()->root() == other->transform();
        };
        rig.vc->gasInput = ovc->gasInput = 1;
        float minUp = 1, otherMinUp = 1;
        rig.Drive(10, [&](float t) {
            rig.vc->steerInput = t > 6.f && t < 6.4f ? 0.1f : 0.f;
            minUp = std::min(minUp, rig.car->transform()->up().y);
            otherMinUp = std::min(otherMinUp, other->transform()->up().y);
        });
        EXPECT_GE(touches, 1);
        EXPECT_GT(minUp, 0.9f);
        EXPECT_GT(otherMinUp, 0.9f);
    }
}

TEST(VehicleController, HardHitsReachTheCollisionHandlerAndSoftTouchesDoNot) {
    // In metres per second the two speeds are about 4 and 19, on either side of the limit of 8 set
    // below.
    for (const float speed : {15.f, 70.f}) {
        SCOPED_TRACE(speed);
        VehicleRig rig;
        GameObject* wall = GameObject::Create("Wall");
        wall->tag = "Wall";
        wall->transform()->SetPosition({0, 1, -1700});
        wall->AddComponent<BoxCollider>()->size = {20, 2, 1};
        int calls = 0;
        Collision seen;
        rig.vc->minimumCollisionForce = 8;
        rig.vc->collisionHandler = [&](VehicleController&, const Collision& c) {
            ++calls;
            // Each call overwrites the last, so the checks below look at the latest hit.
            seen = c;
        };
        ReachSpeed(rig, speed);
        rig.vc->gasInput = speed < 20 ? 0.3f : 1.f;
        rig.Drive(6);
        if (speed < 20) {
            EXPECT_EQ(calls, 0);
            continue;
        }
        ASSERT_GE(calls, 1);
        EXPECT_EQ(seen.gameObject, wall);
        ASSERT_FALSE(seen.contacts.empty());
        EXPECT_GE(seen.relativeVelocity.magnitude(), 8.f);
        // The wall is 1 deep and centred on z = -1700, so the face towards the car is at -1700.5.
        EXPECT_NEAR(seen.contacts[0].point.z, -1700.5f, 0.3f);
    }
}

TEST(VehicleController, EngineLoopFollowsRevsAndSkidFollowsSlip) {
    VehicleRig rig;
    GameObject* engine = GameObject::Create("Engine", rig.car);
    GameObject* skid = GameObject::Create("Skid", rig.car);
    auto* e = engine->AddComponent<AudioSource>();
    auto* k = skid->AddComponent<AudioSource>();
    e->SetClip(AudioClip::Load("engine"));
    k->SetClip(AudioClip::Load("skid"));
    rig.vc->engineSound = engine;
    rig.vc->skidSound = skid;
    rig.Drive(0.5f);
    EXPECT_FALSE(e->isPlaying()) << "a parked car is silent";
    EXPECT_EQ(k->volume(), 0.f);
    rig.vc->gasInput = 1;
    rig.Drive(0.2f);
    // Taken shortly after the throttle opens, as the base that the rising pitch is measured
    // against.
    const float early = e->pitch();
    EXPECT_TRUE(e->isPlaying()) << "driving starts the engine loop";
    EXPECT_TRUE(e->loop());
    float highest = 0;
    rig.Drive(2.5f, [&](float) { highest = std::max(highest, e->pitch()); });
    EXPECT_GT(highest, early + 0.5f) << "revving up first gear";
    EXPECT_FALSE(k->isPlaying()) << "straight-line grip makes no skid";
    ReachSpeed(rig, 120);
    rig.vc->SetDrift();
    rig.vc->steerInput = 1;
    float loudest = 0;
    bool skidding = false;
    // Volume and playing state are gathered over the whole turn, since the skid may rise and fade
    // within the 2 s.
    rig.Drive(2, [&](float) {
        loudest = std::max(loudest, k->volume());
        skidding |= k->isPlaying();
    });
    EXPECT_GT(loudest, 0.5f);
    EXPECT_TRUE(skidding);
}

TEST(VehicleController, BoostsAndPresetsMoveTheirTunables) {
    VehicleRig rig;
    GameObject* flame = GameObject::Create("Flame1", rig.car);
    flame->SetActive(false);
    rig.vc->Flame1 = flame;
    // The values before the boost. From a maxspeed of 160 the boost must give 190, and ending it
    // must give exactly 160 again.
    const float speed = rig.vc->maxspeed, rpm = rig.vc->maxEngineRPM, torque = rig.vc->engineTorque;
    rig.vc->AIUseFull();
    EXPECT_EQ(rig.vc->maxspeed, speed + 30);
    EXPECT_EQ(rig.vc->maxEngineRPM, rpm + 1500);
    EXPECT_EQ(rig.vc->engineTorque, torque + 3000);
    EXPECT_TRUE(flame->activeSelf());
    rig.vc->AIUseFullOver();
    EXPECT_EQ(rig.vc->maxspeed, speed);
    EXPECT_EQ(rig.vc->engineTorque, torque);
    EXPECT_FALSE(flame->activeSelf());

    rig.vc->SetDrift();
    EXPECT_EQ(rig.vc->behaviorType, BehaviorType::Drift);
    EXPECT_EQ(rig.vc->highspeedsteerAngle, 40.f);
    EXPECT_GE(rig.vc->engineTorque, 5000.f);
    EXPECT_FALSE(rig.vc->ABS || rig.vc->TCS || rig.vc->ESP);
    EXPECT_EQ(rig.vc->wheel(2)->friction, rig.vc->wheel(2)->driftFriction);
    rig.vc->SetRacing();
    EXPECT_EQ(rig.vc->behaviorType, BehaviorType::Racing);
    EXPECT_EQ(rig.vc->engineTorque, rig.vc->initialEngineTorque);
    EXPECT_EQ(rig.vc->wheel(2)->friction, rig.vc->wheel(2)->racingFriction);
    // The same SetRacing call now takes the other path: it put the initial torque back for a
    // player's car, but must leave the 9000 alone once AIController is set.
    rig.vc->AIController = true;
    rig.vc->engineTorque = 9000;
    rig.vc->SetRacing();
    EXPECT_EQ(rig.vc->engineTorque, 9000.f) << "an AI driver keeps its torque";
}

}  // namespace
