#pragma once
// How the desktop's local SDKs behave. Read from assets/data/sdk_settings.json, then overlaid by
// the file named in $APEX_SDK_SETTINGS and by <profile>/sdk_settings.json (tests, QA runs).
#include <map>
#include <string>
#include <vector>

namespace apex {

// Which notices a rewarded video sends, and in which order, once it plays.
enum class RewardNoticeOrder {
    RewardThenClose,   // "reward_close": verify when the video ends, close when dismissed
    CloseOnly,         // "close_only": never verifies
    RewardTwice,       // "reward_twice": two verify notices
    RewardAfterClose,  // "reward_after_close": the verify notice follows the close
    ErrorThenClose,    // "error_close": a video error as it starts, then close
};
bool ParseRewardNoticeOrder(const std::string& text, RewardNoticeOrder& out);

struct SdkSettings {
    struct Advert {
        float loadDelayMin = 1.f;  // seconds
        float loadDelayMax = 2.f;
        float fillRate = 1.f;  // 0..1; 0 simulates no inventory
        RewardNoticeOrder rewardNotices = RewardNoticeOrder::RewardThenClose;
        float videoSeconds = 15.f;     // length of the stand-in video
        float skipAfterSeconds = 5.f;  // the skip button appears after this
        bool closeWhenDone = false;    // unattended runs: dismiss the video when it ends
    } advert;
    struct Analytics {
        std::string logFile = "analytics.log";  // inside the profile folder
        std::string deviceIdKey;                // preference key of the generated device id
    } analytics;
    struct Consent {
        bool inArea = false;
        float answerDelaySeconds = 1.f;
    } consent;
    struct Android {
        // Class name -> asset file whose top-level fields the object exposes (AdConfigHolder).
        std::map<std::string, std::string> configClasses;
        std::string consentClass;                     // class the local consent plugin answers to
        std::vector<std::string> launchablePackages;  // apps the desktop pretends are installed
    } android;

    // Loads the shipped file and the overlays; throws DataError naming the file and field.
    static SdkSettings Load(const std::string& profileDir);
    // Applies one JSON document over `s`; `file` names it in errors.
    static void Apply(SdkSettings& s, const std::string& jsonText, const std::string& file);
};

}  // namespace apex
