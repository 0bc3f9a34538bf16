/*
 * Drives one camera rig through the race views. The rig flies free in the chase view, where
 * ChaseStep places it in LateUpdate, and is parented to the car's hood mount or the trackside post
 * in the other views, which then carry it. `cameraMode` tells which applies, and the views only
 * set a target field of view that Update eases towards. GetPlayerCar has to run after `playerCar`
 * is set, since the hood view and the speed readings depend on what it looks up. AutoChange steps
 * through the views on a timer, and the trackside post can also trigger it.
 */
#include "cameras/car_camera.h"

#include <algorithm>
#include <cmath>

#include "core/tags.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace apex {

namespace {
// What hides the car from a camera post, and what a post stands on.
constexpr int kSolid = (1 << Layers::kDefault) | (1 << LayM::Road) | (1 << LayM::Scene);

// Depth-first search for a descendant by name (mounts sit anywhere in a car's tree).
Transform* FindDescendant(GameObject* root, const std::string& name) {
    // A child's whole subtree is searched before its next sibling, so among equal names the first
    // in that order wins. `root` itself is not tested.
    for (auto& c : root->children()) {
        if (c->name == name) return c->transform();
        if (Transform* t = FindDescendant(c.get(), name)) return t;
    }
    return nullptr;
}

}  // namespace

// ---- TracksideCamera ------------------------------------------------------------------------

void TracksideCamera::Fields(FieldVisitor& v) {
    v("maxDistance", maxDistance);
    v("lead", lead);
    v("sideOffset", sideOffset);
    v("postHeight", postHeight);
}

bool TracksideCamera::CarVisible() const {
    Transform* car = player.get();
    if (!car) return false;
    Vector3 from = transform()->position();
    Vector3 to = car->position() + Vector3::up() * 0.8f;
    Vector3 d = to - from;
    float len = d.magnitude();
    // A post practically at the aim point counts as seeing the car, which also keeps the division
    // by `len` away from zero.
    if (len < 0.01f) return true;
    // The ray ends 1.5 m short of the aim point, so a surface right beside the car does not count
    // as hiding it.
    RaycastHit hit;
    // Anything solid that is not the car between the post and the car hides it.
    return !Physics::Raycast(from, d / len, len - 1.5f, kSolid, hit, false, car->gameObject());
}

void TracksideCamera::MovePost() {
    Transform* car = player.get();
    Vector3 ahead = car->forward();
    // Above 3 m/s the direction of travel is used rather than the car's facing, so the post lands
    // on the path of a sliding or reversing car.
    if (auto* rb = car->gameObject()->GetComponent<Rigidbody>(); rb && rb->velocity().magnitude() > 3.f)
        ahead = rb->velocity().normalized();
    ahead.y = 0;
    // A car pointing straight up or down leaves nothing once flattened, so the world's forward
    // axis stands in.
    ahead = ahead.magnitude() > 0.01f ? ahead.normalized() : Vector3::forward();
    Vector3 right = Vector3::Cross(Vector3::up(), ahead);
    // Sides alternate with the count. For a car at the origin heading along z, the defaults give x
    // = 9, z = 30 on an even count and x = -9 on an odd one.
    float side = (changeCount % 2 == 0) ? 1.f : -1.f;
    Vector3 p = car->position() + ahead * lead + right * side * sideOffset;
    RaycastHit ground;
    // Searches from 30 m above the car's height to 30 m below it. If nothing is hit, the post is
    // set relative to the car's own height.
    if (Physics::Raycast(p + Vector3::up() * 30.f, Vector3::down(), 60.f, kSolid, ground, false, car->gameObject()))
        p.y = ground.point.y;
    p.y += postHeight;
    transform()->SetPosition(p);
    ++changeCount;
    // SetFIXED fills in `rig`; without it the post just goes on jumping.
    if (changeCount >= 3 && rig) rig->AutoChange();
}

void TracksideCamera::CheckView() {
    Transform* car = player.get();
    if (!car) return;
    if (Vector3::Distance(transform()->position(), car->position()) > maxDistance || !CarVisible()) MovePost();
    // Aims after a possible move, so the view is right in the same frame the post jumps. The point
    // 0.8 m up is the one CarVisible tests.
    transform()->LookAt(car->position() + Vector3::up() * 0.8f);
}

void TracksideCamera::LateUpdate() {
    timer += Time::deltaTime();
    CheckView();
}

// ---- CarCamera ------------------------------------------------------------------------------

