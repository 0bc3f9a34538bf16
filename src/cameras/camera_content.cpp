/*
 * Checks the camera content of a race scene or of a car template and returns what is wrong as
 * readable messages, without stopping at the first. The scene check gathers the camera components
 * from all root objects, reports a wrong count, then examines every component it did find. The car
 * check searches the template's tree for the hood mount by name. An empty list means that no
 * problem was found.
 */
#include "cameras/camera_content.h"

#include "cameras/car_camera.h"
#include "cameras/intro_cameras.h"
#include "cameras/mini_map.h"
#include "platform/core/scene.h"

namespace apex {
namespace {

template <class T>
std::vector<T*> FindAll(const Scene& scene) {
    std::vector<T*> out;
    for (auto& r : scene.roots()) r->GetComponentsInChildren<T>(out, true);
    return out;
}

// Tests a child's name before searching below it and stops at the first match. The name of `g`
// itself is not tested.
bool HasDescendant(const GameObject& g, const std::string& name) {
    for (auto& c : g.children())
        if (c->name == name || HasDescendant(*c, name)) return true;
    return false;
}

}  // namespace

std::vector<std::string> CheckRaceCameras(const Scene& scene) {
    std::vector<std::string> problems;
    auto fail = [&](const std::string& where, const std::string& what) {
        problems.push_back("scene " + scene.name() + ": " + where + ": " + what);
    };
    auto rigs = FindAll<CarCamera>(scene);
    // A wrong count does not end the check: with two rigs the count is reported and both are still
    // examined, with none the loop has nothing to do.
    if (rigs.size() != 1)
        fail("CarCamera", "expected exactly one chase camera rig, found " + std::to_string(rigs.size()));
    for (CarCamera* rig : rigs) {
        const std::string where = rig->gameObject()->Path();
        if (!rig->gameObject()->GetComponentInChildren<Camera>(true)) fail(where, "no camera among its children");
        if (!rig->fixedCam) fail(where, "fixedCam: no trackside camera (the view cycle after the finish skips it)");
    }
    auto flyOvers = FindAll<CameraLookScene>(scene);
    if (flyOvers.size() != 1)
        fail("CameraLookScene", "expected exactly one fly-over, found " + std::to_string(flyOvers.size()));
    for (CameraLookScene* cls : flyOvers) {
        const std::string where = cls->gameObject()->Path();
        if (!cls->cameraTran) fail(where, "cameraTran: no fly-over camera");
        if (cls->clsat.empty()) fail(where, "clsat: no fly-over shot");
        // The index goes into the message, so a missing start in the second shot reads
        // "clsat[1].startpos: missing".
        for (size_t i = 0; i < cls->clsat.size(); ++i) {
            if (!cls->clsat[i].startpos) fail(where, "clsat[" + std::to_string(i) + "].startpos: missing");
            if (!cls->clsat[i].endpos) fail(where, "clsat[" + std::to_string(i) + "].endpos: missing");
        }
    }
    auto starts = FindAll<CameraStartAni>(scene);
    if (starts.size() != 1)
        fail("CameraStartAni", "expected exactly one start camera, found " + std::to_string(starts.size()));
    for (CameraStartAni* csa : starts) {
        const std::string where = csa->gameObject()->Path();
        if (!csa->camera || !csa->camera->GetComponent<Camera>()) fail(where, "camera: no camera object");
        // `poses` and `names` run in parallel and the loop counts to six, so a new pose needs an
        // entry in both arrays and a higher bound.
        const Ref<Transform>* poses[] = {&csa->pos0start, &csa->pos0end,   &csa->pos1start,
                                         &csa->pos1end,   &csa->pos2start, &csa->pos2end};
        const char* names[] = {"pos0start", "pos0end", "pos1start", "pos1end", "pos2start", "pos2end"};
        for (int i = 0; i < 6; ++i)
            if (!*poses[i]) fail(where, std::string(names[i]) + ": missing start shot pose");
        if (csa->fonts.size() != 3)
            fail(where, "fonts: expected the three numbers 3, 2, 1, found " + std::to_string(csa->fonts.size()));
        // Runs whatever the count was, so a list of two with an empty second entry gives two
        // messages.
        for (size_t i = 0; i < csa->fonts.size(); ++i)
            if (!csa->fonts[i]) fail(where, "fonts[" + std::to_string(i) + "]: missing");
    }
    // A scene without a minimap passes, as no count is checked here.
    for (MiniMap* mm : FindAll<MiniMap>(scene)) {
        const std::string where = mm->gameObject()->Path();
        if (!mm->map) fail(where, "map: no picture image");
        if (mm->smallIcon.size() < 3) fail(where, "smallIcon: needs the player, opponent and start icons (0 to 2)");
    }
    return problems;
}

// Looks for the same name that CarCamera::GetPlayerCar searches for. Without that mount SetFPS
// refuses the hood view.
std::vector<std::string> CheckCarCameraMount(const GameObject& car) {
    if (HasDescendant(car, CarCamera::kHoodMount)) return {};
    return {"car " + car.name + ": no hood camera mount \"" + CarCamera::kHoodMount + "\""};
}

}  // namespace apex
