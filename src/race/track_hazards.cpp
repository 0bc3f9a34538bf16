/*
 * Gives a track its reactive objects: obstacles that fly off when a car touches them, crates that
 * burst, glowing zones, tutorial hint volumes and the noise of the player's crashes.
 * AddTrackHazards hangs the components on a generated track, and from then on the trigger
 * callbacks drive them. Both kinds of crate end in exploder::explode, either on the object itself
 * or on a copy that swapToExploder puts in its place, and that call takes its burst from
 * EffectPool. The pool is one shared state tied to the active scene. CheckDrivingContent looks
 * through a scene for the setup these components and the AI paths depend on.
 */
#include "race/track_hazards.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/track_geometry.h"
#include "race/waypoints.h"
#include "settings/set_manager.h"

namespace apex {
namespace {

bool IsCar(const GameObject* g) { return g && (g->CompareTag(Tag::AI) || g->CompareTag(Tag::Player)); }

// The car an entering collider belongs to: its own object or the body it rides on.
GameObject* CarOf(Collider& other) {
    if (IsCar(other.gameObject())) return other.gameObject();
    // A car's child colliders may carry other tags, so the body they belong to decides. Anything
    // that is no car gives null, which the obstacle callbacks use as their filter.
    if (Rigidbody* rb = other.attachedRigidbody(); rb && IsCar(rb->gameObject())) return rb->gameObject();
    return nullptr;
}

// Each call makes a new material, so an effect of nine blocks holds nine. To share one, keep the
// pointer, as AddTrackHazards does with its wood.
std::shared_ptr<Material> Glow(Color c) {
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor("_DiffuseColor", c);
    return m;
}
std::shared_ptr<Material> Lit(Color c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor("_DiffuseColor", c);
    return m;
}
// The parent owns the new part; the returned pointer is only borrowed. The position is local to
// the parent.
GameObject* AddPart(GameObject* parent, const std::string& name, Vector3 pos, std::shared_ptr<Mesh> mesh,
                    std::shared_ptr<Material> mat) {
    GameObject* g = parent->AdoptChild(std::make_unique<GameObject>(name));
    g->transform()->SetLocalPosition(pos);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterial = std::move(mat);
    r->castShadows = false;
    return g;
}

// The looks of the pooled effects: a few bright blocks thrown outward as the effect grows.
struct EffectLook {
    Color a, b;
    int blocks;
    float size, spread, lifetime;
};
// The keys are the names Spawn accepts. An exploder whose particleName is not among them still
// bursts, but without an effect.
const std::map<std::string, EffectLook>& Looks() {
    static const std::map<std::string, EffectLook> looks{
        {"Fire", {{1.f, 0.55f, 0.08f, 1}, {1.f, 0.85f, 0.3f, 1}, 9, 0.45f, 1.1f, 0.9f}},
        {"Sparks", {{1.f, 0.9f, 0.45f, 1}, {1.f, 1.f, 0.8f, 1}, 7, 0.12f, 0.6f, 0.35f}},
        {"WoodBurst", {{0.55f, 0.38f, 0.2f, 1}, {0.78f, 0.62f, 0.4f, 1}, 8, 0.3f, 1.2f, 0.8f}},
    };
    return looks;
}

// Effects live under a root in one scene, so the lists are valid only together with that scene and
// are dropped as a whole when it changes.
struct PoolState {
    const Scene* scene = nullptr;
    Ref<GameObject> root;
    std::map<std::string, std::vector<Ref<GameObject>>> items;
};
PoolState& Pool() {
    static PoolState p;
    return p;
}

// Blocks cycle through three heights and sizes by i % 3. For "Fire" with size 0.45 the widths are
// 0.45, 0.36 and 0.27, at heights 0, 0.35 and 0.7. All of them start at half the spread from the
// centre, and EffectLife scales the parent to move them outward.
GameObject* BuildEffect(GameObject* parent, const std::string& name, const EffectLook& look) {
    GameObject* g = parent->AdoptChild(std::make_unique<GameObject>(name));
    g->layer = 2;
    for (int i = 0; i < look.blocks; ++i) {
        const float a = static_cast<float>(i) * 2.39996f;  // golden angle: an even spray
        const float h = static_cast<float>(i % 3) * 0.35f;
        const Vector3 p{std::cos(a) * look.spread * 0.5f, h, std::sin(a) * look.spread * 0.5f};
        const float s = look.size * (1.f - 0.2f * static_cast<float>(i % 3));
        AddPart(g, "Bit" + std::to_string(i), p, MeshBuilder::Box({s, s * 1.6f, s}), Glow(i % 2 ? look.a : look.b));
    }
    g->AddComponent<EffectLife>()->lifetime = look.lifetime;
    return g;
}

}  // namespace

// --- effect pool --------------------------------------------------------------------------

bool EffectPool::Known(const std::string& name) { return Looks().count(name) > 0; }

// Reuses the first hidden effect of that name and builds another only when all are showing, so a
// list grows to the largest number ever shown at once. Returns null for an unknown name or when
// there is no active scene. The pool keeps the object, so callers must not destroy it.
GameObject* EffectPool::Spawn(const std::string& name, Vector3 position) {
    auto look = Looks().find(name);
    Scene* scene = SceneManager::GetActiveScene();
    if (look == Looks().end() || !scene) return nullptr;
    PoolState& p = Pool();
    // A new scene, or a pool root that is gone, makes the old entries useless, so the state starts
    // over before any list is touched.
    if (p.scene != scene || !p.root) {
        p = PoolState{};
        p.scene = scene;
        auto holder = std::make_unique<GameObject>("EffectPool");
        // The pointer is taken before the holder is moved into the scene, which owns it from then
        // on.
        GameObject* raw = holder.get();
        scene->AddRoot(std::move(holder));
        p.root = raw;
    }
    auto& list = p.items[name];
    GameObject* pick = nullptr;
    for (auto& r : list)
        if (GameObject* g = r.get(); g && !g->activeSelf()) {
            pick = g;
            break;
        }
    if (!pick) {
        pick = BuildEffect(p.root.get(), name, look->second);
        list.emplace_back(pick);
    }
    pick->transform()->SetPosition(position);
    pick->SetActive(false);  // restart when it was still showing
    pick->SetActive(true);
    return pick;
}

// Counts the effects built and still alive, showing or hidden; a pool that belongs to another
// scene counts as 0.
int EffectPool::Count(const std::string& name) {
    PoolState& p = Pool();
    if (p.scene != SceneManager::GetActiveScene()) return 0;
    auto it = p.items.find(name);
    if (it == p.items.end()) return 0;
    return static_cast<int>(
        std::count_if(it->second.begin(), it->second.end(), [](auto& r) { return r.get() != nullptr; }));
}

void EffectLife::Update() {
    shownFor += Time::deltaTime();
    // The scale runs from 1 to 2.5 over the lifetime: a "Fire" of 0.9 s stands at 1.75 after 0.45
    // s. The floor of 0.05 keeps a zero lifetime from dividing by zero.
    const float grow = 1.f + 1.5f * std::min(1.f, shownFor / std::max(0.05f, lifetime));
    transform()->SetLocalScale({grow, grow, grow});
    // Hiding instead of destroying is what hands the effect back to EffectPool::Spawn.
    if (shownFor >= lifetime) gameObject()->SetActive(false);
}

// --- knock-away obstacles ---------------------------------------------------------------

void TriggerZhangAi::Fields(FieldVisitor& v) {
    v("debrisForce", debrisForce);
    v("debrisForceRadius", debrisForceRadius);
}

void TriggerZhangAi::Awake() {
    rig = GetComponent<Rigidbody>();
    collider = GetComponent<Collider>();
}

// The first car to touch the obstacle sends it flying; hit keeps later contacts from pushing it
// again or scheduling a second removal.
void TriggerZhangAi::OnTriggerEnter(Collider& other) {
    GameObject* car = CarOf(other);
    if (!car || hit) return;
    // Looks again for parts that were not on the object yet when Awake ran.
    if (!rig) rig = GetComponent<Rigidbody>();
    if (!collider) collider = GetComponent<Collider>();
    hit = true;
    // As a trigger it let the car in without stopping it; from here on it must be solid to bounce
    // off the road and walls.
    if (Collider* c = collider.get()) c->isTrigger = false;
    if (Rigidbody* rb = rig.get()) {
        // A kinematic body ignores forces, so this has to come before the push.
        rb->isKinematic = false;
        rb->interpolate = true;  // it flies past the camera: no judder
        // The blast sits midway between car and obstacle and 2 m lower, so the push goes up as
        // well as away. With the car at x = 0 and the obstacle at x = 3 on the same height, it
        // lies 1.5 m to the side and 2 m below, 2.5 m from the obstacle and inside the radius of 4
        // that AddTrackHazards sets.
        const Vector3 at = (car->transform()->position() + transform()->position()) * 0.5f - Vector3::up() * 2.f;
        rb->AddExplosionForce(debrisForce, at, debrisForceRadius, 0, ForceMode::Impulse);
    }
    Destroy(gameObject(), 3.f);
}

// --- breakables -------------------------------------------------------------------------

void exploder::Fields(FieldVisitor& v) {
    v("render", render);
    v("physicsMat", physicsMat);
    v("debrisForce", debrisForce);
    v("debrisForceRadius", debrisForceRadius);
    v("particleName", particleName);
    v("particleEmitterOffset", particleEmitterOffset);
}

// Turns every child into a piece that waits for the burst: its body is kinematic and its collider
// is off, so the packed pieces neither fall nor push each other apart. Only children present at
// this moment are collected.
void exploder::Awake() {
    if (!collider) collider = GetComponent<Collider>();
    debrisList.clear();
    colliders.clear();
    for (auto& child : gameObject()->children()) {
        GameObject* piece = child.get();
        auto* rb = piece->GetComponent<Rigidbody>();
        if (!rb) rb = piece->AddComponent<Rigidbody>();
        rb->mass = 0.00001f;
        rb->isKinematic = true;
        debrisList.emplace_back(rb);
        // explode matches bodies and colliders by index, which holds only when every piece has a
        // collider; CheckDrivingContent demands that.
        if (auto* c = piece->GetComponent<Collider>()) {
            c->material = physicsMat;
            c->SetEnabled(false);
            colliders.emplace_back(c);
        }
    }
}

void exploder::OnTriggerEnter(Collider& other) {
    GameObject* car = CarOf(other);
    if (!car) return;
    explode((car->transform()->position() + transform()->position()) * 0.5f);
}

// Bursts once, whether called from the trigger or by swapToExploder, and ignores later calls.
// colPos is the world position the pieces are thrown away from.
void exploder::explode(Vector3 colPos) {
    if (exploded) return;
    exploded = true;
    // The crate's own volume goes first, so it neither reacts again nor gets in the way of its
    // pieces.
    if (Collider* c = collider.get()) c->SetEnabled(false);
    std::vector<GameObject*> pieces;
    for (int i = static_cast<int>(debrisList.size()) - 1; i >= 0; --i) {
        Rigidbody* rb = debrisList[static_cast<size_t>(i)].get();
        if (!rb) continue;
        GameObject* piece = rb->gameObject();
        // Detached with the world pose kept, a piece flies on its own from where it was packed.
        piece->transform()->SetParent(nullptr, true);
        rb->isKinematic = false;
        rb->interpolate = true;
        // The authored force is divided by 50 to suit the tiny piece mass: the 0.35 set by
        // AddTrackHazards becomes 0.007.
        rb->AddExplosionForce(debrisForce / 50.f, colPos, debrisForceRadius);
        if (i < static_cast<int>(colliders.size()))
            if (Collider* c = colliders[static_cast<size_t>(i)].get()) c->SetEnabled(true);
        pieces.push_back(piece);
    }
    if (!particleName.empty()) EffectPool::Spawn(particleName, transform()->position() + particleEmitterOffset);
    // Only the intact look disappears now; the object itself stays until the delayed removal
    // below.
    if (MeshRenderer* r = render.get()) r->SetEnabled(false);
    // The pieces are no longer children, so removing the crate would leave them in the scene; each
    // needs its own removal.
    for (GameObject* p : pieces) Destroy(p, 3.f);
    Destroy(gameObject(), 3.f);
}

void swapToExploder::OnTriggerEnter(Collider& other) {
    GameObject* tmpl = exploderObj.get();
    // Anything that moves in swaps it; the ground it stands on does not count as entering.
    if (swapped || !tmpl || !other.attachedRigidbody()) return;
    swapped = true;
    Transform* t = transform();
    // The copy takes over position and rotation, and the template stays untouched for the next
    // crate.
    GameObject* copy = Instantiate(tmpl, t->position(), t->rotation());
    copy->SetActive(true);
    // Burst directly instead of waiting for the copy's own trigger. explode works on the lists
    // that exploder::Awake fills, so the copy is made active first.
    if (auto* e = copy->GetComponent<exploder>()) e->explode((other.transform()->position() + t->position()) * 0.5f);
    Destroy(gameObject());
}

// --- near-car glow and tutorial volumes ----------------------------------------------

void TriggerStar::Awake() {
    if (GameObject* g = go.get()) g->SetActive(false);
    // The trigger callbacks test enabled(), so switching the component off here keeps the glow
    // still in the garage.
    if (Scene* s = gameObject()->scene(); s && s->name() == "Garage") SetEnabled(false);
}

void TriggerStar::OnTriggerEnter(Collider& other) {
    if (!enabled()) return;
    GameObject* g = go.get();
    GameObject* o = other.gameObject();
    if (!g || !o) return;
    Rigidbody* rb = other.attachedRigidbody();
    // AI cars and walls light the glow, by the collider's own tag or, for AI cars, by the tag of
    // its body. The player's tag is not among those tested.
    const bool counts =
        o->CompareTag(Tag::AI) || o->CompareTag(Tag::Wall) || (rb && rb->gameObject()->CompareTag(Tag::AI));
    if (counts && !g->activeSelf()) g->SetActive(true);
}

void TriggerStar::OnTriggerExit(Collider& other) {
    if (!enabled()) return;
    GameObject* g = go.get();
    GameObject* o = other.gameObject();
    if (!g || !o) return;
    Rigidbody* rb = other.attachedRigidbody();
    if (o->CompareTag(Tag::AI) || o->CompareTag(Tag::Wall) || (rb && rb->gameObject()->CompareTag(Tag::AI)))
        g->SetActive(false);
}

namespace {
// Goes by the topmost object, unlike CarOf, so any collider below the player's car counts however
// deep it sits. It needs the Player tag on the root itself.
bool IsPlayerCar(Collider& other) {
    Transform* root = other.transform()->root();
    return root && root->gameObject()->CompareTag(Tag::Player);
}
}  // namespace

// Fires once for the player and ignores other cars. The first entry uses the volume up even when
// nobody has set onHint, so the listener must be in place before the car arrives. TriggerDift and
// TriggerFull follow the same rule.
void TriggerBrake::OnTriggerEnter(Collider& other) {
    if (triggered || !IsPlayerCar(other)) return;
    triggered = true;
    if (onHint) onHint();
}

void TriggerDift::OnTriggerEnter(Collider& other) {
    if (triggered || !IsPlayerCar(other)) return;
    triggered = true;
    if (onHint) onHint();
}

void TriggerFull::OnTriggerEnter(Collider& other) {
    if (triggered || !IsPlayerCar(other)) return;
    triggered = true;
    if (onHint) onHint();
}

// --- the player's crashes --------------------------------------------------------------

const char* CrashClipFor(const std::string& tag) {
    // Null means the tag has no sound of its own; OnPlayerCrash then leaves the source's clip as
    // it is.
    if (tag == Tag::Mutou) return "crash/wood";
    if (tag == Tag::Tie) return "crash/metal";
    if (tag == Tag::AI || tag == Tag::Wall) return "crash/car";
    if (tag == Tag::LuZhang) return "crash/roadblock";
    return nullptr;
}

void OnPlayerCrash(VehicleController& car, const Collision& c) {
    // Light touches and a car on autopilot do not count as crashes. Testing for contacts first
    // also makes the front() below valid.
    if (c.contacts.empty() || c.relativeVelocity.magnitude() < car.minimumCollisionForce || car.AIController) return;
    GameObject* other = c.gameObject;
    if (other && other->CompareTag(Tag::Road)) return;
    AudioSource* src = car.crashSound ? car.crashSound->GetComponent<AudioSource>() : nullptr;
    // A crash sound still playing is not cut off, and the sparks are skipped along with it. The
    // collision count further down goes up regardless.
    if (src && !src->isPlaying()) {
        const std::string tag = other ? other->tag : std::string();
        if (const char* clip = CrashClipFor(tag)) {
            // Loads only when the tag calls for a different clip than the one already set.
            if (!src->clip() || src->clip()->name() != clip) src->SetClip(AudioClip::Load(clip));
        }
        if (tag == Tag::AI || tag == Tag::Wall) car.CollisionParticles(c.contacts.front().point);
        if (SetManager::Instance && SetManager::Instance->set) src->SetVolume(SetManager::Instance->set->SoundVolume());
        src->Play();
    }
    if (GameMgr::Instance && GameMgr::Instance->gameControll) GameMgr::Instance->gameControll->collisionNum += 1;
}

// --- generated tracks -------------------------------------------------------------------

void AddCatchFences(GameObject* root, const TrackSpline& track, float wallDistance, float wallHeight, float height) {
    // Removed at once rather than at a later point, so building the track again does not leave two
    // fences.
    if (GameObject* old = root->Find("CatchFences")) DestroyImmediate(old);
    GameObject* g = root->AdoptChild(std::make_unique<GameObject>("CatchFences"));
    g->tag = Tag::Wall;
    g->layer = LayM::Scene;
    std::vector<Vector3> verts;
    std::vector<int> tris;
    const auto& s = track.samples();
    const int n = static_cast<int>(s.size());
    if (n < 2) return;
    // Each side adds its own strip of two vertices per sample, bottom then top, so base is 0 for
    // the left side and 2n for the right.
    for (float side : {-1.f, 1.f}) {
        const int base = static_cast<int>(verts.size());
        for (const TrackFrame& f : s) {
            Vector3 flat = f.right;
            // On a banked road the right vector tilts. Flattened and normalised again, it keeps
            // the fence at the full horizontal distance on both sides.
            flat.y = 0;
            flat = flat.normalized();
            const Vector3 foot = f.position + flat * (side * wallDistance);
            // The fence starts halfway up the wall, so the two overlap and leave no gap: 0.6 m for
            // a wall of 1.2 m.
            verts.push_back(foot + Vector3::up() * (wallHeight * 0.5f));
            verts.push_back(foot + Vector3::up() * height);
        }
        for (int i = 0; i < n; ++i) {
            // The modulo joins the last sample to the first and closes the loop. With n = 3, i = 2
            // and base 0, a is 4 and b is 0, giving the triangles 4, 5, 0 and 0, 5, 1.
            const int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
            tris.insert(tris.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    }
    g->AddComponent<MeshCollider>()->SetMesh(std::move(verts), std::move(tris));
}

// Expects the "Hazards" child to be there with its tagged obstacles; without it nothing is added,
// not even the zone glows.
void AddTrackHazards(GameObject* root) {
    GameObject* hazards = root->Find("Hazards");
    if (!hazards) return;
    GameObject* templates = root->Find("HazardTemplates");
    if (templates) DestroyImmediate(templates);
    templates = root->AdoptChild(std::make_unique<GameObject>("HazardTemplates"));
    // Inactive, so the template crate is neither seen nor hit; swapToExploder activates its
    // copies.
    templates->SetActive(false);
    const auto wood = Lit({0.62f, 0.42f, 0.22f, 1});
    // A crate of eight boards' worth of blocks, packed inside its intact look.
    auto addPieces = [&](GameObject* g) {
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the corner: i = 5 is binary 101 and gives +0.27, -0.27,
            // +0.27. Half-metre blocks there reach out to 0.52, just inside the 0.55 half width of
            // the crate.
            const Vector3 p{(i & 1 ? 0.27f : -0.27f), (i & 2 ? 0.27f : -0.27f), (i & 4 ? 0.27f : -0.27f)};
            GameObject* piece = AddPart(g, "Piece" + std::to_string(i), p, MeshBuilder::Box({0.5f, 0.5f, 0.5f}), wood);
            piece->tag = Tag::Mutou;
            piece->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        }
    };
    auto makeExploder = [&](GameObject* g) {
        // Pieces come before the component, because exploder::Awake collects the children it
        // finds.
        addPieces(g);
        auto* e = g->AddComponent<exploder>();
        e->render = g->GetComponent<MeshRenderer>();
        e->collider = g->GetComponent<Collider>();
        e->debrisForce = 0.35f;
        e->debrisForceRadius = 3;
        e->particleName = "WoodBurst";
        e->physicsMat = PhysicMaterial{0.5f, 0.2f};
    };
    // The breakable copy the swapping crates turn into.
    GameObject* crate = AddPart(templates, "Crate", {}, MeshBuilder::Box({1.1f, 1.1f, 1.1f}), wood);
    crate->tag = Tag::Mutou;
    auto* crateVolume = crate->AddComponent<BoxCollider>();
    crateVolume->size = {1.1f, 1.1f, 1.1f};
    // A trigger lets the car drive through instead of stopping dead against the crate.
    crateVolume->isTrigger = true;
    makeExploder(crate);
    int woodIndex = 0;
    std::vector<GameObject*> items;
    for (auto& c : hazards->children()) items.push_back(c.get());
    for (GameObject* g : items) {
        if (g->CompareTag(Tag::Mutou)) {
            // Wooden obstacles alternate: of three, the first and third burst themselves and the
            // second is swapped for a copy of the crate.
            if (woodIndex++ % 2 == 0)
                makeExploder(g);
            else
                g->AddComponent<swapToExploder>()->exploderObj = crate;
        } else {
            auto* k = g->AddComponent<TriggerZhangAi>();
            const bool block = g->CompareTag(Tag::LuZhang);
            k->debrisForce = block ? 420.f : 160.f;
            k->debrisForceRadius = 4;
        }
    }
    if (GameObject* stars = root->Find("StarZones"))
        for (auto& c : stars->children()) {
            GameObject* z = c.get();
            GameObject* glow =
                AddPart(z, "Glow", {0, 0.6f, 0}, MeshBuilder::Box({0.15f, 0.9f, 7.5f}), Glow({1.f, 0.85f, 0.35f, 1}));
            glow->layer = 2;
            z->AddComponent<TriggerStar>()->go = glow;
        }
}

// --- content checks ---------------------------------------------------------------------

namespace {
// Inactive objects are included, so the hidden crate template is checked like everything else.
template <class T>
std::vector<T*> All(const Scene& scene) {
    std::vector<T*> out;
    for (auto& root : scene.roots()) {
        std::vector<T*> part;
        root->template GetComponentsInChildren<T>(part, true);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}
// Looks at the object's own components only; a trigger on a child does not satisfy the check.
bool HasTriggerVolume(GameObject* g) {
    for (auto& c : g->components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isTrigger) return true;
    return false;
}
}  // namespace

// Gathers every problem instead of stopping at the first, each with scene, object path and field.
// An empty list means none of these checks failed.
std::vector<std::string> CheckDrivingContent(const Scene& scene) {
    std::vector<std::string> problems;
    auto fail = [&](GameObject* g, const std::string& field, const std::string& why) {
        problems.push_back("scene " + scene.name() + ": " + g->Path() + ": " + field + ": " + why);
    };
    for (auto* p : All<AIWaypointsContainer>(scene)) {
        if (p->waypoints.size() < 2)
            fail(p->gameObject(), "AIWaypointsContainer.waypoints",
                 "a path needs at least 2 points, has " + std::to_string(p->waypoints.size()));
        for (size_t i = 0; i < p->waypoints.size(); ++i)
            if (!p->waypoints[i])
                fail(p->gameObject(), "AIWaypointsContainer.waypoints[" + std::to_string(i) + "]", "missing point");
    }
    for (auto* z : All<AIBrakeZone>(scene)) {
        // Written as a negation so that NaN is reported too, not just zero and negative speeds.
        if (!(z->targetSpeed > 0))
            fail(z->gameObject(), "AIBrakeZone.targetSpeed", "a brake zone needs a target speed above 0");
        if (!HasTriggerVolume(z->gameObject())) fail(z->gameObject(), "AIBrakeZone", "needs a trigger collider");
    }
    // Nitro pickups are known by tag and not by a component, so the whole tree is walked, with a
    // stack in place of recursion.
    for (auto& root : scene.roots()) {
        std::vector<GameObject*> stack{root.get()};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            for (auto& c : g->children()) stack.push_back(c.get());
            if ((g->CompareTag(Tag::NOS1) || g->CompareTag(Tag::NOS2)) && !HasTriggerVolume(g))
                fail(g, "collider", "a nitro pickup needs a trigger collider");
        }
    }
    for (auto* k : All<TriggerZhangAi>(scene)) {
        if (!k->GetComponent<Rigidbody>())
            fail(k->gameObject(), "TriggerZhangAi.rig", "needs a Rigidbody on the obstacle");
        if (!HasTriggerVolume(k->gameObject()))
            fail(k->gameObject(), "TriggerZhangAi.collider", "needs a trigger collider");
    }
    for (auto* e : All<exploder>(scene)) {
        // A crate that has burst has given its pieces away and would wrongly be reported as empty.
        if (e->exploded) continue;
        if (!HasTriggerVolume(e->gameObject()) && !e->collider)
            fail(e->gameObject(), "exploder.collider", "needs a trigger collider");
        if (e->gameObject()->children().empty()) fail(e->gameObject(), "exploder", "has no pieces (children)");
        for (auto& c : e->gameObject()->children())
            if (!c->GetComponent<Collider>())
                fail(c.get(), "exploder piece collider",
                     "every piece needs a collider (the pieces and colliders pair by index)");
    }
    for (auto* s : All<swapToExploder>(scene)) {
        GameObject* t = s->exploderObj.get();
        if (!t)
            fail(s->gameObject(), "swapToExploder.exploderObj", "missing template");
        else if (!t->GetComponent<exploder>())
            fail(s->gameObject(), "swapToExploder.exploderObj", "the template has no exploder");
    }
    return problems;
}

}  // namespace apex
