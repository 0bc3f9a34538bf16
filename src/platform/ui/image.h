#pragma once
#include <memory>

#include "platform/core/events.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace apex {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

// A sprite (or a flat colour without one) stretched over the rectangle. Filled images show
// `fillAmount` of it: horizontal from the left (origin 0) or right (1), vertical from the bottom
// (0) or top (1), radial from the bottom (0), right (1), top (2) or left (3).
class Image : public Graphic, public IStateReporter {
    APEX_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float sliceBorder = 0;  // sprite pixels kept unstretched at each edge (sliced)

    void Fields(FieldVisitor& v) override {
        Graphic::Fields(v);
        v("sprite", sprite);
        v("type", type);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillAmount", fillAmount);
        v("fillClockwise", fillClockwise);
        v("preserveAspect", preserveAspect);
        v("sliceBorder", sliceBorder);
    }
    // Sizes the rectangle to the sprite's own pixel size.
    void SetNativeSize();
    void Draw(const UiLayout& layout) override;
    void ReportState(WidgetState& s) const override;

    // The rectangle actually covered (after preserving the aspect), in local units.
    RectPx DrawRect(const RectPx& r) const;
};

}  // namespace apex
