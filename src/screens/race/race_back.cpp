/*
 * Routes one back press to the topmost layer of a race scene. RaceBack tries popups, offers and
 * the rate prompt first, then an open pause screen, then the running race, and stops at the first
 * that applies.
 */
#include "screens/race/race_back.h"

#include "platform/core/time.h"
#include "race/game_mgr.h"
#include "rewards/reward_panel.h"
#include "screens/race/game_view.h"
#include "screens/race/over_view.h"
#include "screens/race/pause_view.h"
#include "ui/back_key.h"

namespace apex {

namespace {
bool Running() {
    GameMgr* mgr = GameMgr::Instance;
    GameControll* gc = mgr ? mgr->gameControll.get() : nullptr;
    return gc && gc->start && !gc->over;
}

// The results' rate prompt, when one is up: as its "later".
bool RatePrompt() {
    OverView* over = OverView::Instance;
    Image* sheet = over ? over->imgSettlement.get() : nullptr;
    if (!sheet || !sheet->gameObject()->activeInHierarchy()) return false;
    // The prompt is recognised by its shape: an active child of the results sheet that contains
    // Panel/btnCanel.
    for (auto& child : sheet->gameObject()->children())
        if (child->activeSelf())
            if (GameObject* later = child->Find("Panel/btnCanel"))
                return BackKey::PressOrHold({later->GetComponent<Button>()});
    return false;
}
}  // namespace

bool RaceBack() {
    if (BackKey::MessageWindow() || RewardPanel::BackOnOpenOffer() || RatePrompt()) return true;
    PauseView* pause = PauseView::Instance;
    // An open pause screen has the final word: even when OnBack returns false, the key does not
    // reach the race beneath.
    if (pause && pause->UIRoot && pause->UIRoot->activeSelf()) return pause->OnBack();
    if (!Running()) return false;
    GameView* hud = PanelBase<GameView>::Instance;
    // With no HUD the press counts as unhandled. Without a pause screen, the code below toggles:
    // time scale 0 passes true and resumes, any other passes false and freezes.
    if (pause) return hud && BackKey::Press(hud->btnPause.get());
    // A scene without the pause screen: the race's own pause, frozen and thawed as is.
    if (GameMgr* mgr = GameMgr::Instance) mgr->GamePause(Time::timeScale() == 0);
    return true;
}

AppEvents::Subscription SubscribeRaceBack() {
    return AppEvents::SubscribeBack([] { return RaceBack(); });
}

}  // namespace apex
