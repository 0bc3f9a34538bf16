/*
 * Owns the cars, tracks the selected one and unlocks them. Init numbers cars by template index, so
 * cars[i] has id i, which UnLockedOneCar relies on. currentCar points into the vector, so cars
 * must not grow or be reordered after Init.
 */
#include "progression/car_manager.h"

#include "platform/core/game_object.h"
#include "progression/play_share.h"

namespace apex {

CarManager::CarManager(const std::vector<GameObject*>& carTemplates) {
    Instance = this;
    try {
        Init(carTemplates);
    } catch (...) {
        // No destructor runs after a throwing constructor, so Instance would be left dangling.
        Instance = nullptr;
        throw;
    }
}

CarManager::~CarManager() {
    if (Instance == this) Instance = nullptr;
}

void CarManager::Init(const std::vector<GameObject*>& carTemplates) {
    if (carTemplates.empty()) throw DataError("GameContext: carTemplates: at least one car template is required");
    cars.reserve(carTemplates.size());  // currentCar points into this list
    for (size_t i = 0; i < carTemplates.size(); ++i) {
        GameObject* t = carTemplates[i];
        if (!t) throw DataError("GameContext: carTemplates[" + std::to_string(i) + "]: missing car template");
        Color c = Color::white();
        if (auto* ps = t->GetComponent<PlayShare>(); ps && ps->bodyMaterial) c = ps->BodyColor();
        cars.emplace_back(static_cast<int>(i), t->name, c);
    }
    // Must precede the selection below: with one car surely unlocked, currentCar is not null when
    // its color is read.
    if (cars.front().Locked()) cars.front().SetLocked(false);  // the first car is always owned
    currentCar = nullptr;
    // The last unlocked car wins: with 0, 1 and 3 unlocked, car 3 is selected.
    for (auto& car : cars)
        if (!car.Locked()) currentCar = &car;
    currentColor = currentCar->color;
}

// Locked cars are not skipped.
Car* CarManager::GetNextCar() {
    if (!currentCar) return currentCar = &cars.front();
    size_t i = static_cast<size_t>(currentCar - cars.data());
    return currentCar = &cars[(i + 1) % cars.size()];
}

Car* CarManager::GetPreCar() {
    if (!currentCar) return currentCar = &cars.front();
    size_t i = static_cast<size_t>(currentCar - cars.data());
    // Adding the size first avoids unsigned wrap: with 4 cars, index 0 gives (0 + 4 - 1) % 4 = 3.
    return currentCar = &cars[(i + cars.size() - 1) % cars.size()];
}

void CarManager::UnLockedAllCar() {
    for (auto& car : cars) car.SetLocked(false);
}

void CarManager::UnLockedOneCar(int carid) { cars.at(static_cast<size_t>(carid)).SetLocked(false); }

int CarManager::GetCarNumByCarlevel(CarLevel c) const {
    int n = 0;
    for (const auto& car : cars)
        if (!car.Locked() && car.carRate == c) ++n;
    return n;
}

}  // namespace apex
