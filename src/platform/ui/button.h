#pragma once
#include <functional>
#include <vector>

#include "platform/core/events.h"
#include "platform/ui/graphic.h"

namespace apex {

// Listeners run in the order added; a press runs the list as it stood when the press began.
template <class... A>
class UiEvent {
public:
    using Listener = std::function<void(A...)>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(A... a) {
        auto snapshot = listeners_;
        for (auto& l : snapshot)
            if (l) l(a...);
    }

private:
    std::vector<Listener> listeners_;
};
using ButtonClickedEvent = UiEvent<>;

// Pressable widget. A non-interactable button still blocks touches but ignores them, and shows
// `disabledColor` on its target graphic.
class Button : public Component, public IPointerHandler, public IStateReporter {
    APEX_COMPONENT(Button)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    ButtonClickedEvent onClick;

    void Fields(FieldVisitor& v) override {
        v("interactable", interactable);
        v("targetGraphic", targetGraphic);
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
    }
    void Awake() override;
    void LateUpdate() override { ApplyTint(); }
    void OnDisable() override;

    void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
    void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
    void OnPointerClick(const PointerEventData&) override;
    bool AcceptsPointer() const override { return interactable; }
    std::optional<Vector2> PressPoint() const override { return ui::ScreenCentre(*gameObject()); }
    void ReportState(WidgetState& s) const override { s.interactable = interactable; }

    bool pressed() const { return pressed_; }
    void ApplyTint();

private:
    bool pressed_ = false;
};

// Horizontal 0..1 (or min..max) value set by pressing and dragging across the slider's rectangle.
class Slider : public Component, public IPointerHandler, public IStateReporter {
    APEX_COMPONENT(Slider)
public:
    float minValue = 0, maxValue = 1;
    bool interactable = true;
    Ref<RectTransform> fillRect;    // its right anchor follows the value
    Ref<RectTransform> handleRect;  // its anchors sit at the value
    UiEvent<float> onValueChanged;

    void Fields(FieldVisitor& v) override {
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("value", value_);
        v("interactable", interactable);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
    }
    float value() const { return value_; }
    void SetValue(float v);  // clamps, notifies when it changed
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void LateUpdate() override { UpdateVisuals(); }
    void Start() override { UpdateVisuals(); }

    void OnPointerDown(const PointerEventData& e) override { DragTo(e.position); }
    void OnDrag(const PointerEventData& e) override { DragTo(e.position); }
    bool AcceptsPointer() const override { return interactable; }
    std::optional<Vector2> PressPoint() const override { return ui::ScreenCentre(*gameObject()); }
    void ReportState(WidgetState& s) const override {
        s.fill = normalizedValue();
        s.interactable = interactable;
    }

private:
    void DragTo(Vector2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

// Press and release notices for any object (steering pedals, hold-to-brake).
class EventTriggerListener : public Component, public IPointerHandler {
    APEX_COMPONENT(EventTriggerListener)
public:
    std::function<void(GameObject*)> onDown, onUp, onClick;
    // The listener on `go`, added when missing.
    static EventTriggerListener* Get(GameObject* go);
    std::optional<Vector2> PressPoint() const override { return ui::ScreenCentre(*gameObject()); }
    void OnPointerDown(const PointerEventData&) override {
        if (onDown) onDown(gameObject());
    }
    void OnPointerUp(const PointerEventData&) override {
        if (onUp) onUp(gameObject());
    }
    void OnPointerClick(const PointerEventData&) override {
        if (onClick) onClick(gameObject());
    }
};

}  // namespace apex
