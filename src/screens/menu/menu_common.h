#pragma once
// Small helpers the garage screens share: texts, sounds, toasts, the buy-more popup and the
// display car.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/game_object.h"
#include "ui/language.h"

namespace apex {

namespace menu {

std::string Text(TextTag tag);
void Sound(const char* clip);
void Toast(const std::string& message);
void Toast(TextTag tag);
// The popup offering more of a currency; its confirm opens the shop at `page`. Without a shop
// in the scene the shortage is only told with a toast.
void AskToBuy(const std::string& currency, int page);
// Opens the shop at a page (0 diamonds, 1 gifts, 2 coins, 3 nitro); without one, "wrong".
void OpenShop(int page);
// The garage screen plugs the shop in here while it exists.
inline std::function<void(int page)> openShop;

// A copy of car template `carId` for show: it does not drive and does not fall. It is placed
// under `parent` at its origin with unit scale. Null when there is no such template.
GameObject* MakeDisplayCar(int carId, Transform* parent);

// Up to seven significant digits, no trailing zeros ("412.5", "300").
std::string FormatFloat(float f);

}  // namespace menu
}  // namespace apex

namespace apex {
class Text;
class Car;
namespace menu {
// Shows or hides a widget's (or an object's) object; null is skipped.
inline void Activate(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
template <class T>
void Activate(const Ref<T>& r, bool on) {
    if constexpr (std::is_same_v<T, GameObject>)
        Activate(r.get(), on);
    else if (T* p = r.get())
        Activate(p->gameObject(), on);
}
template <class T>
bool Shown(const Ref<T>& r) {
    T* p = r.get();
    if constexpr (std::is_same_v<T, GameObject>)
        return p && p->activeSelf();
    else
        return p && p->gameObject()->activeSelf();
}
// Writes a label; null is skipped.
void Write(const Ref<apex::Text>& t, const std::string& s);
// The car the garage shows, or null before the cars exist.
Car* CurrentCar();
// Shows the texts of these sheet ids on `txt` (one per line) and keeps them on language changes.
void AttachTextId(apex::Text* txt, std::vector<int> ids);
// Minutes, seconds and truncated hundredths: 83.456 → "01:23.45".
std::string FormatSeconds(float seconds);
}  // namespace menu
}  // namespace apex
