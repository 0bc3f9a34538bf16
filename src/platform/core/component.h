#pragma once
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflection.h"

namespace apex {

class GameObject;
class Transform;
class Collider;    // physics
struct Collision;  // physics
class Routine;     // routine
struct RoutineHandle;

// Behaviour attached to a GameObject. Lifecycle: Awake once (at first activation), OnEnable each
// time it becomes enabled and active, Start once before its first Update, then FixedUpdate /
// Update / LateUpdate, OnDisable, OnDestroy.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return transform_; }  // its object's, kept: asked for everywhere
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return running_; }
    const std::string& name() const;

    virtual const char* TypeName() const = 0;
    // Which of FixedUpdate, Update and LateUpdate the type has its own of: the runtime calls a
    // component only in those phases. APEX_COMPONENT answers for its type; all three otherwise.
    enum Phase : unsigned { kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4 };
    virtual unsigned Phases() const { return kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase; }
    virtual void Fields(FieldVisitor&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics notices reach every component of both objects, enabled or not.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    template <class T>
    T* GetComponent() const;

    // Routines stop when this component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool running_ = false;  // OnEnable delivered and in the update list
    bool started_ = false;
    bool destroyQueued_ = false;
    int liveIndex_[3] = {-1, -1, -1};  // in each phase's update list
};

// Throws DataError naming the scene, the object path, the component and the field: for authored
// values a component checks when it wakes.
[[noreturn]] void RejectField(const Component& c, const char* field, const std::string& why);

}  // namespace apex
