/*
 * Offers adverts, store and share actions to screens as static calls, so no object has to be
 * created first. AppManager is a thin front that forwards to AdsManager for adverts and game
 * moments and to PlatformCall for the store and sharing. The state declared here is a single
 * reward callback, shared by the video requests.
 */
#pragma once
// What screens call for adverts, store and share actions. Screens never reach the SDK directly.
#include <functional>
#include <string>

namespace apex {

using AdAction = std::function<void()>;

class AdsManager {
public:
    // Set by Watch when it gets a non-null action, so a new request replaces the callback of the
    // one before.
    static inline AdAction OnRewardAdsCompleteAction;

    static void WatchVedio_Freecoins(AdAction action, int n);
    static void WatchVideo_freenos(AdAction action, int n);
    static void WatchVideo_gamestartfree(AdAction action, int n);
    static void WatchVideo_gameover(AdAction action);
    static void WatchVideo_Sgin(AdAction action);
    static bool isRewardVideoLoaded();
    // The five game-moment calls run their action at once, before returning, and show no advert
    // themselves.
    static void GameExit(const AdAction& action) { Run(action); }
    static void GameLoad(const AdAction& action) { Run(action); }
    static void GamePause(const AdAction& action) { Run(action); }
    static void GameOver(const AdAction& action) { Run(action); }
    static void GameFailed(const AdAction& action) { Run(action); }

private:
    // Calling an empty std::function throws std::bad_function_call, so a caller may pass a null
    // action and simply get nothing.
    static void Run(const AdAction& a) {
        if (a) a();
    }
    // Common path of the five WatchVideo calls; name tells AdsControl which placement is meant.
    static void Watch(const std::string& name, AdAction action);
};

class PlatformCall {
public:
    static void RateGame();
    static void ShowMoreGames();
    static void ShareOther();
    static void OpenDownload(const std::string&) {}
    static void ShowLeaderboardsRequested(int, int) {}
    static void ShowAchievementsRequested(int) {}
    // Returns false when the query fails as well, so false does not prove that the app is absent.
    static bool IsAppInstalled(const std::string& package);
};

// Some names change on the way down: LoadGame reaches GameLoad, ExitMenu reaches GameExit, and
// WatchVideo_Sign reaches WatchVideo_Sgin.
class AppManager {
public:
    static void GameStart();
    static void LoadGame(const AdAction& action) { AdsManager::GameLoad(action); }
    static void GamePause(const AdAction& action) { AdsManager::GamePause(action); }
    static void GameOver(const AdAction& action) { AdsManager::GameOver(action); }
    static void ExitMenu(const AdAction& action) { AdsManager::GameExit(action); }
    // The action is taken by value and moved on, which spares a copy of the callback at each
    // layer.
    static void WatchVedio_Freecoins(AdAction action, int n) { AdsManager::WatchVedio_Freecoins(std::move(action), n); }
    static void WatchVideo_freenos(AdAction action, int n) { AdsManager::WatchVideo_freenos(std::move(action), n); }
    static void WatchVideo_gamestartfree(AdAction action, int n) {
        AdsManager::WatchVideo_gamestartfree(std::move(action), n);
    }
    static void WatchVideo_gameover(AdAction action) { AdsManager::WatchVideo_gameover(std::move(action)); }
    static void WatchVideo_Sign(AdAction action) { AdsManager::WatchVideo_Sgin(std::move(action)); }
    static bool HasRewardVideo() { return AdsManager::isRewardVideoLoaded(); }
    static void RateGame() { PlatformCall::RateGame(); }
    static void MoreGame() { PlatformCall::ShowMoreGames(); }
    static void ShareOther() { PlatformCall::ShareOther(); }
    static void OpenDownload(const std::string& pName) { PlatformCall::OpenDownload(pName); }
    static void ShowLeaderboardsRequested(int maxlevel, int type) {
        PlatformCall::ShowLeaderboardsRequested(maxlevel, type);
    }
    static void ShowAchievementsRequested(int maxlevel) { PlatformCall::ShowAchievementsRequested(maxlevel); }
    // Defined in the source file because MyApploction is declared in a header that this one does
    // not include.
    static void SetPackage(const std::string& pn);
};

}  // namespace apex
