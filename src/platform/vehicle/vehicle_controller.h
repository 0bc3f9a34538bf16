#pragma once
// The car: four raycast wheels with springs and a grip model, an engine with a gearbox, driving
// aids and the two handling presets the game switches between (racing grip and drift).
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace apex {

enum class BehaviorType { Simulator = 0, Racing = 1, SemiArcade = 2, Drift = 3, Fun = 4, Custom = 5 };

// Grip of one tyre, as a multiple of the load on it.
struct WheelFriction {
    float forward = 1.3f;
    float sideways = 1.4f;
    bool operator==(const WheelFriction&) const = default;
};
template <>
struct FieldTraits<WheelFriction> {
    static void Read(WheelFriction& v, const Json& j, ReadContext& ctx);
    static std::string Show(const WheelFriction& v);
    static void Copy(WheelFriction& d, const WheelFriction& s, const RemapContext&) { d = s; }
    static const char* Name() { return "wheel friction"; }
};

// One wheel: the suspension top sits at this object's position (+ center); the wheel hangs
// below it along the car's down axis. Driven by its VehicleController every physics step.
class WheelCollider : public Component {
    APEX_COMPONENT(WheelCollider)
public:
    float radius = 0.35f;
    float suspensionDistance = 0.25f;
    float spring = 35000.f;
    float damper = 4000.f;
    Vector3 center{};
    WheelFriction racingFriction{1.3f, 1.4f};
    WheelFriction driftFriction{1.2f, 0.75f};
    Ref<Transform> wheelModel;  // the visible wheel, placed and spun here

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

    // Commands, set by the VehicleController each step and kept while it is disabled.
    float steerAngle = 0;  // degrees, positive turns right
    float motorTorque = 0;
    float brakeTorque = 0;
    bool tractionControl = true;
    bool antiLock = true;

    // State after the last physics step.
    bool isGrounded = false;
    Vector3 colliderPosition;  // wheel centre, world
    RaycastHit hit;
    float compression = 0;   // metres
    float sidewaysSlip = 0;  // m/s across the tyre
    float slipAngle = 0;     // degrees between the tyre and its travel
    float forwardSlip = 0;   // 0..1, how much of the grip the drive or brake wanted beyond what it had
    float rpm = 0;
    WheelFriction friction{1.3f, 1.4f};  // in use now
    float spinDegrees = 0;

private:
    static constexpr size_t kMaxSiblings = 15;
    Rigidbody* attachedRigidbody();
    RayQuery SuspensionRay(const Transform& car) const;
    static int SuspensionMask();
    bool CastSuspension(Rigidbody& rb, const RayQuery& ray, RaycastHit& h);

    Ref<Rigidbody> attachedRigidbody_;
    int wheelsOnBody_ = 0;
    float lastCompression_ = 0;
    std::vector<Ref<WheelCollider>> siblings_;  // the other wheels on the body
    // This wheel's ray as another wheel of the body cast it earlier in the step.
    uint64_t preparedWorld_ = 0;
    RayQuery preparedRay_;
    RaycastHit preparedHit_;
};

class VehicleController : public Component {
    APEX_COMPONENT(VehicleController)
public:
    // Inputs.
    float gasInput = 0;    // 0..1
    float brakeInput = 0;  // 0..1; with direction -1 it is the reverse throttle
    float steerInput = 0;  // -1..1, positive right
    int direction = 1;     // 1 forward, -1 backing up

    // Tunables.
    float maxspeed = 200;  // km/h
    float engineTorque = 2500;
    float brakeTorque = 2500;
    float maxEngineRPM = 7000;
    float minEngineRPM = 1000;
    float steerAngle = 38;                   // degrees at a standstill
    float highspeedsteerAngle = 12;          // degrees at highspeedsteerAngleAtspeed and above
    float highspeedsteerAngleAtspeed = 120;  // km/h
    float maxReverseSpeed = 35;              // km/h
    int totalGears = 6;
    float gearShiftingDelay = 0.25f;  // seconds without drive while shifting
    float downforce = 1.6f;           // newtons per (m/s)^2
    float airDrag = 0.35f;            // newtons per (m/s)^2
    float antiRollFrontHorizontal = 10000;
    float antiRollRearHorizontal = 10000;
    float driftAngleThreshold = 9;    // rear slip angle (degrees) that counts as a slide
    float driftMaxAngle = 30;         // the traction helper holds slides about this sideways
    float minimumCollisionForce = 5;  // m/s of relative velocity for a crash

    // Driving aids (on in the racing preset).
    bool ABS = true, TCS = true, ESP = true;
    bool steeringHelper = true, tractionHelper = true, applyCounterSteering = false;
    float steerHelperLinearVelStrength = 0.35f;
    float steerHelperAngularVelStrength = 0.35f;
    float tractionHelperStrength = 0.5f;

    // Race-start copies the game restores from.
    float initialMaxSpeed = 200, initialEngineTorque = 2500, initialBrakeTorque = 2500;
    float initialMaxEngingeRPM = 7000, initialFuel = 10;

    // State.
    float CurrentSpeed = 0;  // km/h
    float engineRPM = 0;
    int currentGear = 0;
    bool canControl = true;
    bool changingGear = false;
    bool driftingNow = false;
    bool AIController = false;
    BehaviorType behaviorType = BehaviorType::Racing;
    float enginePitch = 1;  // what the engine sound plays at
    float skidVolume = 0;   // what the skid sound plays at

    // Parts.
    Ref<Rigidbody> rigid;
    Ref<Transform> carHead;
    Ref<WheelCollider> FrontLeftWheelCollider, FrontRightWheelCollider, RearLeftWheelCollider, RearRightWheelCollider;
    Ref<GameObject> Flame1, Flame2, contactSparkle;
    // Objects carrying the audio sources; the engine's pitch and the skid's volume are written
    // into their "pitch" and "volume" fields.
    Ref<GameObject> engineSound, NOSSound, skidSound, crashSound;

    // The game's crash handling: called for solid hits at or above minimumCollisionForce.
    std::function<void(VehicleController&, const Collision&)> collisionHandler;

    void Fields(FieldVisitor& v) override;
    ~VehicleController() override;
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override;

    // Every car that has woken and not yet gone, in the order they woke (scenes of thousands of
    // objects need not be walked to find the few cars).
    static const std::vector<VehicleController*>& All();

    // false: all four wheels held with a brake torque of 10000; true: released.
    void Run(bool b);
    void AIUseFull();
    void AIUseFullOver();
    void SetDrift();
    void SetRacing();
    void CollisionParticles(Vector3 point);

    WheelCollider* wheel(int i) const;  // 0 FL, 1 FR, 2 RL, 3 RR
    float rearSlipAngle() const { return rearSlipAngle_; }

private:
    static std::vector<VehicleController*>& Woken();
    void UpdateGearbox(float speedKmh, float dt);
    void ApplyStability(Rigidbody& rb, float dt, int grounded);
    void UpdateEffects();

    bool held_ = false;
    float shiftTimer_ = 0;
    float rearSlipAngle_ = 0;
    float maxSlip_ = 0;
};

// The project's layers for cars, given once at boot: a built car's body goes on carLayer, its
// wheels on wheelLayer, which the wheels' rays skip (-1: no wheel layer).
struct VehicleLayers {
    int carLayer = 0;
    int wheelLayer = -1;
};
void SetVehicleLayers(const VehicleLayers& layers);
const VehicleLayers& GetVehicleLayers();

// A plain sports car built in code: the sandbox, tests and benchmarks drive it.
GameObject* BuildTestCar(const std::string& name, Vector3 position, Quaternion rotation, GameObject* parent = nullptr);

}  // namespace apex
