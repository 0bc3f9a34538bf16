// Bakes the navigation mesh of every race scene (a scene whose "Track" object has a
// TrackBuilder) into <assets>/nav/<scene>.nav. Run through tools/bake_nav.sh after changing a
// track; the output is committed, and the game rebuilds (and says so) when a bake is stale.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "platform/app/game_loop.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "race/track_builder.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace apex;
    if (argc != 2) {
        std::cerr << "usage: apex_bake_nav ASSETS_DIR\n";
        return 2;
    }
    Assets::SetRoot(argv[1]);
    SceneLoader::Install();
    std::set<std::string> scenes;  // sorted, so the log reads the same every run
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(Assets::Path("scenes"), ec))
        if (f.path().extension() == ".json") scenes.insert(f.path().stem().string());
    if (ec || scenes.empty()) {
        std::cerr << "apex_bake_nav: no scenes in " << Assets::Path("scenes") << "\n";
        return 2;
    }
    fs::create_directories(Assets::Path("nav"), ec);
    int baked = 0;
    try {
        for (const std::string& name : scenes) {
            {
                auto built = SceneLoader::Build(name);  // not activated: menus need the whole game booted
                GameObject* track = built->Find("Track");
                if (!track || !track->GetComponent<TrackBuilder>()) continue;
            }
            SceneManager::LoadSceneNow(name);
            auto bytes = NavMesh::Bake(SceneManager::GetActiveScene());
            if (!bytes) {
                std::cerr << "apex_bake_nav: scene " << name << " has no road\n";
                return 2;
            }
            const std::string path = Assets::Path(NavMesh::BakedPath(name));
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            if (!out) {
                std::cerr << "apex_bake_nav: cannot write " << path << "\n";
                return 1;
            }
            std::cout << path << ": " << bytes->size() << " bytes\n";
            ++baked;
        }
    } catch (const std::exception& e) {
        std::cerr << "apex_bake_nav: " << e.what() << "\n";
        baked = -1;
    }
    GameLoop::Reset();
    SceneManager::UnloadAll();
    if (baked < 0) return 2;
    std::cout << baked << " navigation meshes baked\n";
    return 0;
}
