#pragma once
// Root of a UI tree drawn over the 3D view. Layout units follow the reference resolution; the
// scale to screen pixels blends the width and height ratios by `matchWidthOrHeight`.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/draw2d.h"

namespace apex {

class Canvas : public Component {
    APEX_COMPONENT(Canvas)
public:
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    int sortingOrder = 0;          // higher draws later and takes touches first

    void Fields(FieldVisitor& v) override {
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("sortingOrder", sortingOrder);
    }
    float scaleFactor() const;
    Vector2 size() const;  // in layout units

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Enabled canvases, lowest sorting order first.
    static std::vector<Canvas*> Active();

private:
    void Fill();
    Draw2D::LayerId layer_ = 0;
};

}  // namespace apex
