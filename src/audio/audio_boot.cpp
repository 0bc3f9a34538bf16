// ResManager and the sound player take their places in the game context's boot.
#include "audio/res_manager.h"
#include "audio/sound_manager.h"
#include "core/game_context.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
std::unique_ptr<ResManager>& ResSlot() {
    static std::unique_ptr<ResManager> p;
    return p;
}
const bool kAudioSteps = [] {
    GameContext::RegisterBootStep(
        BootStage::ResManager, [](GameContext&) { ResSlot() = std::make_unique<ResManager>(); },
        [] { ResSlot().reset(); });
    GameContext::RegisterBootStep(
        BootStage::SoundManager,
        [](GameContext& ctx) {
            // An authored SoundManager on the context object carries ResDir; otherwise add one.
            auto* sm = ctx.gameObject()->GetComponent<SoundManager>();
            if (!sm) sm = ctx.gameObject()->AddComponent<SoundManager>();
            sm->Init();
        },
        [] {
            SoundManager::Instance = nullptr;
            UISound::SetPlayer({});
        });
    return true;
}();
}  // namespace
}  // namespace apex