void CarCamera::Fields(FieldVisitor& v) {
    v("cam", cam);
    v("pivot", pivot);
    v("playerCar", playerCar);
    v("fixedCam", fixedCam);
    v("cameraMode", cameraMode);
    v("distance", distance);
    v("height", height);
    v("angle", angle);
    v("heightDamping", heightDamping);
    v("rotationDamping", rotationDamping);
    v("targetMaxRotationDamping", targetMaxRotationDamping);
    v("targetFieldOfView", targetFieldOfView);
    v("minimumFOV", minimumFOV);
    v("maximumFOV", maximumFOV);
    v("speedf", speedf);
    v("hoodCameraFOV", hoodCameraFOV);
    v("maximumTilt", maximumTilt);
    v("orgSteerAngle", orgSteerAngle);
    v("carColTie", carColTie);
    v("carColMutou", carColMutou);
    v("carColLuZhang", carColLuZhang);
    v("carColCar", carColCar);
    v("changeTime", changeTime);
    // Read back by the console and tests.
    v("cameraSwitchCount", cameraSwitchCount);
    v("speed", speed);
    v("tiltAngle", tiltAngle);
    v("autoChange", autoChange);
    v("autoCurrentCameraIndex", autoCurrentCameraIndex);
}

void CarCamera::Awake() {
    Instance = this;
    if (!cam) cam = gameObject()->GetComponentInChildren<Camera>(true);
    if (!cam) Log::Error("CarCamera \"", gameObject()->Path(), "\": no camera among its children");
    // The pivot defaults to the camera's parent, but not when that is the rig itself: the pivot's
    // local rotation is overwritten and would undo the rig's own pose.
    if (!pivot && cam && cam->gameObject()->parent() && cam->gameObject()->parent() != gameObject())
        pivot = cam->gameObject()->parent();
    maxRotationDamping = targetMaxRotationDamping;
    // Labels registered before Awake are lost here.
    lookatMe.clear();
}

void CarCamera::OnDestroy() {
    // Clears the pointer only if it is still this rig, so a rig destroyed late does not wipe out
    // its successor.
    if (Instance == this) Instance = nullptr;
}

// Looks up the car's body and hood mount and takes over its framing. Needs `playerCar`, does
// nothing without it, and must run again when the car changes, or the old car's references stay in
// use.
void CarCamera::GetPlayerCar() {
    Transform* car = playerCar.get();
    if (!car) return;
    playerRigid = car->gameObject()->GetComponent<Rigidbody>();
    hoodCam = FindDescendant(car->gameObject(), kHoodMount);
    if (!hoodCam)
        Log::Warn("CarCamera: car \"", car->gameObject()->Path(), "\" has no hood camera mount \"", kHoodMount,
                  "\"; the hood view is off");
    transform()->SetParent(nullptr, true);
    SetStartCameraPos();
    // The car's own distance and height replace the rig's; a car without the component leaves them
    // as they are.
    if (auto* cfg = car->gameObject()->GetComponent<CarCameraConfig>()) {
        distance = cfg->distance;
        height = cfg->height;
    }
}

void CarCamera::SetStartCameraPos() {
    Transform* car = playerCar.get();
    if (!car) return;
    transform()->SetPositionAndRotation(car->position(), car->rotation() * Quaternion::Euler(10, 0, 0));
}

// 0 is the chase view and 1 the hood view. Other values are stored but leave the view unchanged.
void CarCamera::InitCameraType(int t) {
    cameraSwitchCount = t;
    if (t == 1)
        SetFPS();
    else if (t == 0)
        SetTPS();
}

void CarCamera::PlayerChangeCamera() {
    cameraSwitchCount += 1;
    // Only 0 and 1 are used, so the trackside view is never reached from here. The count moves on
    // even if SetFPS refuses, and the next press then selects the chase view.
    if (cameraSwitchCount >= 2) cameraSwitchCount = 0;
    if (cameraSwitchCount == 0)
        SetTPS();
    else
        SetFPS();
}

void CarCamera::SetTPS() {
    if (fixedCam) fixedCam->SetEnabled(false);
    cameraMode = CameraMode::TPS;
    transform()->SetParent(nullptr, true);
    // A zero `targetPosition` means the rig has not been placed yet. It is put `distance` behind
    // along its own view once; later returns to this view leave the placing to ChaseStep.
    if (targetPosition == Vector3::zero() && playerCar) {
        targetPosition = playerCar->position() - transform()->forward() * distance;
        transform()->SetPosition(targetPosition);
    }
}

