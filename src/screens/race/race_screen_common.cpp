/*
 * Sound switches and the free nitro grant shared by the race screens. Both sound methods gather
 * their sources afresh at each call, so none are kept between calls.
 */
#include "screens/race/race_screen_common.h"

#include "core/player_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "race/race_hud.h"
#include "ui/message_window.h"

namespace apex {
namespace {
std::vector<AudioSource*> AllSources() {
    std::vector<AudioSource*> out;
    // Persistent objects live outside the active scene, so both scenes are searched.
    for (Scene* s : {SceneManager::GetActiveScene(), SceneManager::persistentScene()})
        if (s)
            for (auto& r : s->roots()) r->GetComponentsInChildren<AudioSource>(out, true);
    return out;
}
}  // namespace

void RaceAudio::SetAllEnabled(bool on, const AudioSource* except) {
    for (AudioSource* a : AllSources())
        if (a != except) a->SetEnabled(on);
}

void RaceAudio::EnableAllAndRestartLoops() {
    for (AudioSource* a : AllSources()) {
        a->SetEnabled(true);
        // Sources that do not loop are enabled but not played, so finished one-shot sounds are not
        // heard again.
        if (a->loop() && a->clip() && a->isActiveAndEnabled()) a->Play();
    }
}

void GiveFreeNos() {
    PlayerManager* pm = PlayerManager::Instance;
    if (!pm) return;
    pm->AddNos(3);
    if (MessageWindow* w = MessageWindow::Instance) w->ShowMessageTusi(RaceScreenText::Get(RaceScreenText::GotNos));
    // Read after the three are added, so the HUD shows the new total.
    if (RaceInfoHud* h = RaceInfoHud::Instance) h->SetNosTexts(std::to_string(pm->Nos()));
}

}  // namespace apex
