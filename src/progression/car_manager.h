#pragma once
#include <vector>

#include "progression/car.h"

namespace apex {

class GameObject;

class CarManager {
public:
    static inline CarManager* Instance = nullptr;

    // One car per template, in car-id order. Throws DataError when a car has no sheet rows.
    explicit CarManager(const std::vector<GameObject*>& carTemplates);
    ~CarManager();
    CarManager(const CarManager&) = delete;
    CarManager& operator=(const CarManager&) = delete;

    std::vector<Car> cars;
    Car* currentCar = nullptr;
    Color currentColor;

    void Init(const std::vector<GameObject*>& carTemplates);
    Car* GetNextCar();
    Car* GetPreCar();
    void UnLockedAllCar();
    void UnLockedOneCar(int carid);
    int GetCarNumByCarlevel(CarLevel c) const;
};

}  // namespace apex
