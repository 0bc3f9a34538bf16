#include "screens/race/race_back.h"

#include "platform/core/time.h"
#include "race/game_mgr.h"

namespace apex {

bool RaceBack() {
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    if (!gc || !gc->start || gc->over) return false;
    // The race's own pause: frozen with its controls hidden, or thawed with them shown again.
    mgr->GamePause(Time::timeScale() == 0);
    return true;
}

AppEvents::Subscription SubscribeRaceBack() {
    return AppEvents::SubscribeBack([] { return RaceBack(); });
}

}  // namespace apex
