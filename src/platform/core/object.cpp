#include "platform/core/object.h"

#include <vector>

namespace apex {
namespace detail {
const Slot* gSlots = nullptr;
uint32_t gSlotCount = 0;
}  // namespace detail

namespace {
using detail::Slot;
struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used
    std::vector<uint32_t> freeList;
    size_t live = 0;
};
SlotTable& Table() {
    // Never destroyed: objects held by other statics (the prefab cache) die after it at exit.
    static SlotTable* t = new SlotTable;
    return *t;
}
}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (!t.freeList.empty()) {
        slot_ = t.freeList.back();
        t.freeList.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
        detail::gSlots = t.slots.data();
        detail::gSlotCount = static_cast<uint32_t>(t.slots.size());
    }
    Slot& s = t.slots[slot_];
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.object = this;
    generation_ = s.generation;
    ++t.live;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    // Bump so every Ref taken before reads null even before the slot is reused.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    t.freeList.push_back(slot_);
    --t.live;
}

namespace detail {
size_t LiveObjectCount() { return Table().live; }
}  // namespace detail

}  // namespace apex
