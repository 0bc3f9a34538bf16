#pragma once
// What the track does when cars touch it: obstacles knocked away, breakables bursting into
// pieces, the glow by the barriers when a car passes close, the tutorial's hint volumes, and the
// player's crash sound. Effects shown by these come from a small pool of reused objects.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/tags.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace apex {

class VehicleController;
class Scene;
class MeshRenderer;

// Reused effect objects by name ("Fire", "Sparks", "WoodBurst", ...). A spawned effect shows
// for its lifetime and then waits, hidden, for the next spawn.
class EffectPool {
public:
    static GameObject* Spawn(const std::string& name, Vector3 position);
    static bool Known(const std::string& name);
    // Objects waiting or showing (tests).
    static int Count(const std::string& name);
};

// Hides its object `lifetime` seconds after it was shown.
class EffectLife : public Component {
    APEX_COMPONENT(EffectLife)
public:
    float lifetime = 1.5f;
    float shownFor = 0;
    void Fields(FieldVisitor& v) override { v("lifetime", lifetime); }
    void OnEnable() override { shownFor = 0; }
    void Update() override;
};

// A knock-away obstacle: kinematic until a car enters its volume, then pushed once and gone 3 s later.
class TriggerZhangAi : public Component {
    APEX_COMPONENT(TriggerZhangAi)
public:
    Ref<Rigidbody> rig;
    Ref<Collider> collider;
    float debrisForce = 150;
    float debrisForceRadius = 4;
    bool hit = false;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
};

// A breakable object whose direct children are its pieces.
class exploder : public Component {
    APEX_COMPONENT(exploder)
public:
    Ref<Collider> collider;
    Ref<MeshRenderer> render;  // the intact look, hidden when it breaks
    PhysicMaterial physicsMat;
    float debrisForce = 1;
    float debrisForceRadius = 3;
    std::string particleName;
    Vector3 particleEmitterOffset{0, 1, 0};
    std::vector<Ref<Rigidbody>> debrisList;
    std::vector<Ref<Collider>> colliders;
    bool exploded = false;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void explode(Vector3 colPos);
};

// An intact object swapped for a breakable copy, which bursts at once, on any contact.
class swapToExploder : public Component {
    APEX_COMPONENT(swapToExploder)
public:
    Ref<GameObject> exploderObj;
    bool swapped = false;
    void Fields(FieldVisitor& v) override { v("exploderObj", exploderObj); }
    void OnTriggerEnter(Collider& other) override;
};

// Lights `go` while an opponent or a barrier is inside the volume.
class TriggerStar : public Component {
    APEX_COMPONENT(TriggerStar)
public:
    Ref<GameObject> go;
    void Fields(FieldVisitor& v) override { v("go", go); }
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

// The tutorial's hint volumes: the first time the player's car enters, the hint is asked for.
class TriggerBrake : public Component {
    APEX_COMPONENT(TriggerBrake)
public:
    bool triggered = false;
    static inline std::function<void()> onHint;  // the tutorial shows its brake hint
    void OnTriggerEnter(Collider& other) override;
};
class TriggerDift : public Component {
    APEX_COMPONENT(TriggerDift)
public:
    bool triggered = false;
    static inline std::function<void()> onHint;  // the tutorial shows its drift hint
    void OnTriggerEnter(Collider& other) override;
};
class TriggerFull : public Component {
    APEX_COMPONENT(TriggerFull)
public:
    bool triggered = false;
    static inline std::function<void()> onHint;  // the tutorial shows its nitro hint
    void OnTriggerEnter(Collider& other) override;
};

// The player's car hit something solid hard enough: the crash sound by what was hit, unless
// one is still playing, and one more collision on the lap record.
void OnPlayerCrash(VehicleController& car, const Collision& c);
// The clip the crash sound takes for a hit on an object with this tag; null keeps the last one.
const char* CrashClipFor(const std::string& tag);

class TrackSpline;
// Invisible fences standing on the barriers up to `height`: a car thrown up over a crest or a
// kerb stays inside the track instead of sailing over the low wall.
void AddCatchFences(GameObject* root, const TrackSpline& track, float wallDistance, float wallHeight,
                    float height = 6.f);

// Gives the hazards, star zones and pickups of a generated track under `root` their behaviour.
void AddTrackHazards(GameObject* root);

// Problems of a race scene's driving content: AI paths, brake zones, pickups and hazards; one
// line each, naming scene, object and field.
std::vector<std::string> CheckDrivingContent(const Scene& scene);

}  // namespace apex
