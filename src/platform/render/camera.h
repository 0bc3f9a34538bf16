#pragma once
// Scene cameras. The view follows the object's transform (looking along its forward, +Z).
// Scene fields: "fieldOfView" (vertical, degrees), "nearClipPlane", "farClipPlane",
// "backgroundColor" (clear colour), "clearFlags" (0 colour and depth, 1 depth only, 2 nothing),
// "depth" (cameras draw in ascending depth), "renderToScreen" (false: not drawn this frame).
// Post effects (RadialBlur, RadialBlurEffect2, FocusedBlursPE) are components on the same object
// and run in component order after the camera's 3D pass.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/math.h"

namespace apex {

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera : public Component {
    APEX_COMPONENT(Camera)
public:
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0;
    bool renderToScreen = true;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The screen in pixels (origin bottom-left), as the player sees it.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // x, y in pixels from the bottom-left; z = distance in front of the camera (negative behind).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Ray from the near plane through the pixel (x, y from the bottom-left; z ignored).
    Ray ScreenPointToRay(Vector3 screen) const;

    // The first enabled camera tagged "MainCamera", else the first enabled one; null if none.
    static Camera* main();
    // Enabled cameras, in ascending depth.
    static std::vector<Camera*> allCameras();
};

}  // namespace apex
