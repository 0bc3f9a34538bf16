/*
 * Builds the SDK settings by laying JSON documents over the struct's defaults: the shipped asset,
 * then the file named by the environment, then the one in the profile folder. Each goes through
 * the same Apply, which replaces only what the document names, so a later file wins. The shipped
 * file and a file named by the environment must be readable, while the profile's may be absent.
 * The device id key is checked once all layers are in.
 */
#include "platform/sdk/sdk_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/reflection.h"
#include "platform/resources/assets.h"
#include "platform/resources/data_file.h"

namespace apex {
namespace {
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // nullopt means the file could not be opened; an empty file gives an empty string, which goes
    // on to the parser.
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
    // An unknown name leaves out untouched. Names match exactly, including case.
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

void SdkSettings::Apply(SdkSettings& s, const std::string& text, const std::string& file) {
    const SettingsReader r = SettingsReader::FromText(text, file);
    // Section names are checked first, so a misspelt section is reported and does not silently
    // leave the old values in force.
    for (const std::string& section : r.Keys())
        if (section != "advert" && section != "analytics" && section != "consent" && section != "android")
            r.Fail(section, "unknown section");

    if (auto d = r.OptionalFloats("advert.loadDelaySeconds", 2)) {
        const float lo = (*d)[0], hi = (*d)[1];
        // Both bounds are tested before either is stored: [2, 2] passes, [3, 1] fails because 1 <
        // 3.
        if (lo < 0 || hi < lo) r.Fail("advert.loadDelaySeconds", "needs 0 <= min <= max");
        s.advert.loadDelayMin = lo;
        s.advert.loadDelayMax = hi;
    }
    // An absent field falls back to the value already in s: if an earlier file set 0.5, a document
    // without fillRate leaves 0.5.
    s.advert.fillRate = r.OptionalFloat("advert.fillRate", 0.f, 1.f).value_or(s.advert.fillRate);
    // The parse comes last in this condition and stores the order as it tests it. An absent or
    // empty string stops before it and keeps the earlier order.
    if (auto order = r.OptionalString("advert.rewardNotices");
        order && !order->empty() && !ParseRewardNoticeOrder(*order, s.advert.rewardNotices))
        r.Fail("advert.rewardNotices",
               "expected reward_close, close_only, reward_twice, reward_after_close or error_close, got \"" + *order +
                   "\"");
    s.advert.videoSeconds = r.OptionalFloat("advert.videoSeconds", 0.f, 600.f).value_or(s.advert.videoSeconds);
    s.advert.skipAfterSeconds =
        r.OptionalFloat("advert.skipAfterSeconds", 0.f, 600.f).value_or(s.advert.skipAfterSeconds);
    s.advert.closeWhenDone = r.OptionalBool("advert.closeWhenDone").value_or(s.advert.closeWhenDone);

    s.analytics.logFile = r.OptionalString("analytics.logFile").value_or(s.analytics.logFile);
    // Tests the merged name, so a value kept from an earlier layer is checked too. Both "a/b.log"
    // and "a..log" are refused.
    if (s.analytics.logFile.empty() || s.analytics.logFile.find('/') != std::string::npos ||
        s.analytics.logFile.find("..") != std::string::npos)
        r.Fail("analytics.logFile", "must be a plain file name inside the profile folder");
    s.analytics.deviceIdKey = r.OptionalString("analytics.deviceIdKey").value_or(s.analytics.deviceIdKey);

    s.consent.inArea = r.OptionalBool("consent.inArea").value_or(s.consent.inArea);
    s.consent.answerDelaySeconds =
        r.OptionalFloat("consent.answerDelaySeconds", 0.f, 600.f).value_or(s.consent.answerDelaySeconds);

    if (auto classes = r.OptionalStringMap("android.configClasses")) {
        for (auto& [cls, path] : *classes) {
            if (!Assets::IsSafeName(path)) r.Fail("android.configClasses." + cls, "expected an asset file name");
            // Entries merge by class name: a later document can add or redirect a class but cannot
            // remove one.
            s.android.configClasses[cls] = path;
        }
    }
    s.android.consentClass = r.OptionalString("android.consentClass").value_or(s.android.consentClass);
    // Unlike configClasses, this list is replaced whole, so an overlay must repeat the packages it
    // wants to keep.
    if (auto packages = r.OptionalStrings("android.launchablePackages")) s.android.launchablePackages = *packages;
}

SdkSettings SdkSettings::Load(const std::string& profileDir) {
    SdkSettings s;
    const std::string shipped = "data/sdk_settings.json";
    auto text = Assets::ReadText(shipped);
    if (!text) throw DataError(Assets::Path(shipped) + ": missing (the local SDKs' settings)");
    Apply(s, *text, Assets::Path(shipped));
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("APEX_SDK_SETTINGS"); env && *env) {
        auto t = ReadFile(env);
        if (!t) throw DataError(std::string(env) + ": cannot read (named by APEX_SDK_SETTINGS)");
        Apply(s, *t, env);
    }
    if (!profileDir.empty()) {
        const std::string p = profileDir + "/sdk_settings.json";
        std::error_code ec;
        // With the error_code overload a failed lookup does not throw; it counts as no overlay.
        if (std::filesystem::exists(p, ec)) {
            auto t = ReadFile(p);
            if (!t) throw DataError(p + ": cannot read");
            Apply(s, *t, p);
        }
    }
    // Tested only here because any layer may supply the key and the struct's default is empty.
    if (s.analytics.deviceIdKey.empty()) throw DataError(Assets::Path(shipped) + ": field \"analytics.deviceIdKey\": missing");
    return s;
}

}  // namespace apex
