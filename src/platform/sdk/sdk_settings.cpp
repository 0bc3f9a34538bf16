#include "platform/sdk/sdk_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/json_private.h"
#include "platform/core/reflection.h"
#include "platform/resources/assets.h"

namespace apex {
namespace {
using nlohmann::json;

struct Reader {
    const json& root;
    const std::string& file;

    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        throw DataError(file + ": field \"" + field + "\": " + what);
    }
    const json* Find(const std::string& section, const std::string& key) const {
        auto s = root.find(section);
        if (s == root.end()) return nullptr;
        if (!s->is_object()) Fail(section, "expected an object");
        auto k = s->find(key);
        return k == s->end() ? nullptr : &*k;
    }
    void Number(const std::string& section, const std::string& key, float& out, float lo, float hi) const {
        const json* j = Find(section, key);
        if (!j) return;
        if (!j->is_number()) Fail(section + "." + key, "expected a number");
        float v = j->get<float>();
        if (v < lo || v > hi)
            Fail(section + "." + key, "must be between " + ShowFloat(lo) + " and " + ShowFloat(hi) + ", got " + ShowFloat(v));
        out = v;
    }
    void Flag(const std::string& section, const std::string& key, bool& out) const {
        const json* j = Find(section, key);
        if (!j) return;
        if (!j->is_boolean()) Fail(section + "." + key, "expected true or false");
        out = j->get<bool>();
    }
    void Text(const std::string& section, const std::string& key, std::string& out) const {
        const json* j = Find(section, key);
        if (!j) return;
        if (!j->is_string()) Fail(section + "." + key, "expected a string");
        out = j->get<std::string>();
    }
};

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

bool ParseRewardNoticeOrder(const std::string& t, RewardNoticeOrder& out) {
    static const std::map<std::string, RewardNoticeOrder> names{
        {"reward_close", RewardNoticeOrder::RewardThenClose},
        {"close_only", RewardNoticeOrder::CloseOnly},
        {"reward_twice", RewardNoticeOrder::RewardTwice},
        {"reward_after_close", RewardNoticeOrder::RewardAfterClose},
        {"error_close", RewardNoticeOrder::ErrorThenClose},
    };
    auto it = names.find(t);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

void SdkSettings::Apply(SdkSettings& s, const std::string& text, const std::string& file) {
    json root = ParseJsonText(file, text);
    if (!root.is_object()) throw DataError(file + ": expected an object at the top");
    Reader r{root, file};
    for (auto& [section, _] : root.items())
        if (section != "advert" && section != "analytics" && section != "consent" && section != "android")
            r.Fail(section, "unknown section");

    if (const json* d = r.Find("advert", "loadDelaySeconds")) {
        if (!d->is_array() || d->size() != 2 || !(*d)[0].is_number() || !(*d)[1].is_number())
            r.Fail("advert.loadDelaySeconds", "expected [min, max] in seconds");
        float lo = (*d)[0].get<float>(), hi = (*d)[1].get<float>();
        if (lo < 0 || hi < lo) r.Fail("advert.loadDelaySeconds", "needs 0 <= min <= max");
        s.advert.loadDelayMin = lo;
        s.advert.loadDelayMax = hi;
    }
    r.Number("advert", "fillRate", s.advert.fillRate, 0.f, 1.f);
    std::string order;
    r.Text("advert", "rewardNotices", order);
    if (!order.empty() && !ParseRewardNoticeOrder(order, s.advert.rewardNotices))
        r.Fail("advert.rewardNotices",
               "expected reward_close, close_only, reward_twice, reward_after_close or error_close, got \"" + order + "\"");
    r.Number("advert", "videoSeconds", s.advert.videoSeconds, 0.f, 600.f);
    r.Number("advert", "skipAfterSeconds", s.advert.skipAfterSeconds, 0.f, 600.f);
    r.Flag("advert", "closeWhenDone", s.advert.closeWhenDone);

    r.Text("analytics", "logFile", s.analytics.logFile);
    if (s.analytics.logFile.empty() || s.analytics.logFile.find('/') != std::string::npos ||
        s.analytics.logFile.find("..") != std::string::npos)
        r.Fail("analytics.logFile", "must be a plain file name inside the profile folder");
    r.Text("analytics", "deviceIdKey", s.analytics.deviceIdKey);

    r.Flag("consent", "inArea", s.consent.inArea);
    r.Number("consent", "answerDelaySeconds", s.consent.answerDelaySeconds, 0.f, 600.f);

    if (const json* c = r.Find("android", "configClasses")) {
        if (!c->is_object()) r.Fail("android.configClasses", "expected an object of class name -> asset file");
        for (auto& [cls, path] : c->items()) {
            if (!path.is_string() || !Assets::IsSafeName(path.get<std::string>()))
                r.Fail("android.configClasses." + cls, "expected an asset file name");
            s.android.configClasses[cls] = path.get<std::string>();
        }
    }
    r.Text("android", "consentClass", s.android.consentClass);
    if (const json* l = r.Find("android", "launchablePackages")) {
        if (!l->is_array()) r.Fail("android.launchablePackages", "expected an array of package names");
        s.android.launchablePackages.clear();
        for (size_t i = 0; i < l->size(); ++i) {
            if (!(*l)[i].is_string()) r.Fail("android.launchablePackages[" + std::to_string(i) + "]", "expected a string");
            s.android.launchablePackages.push_back((*l)[i].get<std::string>());
        }
    }
}

SdkSettings SdkSettings::Load(const std::string& profileDir) {
    SdkSettings s;
    const std::string shipped = "data/sdk_settings.json";
    auto text = Assets::ReadText(shipped);
    if (!text) throw DataError(Assets::Path(shipped) + ": missing (the local SDKs' settings)");
    Apply(s, *text, Assets::Path(shipped));
    if (const char* env = std::getenv("APEX_SDK_SETTINGS"); env && *env) {
        auto t = ReadFile(env);
        if (!t) throw DataError(std::string(env) + ": cannot read (named by APEX_SDK_SETTINGS)");
        Apply(s, *t, env);
    }
    if (!profileDir.empty()) {
        const std::string p = profileDir + "/sdk_settings.json";
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) {
            auto t = ReadFile(p);
            if (!t) throw DataError(p + ": cannot read");
            Apply(s, *t, p);
        }
    }
    if (s.analytics.deviceIdKey.empty()) throw DataError(Assets::Path(shipped) + ": field \"analytics.deviceIdKey\": missing");
    return s;
}

}  // namespace apex
