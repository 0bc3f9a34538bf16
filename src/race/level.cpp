#include "race/level.h"

#include "cameras/mini_map.h"
#include "core/tags.h"
#include "platform/core/log.h"

namespace apex {

void Level::Awake() {
    aiSpawnPoint.assign(kGridSize, {});
    for (int i = 0; i < kGridSize; ++i) {
        GameObject* p = gameObject()->Find("StartPoint/" + std::to_string(i));
        if (p) aiSpawnPoint[i] = p->transform();
        else Log::Error("Level \"", gameObject()->Path(), "\": no grid point StartPoint/", i);
    }
    if (!Go) Go = gameObject()->Find("START/Font_GO");
    if (GameObject* go = Go.get()) go->tag = Tag::StartPos;
}

void Level::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    // The start line's minimap marker; the banner itself stays out of sight until the race puts it up.
    if (GameObject* go = Go.get()) {
        if (!go->GetComponent<MapMarker>()) go->AddComponent<MapMarker>();
        go->SetActive(false);
    }
    if (GameObject* fire = fireStartPos.get()) fire->SetActive(false);
}

}  // namespace apex
