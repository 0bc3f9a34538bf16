#pragma once
// The small scene the render tests share: a camera 5 m behind a 2 m red box, the sun shining
// straight along the view so the face the camera sees is fully lit, a blue clear colour.
#include <memory>
#include <string>

#include "platform/app/game_loop.h"
#include "platform/core/scene.h"
#include "platform/scene_io/scene_io.h"

namespace apex::test {

inline const char* kRenderScene = R"({
  "name": "RenderTest",
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
      "components": [ { "type": "Camera", "fieldOfView": 60, "backgroundColor": [0, 0, 1, 1] } ] },
    { "name": "Sun", "components": [
        { "type": "Light", "color": [0.6, 0.6, 0.6, 1], "intensity": 1, "ambientColor": [0.2, 0.2, 0.2, 1] } ] },
    { "name": "Box", "components": [
        { "type": "MeshRenderer", "mesh": { "kind": "box", "size": [2, 2, 2] },
          "material": { "shader": "Standard", "colors": { "_DiffuseColor": [1, 0, 0, 1] } } } ] }
  ]
})";

// Loads the scene as the active one, as the game would from a file.
inline void LoadRenderScene(const std::string& text = kRenderScene) {
    GameLoop::Reset();
    SceneManager::UnloadAll();
    SceneManager::Activate(SceneLoader::BuildFromText("render_test.json", text, "RenderTest"));
}

inline void StepFrames(int n) {
    for (int i = 0; i < n; ++i) GameLoop::Step(1.f / 45.f);
}

}  // namespace apex::test
