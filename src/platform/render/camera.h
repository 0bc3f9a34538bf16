#pragma once
// Scene cameras. The view follows the object's transform (looking along its forward, +Z).
// Scene fields: "fieldOfView" (vertical, degrees), "nearClipPlane", "farClipPlane",
// "backgroundColor" (clear colour), "clearFlags" (0 colour and depth, 1 depth only, 2 nothing),
// "depth" (cameras draw in ascending depth), "renderToScreen" (false: drawn into targetTexture()
// instead, "targetWidth" x "targetHeight" pixels, before the screen's cameras; the UI can show it),
// "shadowDistance" (metres of shadowed view ahead, at most the quality's; 0: the quality's).
// Post effects (RadialBlur, RadialBlurEffect2, FocusedBlursPE) are components on the same object
// and run in component order after the camera's 3D pass.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace apex {

class Texture;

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
    int targetWidth = 256;
    int targetHeight = 256;
    // Metres of shadowed view ahead, 0 for the quality's reach: a close-up scene shortens it so the
    // sun's map spreads its texels over what is in view.
    float shadowDistance = 0;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The off-screen picture of a camera that does not render to the screen (made on first use,
    // remade when the target size changes). Headless runs leave it black.
    std::shared_ptr<Texture> targetTexture();

    // The screen in pixels (origin bottom-left), or the target texture's size off-screen.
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

private:
    std::shared_ptr<Texture> target_;
    // The view matrix as of the transform's version (0: none yet); asked for by every name tag.
    mutable Matrix4x4 view_;
    mutable uint64_t viewVersion_ = 0;
};

}  // namespace apex
