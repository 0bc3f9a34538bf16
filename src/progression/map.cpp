#include "progression/map.h"

#include <algorithm>
#include <cmath>

#include "core/prefs_store.h"
#include "platform/core/log.h"

namespace apex {
namespace {
std::string K(const char* prefix, int n) { return PrefsStore::Key(prefix, n); }
}  // namespace

Map::Map(int id_) : id(id_) {
    locked_ = PrefsStore::GetBool(K("STR_MAPLOCKED", id), true);
    // Read back with the bounds a write applies: an edited or old profile is not trusted.
    starNum_ = PrefsStore::GetIntIn(K("STR_STAR", id), 0, 0, 3);
    bestTime_ = PrefsStore::GetFloat(K("STR_BESTTIME", id), 0.f);
    if (!(bestTime_ >= 0) || !std::isfinite(bestTime_)) {
        // A negative record would beat every real time; it reads as "no time yet".
        Log::Error("preferences: \"", K("STR_BESTTIME", id), "\" holds ", bestTime_, ", not a time; using no time");
        bestTime_ = 0;
    }
    played = bestTime_ != 0;

    const GameDataGet& d = *GameDataGet::Instance;
    const MapData m = d.GetMapdata(id);
    isexam = m.isexam;
    episodeid = m.episodeid;
    gameMode = static_cast<GameMode>(m.mode);
    lap = m.lap;
    sceneId = m.sceneid;
    levelindex = m.levelindex;
    passtimer = m.passtimer;
    level_name = m.level_name;
    des = m.desc;
    scene_name = m.scene_name;
    first_price = m.first_price;
    award = m.price;
    record = m.record;
    advice_car = m.advice_car;
    level_unlock_price_type = m.level_unlock_price_type;
    level_unlock_price = m.level_unlock_price;
    for (int32_t ai : m.aiids) {
        const AiCardData a = d.GetAiCarData(ai);
        aiCars.push_back({a.id, a.carname, a.cl, a.maxspeed, a.acc});
    }
}

void Map::SetLocked(bool v) { PrefsStore::SetBool(K("STR_MAPLOCKED", id), locked_ = v); }

void Map::SetStarNum(int32_t v) {
    v = std::min(v, 3);  // a race earns at most three stars
    if (v <= starNum_) return;
    starNum_ = v;
    PrefsStore::SetInt(K("STR_STAR", id), v);
    played = true;
}

void Map::SetBestTime(float t) {
    played = true;
    // 0 means "no time yet": a zero or negative time would erase the record, so it never counts.
    if (!(t > 0)) return;
    if (bestTime_ == 0 || t < bestTime_) {
        bestTime_ = t;
        PrefsStore::SetFloat(K("STR_BESTTIME", id), t);
    }
}

Episode::Episode(int id_) : id(id_) {
    episodeLocked_ = PrefsStore::GetBool(K("EPISODE_LOCKED", id), true);
    if (auto e = GameDataGet::Instance->GetEpisodeData(id)) {
        episode_name = e->episode_name;
        exam_price_type = e->exam_price_type;
        exam_price = e->exam_price;
        exam_sceneid = e->exam_sceneid;
        exam_level_name = e->exam_level_name;
        exam_scene_name = e->exam_scene_name;
        exam_des = e->exam_des;
    }
}

void Episode::SetEpisodeLocked(bool v) { PrefsStore::SetBool(K("EPISODE_LOCKED", id), episodeLocked_ = v); }

}  // namespace apex
