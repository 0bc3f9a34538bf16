/*
 * Builds the episodes and levels, selects a level to play and opens the next one as the player
 * advances. mapList and Episodes own the objects, while currentMap and each episode's maps are
 * plain pointers to them, valid only while the manager keeps them. A level's place in its episode
 * is found by searching for its pointer, and currentMapIndexIn holds the selected place per
 * episode.
 */
#include "progression/map_manager.h"

#include <algorithm>

#include "platform/core/log.h"

namespace apex {
namespace {
int IndexIn(const Episode& e, const Map* m) {
    auto it = std::find(e.maps.begin(), e.maps.end(), m);
    return it == e.maps.end() ? -1 : static_cast<int>(it - e.maps.begin());
}
}  // namespace

MapManager::MapManager() {
    Instance = this;
    const GameDataGet& d = *GameDataGet::Instance;
    try {
        for (int e = 0; e < d.EpisodeCount(); ++e) Episodes.push_back(std::make_unique<Episode>(e));
        for (int id = 0; id < d.MapCount(); ++id) {
            mapList.push_back(std::make_unique<Map>(id));
            Map* m = mapList.back().get();
            // The Map is on the heap, so this pointer survives growth of mapList. at() throws when
            // a level names an episode that does not exist.
            Episodes.at(static_cast<size_t>(m->episodeid))->maps.push_back(m);
        }
    } catch (...) {
        Instance = nullptr;
        throw;
    }
    // The last unlocked level that is not an exam gives the index; with none it keeps its default
    // 0.
    for (auto& e : Episodes)
        for (size_t i = 0; i < e->maps.size(); ++i)
            if (!e->maps[i]->Locked() && !e->maps[i]->isexam) e->currentMapIndexIn = static_cast<int32_t>(i);
    // The first start unlocks the first episode and level. A start killed between those two
    // writes, or any other profile with nothing to play, gets the same repair.
    const bool anyUnlocked = std::any_of(mapList.begin(), mapList.end(), [](auto& m) { return !m->Locked(); });
    if (!Episodes.empty() && (Episodes[0]->EpisodeLocked() || !anyUnlocked)) {
        if (!Episodes[0]->EpisodeLocked())
            Log::Warn("profile: no level was unlocked; the first level is unlocked again");
        if (!Episodes[0]->maps.empty()) Episodes[0]->maps[0]->SetLocked(false);
        Episodes[0]->SetEpisodeLocked(false);
    }
    // Runs after the repair, so a fresh profile finds its first level. The unlocked level with the
    // highest id wins, exams included.
    for (auto& m : mapList)
        if (!m->Locked()) currentMap = m.get();
}

MapManager::~MapManager() {
    if (Instance == this) Instance = nullptr;
}

// Also returns 0 when no level is selected; check currentMap to tell that from episode 0.
int MapManager::GetCurrentMapInEpisode() const {
    if (!currentMap) return 0;
    for (const auto& e : Episodes)
        if (IndexIn(*e, currentMap) >= 0) return e->id;
    return 0;
}

int MapManager::GetCurrentMapInEpisodeIndex() const {
    if (!currentMap) return 0;
    for (const auto& e : Episodes)
        if (int i = IndexIn(*e, currentMap); i >= 0) return i;
    return 0;
}

void MapManager::CurrentMapInEveryEpisodes() {
    // Only the episode that holds currentMap changes; IndexIn gives -1 for the others.
    for (auto& e : Episodes)
        if (int i = IndexIn(*e, currentMap); i >= 0) e->currentMapIndexIn = i;
}

void MapManager::UnLockedEpisode(int byEpisodeid) {
    Episode& e = *Episodes.at(static_cast<size_t>(byEpisodeid));
    e.SetEpisodeLocked(false);
    for (Map* m : e.maps) m->SetLocked(false);
    if (!e.maps.empty()) currentMap = e.maps.front();
}

// The exam sits at n - 1. In an episode of 6 levels, indexes 0 to 3 open the next level, index 4
// opens the next episode with its first level, and index 5 unlocks only the episode itself. In the
// last episode index 4 changes nothing.
void MapManager::UnLockedNextEpisodeOrNextMap() {
    if (!currentMap) return;
    Episode& e = *Episodes.at(static_cast<size_t>(GetCurrentMapInEpisode()));
    const int i = IndexIn(e, currentMap);
    if (i < 0) return;
    const int n = static_cast<int>(e.maps.size());
    const bool lastEpisode = e.id == static_cast<int>(Episodes.size()) - 1;
    if (!lastEpisode && i == n - 2) {
        Episode& next = *Episodes[static_cast<size_t>(e.id + 1)];
        next.SetEpisodeLocked(false);
        next.maps.front()->SetLocked(false);
        currentMap = next.maps.front();
        CurrentMapInEveryEpisodes();
    } else if (i < n - 2) {
        e.maps[static_cast<size_t>(i + 1)]->SetLocked(false);
        currentMap = e.maps[static_cast<size_t>(i + 1)];
        CurrentMapInEveryEpisodes();
    } else if (i == n - 1) {
        e.SetEpisodeLocked(false);
    }
}

// Counts unlocked levels rather than finished ones, so a level just opened is included.
int MapManager::PassMaxLevel() const {
    int n = 0;
    for (const auto& m : mapList)
        if (!m->Locked() && !m->isexam) ++n;
    return n;
}

int MapManager::OneMapThreeStar() const {
    int n = 0;
    // Exams count here too. Stars are capped at 3, so equality is enough.
    for (const auto& m : mapList)
        if (m->StarNum() == 3) ++n;
    return n;
}

}  // namespace apex
