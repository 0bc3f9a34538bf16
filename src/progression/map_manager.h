#pragma once
#include <memory>
#include <vector>

#include "progression/map.h"

namespace apex {

class MapManager {
public:
    static inline MapManager* Instance = nullptr;

    MapManager();
    ~MapManager();
    MapManager(const MapManager&) = delete;
    MapManager& operator=(const MapManager&) = delete;

    std::vector<std::unique_ptr<Map>> mapList;  // by map id
    Map* currentMap = nullptr;
    std::vector<std::unique_ptr<Episode>> Episodes;  // by episode id

    int GetCurrentMapInEpisode() const;
    int GetCurrentMapInEpisodeIndex() const;
    void CurrentMapInEveryEpisodes();
    void UnLockedEpisode(int byEpisodeid);
    // Opens what passing the current map earns: the next level, or the next episode.
    void UnLockedNextEpisodeOrNextMap();
    int PassMaxLevel() const;
    int OneMapThreeStar() const;
};

}  // namespace apex
