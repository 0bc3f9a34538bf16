/*
 * Gives the garage screens shared helpers for text, sound, popups, display cars and number
 * formatting. Messages go through MessageWindow::Instance and are dropped when there is no window.
 * Shop requests go through the openShop hook, and both AskToBuy and OpenShop have a fallback for
 * when it is empty. The text helpers write a label once or register it with the language manager.
 */
#include "screens/menu/menu_common.h"

#include <cstdio>
#include <string>

#include "audio/music_name.h"
#include "core/game_context.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/car_manager.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_sound.h"

namespace apex::menu {

std::string Text(TextTag tag) { return TextLuangerManager::GetStringByTag(tag); }

void Sound(const char* clip) { UISound::Play(clip); }

void Toast(const std::string& message) {
    if (MessageWindow* w = MessageWindow::Instance) w->ShowMessageTusi(message);
}

void Toast(TextTag tag) { Toast(Text(tag)); }

void AskToBuy(const std::string& currency, int page) {
    MessageWindow* w = MessageWindow::Instance;
    if (!w) return;
    if (!openShop) {  // no shop to offer: just tell the shortage
        Toast(page == 0 ? TextTag::NOT_Enough_Diamond : TextTag::NOT_Enough_Coins);
        return;
    }
    // The page is captured by value because the confirm callback can run after this call has
    // returned.
    w->ShowMessageTangKuang(TextFormat::Format(Text(TextTag::MessageOneParameter_Insufficient_want_to_buy), {currency}),
                            [page] { OpenShop(page); });
}

void OpenShop(int page) {
    if (openShop) {
        openShop(page);
        return;
    }
    Sound(MusicName::wrong);
}

GameObject* MakeDisplayCar(int carId, Transform* parent) {
    GameContext* ctx = GameContext::gameContext;
    if (!ctx || carId < 0 || carId >= static_cast<int>(ctx->carTemplates.size())) return nullptr;
    GameObject* tmpl = ctx->carTemplates[carId].get();
    if (!tmpl) return nullptr;
    GameObject* car = Instantiate(tmpl, parent ? parent->gameObject() : nullptr);
    if (!car) return nullptr;
    // On show: nobody drives it and it stays where the stage puts it.
    if (auto* vc = car->GetComponent<VehicleController>()) vc->SetEnabled(false);
    // The component is looked up by its type name, so this code needs no header for that class.
    if (Component* ai = car->GetComponentByTypeName("AICarController")) ai->SetEnabled(false);
    if (auto* rb = car->GetComponent<Rigidbody>()) {
        rb->isKinematic = true;
        rb->useGravity = false;
    }
    // Scale and position are set relative to the parent, after the copy is attached; the rotation
    // stays as the copy has it.
    car->transform()->SetLocalScale({1, 1, 1});
    car->transform()->SetLocalPosition({0, 0, 0});
    return car;
}

std::string FormatFloat(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
    return buf;
}

}  // namespace apex::menu

namespace apex::menu {

// The class is written apex::Text because inside this namespace the plain name finds the function
// Text.
void Write(const Ref<apex::Text>& t, const std::string& s) {
    if (apex::Text* p = t.get()) p->text = s;
}

Car* CurrentCar() { return CarManager::Instance ? CarManager::Instance->currentCar : nullptr; }

void AttachTextId(apex::Text* txt, std::vector<int> ids) {
    if (!txt) return;
    GameObject* g = txt->gameObject();
    auto* w = g->GetComponent<UIWjTextInt>();
    // An existing component is reused, so repeated calls for one label do not pile up components.
    if (!w) w = g->AddComponent<UIWjTextInt>();
    w->Init(std::move(ids));
    TextLuangerManager::RegisterTextAndUpdate(w);
}

std::string FormatSeconds(float seconds) {
    if (seconds < 0) seconds = 0;
    // The small addition offsets float rounding before truncation: 0.29f is stored just below 0.29
    // and would otherwise give 28 hundredths, not 29. For 83.456 the result is 8345, which splits
    // into 1 minute, 83 % 60 = 23 seconds and 45 hundredths.
    const long hundredths = static_cast<long>(static_cast<double>(seconds) * 100.0 + 1e-6);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld.%02ld", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    return buf;
}

}  // namespace apex::menu
