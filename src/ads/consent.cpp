/*
 * Settles whether the player is in the EEA and records the advert choice made in the dialog.
 * ConsentAdmob reads the stored flags when enabled; if the location is unknown it starts a check
 * through the Android SDK and polls for the answer in a routine. ConsentUI shows the dialog and
 * passes the player's answer back through the static consentAdmob pointer. Both classes publish
 * themselves through such a pointer and clear it on destruction, so each side tests it before use.
 */
#include "ads/consent.h"

#include "ads/ad_network_bridge.h"
#include "ads/ads_settings.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/sdk/sdk_services.h"
#include "platform/ui/button.h"

namespace apex {
namespace {
constexpr float kLocationPollSeconds = 3.f;

// Writes the words that ReadFlag understands and saves at once, so the flag does not wait for a
// later save.
void WriteFlag(const std::string& key, bool b) {
    PlatformPrefs& p = PlatformPrefs::Instance();
    p.SetString(key, b ? "true" : "false");
    p.Save();
}
void ShowDialog() {
    // The close button is hidden here, which leaves the yes and no buttons as the ways to dismiss
    // the dialog.
    if (ConsentUI::consentUI)
        ConsentUI::consentUI->ShowConsent(true, false);
    else
        Log::Warn("consent: no consent dialog in this scene");
}
}  // namespace

bool ConsentAdmob::ReadFlag(const std::string& key) {
    PlatformPrefs& p = PlatformPrefs::Instance();
    // This test comes first because the result of Get is dereferenced below.
    if (!p.HasKey(key)) return false;
    return PlatformPrefs::ToText(*p.Get(key)) != "false";
}

void ConsentAdmob::OnEnable() { CheckConsent(); }

void ConsentAdmob::OnDestroy() {
    // Another component may have taken over the pointer since, and it must keep its place.
    if (consentAdmob == this) consentAdmob = nullptr;
}

// Three cases: a stored EEA location asks for a choice if none is stored, a stored location
// outside it ends the check, and no stored location starts the SDK query.
void ConsentAdmob::CheckConsent() {
    consentAdmob = this;
    isLocationInEea = ReadFlag(isLocationInEeaStr);
    isShowNonPersonalizedAdRequests = ReadFlag(isShowNonPersonalizedAdRequestsStr);
    PlatformPrefs& prefs = PlatformPrefs::Instance();
    if (isLocationInEea) {
        Log::Info("Location In Eea");
        if (prefs.HasKey(isShowNonPersonalizedAdRequestsStr)) return;
        Log::Info("Location In Eea NO Set");
        // ReadFlag takes any text but "false" as true, so this rewrites the stored value as a
        // plain "true".
        setIsLocationInEea(true);
        ShowDialog();
        return;
    }
    // The flag is false at this point, so an existing key means a stored "false", not a missing
    // answer.
    if (prefs.HasKey(isLocationInEeaStr)) {
        Log::Info("No Location In Eea");
        return;
    }
    Log::Info("No Where");
    try {
        const AdsSettings& s = AdsSettings::Get();
        // Held in a static member, so the Java object's handle outlives this call while the
        // routine polls.
        adMobEUConsent = Sdk::Android().New(s.consentClass, {});
        adMobEUConsent->Call("checkConsentStatus", {s.publisherId});
        Log::Info("new ok");
        StartRoutine(LocationRoutine());
    } catch (const std::exception& e) {
        // The location stays unknown; the next enable asks again.
        Log::Warn("consent check failed: ", e.what());
    }
}

Routine ConsentAdmob::LocationRoutine() {
    // The copy lives in the routine's frame, so the lambda's reference to it stays valid across
    // each co_await.
    const std::string cls = AdsSettings::Get().consentClass;
    // During polling a failed read counts as "not updated yet", so an SDK error leads to another
    // try instead of ending the routine.
    auto readStatic = [&cls](const char* field) {
        try {
            return AndroidBool(Sdk::Android().GetStatic(cls, field), cls + "." + field);
        } catch (const std::exception& e) {
            Log::Warn("consent: ", e.what());
            return false;
        }
    };
    co_await NextFrame();
    // Reads at once and then about every 3 seconds: an answer arriving 7 seconds after the first
    // read is seen at about 9. The location is not read before the update flag is set.
    for (;;) {
        bool updated = readStatic("bConsentUpdated");
        Log::Info("bConsentUpdated:", SdkFlag(updated));
        if (updated) break;
        co_await Seconds(kLocationPollSeconds);
    }
    co_await NextFrame();
    isLocationInEea = readStatic("isLocationInEea");
    Log::Info("isLocationInEea:", SdkFlag(isLocationInEea));
    // Once this is stored, later enables find the key and skip the SDK query.
    setIsLocationInEea(isLocationInEea);
    co_await NextFrame();
    // A choice may already be stored even though the location was not, and then the player is not
    // asked again.
    if (isLocationInEea && !PlatformPrefs::Instance().HasKey(isShowNonPersonalizedAdRequestsStr)) {
        Log::Info("ShowConsent");
        ShowDialog();
    }
}

void ConsentAdmob::setIsLocationInEea(bool b) {
    isLocationInEea = b;
    WriteFlag(isLocationInEeaStr, b);
}

// Changes the static flag and the stored one together, so the next start reads the same choice.
void ConsentAdmob::setIsShowNonPersonalizedAdRequests(bool b) {
    Log::Info("setIsShowNonPersonalizedAdRequests:", SdkFlag(b));
    isShowNonPersonalizedAdRequests = b;
    WriteFlag(isShowNonPersonalizedAdRequestsStr, b);
}

void ConsentUI::Fields(FieldVisitor& v) {
    v("consentObj", consentObj);
    v("closeObj", closeObj);
    v("btnYes", btnYes);
    v("btnNo", btnNo);
    v("btnAbout", btnAbout);
    v("btnClose", btnClose);
}

void ConsentUI::Awake() { consentUI = this; }

void ConsentUI::Start() {
    // The listeners hold a Ref instead of a raw this, so a click after the component is gone finds
    // null and does nothing.
    Ref<ConsentUI> self(this);
    auto bind = [&self](const Ref<Button>& b, void (ConsentUI::*fn)()) {
        if (Button* btn = b.get())
            btn->onClick.AddListener([self, fn] {
                if (ConsentUI* ui = self.get()) (ui->*fn)();
            });
    };
    bind(btnYes, &ConsentUI::ConsentYes);
    bind(btnNo, &ConsentUI::ConsentNo);
    bind(btnAbout, &ConsentUI::ConsentAbout);
    bind(btnClose, &ConsentUI::ConsentClose);
}
void ConsentUI::OnDestroy() {
    if (consentUI == this) consentUI = nullptr;
}

// bShowClose matters only when the dialog is being shown; hiding it leaves closeObj as it was.
void ConsentUI::ShowConsent(bool bShow, bool bShowClose) {
    GameObject* dialog = consentObj.get();
    if (!dialog) {
        Log::Warn("ConsentUI: consentObj is not set");
        return;
    }
    if (!bShow) {
        dialog->SetActive(false);
        return;
    }
    dialog->SetActive(true);
    if (GameObject* close = closeObj.get()) close->SetActive(bShowClose);
}

void ConsentUI::ConsentYes() {
    // The flag is the reverse of the answer: yes to consent stores false for non-personalized
    // requests, and no stores true.
    if (ConsentAdmob::consentAdmob) ConsentAdmob::consentAdmob->setIsShowNonPersonalizedAdRequests(false);
    ShowConsent(false, false);
}

void ConsentUI::ConsentNo() {
    if (ConsentAdmob::consentAdmob) ConsentAdmob::consentAdmob->setIsShowNonPersonalizedAdRequests(true);
    ShowConsent(false, false);
}

void ConsentUI::ConsentAbout() {
    AdsSettings::Get();  // fills AdsId
    Device::OpenURL(AdsId::privacyPolicyUrl);
}

void ConsentUI::ConsentClose() { ShowConsent(false, false); }

}  // namespace apex
