// QA console: `racescreen pause` presses the HUD's pause, `racescreen nonos` is the press on an
// empty nitro stock, `racescreen state` prints the pause panel's and results screen's state.
#include <ostream>

#include "core/game_context.h"
#include "platform/app/console.h"
#include "platform/core/time.h"
#include "race/game_controll.h"
#include "screens/race/game_view.h"
#include "screens/race/over_view.h"
#include "screens/race/pause_view.h"

namespace apex {
namespace {
const bool kRegistered = [] {
    Console::Register("racescreen", [](const std::string& rest, std::ostream& out) {
        if (rest == "pause") {
            GameView* hud = PanelBase<GameView>::Instance;
            if (!hud) throw ConsoleError("no race HUD in this scene");
            hud->OnBtnPauseClick();
        } else if (rest == "nonos") {
            if (!GameControll::onNeedNos) throw ConsoleError("nothing answers an empty nitro stock in this scene");
            GameControll::onNeedNos();
        } else if (rest == "state") {
            PauseView* p = PauseView::Instance;
            OverView* o = OverView::Instance;
            out << "timescale=" << Time::timeScale() << " counting=" << (p && p->counting() ? 1 : 0)
                << " left=" << (o && o->left() ? 1 : 0)
                << " allRecond=" << (GameContext::gameContext ? GameContext::gameContext->allRecond : 0) << "\n";
        } else {
            throw ConsoleError("usage: racescreen pause | racescreen nonos | racescreen state");
        }
    });
    return true;
}();
}  // namespace
}  // namespace apex
