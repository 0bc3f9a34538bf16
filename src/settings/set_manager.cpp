/*
 * Joins the stored settings to the systems that act on them. A boot step creates the one
 * SetManager, which seeds the sound levels, and then passes the graphics quality to the renderer;
 * a later step builds the texts from the stored language. After that a change goes into Set first
 * and then to the sound, text or renderer code.
 */
#include "settings/set_manager.h"

#include "audio/sound_manager.h"
#include "core/game_context.h"
#include "platform/render/renderer.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"

namespace apex {

SetManager::SetManager() : set(std::make_unique<Set>()) {
    Instance = this;
    SoundManager::levels = {set->MusicVolume(), set->SoundVolume(), set->Mute()};
}
SetManager::~SetManager() {
    // If a new manager replaces this one in Slot, the new one is constructed first and already
    // owns Instance and the levels, so the old one must leave both alone.
    if (Instance != this) return;
    Instance = nullptr;
    SoundManager::levels = {};
}

void SetManager::Language(LanguageType v) {
    set->Language(v);
    TextLuangerManager::ChangeLuanage(v);
}

void SetManager::MusicVolume(float v) {
    set->MusicVolume(v);
    SoundManager::MusicLevel(v);
}

void SetManager::SoundVolume(float v) {
    set->SoundVolume(v);
    SoundManager::SoundLevel(v);
}

void SetManager::GraphicsQuality(int32_t v) {
    set->GraphicsQuality(v);
    // Applied from the stored value, not from v, so the renderer gets the clamped one.
    ApplyGraphicsQuality();
}

void SetManager::ApplyGraphicsQuality() const {
    const int32_t q = set->GraphicsQuality();
    // Auto is -1 and is handled apart from the fixed levels, 0 to 2, which are cast to
    // RenderQuality.
    if (q == Set::kGraphicsAuto)
        Renderer::SetAutoQuality();
    else
        Renderer::SetQuality(static_cast<RenderQuality>(q));
}

void SetManager::SoundMute(bool v) {
    set->Mute(v);
    SoundManager::levels.mute = v;
    SetMetu(v);
}

void SetManager::SetMetu(bool on) { SoundManager::SetMetu(on); }

namespace {
// A function-local static is built on first use, so it does not depend on the order of static
// initialisation.
std::unique_ptr<SetManager>& Slot() {
    static std::unique_ptr<SetManager> p;
    return p;
}
// The bool exists so that its initialiser runs at static initialisation and registers the steps.
const bool kSettingsStep = [] {
    GameContext::RegisterBootStep(
        BootStage::SetManager,
        [](GameContext&) {
            Slot() = std::make_unique<SetManager>();
            Slot()->ApplyGraphicsQuality();
        },
        [] { Slot().reset(); });
    // The texts follow the stored language, so they are built once the settings are read.
    GameContext::RegisterBootStep(BootStage::TextLuangerManager, [](GameContext&) {
        TextLuangerManager::InitDicByLuange(SetManager::Instance->Language());
    });
    GameContext::showDoubleRewardMessage = [](int32_t amount) {
        // With no message window the toast is dropped.
        if (!MessageWindow::Instance) return;
        MessageWindow::Instance->ShowMessageTusi(TextLuangerManager::GetStringByTag(TextTag::Get) +
                                                 std::to_string(amount) +
                                                 TextLuangerManager::GetStringByTag(TextTag::Coin));
    };
    return true;
}();
}  // namespace

}  // namespace apex
