/*
 * Keeps one process-wide set of service implementations and hands them out by reference. Setters
 * replace a slot, and getters throw std::logic_error while their slot is empty, so installation
 * has to come before first use. Toasts go to the handler if one is set and to the log otherwise.
 * The remaining functions unpack bridge values and vet web addresses.
 */
#include "platform/sdk/sdk_services.h"

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/sdk/advert_sdk.h"

namespace apex {
namespace {
struct Slots {
    std::shared_ptr<AdvertSdk> advert;
    std::shared_ptr<AnalyticsSdk> analytics;
    std::shared_ptr<ConsentSdk> consent;
    std::shared_ptr<AndroidBridge> android;
    std::shared_ptr<Clipboard> clipboard;
    std::function<void(const std::string&)> toast;
};
Slots& S() {
    static Slots s;
    return s;
}
template <class T>
T& Need(const std::shared_ptr<T>& p, const char* what) {
    // The returned reference shares no ownership, so a caller must not keep it across a Set call
    // or Reset.
    if (!p) throw std::logic_error(std::string("no ") + what + " is installed");
    return *p;
}
}  // namespace

AdvertSdk& Sdk::Advert() { return Need(S().advert, "advertising SDK"); }
AnalyticsSdk& Sdk::Analytics() { return Need(S().analytics, "analytics SDK"); }
ConsentSdk& Sdk::Consent() { return Need(S().consent, "consent plugin"); }
AndroidBridge& Sdk::Android() { return Need(S().android, "Android bridge"); }
Clipboard& Sdk::GetClipboard() { return Need(S().clipboard, "clipboard"); }
// The clipboard is not counted: GetClipboard can still throw when this returns true.
bool Sdk::Installed() { return S().advert && S().analytics && S().consent && S().android; }
void Sdk::SetAdvert(std::shared_ptr<AdvertSdk> s) { S().advert = std::move(s); }
void Sdk::SetAnalytics(std::shared_ptr<AnalyticsSdk> s) { S().analytics = std::move(s); }
void Sdk::SetConsent(std::shared_ptr<ConsentSdk> s) { S().consent = std::move(s); }
void Sdk::SetAndroid(std::shared_ptr<AndroidBridge> s) { S().android = std::move(s); }
void Sdk::SetClipboard(std::shared_ptr<Clipboard> c) { S().clipboard = std::move(c); }
void Sdk::SetToastHandler(std::function<void(const std::string&)> h) { S().toast = std::move(h); }
void Sdk::Toast(const std::string& text) {
    if (S().toast)
        S().toast(text);
    else
        Log::Info("toast: ", text);
}
void Sdk::Reset() { S() = Slots{}; }

std::string AndroidString(const AndroidValue& v, const std::string& what) {
    // The held type must match exactly; an int or an empty value throws and is not converted.
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw AndroidError(what + " is not a string");
}
bool AndroidBool(const AndroidValue& v, const std::string& what) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    throw AndroidError(what + " is not a boolean");
}

bool IsWebAddress(const std::string& a) {
    auto starts = [&](const char* p) { return a.rfind(p, 0) == 0; };
    size_t host;
    if (starts("https://"))
        host = 8;
    else if (starts("http://"))
        host = 7;
    else
        return false;
    if (a.size() <= host || a[host] == '/') return false;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, pass; as negative chars they
    // would fail the 0x20 test.
    for (unsigned char c : a)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '`') return false;
    return true;
}

}  // namespace apex
