/*
 * Carries components through their lifecycle, from Awake, OnEnable and Start through the update
 * phases to OnDisable and OnDestroy. RefreshTree works out which objects are active and
 * RefreshComponent brings each component in line with that; one that begins running joins the
 * phase lists in the shared State and waits there for its Start. A component that stops leaves a
 * null in its lists, so a phase walking them by index is not upset. Queued destruction is carried
 * out by ProcessDestroys, which also closes the holes and so belongs after the phases of a frame.
 */
#include "platform/core/runtime.h"

#include <algorithm>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace apex {
namespace {
// QueueDestroy sets either object or component, not both. The delay counts down in scaled seconds,
// and zero or less is due at the next ProcessDestroys.
struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    float delay;
};
struct State {
    // The running components of each phase (FixedUpdate, Update, LateUpdate), in the order they
    // started running; holes are null until the end-of-frame compaction.
    std::vector<Component*> live[3];
    // Null entries over all three lists: a component in two phases leaves two.
    size_t holes = 0;
    // Counts a component once however many phases it has, even none.
    size_t running = 0;
    // A component switched off and on before its Start is listed twice; started_ makes the second
    // entry harmless.
    std::vector<Ref<Component>> pendingStart;
    std::vector<PendingDestroy> destroys;
    std::vector<EngineSystem*> systems;
};
// Created on first use, so static initialisers elsewhere can register systems before main.
State& S() {
    static State s;
    return s;
}
}  // namespace

void Systems::Add(EngineSystem* s) {
    auto& v = S().systems;
    if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}
void Systems::Remove(EngineSystem* s) {
    auto& v = S().systems;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
}
const std::vector<EngineSystem*>& Systems::All() { return S().systems; }

// Bit p of Phases() selects list p, so a value of 6 joins lists 1 and 2. The stored index lets
// RemoveLive find the slot without a search.
void Runtime::AddLive(Component* c) {
    const unsigned phases = c->Phases();
    for (int p = 0; p < 3; ++p)
        if (phases & (1u << p)) {
            c->liveIndex_[p] = static_cast<int>(S().live[p].size());
            S().live[p].push_back(c);
        }
    ++S().running;
}
// Called as a component stops running, as AddLive as it starts.
void Runtime::RemoveLive(Component* c) {
    for (int p = 0; p < 3; ++p) {
        if (c->liveIndex_[p] < 0) continue;
        // Nulled rather than erased: a phase may be walking this list, and the indices held by
        // other components must stay right.
        S().live[p][static_cast<size_t>(c->liveIndex_[p])] = nullptr;
        c->liveIndex_[p] = -1;
        ++S().holes;
    }
    --S().running;
}
// Closes the holes and keeps the order: [A, null, B] becomes [A, B] and B's index drops from 2 to
// 1.
void Runtime::Compact() {
    if (S().holes == 0) return;
    for (int p = 0; p < 3; ++p) {
        auto& v = S().live[p];
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r) {
            if (!v[r]) continue;
            v[r]->liveIndex_[p] = static_cast<int>(w);
            v[w++] = v[r];
        }
        v.resize(w);
    }
    S().holes = 0;
}
size_t Runtime::LiveComponentCount() { return S().running; }

void Runtime::RefreshComponent(Component* c) {
    GameObject* g = c->gameObject_;
    // Asked again after Awake, which may itself deactivate the object.
    auto activeNow = [&] { return g->isLive() && g->activeInHierarchy(); };
    if (activeNow() && !c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    bool shouldRun = activeNow() && c->enabled_;
    if (shouldRun && !c->running_) {
        // State changes before the callback, so a refresh from inside OnEnable sees a running
        // component and can stop it properly.
        c->running_ = true;
        AddLive(c);
        if (!c->started_) S().pendingStart.emplace_back(c);
        c->OnEnable();
    } else if (!shouldRun && c->running_) {
        c->running_ = false;
        RemoveLive(c);
        c->OnDisable();
    }
}

// With force, components and children are visited even when this object's own activity did not
// change.
void Runtime::RefreshTree(GameObject* g, bool force) {
    bool parentActive = g->parent_ ? g->parent_->activeInHierarchy_ : true;
    bool now = g->activeSelf_ && parentActive;
    bool was = g->activeInHierarchy_;
    g->activeInHierarchy_ = now;
    if (!force && was == now) return;
    // Turns null if a callback destroys the object, which ends the walk.
    Ref<GameObject> keep(g);
    if (g->isLive()) {
        if (was && !now) Systems::Each([&](EngineSystem& s) { s.ObjectDeactivated(*g); });
        for (size_t i = 0; i < g->components_.size() && keep; ++i) RefreshComponent(g->components_[i].get());
    }
    if (!keep) return;
    // Snapshot: callbacks may reparent or add children while we walk.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(g->children_.size());
    for (auto& ch : g->children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (GameObject* ch = k.get(); ch && ch->parent_ == g) RefreshTree(ch, force);
}

void Runtime::RunPendingStarts() {
    // Starts may enable more components; keep going until none is waiting.
    for (int guard = 0; guard < 64 && !S().pendingStart.empty(); ++guard) {
        std::vector<Ref<Component>> batch;
        // Taken out first, since a Start may enable components and so append to pendingStart.
        batch.swap(S().pendingStart);
        std::vector<Ref<Component>> later;
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c || c->started_) continue;
            if (!c->running_) {
                later.push_back(r);  // disabled before its Start; waits for the next enable
                continue;
            }
            c->started_ = true;
            c->Start();
        }
        // Those enabled again while the batch ran go back in the queue; the rest are dropped, as
        // RefreshComponent queues them when they are next enabled.
        for (auto& r : later)
            if (r && r->running_) S().pendingStart.push_back(r);
    }
}

