#include "cameras/floating_label.h"

#include <algorithm>
#include <limits>

#include "cameras/car_camera.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace apex {

void FloatingLabel::Fields(FieldVisitor& v) {
    v("anchor", anchor);
    v("label", label);
    v("nameText", nameText);
    v("rankText", rankText);
    v("mainCamera", mainCamera);
    v("referenceDistance", referenceDistance);
    v("minScale", minScale);
    v("maxScale", maxScale);
    v("maxDistance", maxDistance);
    v("hideBehindScenery", hideBehindScenery);
    v("padding", padding);
    v("rankColor", rankColor);
    v("leaderColor", leaderColor);
}

Camera* FloatingLabel::ViewCamera() const {
    if (Camera* c = mainCamera.get()) return c;
    if (CarCamera* rig = CarCamera::Instance; rig && rig->cam && rig->cam->isActiveAndEnabled()) return rig->cam.get();
    return Camera::main();
}

FloatingLabel::Placement FloatingLabel::Place(int slot) {
    Placement p;
    RectTransform* rt = label.get();
    Camera* cam = ViewCamera();
    if (!rt || !cam || !anchor) return p;
    const Vector3 world = anchor->position();
    const Vector3 eye = cam->transform()->position();
    const float range = Vector3::Distance(world, eye);
    if (range > maxDistance) return p;
    const Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= cam->nearClipPlane) return p;
    // A car round a bend behind a hill or a stand keeps its tag out of sight too. The sight line
    // is a long ray through the whole track, so each tag looks again only every few frames, the
    // tags taking turns; a tag shows or hides at most that late.
    if (hideBehindScenery && range > 0.01f) {
        const long frame = Time::frameCount();
        if (occlusionFrame_ < 0 || frame - occlusionFrame_ >= kOcclusionFrames ||
            (frame + slot) % kOcclusionFrames == 0) {
            RaycastHit hit;
            occluded_ =
                Physics::Raycast(eye, (world - eye) / range, range, Layers::Mask({"Road", "Scene"}), hit, false);
            occlusionFrame_ = frame;
        }
        if (occluded_) return p;
    }
    GameObject* parent = rt->gameObject()->parent();
    if (!parent) return p;
    const UiLayout pl = ui::LayoutOf(*parent);
    Vector2 local;
    if (!pl.ScreenToLocal({s.x, s.y}, local)) return p;
    const Vector2 from{pl.rect.x + pl.rect.w * rt->anchorMin.x, pl.rect.y + pl.rect.h * rt->anchorMin.y};
    p.position = {local.x - from.x, local.y - from.y, 0};
    // A board of the holder's size seen from s.z away; the race camera grows the holder with
    // distance so that far tags keep a readable size.
    const float board = anchor->lossyScale().x * referenceDistance / s.z;
    p.scale = std::clamp(board, minScale, maxScale);
    p.depth = s.z;
    p.visible = true;
    return p;
}

void FloatingLabel::OnEnable() { live_.push_back(this); }

// The list holds plain pointers and owns nothing, so a label has to leave it before it goes away.
void FloatingLabel::OnDisable() { std::erase(live_, this); }

void FloatingLabel::Arrange() {
    arrangedFrame_ = Time::frameCount();
    struct Item {
        FloatingLabel* label;
        Placement p;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < live_.size(); ++i) {
        FloatingLabel* l = live_[i];
        l->FitName();
        items.push_back({l, l->Place(static_cast<int>(i))});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.p.depth < b.p.depth; });
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> taken;
    auto boxOf = [](const Item& it) {
        const Vector2 size = it.label->label->sizeDelta * it.p.scale;
        return Box{it.p.position.x - size.x / 2, it.p.position.y, it.p.position.x + size.x / 2,
                   it.p.position.y + size.y};
    };
    auto hit = [&](const Box& b) -> const Box* {
        for (const Box& t : taken)
            if (b.x0 < t.x1 && t.x0 < b.x1 && b.y0 < t.y1 && t.y0 < b.y1) return &t;
        return nullptr;
    };
    for (Item& it : items) {
        if (it.p.visible) {
            Box b = boxOf(it);
            if (const Box* t = hit(b)) {
                const float up = t->y1 + 2 - b.y0;
                b.y0 += up, b.y1 += up;
                it.p.position.y += up;
                if (hit(b)) it.p.visible = false;
            }
            if (it.p.visible) taken.push_back(b);
        }
        it.label->Apply(it.p);
    }
}

void FloatingLabel::FitName() {
    Text* name = nameText.get();
    RectTransform* rt = label.get();
    // Layout is redone only when the text changes. The flag lets an empty name through the first
    // time, when fitted_ is empty too.
    if (!name || !rt || (fittedOnce_ && fitted_ == name->text)) return;
    fittedOnce_ = true;
    fitted_ = name->text;
    const TextLayout laid = name->Layout({-2000, -200, 4000, 400}, 1.f);
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const LaidGlyph& g : laid.glyphs) {
        lo = std::min(lo, g.local.x);
        hi = std::max(hi, g.local.x + g.local.w);
    }
    // Without glyphs hi stays below lo and the width is 0.
    const float nameWidth = hi > lo ? hi - lo : 0;
    // The name box starts right of the rank badge and ends the tag.
    RectTransform* nr = name->rectTransform();
    const float start = nr ? nr->anchoredPosition().x : 0;
    if (nr) nr->sizeDelta.x = nameWidth + padding;
    // A start of 40, a name 100 wide and padding 24 give a name box of 124 and a tag of 164.
    rt->sizeDelta.x = start + nameWidth + padding;
}

void FloatingLabel::Apply(const Placement& p) {
    RectTransform* rt = label.get();
    if (!rt) return;
    if (rt->gameObject()->activeSelf() != p.visible) rt->gameObject()->SetActive(p.visible);
    if (!p.visible) return;
    rt->SetLocalPosition(p.position);
    rt->SetLocalScale({p.scale, p.scale, 1});
    if (Text* rank = rankText.get()) rank->color = rank->text == "1" ? leaderColor : rankColor;
}

void FloatingLabel::LateUpdate() {
    // The first label to run this frame places them all, so that they can make room for each other.
    if (arrangedFrame_ != Time::frameCount()) Arrange();
}

}  // namespace apex
