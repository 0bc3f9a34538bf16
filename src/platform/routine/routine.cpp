/*
 * Runs coroutines on behalf of components and resumes them once per frame. Start takes over a
 * routine's frame, records it in one shared list of entries and runs it to its first wait; after
 * each update, Step resumes the entries whose wait is over. Ending a routine takes two stages: the
 * entry is marked dead, then Sweep destroys its frame, but only while no routine body is
 * executing. Routines that await other routines form a chain, and just the innermost one is tested
 * and resumed.
 */
#include "platform/routine/routine.h"

#include <algorithm>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace apex {

namespace detail {
// The frame stamp is what Ready compares against, so a wait begun in frame 10 can end in frame 11
// at the earliest, even if its condition already holds.
void MarkSuspended(Routine::promise_type& p, Routine::WaitKind kind) {
    p.wait = kind;
    p.frame = Time::frameCount();
}
double ScaledNow() { return Time::time(); }
double RealNow() { return Time::unscaledTime(); }
}  // namespace detail

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // Destroying the old frame also runs its promise destructor, which destroys a child still
        // being awaited, so a whole chain goes at once.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}
Routine::~Routine() {
    if (h_) h_.destroy();
}

// Runs the child right away, inside the parent's co_await. If it suspends, the links set here let
// Leaf find it and let Advance return to the parent later.
bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    child.promise().parent = parent;
    parent.promise().child = child;
    parent.promise().wait = WaitKind::Child;
    child.resume();
    if (child.done()) {
        // The error lives in the child's promise, so it is copied out before the frame is
        // destroyed. Thrown from here, it comes out of the parent's co_await expression.
        std::exception_ptr err = child.promise().error;
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        child.destroy();
        if (err) std::rethrow_exception(err);
        return false;  // finished at once: the caller goes straight on
    }
    return true;
}

namespace {
struct Entry {
    uint64_t id;
    Ref<Component> owner;
    Ref<GameObject> target;
    // Tells a routine started without a target from one whose target has since gone; both have an
    // empty `target`.
    bool hasTarget;
    Routine::Handle root;
    bool dead = false;
};

class RoutineSystem : public EngineSystem {
public:
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    int depth = 0;  // >0 while a routine body runs

    void AfterUpdate() override { Routines::Step(); }
    void ObjectDeactivated(GameObject& g) override {
        for (auto& e : entries)
            if (Component* c = e.owner.get(); c && c->gameObject() == &g) e.dead = true;
        Sweep();
    }
    void ComponentRemoved(Component& c) override {
        for (auto& e : entries)
            if (e.owner.get() == &c) e.dead = true;
        Sweep();
    }
    // While a body runs this does nothing, and dead entries stay listed until a later sweep at
    // depth 0. That lets a routine stop itself or deactivate its own owner.
    void Sweep() {
        if (depth > 0) return;  // never destroy a frame that is executing
        for (auto& e : entries)
            if (e.dead && e.root) {
                e.root.destroy();
                e.root = {};
            }
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.root; }),
                      entries.end());
    }
};
RoutineSystem& Sys() {
    static RoutineSystem s;
    // The static initializer registers the system once, on first use, and after `s` has been
    // constructed.
    static bool registered = (Systems::Add(&s), true);
    (void)registered;
    return s;
}

Routine::Handle Leaf(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

// Expects the leaf's promise. For Seconds(0.5f) begun at time 2.0, `until` is 2.5, and the first
// later frame at or past 2.5 is ready.
bool Ready(Routine::promise_type& p) {
    if (Time::frameCount() <= p.frame) return false;
    switch (p.wait) {
        case Routine::WaitKind::None:
        case Routine::WaitKind::NextFrame:
            return true;
        case Routine::WaitKind::Seconds:
            return detail::ScaledNow() >= p.until;
        case Routine::WaitKind::RealSeconds:
            return detail::RealNow() >= p.until;
        case Routine::WaitKind::Until:
            // An empty predicate counts as true, so such a wait lasts just until the next frame.
            return !p.predicate || p.predicate();
        case Routine::WaitKind::Child:
            return false;
    }
    return false;
}

// Resumes the leaf and unwinds finished children into their parents. Returns true when the
// whole routine has finished.
bool Advance(Routine::Handle root) {
    Routine::Handle h = Leaf(root);
    for (;;) {
        h.promise().wait = Routine::WaitKind::None;
        h.resume();
        if (!h.done()) return false;
        std::exception_ptr err = h.promise().error;
        Routine::Handle parent = h.promise().parent;
        if (!parent) {
            if (err) std::rethrow_exception(err);
            return true;
        }
        // The link is cleared before the child is destroyed; otherwise the parent's promise
        // destructor would destroy the same frame again. The parent then resumes in this same
        // frame, without a Ready test of its own.
        parent.promise().child = {};
        h.destroy();
        if (err) std::rethrow_exception(err);  // surfaces in the owner as an ordinary failure
        h = parent;
    }
}

bool Alive(const Entry& e) {
    if (e.dead) return false;
    Component* c = e.owner.get();
    if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy()) return false;
    if (e.hasTarget && !e.target) return false;
    return true;
}
}  // namespace

