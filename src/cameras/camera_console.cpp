// The QA console's view of the race cameras: which view runs, its field of view, where the
// player's car is on screen, whether the boost blur is on, which countdown number shows.
#include <cstdio>
#include <ostream>

#include "cameras/car_camera.h"
#include "cameras/intro_cameras.h"
#include "platform/app/console.h"
#include "platform/core/scene.h"
#include "platform/render/post_effects.h"

namespace apex {
namespace {

const char* ModeName(CameraMode m) {
    switch (m) {
        case CameraMode::TPS:
            return "TPS";
        case CameraMode::FPS:
            return "FPS";
        case CameraMode::WHEEL:
            return "WHEEL";
        case CameraMode::FIXED:
            return "FIXED";
    }
    return "?";
}

// The countdown number on screen: "3", "2", "1" or "-".
std::string CountShown() {
    Scene* s = SceneManager::GetActiveScene();
    if (!s) return "-";
    const char* numbers[] = {"3", "2", "1"};
    for (auto& root : s->roots()) {
        auto* csa = root->GetComponent<CameraStartAni>();
        if (!csa || !root->activeInHierarchy()) continue;
        for (size_t i = 0; i < csa->fonts.size() && i < 3; ++i)
            if (csa->fonts[i] && csa->fonts[i]->activeInHierarchy()) return numbers[i];
    }
    return "-";
}

const bool kRegistered = [] {
    Console::Register("camera", [](const std::string& rest, std::ostream& out) {
        if (!rest.empty()) throw ConsoleError("camera takes no argument");
        CarCamera* rig = CarCamera::Instance;
        if (!rig) throw ConsoleError("no race camera in this scene");
        Camera* cam = rig->cam.get();
        char b[256];
        std::string car = "none";
        if (rig->playerCar && cam) {
            // Screen pixels from the bottom-left and the distance in front of the camera.
            Vector3 p = cam->WorldToScreenPoint(rig->playerCar->position() + Vector3::up() * 0.6f);
            std::snprintf(b, sizeof b, "%.0f,%.0f,%.1f", static_cast<double>(p.x), static_cast<double>(p.y),
                          static_cast<double>(p.z));
            car = b;
        }
        const RadialBlur* blur = cam ? cam->GetComponent<RadialBlur>() : nullptr;
        std::snprintf(b, sizeof b, "mode=%s live=%d fov=%.1f car=%s blur=%s count=%s", ModeName(rig->cameraMode),
                      cam && cam->enabled() ? 1 : 0, cam ? static_cast<double>(cam->fieldOfView) : 0.0, car.c_str(),
                      blur && blur->enabled() ? "on" : "off", CountShown().c_str());
        out << b << "\n";
    });
    return true;
}();

}  // namespace
}  // namespace apex
