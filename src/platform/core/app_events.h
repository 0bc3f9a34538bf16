#pragma once
// The app's life on a phone as engine events: going to the background and coming back, the
// system running short of memory, and the back key (Android's back, Escape on the desktop).
// Backends post them from any thread; they are delivered on the main thread between frames, so
// no handler runs in the middle of an update, a scene load or a routine.
#include <functional>

namespace apex {

enum class AppEvent { WillEnterBackground, DidEnterBackground, WillEnterForeground, DidEnterForeground, LowMemory };

class AppEvents {
public:
    // Unsubscribes when destroyed; hold it as long as the handler may run.
    class Subscription {
    public:
        Subscription() = default;
        explicit Subscription(int id) : id_(id) {}
        Subscription(Subscription&& o) noexcept : id_(o.id_) { o.id_ = 0; }
        Subscription& operator=(Subscription&& o) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Reset(); }
        void Reset();
        bool active() const { return id_ != 0; }

    private:
        int id_ = 0;
    };

    // Game handlers run in the order they subscribed. On the way out (background, low memory)
    // they run before the engine's own part (sounds paused, profile saved, caches dropped), so
    // what they write is saved; on the way back in, after it, so the music already plays.
    [[nodiscard]] static Subscription Subscribe(AppEvent event, std::function<void()> handler);
    // The engine services' own part of an event.
    [[nodiscard]] static Subscription SubscribeEngine(AppEvent event, std::function<void()> handler);
    // Back handlers: the latest subscriber is asked first; the first that returns true has
    // handled the key and the rest are not asked. Nobody handling it does nothing (never quits).
    [[nodiscard]] static Subscription SubscribeBack(std::function<bool()> handler);

    // Backends; safe from any thread.
    static void Post(AppEvent event);
    static void PostBack();
    // Delivers what was posted, in order. Main thread only, between frames.
    static void Deliver();

    // Between a background notice and the next foreground notice.
    static bool inBackground();
    static const char* Name(AppEvent event);
    // Drops undelivered events and keeps subscriptions (tests, shutdown); an engine left in the
    // background has its own part of coming back run (sounds resume), not the game's.
    static void Reset();
};

}  // namespace apex