void Runtime::RunPhase(int phase, void (Component::*fn)()) {
    RunPendingStarts();
    auto& v = S().live[phase];
    const size_t n = v.size();  // components enabled during this phase wait for the next one
    for (size_t i = 0; i < n; ++i) {
        // Read through the index each time, because a callback may grow the list and move its
        // storage.
        Component* c = v[i];
        if (c && c->running_ && c->started_) (c->*fn)();
    }
}
void Runtime::RunFixedUpdate() { RunPhase(0, &Component::FixedUpdate); }
void Runtime::RunUpdate() { RunPhase(1, &Component::Update); }
// Runs no pending Starts: a component enabled during Update is skipped here by started_ and gets
// its Start before the next fixed or normal update.
void Runtime::RunLateUpdate() {
    auto& v = S().live[2];
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (c && c->running_ && c->started_) c->LateUpdate();
    }
}

void Runtime::QueueDestroy(GameObject* g, float delay) {
    if (!g) return;
    S().destroys.push_back({Ref<GameObject>(g), {}, delay});
}
void Runtime::QueueDestroy(Component* c, float delay) {
    if (!c) return;
    S().destroys.push_back({{}, Ref<Component>(c), delay});
}

// With steps of 0.02, a delay of 0.05 falls to 0.03, then 0.01, and is due on the third call.
// Whatever is left after 16 passes stays queued for the next call.
void Runtime::ProcessDestroys(float scaledDt) {
    // OnDestroy may queue more; those due now go in the same pass.
    for (int guard = 0; guard < 16; ++guard) {
        std::vector<PendingDestroy> due, waiting;
        for (auto& d : S().destroys) {
            if (!d.object && !d.component) continue;
            if (d.delay > 0) {
                d.delay -= scaledDt;
                if (d.delay > 0) {
                    waiting.push_back(d);
                    continue;
                }
            }
            due.push_back(d);
        }
        // Replaced before any callback runs, so what OnDestroy queues survives for the next pass.
        S().destroys = std::move(waiting);
        if (due.empty()) break;
        scaledDt = 0;  // delays already advanced this frame
        for (auto& d : due) {
            if (GameObject* g = d.object.get())
                DestroyNow(g);
            else if (Component* c = d.component.get())
                DestroyComponentNow(c);
        }
    }
    Compact();
}

void Runtime::DestroyComponentNow(Component* c) {
    GameObject* g = c->gameObject_;
    Ref<Component> keep(c);
    if (c->running_) {
        c->running_ = false;
        RemoveLive(c);
        c->OnDisable();
    }
    if (!keep) return;
    if (c->awoken_) {
        // Cleared first so OnDestroy runs once; a component that never awoke gets no OnDestroy.
        c->awoken_ = false;
        c->OnDestroy();
    }
    if (!keep) return;
    Systems::Each([&](EngineSystem& s) { s.ComponentRemoved(*c); });
    auto& v = g->components_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
    if (it != v.end()) {
        // Out of the list before its destructor runs at the end of this block.
        std::unique_ptr<Component> dead = std::move(*it);
        v.erase(it);
    }
}

void Runtime::DestroyNow(GameObject* root) {
    if (!root || root->destroyQueued_) return;
    // Collect the subtree first; callbacks below may not change what is being destroyed.
    std::vector<GameObject*> all;
    root->ForEachInTree([&](GameObject* g) {
        g->destroyQueued_ = true;
        all.push_back(g);
    });
    std::vector<Ref<Component>> comps;
    for (GameObject* g : all)
        for (auto& c : g->components_) comps.emplace_back(c.get());
    // The whole subtree is disabled before the first OnDestroy, and systems are told only after
    // the last one.
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->running_) {
            c->running_ = false;
            RemoveLive(c);
            c->OnDisable();
        }
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->awoken_) {
            c->awoken_ = false;
            c->OnDestroy();
        }
    for (auto& r : comps)
        if (Component* c = r.get()) Systems::Each([&](EngineSystem& s) { s.ComponentRemoved(*c); });
    for (GameObject* g : all) {
        Systems::Each([&](EngineSystem& s) {
            s.ObjectDeactivated(*g);
            s.ObjectRemoved(*g);
        });
    }
    // Takes ownership from the parent or scene, so the reset below frees the object.
    std::unique_ptr<GameObject> dead = root->DetachFromOwner();
    dead.reset();
}

// Scenes go first because their teardown may still queue work, which the clears then drop.
// Registered systems stay.
void Runtime::Reset() {
    SceneManager::UnloadAll();
    S().pendingStart.clear();
    S().destroys.clear();
    Compact();
}

void Destroy(GameObject* obj, float delay) { Runtime::QueueDestroy(obj, delay); }
void Destroy(Component* c, float delay) { Runtime::QueueDestroy(c, delay); }
void DestroyImmediate(GameObject* obj) { Runtime::DestroyNow(obj); }

}  // namespace apex
