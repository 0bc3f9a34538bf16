#pragma once
// Levels ("maps") and episodes. Locks only open, stars only grow, best times only shrink; each
// is saved the moment it changes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_data.h"

namespace apex {

struct AiCar {
    int32_t id = 0;
    std::string carname;
    CarLevel cl = CarLevel::C;
    float maxspeed = 0, acc = 0;
};

class Map {
public:
    explicit Map(int id);

    int32_t id;
    bool played = false;
    bool isexam = false;
    int32_t episodeid = 0;
    GameMode gameMode = GameMode::Classics;
    int32_t lap = 1;
    int32_t sceneId = 0;
    int32_t levelindex = 0;
    float passtimer = 0;
    int32_t level_name = 0, des = 0;
    std::string scene_name;
    int32_t first_price = 0;
    std::vector<int32_t> award;
    int32_t record = 0;
    int32_t advice_car = 0;
    bool level_unlock_price_type = true;
    int32_t level_unlock_price = 0;
    std::vector<AiCar> aiCars;

    int32_t Id() const { return id; }
    bool Locked() const { return locked_; }
    void SetLocked(bool v);
    int32_t StarNum() const { return starNum_; }
    // Keeps the best: a count not above the stored one changes nothing.
    void SetStarNum(int32_t v);
    float BestTime() const { return bestTime_; }
    // Keeps the fastest time; every write marks the level played.
    void SetBestTime(float t);

private:
    bool locked_ = true;
    int32_t starNum_ = 0;
    float bestTime_ = 0;
};

class Episode {
public:
    explicit Episode(int id);

    int32_t id;
    std::vector<Map*> maps;  // sheet order; the exam is last
    int32_t currentMapIndexIn = 0;
    int32_t episode_name = 0;
    bool exam_price_type = true;
    int32_t exam_price = 0;
    int32_t exam_sceneid = 0, exam_level_name = 0;
    std::string exam_scene_name;
    std::vector<int32_t> exam_des;

    bool EpisodeLocked() const { return episodeLocked_; }
    void SetEpisodeLocked(bool v);
    Map* ExamMap() const { return maps.empty() ? nullptr : maps.back(); }

private:
    bool episodeLocked_ = true;
};

}  // namespace apex
