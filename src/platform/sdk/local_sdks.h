#pragma once
// The desktop's stand-ins for the phone SDKs. They behave like the real ones where the game can
// tell: loads take time and may find no inventory, notices arrive on a worker thread, a rewarded
// video covers the screen until it is closed.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/random.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/sdk/advert_sdk.h"
#include "platform/sdk/sdk_services.h"
#include "platform/sdk/sdk_settings.h"
#include "platform/sdk/sdk_worker.h"

namespace apex {

class VideoStandIn;

class LocalAdvertSdk : public AdvertSdk, public std::enable_shared_from_this<LocalAdvertSdk> {
public:
    explicit LocalAdvertSdk(SdkSettings::Advert settings);
    ~LocalAdvertSdk() override;

    std::shared_ptr<AdNative> CreateAdNative() override;
    void ShowExpressAd(const std::shared_ptr<AndroidObject>& activity, const std::shared_ptr<ExpressAd>& ad) override;
    void DestroyExpressAd(const std::shared_ptr<ExpressAd>& ad) override;

    SdkSettings::Advert& settings() { return settings_; }
    SdkWorker& worker() { return worker_; }
    // What the game asked for, for the developer overlay and tests.
    int loadRequests(const std::string& kind) const;
    AdSlot lastSlot(const std::string& kind) const;
    int expressShown() const { return expressShown_; }
    VideoStandIn* standIn() const { return standIn_.get(); }

    // Used by the adverts it hands out.
    void CountLoad(const std::string& kind, const AdSlot& slot);
    bool DrawFill();    // main thread: does this load find inventory
    float DrawDelay();  // main thread

private:
    SdkSettings::Advert settings_;
    mutable std::mutex mutex_;
    std::map<std::string, int> loads_;
    std::map<std::string, AdSlot> slots_;
    int expressShown_ = 0;
    std::unique_ptr<VideoStandIn> standIn_;
    RandomStream rng_;  // its own draws: the game's sequence stays the game's
    SdkWorker worker_;  // last: stops before the rest goes
};

class LocalAnalyticsSdk : public AnalyticsSdk {
public:
    // Events go to <profileDir>/<settings.logFile>; the device id lives in the preferences.
    LocalAnalyticsSdk(SdkSettings::Analytics settings, std::string profileDir);
    void Start(const std::string& appKey, const std::string& channel) override;
    void SetAccountId(const std::string& accountId) override;
    std::string GetDeviceId() override;
    void LogEvent(const std::string& name, const Params& params) override;
    const std::string& logPath() const { return path_; }
    bool started() const { return started_; }

private:
    SdkSettings::Analytics settings_;
    std::string path_;
    bool started_ = false;
    bool keyGiven_ = false;
    std::string channel_, account_;
    bool writeFailed_ = false;
};

class LocalConsentSdk : public ConsentSdk {
public:
    explicit LocalConsentSdk(SdkSettings::Consent settings);
    void CheckConsentStatus(const std::string& publisherId) override;
    bool ConsentUpdated() const override { return updated_; }
    bool LocationInEea() const override { return inArea_; }
    int checks() const { return checks_; }

private:
    SdkSettings::Consent settings_;
    std::atomic<bool> updated_{false}, inArea_{false};
    std::atomic<int> checks_{0};
    SdkWorker worker_;  // last: stops first
};

class MemoryClipboard : public Clipboard {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// The desktop's own clipboard once SDL's video is running (the window layer starts it).
class SdlClipboard : public Clipboard {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;

private:
    MemoryClipboard fallback_;
};

// On the desktop: configuration objects come from asset files, the consent class answers through
// the local consent plugin, store links open the store's web address, share copies the text.
class DesktopAndroidBridge : public AndroidBridge {
public:
    DesktopAndroidBridge(SdkSettings::Android settings, std::shared_ptr<ConsentSdk> consent);
    std::shared_ptr<AndroidObject> New(const std::string& className, const std::vector<AndroidValue>& args) override;
    AndroidValue GetStatic(const std::string& className, const std::string& field) override;
    std::shared_ptr<AndroidObject> CurrentActivity() override;
    bool HasLaunchIntent(const std::string& package) override;
    void StartViewIntent(const std::string& address, const std::string& package) override;
    void StartShareChooser(const std::string& subject, const std::string& text, const std::string& title) override;

private:
    SdkSettings::Android settings_;
    std::shared_ptr<ConsentSdk> consent_;
    std::shared_ptr<AndroidObject> activity_;
};

class LocalSdks {
public:
    // Installs every local SDK, the main-thread hand-off and the URL opener.
    // `windowed`: web addresses go to the desktop's browser and share to its clipboard;
    // headless they are logged and kept in memory.
    static void Install(const SdkSettings& settings, const std::string& profileDir, bool windowed);
    static LocalAdvertSdk* advert();  // null unless the local advert SDK is the installed one
    // Takes every SDK down (a video on screen goes with its layer) before the engine stops.
    static void Uninstall();
};

}  // namespace apex
