/*
 * Carries out the advert, store and share requests that screens make. Reward videos go through
 * Watch, which keeps the completion callback and passes a placement name to AdsControl. Store
 * requests build a pair of addresses, one for the store app and one for the web, and OpenStore
 * picks between them. SDK exceptions in the store and share paths are logged here, but an error
 * while loading AdsSettings reaches the caller.
 */
#include "ads/app_manager.h"

#include "ads/ads_control.h"
#include "ads/ads_settings.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/sdk/sdk_services.h"

namespace apex {
namespace {
// Store package names: what the store itself accepts, so nothing else can ride along in a link.
bool IsPackageName(const std::string& p) {
    // The loop below would accept an empty string, so it is refused first.
    if (p.empty()) return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    return true;
}
// Percent-encodes the bytes of a query value, with a space as plus: "A b&" becomes "A+b%26".
std::string QueryEncode(const std::string& s) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would give a negative index into kHex.
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return out;
}
// The store app when it is there, the store's web page otherwise (a market: address means
// nothing without the store app).
void OpenStore(const std::string& appAddress, const std::string& webAddress) {
    const AdsSettings& s = AdsSettings::Get();
    try {
        AndroidBridge& bridge = Sdk::Android();
        if (PlatformCall::IsAppInstalled(s.storeAppPackage))
            bridge.StartViewIntent(appAddress, s.storeAppPackage);
        else
            Device::OpenURL(webAddress);
    } catch (const std::exception& e) {
        Log::Error("opening the store failed: ", e.what());
    }
}
}  // namespace

void AdsManager::Watch(const std::string& name, AdAction action) {
    // A null action leaves the callback of an earlier call in place, and that one is then handed
    // to AdsControl.
    if (action) OnRewardAdsCompleteAction = std::move(action);
    if (!AdsControl::Instance) {
        Log::Warn("WatchVideo:", name, ": no AdsControl in this process");
        return;
    }
    AdsControl::Instance->WatchVideo(name, OnRewardAdsCompleteAction);
}
// The number itself becomes the placement name, so n = 3 is passed as "3"; the gameover and sign
// calls use fixed words.
void AdsManager::WatchVedio_Freecoins(AdAction action, int n) { Watch(std::to_string(n), std::move(action)); }
void AdsManager::WatchVideo_freenos(AdAction action, int n) { Watch(std::to_string(n), std::move(action)); }
void AdsManager::WatchVideo_gamestartfree(AdAction action, int n) { Watch(std::to_string(n), std::move(action)); }
void AdsManager::WatchVideo_gameover(AdAction action) { Watch("gameover", std::move(action)); }
void AdsManager::WatchVideo_Sgin(AdAction action) { Watch("sign", std::move(action)); }
bool AdsManager::isRewardVideoLoaded() { return AdsControl::Instance && AdsControl::Instance->HasVideo(); }

void AppManager::GameStart() { Log::Info("AppManager GameStart"); }
void AppManager::SetPackage(const std::string& pn) { MyApploction::packageName = pn; }

// Here "installed" means that the package has a launch intent. A failed query counts as not
// installed, which sends OpenStore to the web page.
bool PlatformCall::IsAppInstalled(const std::string& package) {
    try {
        return Sdk::Android().HasLaunchIntent(package);
    } catch (const std::exception& e) {
        Log::Error("launch-intent query for ", package, " failed: ", e.what());
        return false;
    }
}

// The package name is appended to both addresses without encoding, so it has to pass IsPackageName
// first: "com.example.game" does, "a&b" does not.
void PlatformCall::RateGame() {
    const AdsSettings& s = AdsSettings::Get();
    // This is whatever SetPackage stored last, or the initial "test" if it was not called.
    const std::string& pkg = MyApploction::packageName;
    if (!IsPackageName(pkg)) {
        Log::Error("RateGame: \"", pkg, "\" is not a package name");
        return;
    }
    OpenStore(s.storeAppDetails + pkg, s.storeWebDetails + pkg);
}

void PlatformCall::ShowMoreGames() {
    const AdsSettings& s = AdsSettings::Get();
    // A publisher name is free text that may hold spaces, so it is encoded rather than checked
    // like a package name.
    const std::string pub = QueryEncode(s.publisherName);
    OpenStore(s.storeAppPublisher + pub, s.storeWebPublisher + pub);
}

void PlatformCall::ShareOther() {
    const AdsSettings& s = AdsSettings::Get();
    const std::string& pkg = MyApploction::packageName;
    if (!IsPackageName(pkg)) {
        Log::Error("ShareOther: \"", pkg, "\" is not a package name");
        return;
    }
    // The link in the shared text is the web one, which also opens on a device without the store
    // app.
    const std::string text = s.productName + " Great Game. Download Url " + s.storeWebDetails + pkg;
    try {
        Sdk::Android().StartShareChooser(s.productName, text, "Share Games");
    } catch (const std::exception& e) {
        Log::Error("ShareOther failed: ", e.what());
    }
}

}  // namespace apex
