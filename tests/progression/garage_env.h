#pragma once
// The progression managers built as the boot builds them, over a chosen store, with Restart()
// to rebuild them from what was saved.
#include <memory>
#include <vector>

#include "core/game_env.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "progression/play_share.h"

namespace apex::test {

// Counts the explicit flushes on top of an in-memory store.
class CountingPrefs : public MemoryPrefs {
public:
    int saves = 0;
    void Save() override { ++saves; }
};

inline std::unique_ptr<GameObject> CarTemplate(const std::string& name, const Color* body) {
    auto g = std::make_unique<GameObject>(name);
    if (body) {
        auto* ps = g->AddComponent<PlayShare>();
        ps->bodyMaterial = std::make_shared<Material>();
        ps->bodyMaterial->SetColor("_DiffuseColor", *body);
    }
    return g;
}

class Garage {
public:
    std::vector<std::unique_ptr<GameObject>> templates;
    std::unique_ptr<GameDataGet> data;
    std::unique_ptr<PlayerManager> player;
    std::unique_ptr<CarManager> cars;
    std::unique_ptr<MapManager> maps;

    // Three cars: red, green and one without a body material.
    Garage() {
        const Color red(1, 0, 0, 1), green(0, 1, 0, 1);
        templates.push_back(CarTemplate("Sparrow", &red));
        templates.push_back(CarTemplate("Falcon", &green));
        templates.push_back(CarTemplate("Viper", nullptr));
    }
    void Start() {
        data = std::make_unique<GameDataGet>();
        player = std::make_unique<PlayerManager>();
        std::vector<GameObject*> t;
        for (auto& g : templates) t.push_back(g.get());
        cars = std::make_unique<CarManager>(t);
        maps = std::make_unique<MapManager>();
    }
    void Stop() {
        maps.reset();
        cars.reset();
        player.reset();
        data.reset();
    }
    void Restart() {
        Stop();
        Start();
    }
    ~Garage() { Stop(); }
};

}  // namespace apex::test
