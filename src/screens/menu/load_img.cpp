/*
 * Loads the chosen map's race scene in the background while a percentage bar climbs after it. The
 * first Update starts the load with activation held back; later ones raise the bar by at most one
 * percent each and release the scene at 100. A missing map or scene sets failed_, which ends all
 * further work.
 */
#include "screens/menu/load_img.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "progression/map_manager.h"
#include "screens/menu/menu_common.h"
#include "ui/text_luanger_manager.h"

namespace apex {

int LoadImg::ReportedPercent(float progress) {
    const int p = static_cast<int>(std::nearbyint(static_cast<double>(progress) * 100.0));  // halves to even
    // The float 0.9 lies slightly below 0.9, so truncating would give 89; rounding gives 90, which
    // is reported as 100.
    return p == 90 ? 100 : p;
}

void LoadImg::Start() {
    Map* map = MapManager::Instance ? MapManager::Instance->currentMap : nullptr;
    if (map) {
        menu::AttachTextId(txtName.get(), {map->level_name});
        menu::AttachTextId(txtDesc.get(), {map->des});
        if (Text* t = txtPrice.get()) t->text = map->award.size() > 2 ? std::to_string(map->award[2]) : "";
    }
    if (Image* bar = imgload.get()) bar->fillAmount = 0;
    loading = false;
    if (Text* t = txtTs.get())
        t->text = TextLuangerManager::GetStringByTag(static_cast<TextTag>(Random::Int(kFirstHint, kLastHint)));
}

void LoadImg::Update() {
    if (failed_) return;
    if (!loading) {
        Map* map = MapManager::Instance ? MapManager::Instance->currentMap : nullptr;
        const std::string scene = map ? std::to_string(map->sceneId) : "";
        loading = true;
        if (!map || !SceneManager::SceneExists(scene)) {
            Log::Error("loading: no race scene \"", scene, "\" for the chosen level");
            failed_ = true;
            return;
        }
        asyncOperation = SceneManager::LoadSceneAsync(scene);
        // Without this the scene could switch as soon as it is ready, before the bar is full.
        asyncOperation->allowSceneActivation = false;
        return;
    }
    if (!asyncOperation) return;
    const int p = ReportedPercent(asyncOperation->progress());
    mCur = p;
    // Tested before the increment, so 100% is written in one Update and the scene is released in
    // the next.
    if (mProgress == 100) {
        asyncOperation->allowSceneActivation = true;
        return;
    }
    if (mProgress < p) {
        ++mProgress;
        if (Image* bar = imgload.get()) bar->fillAmount = static_cast<float>(mProgress) / 100.f;
        if (Text* t = txtJindu.get()) t->text = std::to_string(mProgress) + "%";
    }
}

void LoadLevelUnDestroy::Awake() {
    // A duplicate leaves before touching Instance, so the first object stays registered.
    if (Instance && Instance != gameObject()) {
        Destroy(gameObject());
        return;
    }
    Instance = gameObject();
    SceneManager::DontDestroyOnLoad(gameObject());
}

}  // namespace apex
