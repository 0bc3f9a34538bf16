#pragma once
// What the reward panels ask of the garage screens. The garage installs these when its screens
// wake and clears them when they go; an empty hook is skipped, so the panels work without it.
#include <functional>

namespace apex {

struct GarageHooks {
    // Coins, nitro and diamonds counters of the garage, at once or rolled up after `waitTime`.
    static inline std::function<void()> refreshCounters;
    static inline std::function<void(float waitTime)> animateCounters;
    // Whether the garage camera turns the car when the player drags.
    static inline std::function<void(bool follow)> cameraFollowsDrags;
    // The garage's wheel-close handler (the wheel hides itself when none is installed).
    static inline std::function<void()> closeWheel;
    // The shop covers the garage and the level selection, and gives the garage back.
    static inline std::function<void()> hideScreensForShop;
    static inline std::function<void()> showGarageScreen;
    // True while the garage screen exists in the loaded scene.
    static inline std::function<bool()> garageScreenExists;

    static void RefreshCounters() {
        if (refreshCounters) refreshCounters();
    }
    static void AnimateCounters(float waitTime = 0) {
        if (animateCounters) animateCounters(waitTime);
    }
    static void CameraFollowsDrags(bool follow) {
        if (cameraFollowsDrags) cameraFollowsDrags(follow);
    }
    static bool GarageScreenExists() { return garageScreenExists && garageScreenExists(); }
    static void Clear() {
        refreshCounters = nullptr;
        animateCounters = nullptr;
        cameraFollowsDrags = nullptr;
        closeWheel = nullptr;
        hideScreensForShop = nullptr;
        showGarageScreen = nullptr;
        garageScreenExists = nullptr;
    }
};

}  // namespace apex
