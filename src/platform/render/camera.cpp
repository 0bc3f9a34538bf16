/*
 * Turns a camera's fields and its object's transform into view and projection matrices, pixel
 * conversions and an off-screen texture, and keeps one shared list of cameras. OnEnable adds a
 * camera to that list; OnDisable and OnDestroy take it out, so main() and allCameras() choose
 * among raw pointers the list does not own. Aspect and screen conversions go through pixelWidth()
 * and pixelHeight(), so they follow whichever surface the camera draws to.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/render/texture.h"

namespace apex {
namespace {
std::vector<Camera*>& Live() {
    static std::vector<Camera*> v;
    return v;
}
void Drop(Camera* c) {
    auto& v = Live();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

void Camera::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("backgroundColor", backgroundColor);
    v("clearFlags", clearFlags);
    v("depth", depth);
    v("renderToScreen", renderToScreen);
    v("targetWidth", targetWidth);
    v("targetHeight", targetHeight);
    v("shadowDistance", shadowDistance);
}

void Camera::Awake() {
    // The negated comparison also rejects NaN, which a plain "< 0" test would let through.
    if (!(shadowDistance >= 0))
        RejectField(*this, "shadowDistance",
                    "must not be negative (0: the quality's), got " + ShowFloat(shadowDistance));
}
void Camera::OnEnable() {
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}
void Camera::OnDisable() { Drop(this); }
// Dropping a camera that OnDisable already removed changes nothing.
void Camera::OnDestroy() { Drop(this); }

// At least 1, so aspect() and ScreenPointToRay() never divide by zero.
int Camera::pixelWidth() const { return std::max(1, renderToScreen ? Screen::width() : targetWidth); }
int Camera::pixelHeight() const { return std::max(1, renderToScreen ? Screen::height() : targetHeight); }

std::shared_ptr<Texture> Camera::targetTexture() {
    const int w = std::clamp(targetWidth, 1, 4096), h = std::clamp(targetHeight, 1, 4096);
    if (!target_ || target_->width() != w || target_->height() != h) {
        std::vector<uint8_t> black(static_cast<size_t>(w) * h * 4, 0);
        // Every fourth byte is alpha: the picture starts opaque black, not transparent.
        for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
        target_ = Texture::Create(w, h, std::move(black), {true, false, false, true});
    }
    return target_;
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    if (const uint64_t v = t->version(); v != viewVersion_) {
        // Unit scale, so a scaled object does not stretch the view.
        view_ = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
        viewVersion_ = v;
    }
    return view_;
}

Matrix4x4 Camera::projectionMatrix() const {
    // Keeps far beyond near: near 0.3 with far 0 gives 0.3 and 0.3003.
    float n = std::max(1e-4f, nearClipPlane), f = std::max(n * 1.001f, farClipPlane);
    return Matrix4x4::Perspective(std::clamp(fieldOfView, 1e-3f, 179.f), aspect(), n, f);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    // Keeps the perspective divide off zero while preserving the side of the camera the point is
    // on.
    if (std::fabs(v.z) < 1e-6f) v.z = v.z < 0 ? -1e-6f : 1e-6f;
    Vector3 ndc = projectionMatrix().MultiplyPoint(v);
    return {(ndc.x + 1) * 0.5f * static_cast<float>(pixelWidth()),
            (ndc.y + 1) * 0.5f * static_cast<float>(pixelHeight()), v.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // Pixels to -1..1: x 480 of 1920 gives -0.5.
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    float ty = std::tan(std::clamp(fieldOfView, 1e-3f, 179.f) * Mathf::Deg2Rad * 0.5f);
    Vector3 local{nx * ty * aspect(), ny * ty, 1};
    Quaternion r = transform()->rotation();
    Ray ray;
    ray.direction = (r * local).normalized();
    // local has z = 1 before normalising, so scaling it by the near distance lands exactly on the
    // near plane.
    ray.origin = transform()->position() + r * (local * std::max(1e-4f, nearClipPlane));
    return ray;
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : allCameras()) {
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Live())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth stay in the order they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

}  // namespace apex
