#pragma once
// The lifecycle machinery behind GameObject and Component: activation, the update list,
// pending Starts and deferred destruction. Game code never calls this directly.
#include <functional>

namespace apex {

class Component;
class GameObject;

class Runtime {
public:
    static void RefreshComponent(Component* c);
    static void RefreshTree(GameObject* g, bool force);
    static void RunPendingStarts();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void QueueDestroy(GameObject* g, float delay);
    static void QueueDestroy(Component* c, float delay);
    // End of frame: removes what is due, then compacts the update list.
    static void ProcessDestroys(float scaledDt);
    static void DestroyNow(GameObject* g);
    static void DestroyComponentNow(Component* c);
    static size_t LiveComponentCount();
    // Tears down every scene and pending state (tests, shutdown).
    static void Reset();

private:
    static void RunPhase(int phase, void (Component::*fn)());
    static void AddLive(Component* c);
    static void RemoveLive(Component* c);
    static void Compact();
};

}  // namespace apex
