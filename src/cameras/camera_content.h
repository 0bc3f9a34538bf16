#pragma once
// What the race's cameras need from a race scene's content, checked without running it.
#include <string>
#include <vector>

namespace apex {

class GameObject;
class Scene;

// The chase rig, trackside post, fly-over shots, start shots and minimap of one race scene.
std::vector<std::string> CheckRaceCameras(const Scene& scene);
// A car template the player can drive: the hood view's mount.
std::vector<std::string> CheckCarCameraMount(const GameObject& car);

}  // namespace apex
