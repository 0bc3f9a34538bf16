#pragma once
// Services (input, physics, routines, rendering, audio) hook into the frame through this.
#include <vector>

namespace apex {

class GameObject;
class Component;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void FrameBegin() {}      // poll devices
    virtual void FixedStepBegin() {}  // step the simulation
    virtual void FixedStepEnd() {}    // deliver trigger and collision notices
    virtual void BeforeUpdate() {}    // the frame's fixed steps are done
    virtual void AfterUpdate() {}     // step routines
    virtual void Render() {}
    virtual void FrameEnd() {}
    virtual void ObjectDeactivated(GameObject&) {}  // left the active hierarchy
    virtual void ComponentRemoved(Component&) {}    // about to be deleted
    virtual void ObjectRemoved(GameObject&) {}      // about to be deleted
};

class Systems {
public:
    static void Add(EngineSystem* s);
    static void Remove(EngineSystem* s);
    template <class F>
    static void Each(F&& f);
    static const std::vector<EngineSystem*>& All();
};

}  // namespace apex

namespace apex {
template <class F>
void Systems::Each(F&& f) {
    // Index loop: a system may add another while we call it.
    const auto& all = All();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]) f(*all[i]);
}
}  // namespace apex