// Owns the frame from Release onward, so the refusal below has to destroy it. An empty routine or
// an inactive owner gives a handle with id 0, which tests false.
RoutineHandle Routines::Start(Component* owner, Routine routine, GameObject* target) {
    RoutineSystem& s = Sys();
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Error("StartRoutine: \"", owner ? owner->name() : std::string("?"), "\" is inactive; routine not started");
        h.destroy();
        return {};
    }
    uint64_t id = s.nextId++;
    // The entry is listed before the body first runs, so a stop or deactivation triggered by that
    // first stretch can already find it.
    s.entries.push_back({id, Ref<Component>(owner), Ref<GameObject>(target), target != nullptr, h});
    ++s.depth;
    bool finished = false;
    try {
        finished = Advance(h);
    } catch (...) {
        // Depth is restored before sweeping, or the failed frame would not be freed here. In a
        // nested Start it is still above 0, and the outer call sweeps.
        --s.depth;
        for (auto& e : s.entries)
            if (e.id == id) e.dead = true;
        s.Sweep();
        throw;
    }
    --s.depth;
    if (finished)
        for (auto& e : s.entries)
            if (e.id == id) e.dead = true;
    s.Sweep();
    return RoutineHandle{id};
}

void Routines::Stop(RoutineHandle h) {
    for (auto& e : Sys().entries)
        if (e.id == h.id) e.dead = true;
    Sys().Sweep();
}
void Routines::StopAll(Component* owner) {
    for (auto& e : Sys().entries)
        if (e.owner.get() == owner) e.dead = true;
    Sys().Sweep();
}
// A dead entry may still be listed while a body runs, so it reports false before its frame is
// gone.
bool Routines::IsRunning(RoutineHandle h) {
    for (auto& e : Sys().entries)
        if (e.id == h.id) return !e.dead;
    return false;
}
size_t Routines::Count() {
    size_t n = 0;
    for (auto& e : Sys().entries) n += !e.dead;
    return n;
}

// One failing routine doesn't hold up the rest: it is marked dead, the loop goes on, and the first
// exception is rethrown after the sweep.
void Routines::Step() {
    RoutineSystem& s = Sys();
    const size_t n = s.entries.size();  // routines started during the step wait a frame
    std::exception_ptr failure;
    for (size_t i = 0; i < n; ++i) {
        Entry& e = s.entries[i];
        if (!Alive(e)) {
            e.dead = true;
            continue;
        }
        if (!Ready(Leaf(e.root).promise())) continue;
        // The id and root are copied because a body that starts routines can grow the vector and
        // leave `e` dangling.
        uint64_t id = e.id;
        Routine::Handle root = e.root;
        ++s.depth;
        bool finished = false;
        try {
            finished = Advance(root);
        } catch (...) {
            finished = true;
            if (!failure) failure = std::current_exception();
        }
        --s.depth;
        // `e` may have moved if the body started routines.
        for (auto& x : s.entries)
            if (x.id == id && finished) x.dead = true;
    }
    s.Sweep();
    if (failure) std::rethrow_exception(failure);
}

void Routines::Clear() {
    for (auto& e : Sys().entries) e.dead = true;
    Sys().Sweep();
}

RoutineHandle Component::StartRoutine(Routine routine) { return Routines::Start(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle h) { Routines::Stop(h); }
void Component::StopAllRoutines() { Routines::StopAll(this); }

}  // namespace apex
