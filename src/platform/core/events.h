#pragma once
// Interfaces widgets implement so touches, the console's tap/down/up and `print` reach them.
#include <optional>
#include <string>

#include "platform/core/math.h"

namespace apex {

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;  // pixels
    Vector2 delta;
};

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    // False when the widget refuses presses (a non-interactable button).
    virtual bool AcceptsPointer() const { return true; }
    // Where a finger pressing this widget lands, in pixels; the console's presses land there.
    virtual std::optional<Vector2> PressPoint() const { return std::nullopt; }
};

struct WidgetState {
    std::optional<std::string> text;
    std::optional<float> fill;
    std::optional<bool> interactable;
};

class IStateReporter {
public:
    virtual ~IStateReporter() = default;
    virtual void ReportState(WidgetState& state) const = 0;
};

}  // namespace apex