void CarCamera::SetFPS() {
    if (!hoodCam) {
        Log::Warn("CarCamera: no hood camera mount on the player's car; staying in the current view");
        return;
    }
    if (fixedCam) fixedCam->SetEnabled(false);
    cameraMode = CameraMode::FPS;
    // Calling this again while already on the mount does not restart the dip.
    if (transform()->parent() != hoodCam.get()) {
        transform()->SetParent(hoodCam.get(), false);
        transform()->SetLocalPosition(Vector3::zero());
        transform()->SetLocalRotation(Quaternion::identity());
        // The slide roll belongs to the chase view.
        if (pivot) pivot->transform()->SetLocalRotation(Quaternion::identity());
        // Holds while the hood view lasts, because ChaseStep, which rewrites this target, runs
        // only in the chase view.
        targetFieldOfView = hoodCameraFOV;
        StartRoutine(SettleOnMount());
    }
}

Routine CarCamera::SettleOnMount() {
    // The view dips onto the mount and springs back, as a camera on a rubber mount would.
    const float length = 0.35f;
    for (float t = 0; t < length; t += Time::deltaTime()) {
        // After a view change the rig has another parent or none, and going on would shift it
        // there.
        if (cameraMode != CameraMode::FPS) co_return;
        float k = t / length;
        // The offset is zero at both ends. Halfway, at k = 0.5, it is -0.05 * 1 * 0.5 = -0.025.
        transform()->SetLocalPosition({0, -0.05f * std::sin(k * Mathf::PI) * (1 - k), 0});
        co_await NextFrame();
    }
    // The last step of the loop stops short of the end, so the rest position is set exactly.
    if (cameraMode == CameraMode::FPS) transform()->SetLocalPosition(Vector3::zero());
}

void CarCamera::SetFIXED() {
    TracksideCamera* post = fixedCam.get();
    if (!post) {
        Log::Warn("CarCamera \"", gameObject()->Path(), "\": no trackside camera; the trackside view is skipped");
        return;
    }
    cameraMode = CameraMode::FIXED;
    if (transform()->parent() != post->transform()) {
        // As a child of the post, the rig follows its jumps and its aim without any step of its
        // own.
        transform()->SetParent(post->transform(), false);
        transform()->SetLocalPosition(Vector3::zero());
        transform()->SetLocalRotation(Quaternion::identity());
        if (pivot) pivot->transform()->SetLocalRotation(Quaternion::identity());
        targetFieldOfView = 60;
        // The post needs the car before CheckView, which returns at once without one, and the rig
        // before any jump that hands the view on.
        post->player = playerCar;
        post->rig = this;
        post->SetEnabled(true);
        post->timer = 0;
        post->CheckView();
        post->changeCount = 0;
    }
}

void CarCamera::SetChase(float d, float h, float a) {
    distance = d;
    height = h;
    angle = a;
    SetTPS();
}

// Moves to the next view and restarts the 3 second timer. The first call also sets `autoChange`,
// after which Update keeps the cycle going.
void CarCamera::AutoChange() {
    autoChange = true;
    timer = 0;
    // Counting starts at 0, so the first call gives 1, the trackside view. A view that cannot be
    // shown calls this again; the next case is always a chase framing, so at most one is skipped.
    autoCurrentCameraIndex += 1;
    changeTime = 3;
    switch (autoCurrentCameraIndex % 5) {
        case 1:
            if (fixedCam)
                SetFIXED();
            else
                AutoChange();  // no post in this scene: straight on to the next view
            break;
        case 2:
            // 270 is added to the car's heading, which puts the rig on the car's right side,
            // looking across it.
            SetChase(3.06f, 0.91f, 270);
            break;
        case 3:
            if (hoodCam)
                SetFPS();
            else
                AutoChange();
            break;
        case 4:
            // 180 puts the rig in front of the car, looking back at it.
            SetChase(4.52f, 1.38f, 180);
            break;
        default:
            // For a car at the origin facing z, 160 degrees at 3.92 puts the rig about 3.7 ahead
            // and 1.3 to the left.
            SetChase(3.92f, 1.14f, 160);
            break;
    }
}

// These three repeat the chase framings of AutoChange and must be changed along with it to stay
// alike. They leave its timer alone, so a running cycle soon replaces them.
void CarCamera::CameraConfig0() { SetChase(3.92f, 1.14f, 160); }
void CarCamera::CameraConfig1() { SetChase(3.06f, 0.91f, 270); }
void CarCamera::CameraConfig2() { SetChase(4.52f, 1.38f, 180); }

void CarCamera::RegisterLookAtMeTran(Transform* tra) {
    // Null is ignored, while a label registered twice is kept twice.
    if (tra) lookatMe.emplace_back(tra);
}

