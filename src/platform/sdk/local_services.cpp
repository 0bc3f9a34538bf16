/*
 * Provides desktop versions of analytics, consent, clipboard and the Android bridge, and installs
 * them together with the advert SDK. Install must run on the thread that is to be the main one; it
 * fills the Sdk registry and routes opened addresses to the browser or the log. The bridge answers
 * by class name from its settings: configuration classes read a file, and the consent class
 * forwards to the same consent object the registry holds. After Uninstall, advert() gives null.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/resources/assets.h"
#include "platform/resources/data_file.h"
#include "platform/sdk/local_sdks.h"
#include "platform/sdk/main_thread.h"

// POSIX leaves this declaration to the program; posix_spawnp below needs it to pass our
// environment on to the child.
extern char** environ;

namespace apex {
namespace {
using nlohmann::json;

// ---- analytics helpers
constexpr int kDeviceIdDigits = 32;

// ---- Android objects the desktop provides

// A configuration class whose fields come from an asset file.
class ConfigObject : public AndroidObject {
public:
    // class_ is declared before fields_, so it is already set when the reader's label is built
    // from it.
    ConfigObject(std::string cls, const std::string& file)
        : class_(std::move(cls)), fields_(file, "fields of " + class_) {}
    const std::string& ClassName() const override { return class_; }
    AndroidValue Get(const std::string& field) override {
        return std::visit([](auto&& v) -> AndroidValue { return v; }, fields_.Scalar(field));
    }
    AndroidValue Call(const std::string& method, const std::vector<AndroidValue>&) override {
        throw AndroidError(class_ + " has no method " + method);
    }

private:
    std::string class_;
    SettingsReader fields_;
};

class ConsentObject : public AndroidObject {
public:
    ConsentObject(std::string cls, std::shared_ptr<ConsentSdk> consent)
        : class_(std::move(cls)), consent_(std::move(consent)) {}
    const std::string& ClassName() const override { return class_; }
    AndroidValue Get(const std::string& field) override { throw AndroidError(class_ + " has no field " + field); }
    AndroidValue Call(const std::string& method, const std::vector<AndroidValue>& args) override {
        // The one method this object has takes exactly one argument. It only starts the check, so
        // the answer has to be read later through the bridge's static fields.
        if (method != "checkConsentStatus") throw AndroidError(class_ + " has no method " + method);
        if (args.size() != 1) throw AndroidError("checkConsentStatus takes the publisher id");
        consent_->CheckConsentStatus(AndroidString(args[0], "checkConsentStatus's publisher id"));
        return {};
    }

private:
    std::string class_;
    std::shared_ptr<ConsentSdk> consent_;
};

class DesktopActivity : public AndroidObject {
public:
    const std::string& ClassName() const override { return class_; }
    AndroidValue Get(const std::string& field) override { throw AndroidError(class_ + " has no field " + field); }
    AndroidValue Call(const std::string& method, const std::vector<AndroidValue>&) override {
        throw AndroidError(class_ + " has no method " + method);
    }

private:
    std::string class_ = "DesktopActivity";
};

// Hands a web address to the desktop's opener; no shell is involved.
void LaunchBrowser(const std::string& url) {
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ);
    if (rc != 0) {
        Log::Error("cannot start xdg-open to open ", url, " (error ", rc, ")");
        return;
    }
    // The child must be waited for or it stays a zombie once it exits; a detached thread does it
    // so the caller does not block while the opener runs.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

// Held weakly so that ownership stays with the Sdk registry and this record cannot prolong the
// advert SDK's life.
struct Installed {
    std::weak_ptr<LocalAdvertSdk> advert;
};
Installed& I() {
    static Installed i;
    return i;
}
}  // namespace

// ---- analytics

LocalAnalyticsSdk::LocalAnalyticsSdk(SdkSettings::Analytics s, std::string profileDir)
    : settings_(std::move(s)), path_(profileDir.empty() ? settings_.logFile : profileDir + "/" + settings_.logFile) {}

// A missing key is logged as an error but does not stop recording: started_ is set either way, and
// LogEvent checks only that.
void LocalAnalyticsSdk::Start(const std::string& appKey, const std::string& channel) {
    started_ = true;
    keyGiven_ = !appKey.empty();
    channel_ = channel;
    // The key itself is a secret: it goes nowhere, not even into our own log.
    if (keyGiven_)
        Log::Info("analytics started, channel \"", channel, "\", events to ", path_);
    else
        Log::Error("analytics started without an application key; events stay local");
}

void LocalAnalyticsSdk::SetAccountId(const std::string& accountId) { account_ = accountId; }

std::string LocalAnalyticsSdk::GetDeviceId() {
    PlatformPrefs& prefs = PlatformPrefs::Instance();
    // A stored id wins, so the id stays the same across runs for as long as the preferences keep
    // it.
    std::string id = prefs.GetString(settings_.deviceIdKey);
    if (!id.empty()) return id;
    static const char* kHex = "0123456789abcdef";
    // The stand-in's own draws, from the run's seed: the game's sequence is not shifted.
    RandomStream rng(Random::seed() ^ 0xDE71CEull);
    for (int i = 0; i < kDeviceIdDigits; ++i) id += kHex[rng.Int(0, 15)];
    prefs.SetString(settings_.deviceIdKey, id);
    prefs.Save();
    return id;
}

void LocalAnalyticsSdk::LogEvent(const std::string& name, const Params& params) {
    if (!started_) {
        Log::Warn("analytics event \"", name, "\" before the analytics SDK started; dropped");
        return;
    }
    json line;
    line["time"] = Device::Now().ToString();
    line["event"] = name;
    json p = json::object();
    for (const auto& [k, v] : params) p[k] = v;
    line["params"] = p;
    line["channel"] = channel_;
    line["account"] = account_;
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    // An indent of -1 keeps the object on one line and line breaks inside values are escaped, so
    // each line of the file is one event. The replace handler substitutes invalid UTF-8, which
    // would otherwise make dump throw.
    out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out.flush();
    // Checked after the flush, so a failed open and a failed write both show here. writeFailed_
    // limits the log to one error, while later events still try the file.
    if (!out) {
        if (!writeFailed_) Log::Error("cannot write analytics events to ", path_);
        writeFailed_ = true;
    }
}

// ---- consent

LocalConsentSdk::LocalConsentSdk(SdkSettings::Consent s) : settings_(s) {}

void LocalConsentSdk::CheckConsentStatus(const std::string&) {
    ++checks_;
    const bool inArea = settings_.inArea;
    // The area is stored before updated_ is raised, so a reader that sees ConsentUpdated true and
    // then asks LocationInEea gets the answer, not the initial false. Capturing this relies on
    // worker_ being the first member destroyed.
    worker_.After(settings_.answerDelaySeconds, [this, inArea] {
        inArea_ = inArea;
        updated_ = true;
    });
}

// ---- clipboard

void MemoryClipboard::SetText(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        text_ = text;
    }
    Log::Info("clipboard: ", text);
}
std::string MemoryClipboard::GetText() const {
    std::lock_guard lock(mutex_);
    return text_;
}

// ---- Android bridge

DesktopAndroidBridge::DesktopAndroidBridge(SdkSettings::Android s, std::shared_ptr<ConsentSdk> consent)
    : settings_(std::move(s)), consent_(std::move(consent)) {}

std::shared_ptr<AndroidObject> DesktopAndroidBridge::New(const std::string& cls, const std::vector<AndroidValue>&) {
    // Configuration classes are looked up first, so a name listed there wins over the consent
    // class. Any other name throws, worded like Java's own failure for an unknown class.
    if (auto it = settings_.configClasses.find(cls); it != settings_.configClasses.end())
        return std::make_shared<ConfigObject>(cls, it->second);
    if (!settings_.consentClass.empty() && cls == settings_.consentClass && consent_)
        return std::make_shared<ConsentObject>(cls, consent_);
    throw AndroidError("ClassNotFoundException: " + cls);
}

AndroidValue DesktopAndroidBridge::GetStatic(const std::string& cls, const std::string& field) {
    if (!settings_.consentClass.empty() && cls == settings_.consentClass && consent_) {
        // Each read asks the consent object afresh, so a caller that polls sees the delayed answer
        // once it arrives.
        if (field == "bConsentUpdated") return consent_->ConsentUpdated();
        if (field == "isLocationInEea") return consent_->LocationInEea();
    }
    throw AndroidError(cls + " has no static field " + field);
}

std::shared_ptr<AndroidObject> DesktopAndroidBridge::CurrentActivity() {
    if (!activity_) activity_ = std::make_shared<DesktopActivity>();
    return activity_;
}

bool DesktopAndroidBridge::HasLaunchIntent(const std::string& package) {
    const auto& l = settings_.launchablePackages;
    return std::find(l.begin(), l.end(), package) != l.end();
}

void DesktopAndroidBridge::StartViewIntent(const std::string& address, const std::string& package) {
    // Any other kind of address ends in a warning, not an exception, so the caller gets no sign
    // that nothing was opened.
    if (!IsWebAddress(address)) {
        Log::Warn("nothing on this desktop opens \"", address, "\"", package.empty() ? "" : " (for " + package + ")");
        return;
    }
    Device::OpenURL(address);
}

void DesktopAndroidBridge::StartShareChooser(const std::string& subject, const std::string& text,
                                             const std::string& title) {
    Log::Info("share \"", title, "\": ", subject);
    // The clipboard takes the place of a share dialog: only the text is copied and shown, while
    // subject and title go no further than the log.
    Sdk::GetClipboard().SetText(text);
    Sdk::Toast(text);
}

// ---- installation

void LocalSdks::Install(const SdkSettings& s, const std::string& profileDir, bool windowed) {
    MainThread::AdoptCurrentThread();
    MainThread::Install();
    auto advert = std::make_shared<LocalAdvertSdk>(s.advert);
    // One consent object serves both the registry and the bridge, so a check started through
    // either is visible through both.
    auto consent = std::make_shared<LocalConsentSdk>(s.consent);
    Sdk::SetAdvert(advert);
    Sdk::SetAnalytics(std::make_shared<LocalAnalyticsSdk>(s.analytics, profileDir));
    Sdk::SetConsent(consent);
    Sdk::SetAndroid(std::make_shared<DesktopAndroidBridge>(s.android, consent));
    if (windowed)
        Sdk::SetClipboard(std::make_shared<SdlClipboard>());
    else
        Sdk::SetClipboard(std::make_shared<MemoryClipboard>());
    I().advert = advert;
    // The handler makes its own address check because OpenURL can be called without passing
    // through StartViewIntent. It captures windowed by value since it outlives this call.
    Device::SetOpenURLHandler([windowed](const std::string& url) {
        if (!IsWebAddress(url)) {
            Log::Warn("refused to open \"", url, "\": only http and https addresses are opened");
            return;
        }
        if (!windowed) {
            Log::Info("open in browser: ", url);
            return;
        }
        Log::Info("opening in the browser: ", url);
        LaunchBrowser(url);
    });
}

void LocalSdks::Uninstall() {
    Device::SetOpenURLHandler(nullptr);
    Sdk::Reset();
    I() = Installed{};
}

// The returned pointer does not own the SDK: use it at once and do not keep it past Uninstall.
LocalAdvertSdk* LocalSdks::advert() { return I().advert.lock().get(); }

}  // namespace apex
