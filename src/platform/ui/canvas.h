#pragma once
// Root of a UI tree drawn over the 3D view. Layout units follow the reference resolution; the
// scale to screen pixels blends the width and height ratios by `matchWidthOrHeight`.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/draw2d.h"

namespace apex {

// How the reference resolution meets a screen of another shape. Expand keeps the whole
// reference rectangle on screen at every shape (a 4:3 tablet, a 19.5:9 phone), with more room
// along the longer side; Shrink fills the screen and crops the reference rectangle instead.
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class Canvas : public Component {
    APEX_COMPONENT(Canvas)
public:
    Vector2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    int sortingOrder = 0;          // higher draws later and takes touches first

    void Fields(FieldVisitor& v) override {
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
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
