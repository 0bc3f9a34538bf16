#pragma once
// The analytics SDK, the consent plugin, the Android bridge and the clipboard, and the one place
// the game gets the SDKs from. The desktop build installs local implementations at start-up
// (LocalSdks::Install); a phone build installs its own behind the same interfaces.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace apex {

class AdvertSdk;

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void Start(const std::string& appKey, const std::string& channel) = 0;
    virtual void SetAccountId(const std::string& accountId) = 0;
    virtual std::string GetDeviceId() = 0;
    using Params = std::vector<std::pair<std::string, std::string>>;
    virtual void LogEvent(const std::string& name, const Params& params) = 0;
};

// The EU-consent plugin: one status check, then two flags it sets once it knows.
class ConsentSdk {
public:
    virtual ~ConsentSdk() = default;
    virtual void CheckConsentStatus(const std::string& publisherId) = 0;
    virtual bool ConsentUpdated() const = 0;  // any thread
    virtual bool LocationInEea() const = 0;
};

class AndroidObject;
using AndroidValue = std::variant<std::monostate, bool, int, std::string, std::shared_ptr<AndroidObject>>;

// An object on the Android side, reached by field and method name.
class AndroidObject {
public:
    virtual ~AndroidObject() = default;
    virtual const std::string& ClassName() const = 0;
    // Throw AndroidError for an unknown field or method, as the bridge would.
    virtual AndroidValue Get(const std::string& field) = 0;
    virtual AndroidValue Call(const std::string& method, const std::vector<AndroidValue>& args) = 0;
};

struct AndroidError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    virtual std::shared_ptr<AndroidObject> New(const std::string& className, const std::vector<AndroidValue>& args) = 0;
    virtual AndroidValue GetStatic(const std::string& className, const std::string& field) = 0;
    virtual std::shared_ptr<AndroidObject> CurrentActivity() = 0;
    // System intents.
    virtual bool HasLaunchIntent(const std::string& package) = 0;
    // A view intent on `address`; `package` restricts it to one app (empty: any).
    virtual void StartViewIntent(const std::string& address, const std::string& package) = 0;
    virtual void StartShareChooser(const std::string& subject, const std::string& text, const std::string& title) = 0;
};

// Typed reads of bridge values; AndroidError names the field when the type is wrong.
std::string AndroidString(const AndroidValue& v, const std::string& what);
bool AndroidBool(const AndroidValue& v, const std::string& what);

// The system clipboard. The window layer installs one over SDL; headless keeps the text in memory.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
};

class Sdk {
public:
    static AdvertSdk& Advert();
    static AnalyticsSdk& Analytics();
    static ConsentSdk& Consent();
    static AndroidBridge& Android();
    static Clipboard& GetClipboard();
    static bool Installed();  // all four SDKs are in place

    static void SetAdvert(std::shared_ptr<AdvertSdk> s);
    static void SetAnalytics(std::shared_ptr<AnalyticsSdk> s);
    static void SetConsent(std::shared_ptr<ConsentSdk> s);
    static void SetAndroid(std::shared_ptr<AndroidBridge> s);
    static void SetClipboard(std::shared_ptr<Clipboard> c);
    // Shown to the player by the game's message window; the game installs it.
    static void SetToastHandler(std::function<void(const std::string&)> h);
    static void Toast(const std::string& text);
    static void Reset();  // drops every SDK (tests, shutdown)
};

// Opening addresses in the browser: only http and https, no control characters or blanks.
bool IsWebAddress(const std::string& address);

}  // namespace apex
