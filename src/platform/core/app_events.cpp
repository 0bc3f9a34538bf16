/*
 * Queues app notices and back presses from any thread and hands them to subscribed handlers when
 * Deliver runs. Posting only appends to a list under a mutex; Deliver takes that list and walks it
 * in order, sending back presses to DeliverBack and the rest to DeliverOne. Handlers sit in one
 * map keyed by id, and a Subscription holds nothing but its id, which it erases on Reset. The map
 * and the background flag are not locked, so subscribing, unsubscribing and delivering belong on
 * one thread.
 */
#include "platform/core/app_events.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/core/log.h"

namespace apex {
namespace {

enum class Kind { Game, Engine, Back };
struct Entry {
    Kind kind;
    AppEvent event;
    std::function<void()> handler;
    std::function<bool()> back;
};
struct Posted {
    bool back;
    AppEvent event;
};
struct Hub {
    std::map<int, Entry> entries;  // by id: subscription order
    int nextId = 1;
    std::mutex mu;  // guards `pending` only: posting may come from another thread
    std::vector<Posted> pending;
    bool background = false;
};
// Never destroyed: subscriptions held by statics unsubscribe during exit.
Hub& H() {
    static Hub* h = new Hub;
    return *h;
}

// Ids start at 1 and count up, which leaves 0 to mean an empty Subscription and keeps an old id
// from naming a newer entry.
int Add(Entry e) {
    const int id = H().nextId++;
    H().entries.emplace(id, std::move(e));
    return id;
}

bool Outward(AppEvent e) {
    return e == AppEvent::WillEnterBackground || e == AppEvent::DidEnterBackground || e == AppEvent::LowMemory;
}

// Runs the handlers of one kind subscribed when delivery began that are still subscribed.
void Run(Kind kind, AppEvent event) {
    // Walking the map while calling handlers would break if one erased the entry being visited, so
    // only ids are kept across the calls.
    std::vector<int> ids;
    for (auto& [id, e] : H().entries)
        if (e.kind == kind && e.event == event) ids.push_back(id);
    for (int id : ids) {
        auto it = H().entries.find(id);
        if (it == H().entries.end()) continue;
        auto handler = it->second.handler;  // the handler may unsubscribe itself
        handler();
    }
}

void DeliverBack() {
    std::vector<int> ids;
    for (auto& [id, e] : H().entries)
        if (e.kind == Kind::Back) ids.push_back(id);
    // With back ids 3, 7 and 9, id 9 is asked first; if it returns true, 7 and 3 never hear of
    // this press.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto found = H().entries.find(*it);
        if (found == H().entries.end()) continue;
        auto handler = found->second.back;
        if (handler()) return;
    }
    Log::Info("back: nothing to go back to");
}

void DeliverOne(AppEvent e) {
    // The flag changes before any handler runs, so a handler calling inBackground() sees the new
    // state. LowMemory leaves it as it was.
    if (e == AppEvent::WillEnterBackground || e == AppEvent::DidEnterBackground) H().background = true;
    if (e == AppEvent::WillEnterForeground || e == AppEvent::DidEnterForeground) H().background = false;
    Log::Info("app: ", AppEvents::Name(e));
    if (Outward(e)) {
        Run(Kind::Game, e);
        Run(Kind::Engine, e);
    } else {
        Run(Kind::Engine, e);
        Run(Kind::Game, e);
    }
}

}  // namespace

AppEvents::Subscription& AppEvents::Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        // Without this, the entry held so far would stay in the map with no handle left to remove
        // it.
        Reset();
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void AppEvents::Subscription::Reset() {
    if (id_) H().entries.erase(id_);
    // Zeroing makes a second Reset, or the destructor after an explicit one, do nothing.
    id_ = 0;
}

AppEvents::Subscription AppEvents::Subscribe(AppEvent event, std::function<void()> handler) {
    return Subscription(Add({Kind::Game, event, std::move(handler), {}}));
}
AppEvents::Subscription AppEvents::SubscribeEngine(AppEvent event, std::function<void()> handler) {
    return Subscription(Add({Kind::Engine, event, std::move(handler), {}}));
}
AppEvents::Subscription AppEvents::SubscribeBack(std::function<bool()> handler) {
    // The event is a filler: DeliverBack selects by kind alone.
    return Subscription(Add({Kind::Back, AppEvent::LowMemory, {}, std::move(handler)}));
}

void AppEvents::Post(AppEvent event) {
    std::lock_guard<std::mutex> l(H().mu);
    H().pending.push_back({false, event});
}
void AppEvents::PostBack() {
    std::lock_guard<std::mutex> l(H().mu);
    H().pending.push_back({true, AppEvent::LowMemory});
}

void AppEvents::Deliver() {
    std::vector<Posted> now;
    {
        std::lock_guard<std::mutex> l(H().mu);
        // Swapping under a short lock lets handlers post without deadlocking; what they post waits
        // for the next Deliver.
        now.swap(H().pending);
    }
    for (const Posted& p : now) {
        if (p.back)
            DeliverBack();
        else
            DeliverOne(p.event);
    }
}

bool AppEvents::inBackground() { return H().background; }

const char* AppEvents::Name(AppEvent e) {
    switch (e) {
        case AppEvent::WillEnterBackground:
            return "will enter background";
        case AppEvent::DidEnterBackground:
            return "did enter background";
        case AppEvent::WillEnterForeground:
            return "will enter foreground";
        case AppEvent::DidEnterForeground:
            return "did enter foreground";
        case AppEvent::LowMemory:
            return "low memory";
    }
    return "?";
}

void AppEvents::Reset() {
    {
        // The lock ends before the engine handlers run below, since one that posts would take the
        // same mutex again.
        std::lock_guard<std::mutex> l(H().mu);
        H().pending.clear();
    }
    if (!H().background) return;
    // Services left in the background (sounds paused) come back with the engine.
    H().background = false;
    Run(Kind::Engine, AppEvent::WillEnterForeground);
    Run(Kind::Engine, AppEvent::DidEnterForeground);
}

}  // namespace apex
