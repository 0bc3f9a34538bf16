#pragma once
// What the back key does on a screen is what that screen's back or close button does: these
// press such buttons as a finger would, for the screens' own back handlers.
#include <initializer_list>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace apex {

class Button;

struct BackKey {
    // Presses `b` only while it is shown and pressable; false otherwise.
    static bool Press(Button* b);
    // Presses the first of `buttons` that can be pressed. True even when none can: the layer
    // they belong to is up but busy, and the key stops there.
    static bool PressOrHold(std::initializer_list<Button*> buttons);
    // The scene's message window, when it shows: the popup as its cancel, the gift display as
    // its close. False when it shows nothing.
    static bool MessageWindow();

    // Components of type T on shown objects of the active and the persistent scene.
    template <class T>
    static std::vector<T*> Shown() {
        std::vector<T*> out;
        for (Scene* s : {SceneManager::GetActiveScene(), SceneManager::persistentScene()})
            if (s)
                for (const auto& root : s->roots()) root->GetComponentsInChildren<T>(out);
        return out;
    }
};

}  // namespace apex
