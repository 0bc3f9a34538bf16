#pragma once
// Base of everything drawn on a canvas (Image, Text). `tint` is the runtime multiplier buttons
// apply for their states, kept apart from the authored colour the game changes.
#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace apex {

class Graphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    Color tint{1, 1, 1, 1};

    void Fields(FieldVisitor& v) override {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }
    Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }
    virtual void Draw(const UiLayout& layout) = 0;
    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

class RectMask2D : public Component {
    APEX_COMPONENT(RectMask2D)
};

}  // namespace apex
