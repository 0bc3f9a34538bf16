#include "race/track_triggers.h"

#include "platform/physics/physics.h"

namespace apex {
namespace {

template <class Fn>
void EachIn(GameObject* root, const char* group, Fn&& fn) {
    if (GameObject* g = root->Find(group))
        for (auto& c : g->children()) fn(c.get());
}

constexpr int kIgnoreRaycast = 2;  // zones are never in the way of a ray

}  // namespace

void AddTrackTriggers(GameObject* root) {
    EachIn(root, "Pickups", [](GameObject* g) {
        auto* c = g->AddComponent<SphereCollider>();
        c->radius = g->tag == "NOS2" ? 2.2f : 1.8f;
        c->isTrigger = true;
    });
    // Hazards are knocked away or broken by cars: a kinematic body and a trigger volume each.
    EachIn(root, "Hazards", [](GameObject* g) {
        Vector3 size = g->tag == "Tie"     ? Vector3{1.1f, 0.9f, 0.9f}
                       : g->tag == "Mutou" ? Vector3{1.1f, 1.1f, 1.1f}
                                           : Vector3{2.6f, 1.0f, 0.4f};
        auto* body = g->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->mass = g->tag == "LuZhang" ? 40.f : 15.f;
        auto* c = g->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = true;
    });
    EachIn(root, "BrakeZones", [](GameObject* g) {
        auto* c = g->AddComponent<BoxCollider>();
        // The builder carries the zone's size as its scale; the volume takes it over.
        c->size = g->transform()->localScale();
        c->isTrigger = true;
        g->transform()->SetLocalScale(Vector3::one());
        g->layer = kIgnoreRaycast;
    });
    EachIn(root, "StarZones", [](GameObject* g) {
        auto* c = g->AddComponent<BoxCollider>();
        c->size = {3.f, 2.f, 8.f};
        c->isTrigger = true;
        g->layer = kIgnoreRaycast;
    });
}

}  // namespace apex
