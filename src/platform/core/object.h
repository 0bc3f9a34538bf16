#pragma once
// Base of everything a Ref<T> can point at, and the slot table that makes Refs weak.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace apex {

class Object {
public:
    Object();
    // Copying is deleted because the pair identifies one object; a second holder would release the
    // same slot again.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
// Every Ref resolves through here, many times a frame: the table is read in line.
extern const Slot* gSlots;
extern uint32_t gSlotCount;
inline Object* LookupObject(uint32_t slot, uint32_t generation) {
    if (slot >= gSlotCount) return nullptr;
    const Slot& s = gSlots[slot];
    return s.generation == generation ? s.object : nullptr;
}
size_t LiveObjectCount();
}  // namespace detail

// Weak handle: reads as null once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Reset(static_cast<T*>(o.get()));
    }

    T* get() const {
        // Generation 0 marks an empty Ref; the counter skips 0 when it wraps, so no live object
        // carries it.
        if (generation_ == 0) return nullptr;
        Object* o = detail::LookupObject(slot_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Compares targets, so Refs to two different destroyed objects are equal, both being null.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void Reset(T* p = nullptr) {
        if (p) {
            const Object* o = p;
            slot_ = o->slot();
            generation_ = o->generation();
        } else {
            slot_ = generation_ = 0;
        }
    }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace apex