void CarCamera::Update() {
    const float dt = Time::deltaTime();
    // Metres per second times 3.6 gives km/h. In the chase view ChaseStep then overwrites this
    // with the forward speed.
    if (playerRigid) speed = Mathf::Lerp(speed, playerRigid->velocity().magnitude() * 3.6f, 0.5f * dt);
    if (Camera* c = cam.get()) c->fieldOfView = Mathf::Lerp(c->fieldOfView, targetFieldOfView, 3 * dt);
    if (autoChange) {
        timer += dt;
        if (timer > changeTime) AutoChange();
    }
    if (Time::frameCount() % 2 == 0) UpdateLabels();
}

void CarCamera::UpdateLabels() {
    Vector3 eye = pivot ? pivot->transform()->position() : transform()->position();
    Vector3 rigPos = transform()->position();
    // Drops labels whose object is gone, so nobody has to unregister them.
    std::erase_if(lookatMe, [](const Ref<Transform>& t) { return !t; });
    for (auto& ref : lookatMe) {
        Transform* label = ref.get();
        float d = Vector3::Distance(label->position(), rigPos);
        label->LookAt(eye);
        // Beyond 20 m a label grows with distance to keep its size on screen: 3 times at 60 m, and
        // 1 at 20 m or nearer.
        float s = std::max(d / 20.f, 1.f);
        label->SetLocalScale({s, s, s});
    }
}

void CarCamera::LateUpdate() {
    // In the other views the parent moves the rig, and a chase step would pull it off its mount.
    if (cameraMode == CameraMode::TPS) ChaseStep(Time::deltaTime());
}

void CarCamera::ChaseStep(float dt) {
    Transform* car = playerCar.get();
    if (!car) return;
    Transform* rig = transform();
    maxRotationDamping = Mathf::Lerp(maxRotationDamping, targetMaxRotationDamping, 3 * dt);
    const Vector3 velocity = playerRigid ? playerRigid->velocity() : Vector3::zero();
    // In the car's own axes z is forward speed and x is sideways slide.
    const Vector3 v = car->InverseTransformDirection(velocity);
    speed = v.z * 3.6f;
    // At 100 km/h with the defaults this is halfway from 55 to 70, plus 5, so 67.5. The max keeps
    // a zero `speedf` from dividing.
    targetFieldOfView = Mathf::Lerp(minimumFOV, maximumFOV, speed / static_cast<float>(std::max(1, speedf))) + 5;
    // The roll leans against the slide: at 5 m/s to the right it is a tenth of -15, so -1.5
    // degrees.
    tiltAngle = Mathf::Lerp(0, maximumTilt * Mathf::Clamp(-v.x, -1.f, 1.f), std::fabs(v.x) / 50.f);

    const float wantedYaw = car->eulerAngles().y + angle;
    // The rig sits half a metre lower at a standstill and reaches its full height at 20 km/h.
    const float wantedHeight = car->position().y + height + Mathf::Lerp(-0.5f, 0, speed / 20.f);
    // The turning rate grows with speed. A standing car gives 0, so the view does not swing; 10
    // m/s gives 0.75 of the maximum.
    rotationDamping = Mathf::Lerp(0, maxRotationDamping, velocity.magnitude() * 0.075f);
    // LerpAngle takes the short way round, so crossing from 359 to 1 degree does not spin the
    // view.
    const float yaw = Mathf::LerpAngle(rig->eulerAngles().y, wantedYaw, rotationDamping * dt);
    const float rigHeight = Mathf::Lerp(rig->position().y, wantedHeight, heightDamping * dt);

    // Only yaw and height are eased. The horizontal distance is exact in every frame, so the car
    // cannot pull away from the rig.
    Vector3 pos = car->position() - (Quaternion::Euler(0, yaw, 0) * Vector3::forward()) * distance;
    pos.y = rigHeight;
    rig->SetPosition(pos);
    rig->LookAt(car->position() + Vector3::up());
    // LookAt sets the whole rotation, so the roll has to be written after it. It is held to 10
    // degrees either way, even where `maximumTilt` allows more.
    Vector3 e = rig->eulerAngles();
    e.z = Mathf::Clamp(tiltAngle, -10.f, 10.f);
    rig->SetEulerAngles(e);

    if (GameObject* p = pivot.get()) {
        // The automatic views stay level; otherwise the device's tilt rolls the pivot the opposite
        // way, aiming at -20 degrees for a reading of 0.5.
        if (autoChange) {
            p->transform()->SetLocalRotation(Quaternion::identity());
        } else {
            steerAngle = Mathf::Lerp(steerAngle, orgSteerAngle * Input::acceleration().x, 10 * dt);
            p->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -steerAngle));
        }
    }
}

}  // namespace apex
