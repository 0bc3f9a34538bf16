/*
 * Starts analytics once and sends game events under names built from an id and its message. The
 * first instance to awake survives scene changes, reads the analytics key from a Java object and
 * starts the SDK; Start then sets the account id. EventRecordTD can be called later with either
 * message form, and both end in Send.
 */
#include "ads/event_record.h"

#include "ads/ads_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/sdk/sdk_services.h"

namespace apex {
namespace {
// An id without a label here is used as it stands.
std::string Prefix(const std::string& id) {
    if (id == "Level") return "关卡进度";
    if (id == "ButtonClick") return "按钮点击";
    if (id == "ADClick") return "广告";
    if (id == "WindowOpen") return "界面开启";
    return id;
}
}  // namespace

void EventRecord::Awake() {
    // The first instance wins: a later one removes its whole game object and returns before it can
    // start analytics again.
    if (Instance && Instance != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    SceneManager::DontDestroyOnLoad(gameObject());
    const AdsSettings& s = AdsSettings::Get();
    try {
        auto holder = Sdk::Android().New(s.adConfigHolderClass, {});
        const std::string key =
            AndroidString(holder->Get(s.analyticsKeyField), s.adConfigHolderClass + "." + s.analyticsKeyField);
        Sdk::Analytics().Start(key, s.analyticsChannel);
        // Reached only if the key was read and the SDK start did not throw; Start relies on this.
        started_ = true;
    } catch (const AndroidError& e) {
        Log::Error("analytics not started: ", e.what());
    }
}

void EventRecord::Start() {
    if (Instance != this || !started_) return;
    AnalyticsSdk& a = Sdk::Analytics();
    // The device id doubles as the account id.
    a.SetAccountId(a.GetDeviceId());
}

void EventRecord::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

std::string EventRecord::EventName(const std::string& id, const std::string& message) {
    std::string name = Prefix(id);
    if (!message.empty()) name += "_" + message;
    return name;
}

// Values are joined in order and keys are dropped: "ADClick" with {a: 1, b: 2} gives "广告_1_2".
// Unlike the string form, an empty value still adds its underscore.
std::string EventRecord::EventName(const std::string& id, const Dictionary& message) {
    std::string name = Prefix(id);
    for (const auto& [key, value] : message) name += "_" + value;
    return name;
}

void EventRecord::EventRecordTD(const std::string& id, const std::string& message) { Send(EventName(id, message)); }
void EventRecord::EventRecordTD(const std::string& id, const Dictionary& message) { Send(EventName(id, message)); }

void EventRecord::Send(const std::string& name) {
    // A failed event is logged and dropped, so the exception does not reach the game code that
    // reported it.
    try {
        Sdk::Analytics().LogEvent(name, {});
    } catch (const std::exception& e) {
        Log::Error("analytics event \"", name, "\" not sent: ", e.what());
    }
}

}  // namespace apex
