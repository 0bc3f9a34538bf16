/*
 * Implements the reactions of buttons and sliders and finds or adds press listeners on objects. A
 * button's flags choose the tint written to its graphic. A slider turns the pointer's place in its
 * rectangle into a clamped value, and that value into the anchors of its fill and handle.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace apex {

void Button::Awake() {
    if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
}

void Button::ApplyTint() {
    if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());  // a graphic added after the button
    if (Graphic* g = targetGraphic.get())
        g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

float Slider::normalizedValue() const {
    return maxValue > minValue ? std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f) : 0.f;
}

void Slider::SetValueWithoutNotify(float v) {
    // std::clamp needs its lower bound first, so the limits are ordered here in case minValue is
    // above maxValue.
    value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::SetValue(float v) {
    const float old = value_;
    SetValueWithoutNotify(v);
    UpdateVisuals();
    // Compared after clamping, so dragging further past the end stays silent.
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::DragTo(Vector2 screen) {
    if (!interactable) return;
    UiLayout l = ui::LayoutOf(*gameObject());
    Vector2 local;
    if (!l.ScreenToLocal(screen, local) || l.rect.w <= 0) return;
    // A rectangle from -100 with width 200 and a touch at local x 50 gives 0.75.
    const float t = std::clamp((local.x - l.rect.x) / l.rect.w, 0.f, 1.f);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) f->anchorMax.x = t;
    if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

EventTriggerListener* EventTriggerListener::Get(GameObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->GetComponent<EventTriggerListener>()) return l;
    return go->AddComponent<EventTriggerListener>();
}

}  // namespace apex
