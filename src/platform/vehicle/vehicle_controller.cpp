/*
 * Simulates cars on ray-cast suspension with driving aids, and builds a plain test car. The
 * controller's fixed step turns pedals and steering into torque, brake and steer commands stored
 * on its four wheels. The wheels, in their own fixed step, find the ground and push spring and
 * tyre forces into the shared rigidbody. Grounding, compression and slip come back through wheel
 * fields, which the controller reads for anti-roll, drift detection, stability help and sound.
 * Commands stay on the wheels until overwritten, so readings and commands may be a step old,
 * depending on which side runs first.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/json_private.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"

namespace apex {

// Parses into a local copy and assigns it at the end, so a throw on a bad key or value leaves v as
// it was. A missing key keeps the WheelFriction default rather than the old value of v.
void FieldTraits<WheelFriction>::Read(WheelFriction& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (!j.is_object()) throw FieldError("expected {\"forward\": f, \"sideways\": s}, got " + jsonv::Kind(j));
    WheelFriction f;
    for (auto& [k, val] : j.items()) {
        if (k != "forward" && k != "sideways") throw FieldError("unknown wheel friction field \"" + k + "\"");
        if (!val.is_number() || val.get<float>() < 0)
            throw FieldError("\"" + k + "\" expects a non-negative number, got " + val.dump());
        (k == "forward" ? f.forward : f.sideways) = val.get<float>();
    }
    v = f;
}
std::string FieldTraits<WheelFriction>::Show(const WheelFriction& v) {
    return "{forward " + ShowFloat(v.forward) + ", sideways " + ShowFloat(v.sideways) + "}";
}

namespace {
// Sets a float field by name on a component of the game's layer (the AI driver) without linking
// to it; absent fields are left alone.
void SetFloatField(Component* c, const char* name, float value) {
    if (!c) return;
    FieldRef f;
    // The ops comparison proves the field is a float before the untyped pointer is cast; a field
    // of another type is skipped.
    if (FindField(*c, name, f) && f.ops == &OpsFor<float>()) *static_cast<float*>(f.ptr) = value;
}
// A divisor near zero gives 0 instead of infinity or NaN. For example, a
// highspeedsteerAngleAtspeed of 0 leaves the steering blend at 0, which is the full low-speed
// lock.
float SafeDiv(float a, float b) { return std::abs(b) < 1e-6f ? 0.f : a / b; }
}  // namespace

void WheelCollider::Fields(FieldVisitor& v) {
    v("radius", radius);
    v("suspensionDistance", suspensionDistance);
    v("spring", spring);
    v("damper", damper);
    v("center", center);
    v("racingFriction", racingFriction);
    v("driftFriction", driftFriction);
    v("wheelModel", wheelModel);
    v("isGrounded", isGrounded);
}

// The checks are written as negated comparisons so that NaN is rejected too; a test such as radius
// <= 0 would let it through.
void WheelCollider::Awake() {
    if (!(radius > 0)) RejectField(*this, "radius", "must be positive, got " + ShowFloat(radius));
    if (!(suspensionDistance > 0))
        RejectField(*this, "suspensionDistance", "must be positive, got " + ShowFloat(suspensionDistance));
    if (!(spring >= 0)) RejectField(*this, "spring", "must not be negative, got " + ShowFloat(spring));
    if (!(damper >= 0)) RejectField(*this, "damper", "must not be negative, got " + ShowFloat(damper));
    friction = racingFriction;
}

// Casts the suspension ray, derives the spring load from it, then limits the tyre forces by that
// load. Everything is applied to the parent body as forces, so a missing or kinematic body skips
// the whole step, the wheel model included.
void WheelCollider::FixedUpdate() {
    Rigidbody* rb = attachedRigidbody();
    if (!rb || rb->isKinematic) return;
    // Zero means the wheels have not been counted yet. The count is taken once and includes this
    // wheel, so wheels added to the body later do not change the mass share. The sibling cap
    // matches the fixed arrays in CastSuspension.
    if (wheelsOnBody_ == 0) {
        const auto wheels = rb->gameObject()->GetComponentsInChildren<WheelCollider>(true);
        wheelsOnBody_ = std::max<int>(1, static_cast<int>(wheels.size()));
        for (WheelCollider* w : wheels)
            if (w != this && siblings_.size() < kMaxSiblings) siblings_.emplace_back(w);
    }
    const float dt = Time::fixedDeltaTime();
    const Transform* car = rb->transform();
    const Vector3 up = car->up(), fwd = car->forward();
    const RayQuery ray = SuspensionRay(*car);
    const Vector3 attach = ray.origin;
    const float len = ray.maxDistance;
    RaycastHit h;
    isGrounded = CastSuspension(*rb, ray, h);
    hit = h;
    if (!isGrounded) {
        // Clearing lastCompression_ as well makes the damper see the whole compression as new on
        // landing. The wheel hangs at full extension, while rpm and spinDegrees keep their last
        // values.
        compression = lastCompression_ = 0;
        colliderPosition = attach - up * suspensionDistance;
        sidewaysSlip = slipAngle = forwardSlip = 0;
    } else {
        // With a radius of 0.35 and a suspensionDistance of 0.2 the ray is 0.55 long; a hit at
        // 0.45 gives 0.10 of compression and puts the wheel centre 0.10 below the attachment
        // point.
        compression = std::clamp(len - h.distance, 0.f, suspensionDistance);
        colliderPosition = attach - up * (h.distance - radius);
        const float compVel = (compression - lastCompression_) / dt;
        lastCompression_ = compression;
        float load = spring * compression + damper * compVel;
        // Compression is clamped, so the spring alone stops stiffening at full travel. This adds
        // four times the spring rate over the last 2 cm: at a radius of 0.35 and a hit at 0.34,
        // the extra load is 0.03 * spring * 4.
        if (h.distance < radius + 0.02f) load += (radius + 0.02f - h.distance) * spring * 4.f;  // bump stop
        // A fast rebound makes the damper term negative; without this floor the suspension would
        // pull the car down onto the road.
        load = std::max(0.f, load);
        rb->AddForceAtPosition(up * load, attach);

        // Tyre axes on the ground plane.
        const Vector3 n = h.normal;
        const Vector3 wf = Vector3::ProjectOnPlane(Quaternion::AngleAxis(steerAngle, up) * fwd, n).normalized();
        const Vector3 wr = Vector3::Cross(n, wf);
        const Vector3 pv = rb->GetPointVelocity(h.point);
        const float vLong = Vector3::Dot(pv, wf), vLat = Vector3::Dot(pv, wr);
        // The part of the body's mass this wheel answers for, used below to turn a velocity into
        // the force that cancels it. A 1200 kg car on four wheels gives 300.
        const float share = std::max(1.f, rb->mass) / static_cast<float>(wheelsOnBody_);

        const float muX = friction.forward * load, muY = friction.sideways * load;
        // Force that removes half the sideways velocity of this share in one step. At 2 m/s, a
        // share of 300 and a dt of 0.02 that is 15000 N before the grip limit. Taking half leaves
        // room for the other wheels' corrections and avoids jitter.
        float fy = -vLat * share / dt * 0.5f;
        const float fDrive = motorTorque / std::max(0.05f, radius);
        // Brakes fight motion and drive both, never pushing the car backwards themselves.
        const float fb = brakeTorque / std::max(0.05f, radius);
        // The force that would bring the share to rest within this step and also cancel the drive.
        // Clamping it to the brake force gives full braking at speed and a gentle stop: with a
        // share of 300 and a dt of 0.02, 1 m/s asks for 15000 N but 0.1 m/s for just 1500 N.
        const float stop = -vLong * share / dt - fDrive;
        float fx = fDrive + std::clamp(stop, -fb, fb);
        // Capped at 1.5% of the load; at crawling speed the smaller stopping force is used
        // instead, so the resistance fades out with the motion.
        fx += -std::clamp(vLong * share / dt, -0.015f * load, 0.015f * load);  // rolling resistance

        // Each axis is expressed as a fraction of its own grip limit, so demand is the position on
        // a friction ellipse: 0.6 and 0.8 together give exactly 1, the edge of grip.
        const float ey = SafeDiv(fy, muY), ex = SafeDiv(fx, muX);
        const float demand = std::sqrt(ex * ex + ey * ey);
        forwardSlip = 0;
        if (demand > 1.f) {
            const bool aidDrive = tractionControl && std::abs(fDrive) > 0;
            const bool aidBrake = antiLock && brakeTorque > 0;
            if (aidDrive || aidBrake) {
                // Aids keep the tyre's side grip and give drive or brake only what remains.
                fy = std::clamp(fy, -muY, muY);
                // What the ellipse leaves for the long axis once side force is served: a tyre
                // using 0.6 of its side grip keeps 0.8 of muX, and one using all of it gets no
                // drive or brake force.
                const float left = muX * std::sqrt(std::max(0.f, 1.f - (fy / muY) * (fy / muY)));
                fx = std::clamp(fx, -left, left);
            } else {
                // Without an aid both forces shrink by the same factor, so hard throttle or
                // braking costs side grip. Fractions of 1.2 and 1.6 give a demand of 2 and become
                // 0.6 and 0.8; forwardSlip is then the lost 0.6.
                fx /= demand;
                fy /= demand;
                forwardSlip = std::clamp(std::abs(ex) - std::abs(fx / std::max(1.f, muX)), 0.f, 1.f);
            }
        }
        // sidewaysSlip is a signed speed in m/s, while slipAngle is an unsigned angle in degrees.
        // The angle is held at 0 below 1 m/s, where tiny velocities would make it jump about.
        sidewaysSlip = vLat;
        slipAngle =
            pv.magnitude() < 1.f ? 0.f : std::atan2(std::abs(vLat), std::max(std::abs(vLong), 0.5f)) * Mathf::Rad2Deg;
        // Pushing at a point raised towards the centre of mass keeps the body from rolling over.
        const Vector3 com = rb->worldCenterOfMass();
        // With the centre of mass 0.5 above the contact, the force acts 0.325 up, so the arm that
        // rolls the body shrinks from 0.5 to 0.175.
        const Vector3 p = h.point + up * (Vector3::Dot(com - h.point, up) * 0.65f);
        rb->AddForceAtPosition(wf * fx + wr * fy, p);
        // Taken from ground speed rather than torque, so wheelspin does not show here. At 10 m/s
        // and a radius of 0.35 this is about 273.
        rpm = vLong / (2 * Mathf::PI * radius) * 60.f;
        // Wrapping at 360 keeps the angle small, so a long drive does not wear away float
        // precision.
        spinDegrees = std::fmod(spinDegrees + vLong / radius * dt * Mathf::Rad2Deg, 360.f);
    }
    if (Transform* m = wheelModel.get())
        m->SetPositionAndRotation(colliderPosition, car->rotation() * Quaternion::Euler(spinDegrees, steerAngle, 0));
}

// The lookup result is cached once found; while there is no body in the parents, each call
// searches again.
Rigidbody* WheelCollider::attachedRigidbody() {
    if (!attachedRigidbody_) attachedRigidbody_ = gameObject()->GetComponentInParent<Rigidbody>();
    return attachedRigidbody_.get();
}

// Starts at the wheel's centre offset and reaches to the tyre's bottom at full extension, so a
// miss means the wheel is off the ground.
RayQuery WheelCollider::SuspensionRay(const Transform& car) const {
    return {transform()->TransformPoint(center), -car.up(), suspensionDistance + radius};
}

// The mask is inverted, so the bits listed are the layers the ray passes through. A negative
// wheelLayer adds no bit, as shifting by a negative count is undefined.
int WheelCollider::SuspensionMask() {
    const int wheelLayer = GetVehicleLayers().wheelLayer;
    return ~((1 << 2) | (wheelLayer >= 0 ? 1 << wheelLayer : 0));
}

// The first wheel of a body to run in a step casts the rays of the wheels still to come with
// its own; a later wheel takes its answer when its ray and the world are as they were then.
bool WheelCollider::CastSuspension(Rigidbody& rb, const RayQuery& ray, RaycastHit& h) {
    const uint64_t world = Physics::worldVersion();
    // Both the world version and the exact ray must match; a wheel moved or rotated since the
    // batch falls through and casts afresh. Clearing the stamp makes a prepared answer single-use.
    if (preparedWorld_ == world && preparedRay_ == ray) {
        preparedWorld_ = 0;
        h = preparedHit_;
        return h.collider != nullptr;
    }
    RayQuery rays[kMaxSiblings + 1] = {ray};
    WheelCollider* owners[kMaxSiblings + 1] = {this};
    int n = 1;
    for (const Ref<WheelCollider>& r : siblings_) {
        WheelCollider* w = r.get();
        // Siblings were gathered once, so one may since have been destroyed, disabled or moved to
        // another body; its ray would be wasted or measured against the wrong car.
        if (!w || !w->isActiveAndEnabled() || w->attachedRigidbody() != &rb) continue;
        rays[n] = w->SuspensionRay(*rb.transform());
        owners[n++] = w;
    }
    RaycastHit hits[kMaxSiblings + 1];
    Physics::RaycastBatch(rays, n, SuspensionMask(), hits, false, rb.gameObject(), &rb);
    // Starts at 1 because entry 0 is this wheel's own ray, whose hit is returned directly. Rays,
    // owners and hits share one index.
    for (int i = 1; i < n; ++i) {
        owners[i]->preparedWorld_ = world;
        owners[i]->preparedRay_ = rays[i];
        owners[i]->preparedHit_ = hits[i];
    }
    h = hits[0];
    return h.collider != nullptr;
}

// Live state such as CurrentSpeed and engineRPM is listed beside the settings, so whatever visits
// the fields meets the car's present values too.
void VehicleController::Fields(FieldVisitor& v) {
    v("gasInput", gasInput);
    v("brakeInput", brakeInput);
    v("steerInput", steerInput);
    v("direction", direction);
    v("maxspeed", maxspeed);
    v("engineTorque", engineTorque);
    v("brakeTorque", brakeTorque);
    v("maxEngineRPM", maxEngineRPM);
    v("minEngineRPM", minEngineRPM);
    v("steerAngle", steerAngle);
    v("highspeedsteerAngle", highspeedsteerAngle);
    v("highspeedsteerAngleAtspeed", highspeedsteerAngleAtspeed);
    v("maxReverseSpeed", maxReverseSpeed);
    v("totalGears", totalGears);
    v("gearShiftingDelay", gearShiftingDelay);
    v("downforce", downforce);
    v("airDrag", airDrag);
    v("antiRollFrontHorizontal", antiRollFrontHorizontal);
    v("antiRollRearHorizontal", antiRollRearHorizontal);
    v("driftAngleThreshold", driftAngleThreshold);
    v("driftMaxAngle", driftMaxAngle);
    v("minimumCollisionForce", minimumCollisionForce);
    v("ABS", ABS);
    v("TCS", TCS);
    v("ESP", ESP);
    v("steeringHelper", steeringHelper);
    v("tractionHelper", tractionHelper);
    v("applyCounterSteering", applyCounterSteering);
    v("steerHelperLinearVelStrength", steerHelperLinearVelStrength);
    v("steerHelperAngularVelStrength", steerHelperAngularVelStrength);
    v("tractionHelperStrength", tractionHelperStrength);
    v("initialMaxSpeed", initialMaxSpeed);
    v("initialEngineTorque", initialEngineTorque);
    v("initialBrakeTorque", initialBrakeTorque);
    v("initialMaxEngingeRPM", initialMaxEngingeRPM);
    v("initialFuel", initialFuel);
    v("CurrentSpeed", CurrentSpeed);
    v("engineRPM", engineRPM);
    v("currentGear", currentGear);
    v("canControl", canControl);
    v("changingGear", changingGear);
    v("driftingNow", driftingNow);
    v("AIController", AIController);
    v("behaviorType", behaviorType);
    v("rigid", rigid);
    v("carHead", carHead);
    v("FrontLeftWheelCollider", FrontLeftWheelCollider);
    v("FrontRightWheelCollider", FrontRightWheelCollider);
    v("RearLeftWheelCollider", RearLeftWheelCollider);
    v("RearRightWheelCollider", RearRightWheelCollider);
    v("Flame1", Flame1);
    v("Flame2", Flame2);
    v("contactSparkle", contactSparkle);
    v("engineSound", engineSound);
    v("NOSSound", NOSSound);
    v("skidSound", skidSound);
    v("crashSound", crashSound);
}

// The numbering is relied on elsewhere: indices below 2 are the front axle, and even indices are
// the left side. Any slot may be empty and any other index gives null, so callers check the
// result.
WheelCollider* VehicleController::wheel(int i) const {
    switch (i) {
        case 0:
            return FrontLeftWheelCollider.get();
        case 1:
            return FrontRightWheelCollider.get();
        case 2:
            return RearLeftWheelCollider.get();
        case 3:
            return RearRightWheelCollider.get();
    }
    return nullptr;
}

// Validates what later arithmetic leans on: direction is used as a sign multiplier, and the rev
// range must be positive. A rigid that is already set is kept. The car then joins the list behind
// All().
void VehicleController::Awake() {
    if (totalGears < 1) RejectField(*this, "totalGears", "needs at least one gear, got " + std::to_string(totalGears));
    if (!(maxEngineRPM > minEngineRPM))
        RejectField(*this, "maxEngineRPM",
                    "must be above minEngineRPM (" + ShowFloat(minEngineRPM) + "), got " + ShowFloat(maxEngineRPM));
    if (direction != 1 && direction != -1)
        RejectField(*this, "direction", "must be 1 or -1, got " + std::to_string(direction));
    if (!rigid) rigid = GetComponent<Rigidbody>();
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = wheel(i)) w->friction = w->racingFriction;
    Woken().push_back(this);
}

// The list holds raw pointers, so a destroyed car must leave it. Erasing is harmless for a car
// that was never woken.
VehicleController::~VehicleController() { std::erase(Woken(), this); }

std::vector<VehicleController*>& VehicleController::Woken() {
    static std::vector<VehicleController*> cars;
    return cars;
}
const std::vector<VehicleController*>& VehicleController::All() { return Woken(); }

// Writes the brakes straight to the wheels because they keep running on their last commands even
// when this component does not. held_ makes FixedUpdate repeat the same 10000 instead of replacing
// it with the pedal's value.
void VehicleController::Run(bool b) {
    held_ = !b;
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = wheel(i)) w->brakeTorque = b ? 0.f : 10000.f;
}

// Adds the boost onto the current values, so calls stack: two in a row raise maxspeed by 60. Each
// needs one matching AIUseFullOver, whose amounts must stay equal to these.
void VehicleController::AIUseFull() {
    maxspeed += 30;
    if (Component* ai = gameObject()->GetComponentByTypeName("AICarController"))
        SetFloatField(ai, "maximumSpeed", maxspeed);
    maxEngineRPM += 1500;
    engineTorque += 3000;
    if (Flame1) Flame1->SetActive(true);
}
void VehicleController::AIUseFullOver() {
    maxspeed -= 30;
    if (Component* ai = gameObject()->GetComponentByTypeName("AICarController"))
        SetFloatField(ai, "maximumSpeed", maxspeed);
    maxEngineRPM -= 1500;
    engineTorque -= 3000;
    if (Flame1) Flame1->SetActive(false);
}

// Limits are mostly raised to a floor rather than set, so calling this again while the preset is
// held changes nothing further.
void VehicleController::SetDrift() {
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = wheel(i)) w->friction = w->driftFriction;
    ABS = TCS = ESP = false;
    steeringHelper = tractionHelper = true;
    highspeedsteerAngle = 40;
    // The inner max keeps the upper bound from dropping below 100 for a slow car; std::clamp is
    // undefined when its bounds are reversed.
    highspeedsteerAngleAtspeed = std::clamp(highspeedsteerAngleAtspeed, 100.f, std::max(100.f, maxspeed));
    applyCounterSteering = true;
    engineTorque = std::max(engineTorque, 5000.f);
    antiRollFrontHorizontal = std::max(antiRollFrontHorizontal, 3500.f);
    antiRollRearHorizontal = std::max(antiRollRearHorizontal, 3500.f);
    behaviorType = BehaviorType::Drift;
}
void VehicleController::SetRacing() {
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = wheel(i)) w->friction = w->racingFriction;
    ABS = TCS = ESP = steeringHelper = tractionHelper = true;
    // Undoes the torque floor of SetDrift, so initialEngineTorque must have been filled in
    // beforehand. AI cars keep their current torque.
    if (!AIController) engineTorque = initialEngineTorque;
    steerHelperLinearVelStrength = std::clamp(steerHelperLinearVelStrength, 0.25f, 1.f);
    steerHelperAngularVelStrength = std::clamp(steerHelperAngularVelStrength, 0.25f, 1.f);
    tractionHelperStrength = std::clamp(tractionHelperStrength, 0.25f, 1.f);
    antiRollFrontHorizontal = std::max(antiRollFrontHorizontal, 10000.f);
    antiRollRearHorizontal = std::max(antiRollRearHorizontal, 10000.f);
    behaviorType = BehaviorType::Racing;
}

void VehicleController::CollisionParticles(Vector3 point) {
    GameObject* s = contactSparkle.get();
    if (!s) return;
    s->transform()->SetPosition(point);
    s->SetActive(false);  // restart the effect
    s->SetActive(true);
}

// The threshold is compared with the relative speed at impact, not with a force, so
// minimumCollisionForce is in units of velocity.
void VehicleController::OnCollisionEnter(const Collision& c) {
    if (c.contacts.empty() || c.relativeVelocity.magnitude() < minimumCollisionForce) return;
    if (collisionHandler) collisionHandler(*this, c);
}

// Splits maxspeed evenly between the gears and derives the revs from the place within the current
// slice. fs is signed km/h; only its size matters here.
void VehicleController::UpdateGearbox(float fs, float dt) {
    const int gears = std::max(1, totalGears);
    currentGear = std::clamp(currentGear, 0, gears - 1);
    // With a maxspeed of 240 and 6 gears, top gives 40, 80, 120 and so on. Gear 0 shifts up above
    // 38.8 and gear 1 drops back below 32; the gap stops the box from hunting between two gears.
    auto top = [&](int g) { return std::max(10.f, maxspeed) * static_cast<float>(g + 1) / static_cast<float>(gears); };
    if (shiftTimer_ > 0) {
        shiftTimer_ -= dt;
        if (shiftTimer_ <= 0) changingGear = false;
    }
    const float s = std::abs(fs);
    if (!changingGear && direction == 1) {
        if (currentGear < gears - 1 && s > top(currentGear) * 0.97f && gasInput > 0.05f) {
            ++currentGear;
            changingGear = true;
            shiftTimer_ = gearShiftingDelay;
        } else if (currentGear > 0 && s < top(currentGear - 1) * 0.8f) {
            --currentGear;  // downshifts are rev-matched; no pause
        }
    }
    if (direction == -1) currentGear = 0;
    // Revs start from the downshift speed, not from zero. In gear 1 of that example the range is
    // 32 to 80, so 56 km/h gives a frac of 0.5 and half of the rev range.
    const float lo = currentGear == 0 ? 0.f : top(currentGear - 1) * 0.8f;
    const float frac = std::clamp(SafeDiv(s - lo, top(currentGear) - lo), 0.f, 1.f);
    const float target = minEngineRPM + (maxEngineRPM - minEngineRPM) * frac;
    // Closes a fifth of the gap per step at a dt of 0.02; the cap of 1 prevents overshoot on long
    // steps.
    engineRPM += (target - engineRPM) * std::min(1.f, 10.f * dt);
}

// Works in order: gears, inputs, wheel commands, then body forces based on what the wheels report.
// A missing or kinematic body skips it all, including the sound update.
void VehicleController::FixedUpdate() {
    Rigidbody* rb = rigid.get();
    if (!rb || rb->isKinematic) return;
    const float dt = Time::fixedDeltaTime();
    Transform* t = transform();
    const Vector3 up = t->up(), fwd = t->forward(), right = t->right();
    const Vector3 v = rb->velocity();
    const float fs = Vector3::Dot(v, fwd) * 3.6f;
    CurrentSpeed = v.magnitude() * 3.6f;
    UpdateGearbox(fs, dt);

    // Inputs as this step applies them.
    const float steer = canControl ? std::clamp(steerInput, -1.f, 1.f) : 0.f;
    // In reverse the pedals trade places: brakeInput drives the car backwards and gasInput slows
    // it.
    float throttle = canControl ? std::clamp(direction == 1 ? gasInput : brakeInput, 0.f, 1.f) : 0.f;
    const float brake = canControl ? std::clamp(direction == 1 ? brakeInput : gasInput, 0.f, 1.f) : 0.f;
    if (changingGear) throttle = 0;

    // Slide angle of the whole car: positive when it travels to the right of where it points.
    const float planarSpeed = std::sqrt(fs * fs / 12.96f + Vector3::Dot(v, right) * Vector3::Dot(v, right));
    // Below 3 m/s the angle would be noise, so it is 0. Taking the size of the forward part keeps
    // the result within 90 degrees either way, also when reversing.
    const float beta =
        planarSpeed > 3.f ? std::atan2(Vector3::Dot(v, right), std::abs(Vector3::Dot(v, fwd))) * Mathf::Rad2Deg : 0.f;

    const float t01 = std::clamp(SafeDiv(std::abs(fs), highspeedsteerAngleAtspeed), 0.f, 1.f);
    float wheelSteer = Mathf::Lerp(steerAngle, highspeedsteerAngle, t01) * steer;
    // Turns the front wheels towards the direction of travel: a 20 degree slide to the right adds
    // 12 degrees of right steer. The clamp allows 10 degrees beyond the normal lock.
    if (applyCounterSteering) wheelSteer = std::clamp(wheelSteer + beta * 0.6f, -steerAngle - 10.f, steerAngle + 10.f);

    // Engine force at the rear wheels, fading out over the last km/h before the top speed.
    const int gears = std::max(1, totalGears);
    // Pulling force falls from 1.9 times in the first gear to 1.0 in the last. A single gear takes
    // 1 directly, which also avoids dividing by zero.
    const float gearMul = Mathf::Lerp(1.9f, 1.f, gears == 1 ? 1.f : static_cast<float>(currentGear) / (gears - 1));
    // Fades over the last 3 km/h: with a maxspeed of 100, 98.5 gives half force. In reverse fs is
    // negative, hence the sum.
    const float limit = direction == 1 ? std::clamp((maxspeed - fs) / 3.f, 0.f, 1.f)
                                       : std::clamp((maxReverseSpeed + fs) / 3.f, 0.f, 1.f);
    const float radius = RearLeftWheelCollider ? RearLeftWheelCollider->radius : 0.35f;
    const float drive =
        throttle * engineTorque * gearMul / std::max(0.1f, radius) * limit * static_cast<float>(direction);

    const float mass = std::max(1.f, rb->mass);
    // Commands for the wheels; they run their own springs and tyres, so a held car stays held on
    // its wheels even while this component is disabled.
    int grounded = 0, rearGrounded = 0;
    float rearSlip = 0, maxSlip = 0;
    float compressionFrac[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        WheelCollider* w = wheel(i);
        if (!w) continue;
        const bool front = i < 2, rear = !front;
        w->steerAngle = front ? wheelSteer : 0.f;
        w->brakeTorque = held_ ? 10000.f : brake * brakeTorque;
        // Drive is a force for the whole car, so it is halved between the rear wheels and
        // multiplied by the radius that the wheel will divide out again.
        w->motorTorque = rear ? drive * 0.5f * w->radius : 0.f;
        w->tractionControl = TCS;
        w->antiLock = ABS;
        if (!w->isGrounded) continue;
        ++grounded;
        compressionFrac[i] = SafeDiv(w->compression, w->suspensionDistance);
        maxSlip = std::max(maxSlip, std::abs(w->sidewaysSlip));
        if (rear) {
            rearSlip += w->slipAngle;
            ++rearGrounded;
        }
    }

    // Anti-roll bars: the more compressed side of an axle lifts the other.
    for (int axle = 0; axle < 2; ++axle) {
        WheelCollider* l = wheel(axle * 2);
        WheelCollider* r = wheel(axle * 2 + 1);
        if (!l || !r) continue;
        const float k = axle == 0 ? antiRollFrontHorizontal : antiRollRearHorizontal;
        // A positive f pushes the body up on the left and down on the right. Fractions of 0.6 and
        // 0.4 with a k of 10000 give 2000 N each way. An airborne wheel counts as 0 and takes no
        // force itself.
        const float f = (compressionFrac[axle * 2] - compressionFrac[axle * 2 + 1]) * k;
        if (l->isGrounded) rb->AddForceAtPosition(up * f, l->transform()->TransformPoint(l->center));
        if (r->isGrounded) rb->AddForceAtPosition(up * -f, r->transform()->TransformPoint(r->center));
    }

    rearSlipAngle_ = rearGrounded ? rearSlip / rearGrounded : 0.f;
    maxSlip_ = maxSlip;
    driftingNow = rearGrounded > 0 && CurrentSpeed > 20.f && rearSlipAngle_ > driftAngleThreshold;

    // Must follow the rearSlipAngle_ update above, which decides how strongly the slide is damped.
    ApplyStability(*rb, dt, grounded);

    // The traction helper carries speed through a powered slide instead of scrubbing it all off.
    if (tractionHelper && driftingNow && throttle > 0 && direction == 1 && fs < maxspeed) {
        // At full throttle and a strength of 1 the push equals 6 m/s² along the direction of
        // travel, not along the nose, so it feeds the slide rather than straightening it.
        const Vector3 planar = Vector3::ProjectOnPlane(v, up);
        if (planar.magnitude() > 1.f)
            rb->AddForce(planar.normalized() * (mass * 6.f * tractionHelperStrength * throttle));
    }

    // Above the top speed (a boost ended, a slope): bleed the excess off over about a second.
    if (direction == 1 && fs > maxspeed + 0.5f && grounded > 0)
        rb->AddForce(-fwd * (mass * std::min((fs - maxspeed) / 3.6f * 1.5f, 8.f)));

    UpdateEffects();
}

// Applies air drag and downforce, then edits a copy of the angular velocity in stages and writes
// it back once at the end.
void VehicleController::ApplyStability(Rigidbody& rb, float dt, int grounded) {
    Transform* t = transform();
    const Vector3 up = t->up(), fwd = t->forward();
    Vector3 v = rb.velocity();
    const float speed = v.magnitude();
    rb.AddForce(-v * (speed * airDrag));
    if (grounded >= 2) rb.AddForce(-up * (downforce * speed * speed));

    Vector3 w = rb.angularVelocity();
    const float yawRate = Vector3::Dot(w, up);
    bool changed = false;
    // Steering aids need three wheels down and some speed, so a jumping or nearly parked car is
    // not turned by them.
    if (grounded >= 3 && speed > 2.f) {
        if (steeringHelper) {
            // The velocity follows part of the heading change, like tyres that bite.
            const float turn = yawRate * dt * steerHelperLinearVelStrength;
            Vector3 planar = Vector3::ProjectOnPlane(v, up);
            const Vector3 rotated = Quaternion::AngleAxis(turn * Mathf::Rad2Deg, up) * planar;
            // Converts the change of velocity into a force over one step, at half strength. A yaw
            // rate of 1 rad/s, a dt of 0.02 and a strength of 0.5 turn the target by 0.01 rad.
            rb.AddForce((rotated - planar) * (rb.mass / dt) * 0.5f);
        }
        // Damping grows from 0 at 5 degrees to full at 35. At 20 degrees, with a strength of 1 and
        // a dt of 0.02, k is 0.04, so 4% of the spin goes in this step.
        if (tractionHelper && rearSlipAngle_ > 5.f) {
            // Damps the spin of a slide so it stays catchable, and firmly so once the car is more
            // than driftMaxAngle sideways while still turning into the slide.
            float k = tractionHelperStrength * std::clamp((rearSlipAngle_ - 5.f) / 30.f, 0.f, 1.f) * 4.f * dt;
            const Vector3 planar = Vector3::ProjectOnPlane(v, up);
            if (planar.magnitude() > 3.f) {
                const float beta = Vector3::SignedAngle(fwd, planar, up);  // + : travelling right of the nose
                // Opposite signs mean the nose is turning away from the direction of travel. Only
                // then does the extra damping apply, so a car already recovering is not held back.
                const bool deeper = (beta > 0 && yawRate < 0) || (beta < 0 && yawRate > 0);
                if (deeper) k += std::clamp((std::abs(beta) - driftMaxAngle) / 10.f, 0.f, 1.f) * 0.5f;
            }
            // Capping k at 1 can stop the spin but not reverse it.
            w -= up * (yawRate * std::min(k, 1.f));
            changed = true;
        }
        if (ESP && rearSlipAngle_ > 4.f) {
            w -= up * (yawRate * 0.8f * dt * steerHelperAngularVelStrength * 4.f);
            changed = true;
        }
    }
    // Roll and pitch rates are capped and a tilted car is righted: kerbs and nudges never flip it.
    Vector3 yaw = up * Vector3::Dot(w, up);
    // Yaw is split off so that the cap on roll and pitch leaves steering and spins alone.
    Vector3 tilt = w - yaw;
    const float maxTilt = grounded > 0 ? 1.5f : 3.f;
    if (tilt.magnitude() > maxTilt) {
        w = yaw + tilt.normalized() * maxTilt;
        changed = true;
    }
    const float lean = Vector3::Angle(up, Vector3::up());
    if (lean > 25.f) {
        Vector3 axis = Vector3::Cross(up, Vector3::up());
        // The axis vanishes when the car is exactly upside down, since no side is nearer;
        // normalizing it would then be meaningless.
        if (axis.magnitude() > 1e-4f) {
            // Added per step, so it acts as an angular acceleration: a 60 degree lean at a dt of
            // 0.02 adds about 0.063 rad/s. Its strength stops growing at 90 degrees.
            w += axis.normalized() * (std::min(lean, 90.f) * Mathf::Deg2Rad * 3.f * dt);
            changed = true;
        }
    }
    if (changed) rb.SetAngularVelocity(w);
}

void VehicleController::UpdateEffects() {
    const float range = std::max(1.f, maxEngineRPM - minEngineRPM);
    // Pitch runs from 0.8 at minEngineRPM to 2.0 at maxEngineRPM.
    enginePitch = 0.8f + 1.2f * std::clamp((engineRPM - minEngineRPM) / range, 0.f, 1.f);
    // Silent up to 2 m/s of sideways slip and at full volume from 8 m/s.
    skidVolume = std::clamp((maxSlip_ - 2.f) / 6.f, 0.f, 1.f);
    // The engine loop starts the first time the car is driven and then follows the revs; a
    // parked display car stays silent.
    if (GameObject* e = engineSound.get()) {
        if (AudioSource* src = e->GetComponent<AudioSource>()) {
            src->SetPitch(enginePitch);
            const bool driven = canControl && (gasInput > 0.01f || brakeInput > 0.01f);
            if (driven && !src->isPlaying() && src->isActiveAndEnabled()) {
                src->SetLoop(true);
                src->Play();
            }
        }
    }
    if (GameObject* k = skidSound.get()) {
        if (AudioSource* src = k->GetComponent<AudioSource>()) {
            src->SetVolume(skidVolume);
            // Starts above 0.05 but stops only at 0, so slip hovering around the threshold does
            // not restart the loop repeatedly.
            if (skidVolume > 0.05f && !src->isPlaying() && src->isActiveAndEnabled()) {
                src->SetLoop(true);
                src->Play();
            } else if (skidVolume <= 0.f && src->isPlaying()) {
                src->Stop();
            }
        }
    }
}

namespace {
VehicleLayers& Layout() {
    static VehicleLayers layers;
    return layers;
}
}  // namespace

// Ray masks read the layers at cast time, but BuildTestCar copies them into its objects, so set
// them before building cars.
void SetVehicleLayers(const VehicleLayers& layers) { Layout() = layers; }
const VehicleLayers& GetVehicleLayers() { return Layout(); }

// Builds body, cabin, head marker and wheels under one rigidbody, then wires the references by
// hand. The caller gets the root object.
GameObject* BuildTestCar(const std::string& name, Vector3 position, Quaternion rotation, GameObject* parent) {
    GameObject* car = GameObject::Create(name, parent);
    car->layer = GetVehicleLayers().carLayer;
    car->transform()->SetPositionAndRotation(position, rotation);
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1200;
    rb->drag = 0.02f;
    rb->angularDrag = 0.5f;
    rb->centerOfMass = {0, 0.3f, 0.05f};
    GameObject* body = GameObject::Create("Body", car);
    body->layer = car->layer;
    body->transform()->SetLocalPosition({0, 0.65f, 0});
    auto* box = body->AddComponent<BoxCollider>();
    box->size = {1.8f, 0.55f, 4.2f};
    box->material = {0.1f, 0.f};  // glancing blows slide off instead of grabbing
    GameObject* cabin = GameObject::Create("Cabin", car);
    cabin->layer = car->layer;
    cabin->transform()->SetLocalPosition({0, 1.1f, -0.2f});
    cabin->AddComponent<BoxCollider>()->size = {1.5f, 0.45f, 2.0f};
    cabin->GetComponent<BoxCollider>()->material = {0.1f, 0.f};
    GameObject* head = GameObject::Create("Head", car);
    head->transform()->SetLocalPosition({0, 0.6f, 2.1f});

    auto* vc = car->AddComponent<VehicleController>();
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const Vector3 pos[4] = {{-0.8f, 0.5f, 1.35f}, {0.8f, 0.5f, 1.35f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    // Same order as VehicleController::wheel, and as names and pos above; the loop pairs them by
    // index.
    Ref<WheelCollider>* slots[4] = {&vc->FrontLeftWheelCollider, &vc->FrontRightWheelCollider,
                                    &vc->RearLeftWheelCollider, &vc->RearRightWheelCollider};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::Create(names[i], car);
        // A negative wheelLayer falls back to layer 0.
        w->layer = std::max(GetVehicleLayers().wheelLayer, 0);
        w->transform()->SetLocalPosition(pos[i]);
        auto* wc = w->AddComponent<WheelCollider>();
        // Rear tyres get 0.7 of side grip against 1.3 in front, so under the drift preset the tail
        // lets go first.
        if (i >= 2)
            wc->driftFriction = {1.2f, 0.7f};
        else
            wc->driftFriction = {1.2f, 1.3f};
        wc->friction = wc->racingFriction;
        slots[i]->Reset(wc);
    }
    vc->rigid.Reset(rb);
    vc->carHead.Reset(head->transform());
    // Records the starting values before any boost or preset changes them; SetRacing restores
    // engineTorque from here.
    vc->initialMaxSpeed = vc->maxspeed;
    vc->initialEngineTorque = vc->engineTorque;
    vc->initialBrakeTorque = vc->brakeTorque;
    vc->initialMaxEngingeRPM = vc->maxEngineRPM;
    return car;
}

}  // namespace apex
