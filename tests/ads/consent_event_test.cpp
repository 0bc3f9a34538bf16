/*
 * Checks when the consent dialog opens, what its buttons store, how event names are built and what
 * reaches the analytics log. The consent tests boot the local SDKs, write the stored preferences,
 * build a dialog by hand and only then add ConsentAdmob, which acts on all of these as it starts.
 * A stored location decides without asking the plugin; without one the plugin's answer is awaited
 * and stored. The analytics test sends events both directly and through a video request, then
 * reads the log file back.
 */
#include <optional>

#include "ads/app_manager.h"
#include "ads/consent.h"
#include "ads_fixture.h"
#include "platform/core/device.h"

namespace apex::test {
namespace {

struct ConsentCase {
    const char* name;
    // For both stored values nullopt means that the key is absent, which is not the same as any
    // stored text.
    std::optional<std::string> storedLocation;  // "isLocationInEeaStr"
    std::optional<std::string> storedChoice;    // "mShowNonPersonalizedAdRequestsStr"
    bool pluginInArea;                          // the plugin's answer, if it is asked
    bool pluginAsked;
    bool dialogShown;
    std::optional<std::string> locationAfter;
};
// GoogleTest finds this by overload and shows the case's name in failures instead of the raw bytes
// of the struct.
void PrintTo(const ConsentCase& c, std::ostream* os) { *os << c.name; }

class ConsentFlows : public LocalSdkFixture, public ::testing::WithParamInterface<ConsentCase> {
protected:
    void BuildDialog() {
        GameObject* ui = GameObject::Create("ConsentUI");
        dialog = GameObject::Create("Consent", ui);
        closeButton = GameObject::Create("btnClose", dialog);
        // Starts hidden, so a dialog found active later was opened by the code under test.
        dialog->SetActive(false);
        auto* c = ui->AddComponent<ConsentUI>();
        c->consentObj = dialog;
        c->closeObj = closeButton;
    }
    void TearDown() override {
        LocalSdkFixture::TearDown();
        // Without this reset one case's plugin object would survive into the next, where a
        // non-null `adMobEUConsent` is taken as proof that the plugin was asked.
        ConsentAdmob::adMobEUConsent.reset();  // process-wide on a phone; per test here
        ConsentAdmob::isLocationInEea = ConsentAdmob::isShowNonPersonalizedAdRequests = false;
    }
    GameObject* dialog = nullptr;
    GameObject* closeButton = nullptr;
};

TEST_P(ConsentFlows, FromStoredState) {
    const ConsentCase& c = GetParam();
    Boot(std::string(R"({"consent": {"answerDelaySeconds": 0, "inArea": )") + (c.pluginInArea ? "true" : "false") +
         "}}");
    PlatformPrefs& prefs = PlatformPrefs::Instance();
    if (c.storedLocation) prefs.SetString(ConsentAdmob::isLocationInEeaStr, *c.storedLocation);
    if (c.storedChoice) prefs.SetString(ConsentAdmob::isShowNonPersonalizedAdRequestsStr, *c.storedChoice);
    BuildDialog();
    GameObject::Create("Consent Admob")->AddComponent<ConsentAdmob>();
    auto& consent = dynamic_cast<LocalConsentSdk&>(Sdk::Consent());
    // The log line marks the arrival of the answer. Cases that never ask skip the wait, which
    // would otherwise run out its 400 frames and fail.
    if (c.pluginAsked) {
        ASSERT_TRUE(FramesUntil([&] { return Log::Contains("isLocationInEea:"); }, 400));
    }
    // Extra frames give an unwanted plugin check or dialog the time to show up before the negative
    // checks below.
    Settle(5);
    EXPECT_EQ(consent.checks(), c.pluginAsked ? 1 : 0);
    EXPECT_EQ(ConsentAdmob::adMobEUConsent != nullptr, c.pluginAsked);
    EXPECT_EQ(dialog->activeSelf(), c.dialogShown);
    if (c.dialogShown) {
        // At launch the dialog comes without its close button; ShowConsent(true, true) in the
        // dialog test is what brings it.
        EXPECT_FALSE(closeButton->activeSelf());
    }
    // The cases listed below all set `locationAfter`; the else branch serves a case that expects
    // no stored key.
    if (c.locationAfter)
        EXPECT_EQ(prefs.GetString(ConsentAdmob::isLocationInEeaStr), *c.locationAfter);
    else
        EXPECT_FALSE(prefs.HasKey(ConsentAdmob::isLocationInEeaStr));
}

// In OddTextCountsAsInArea and KnownOutside the plugin's answer contradicts the stored text, so
// the result can only come from the preference. "yes" with a plugin that would say false still
// opens the dialog and is rewritten as "true"; only "false" counts as outside among the stored
// values here.
INSTANTIATE_TEST_SUITE_P(
    Consent, ConsentFlows,
    ::testing::Values(ConsentCase{"FirstLaunchInArea", std::nullopt, std::nullopt, true, true, true, "true"},
                      ConsentCase{"FirstLaunchOutside", std::nullopt, std::nullopt, false, true, false, "false"},
                      ConsentCase{"InAreaChoiceStored", "true", "false", true, false, false, "true"},
                      ConsentCase{"InAreaNoChoice", "true", std::nullopt, true, false, true, "true"},
                      ConsentCase{"OddTextCountsAsInArea", "yes", std::nullopt, false, false, true, "true"},
                      ConsentCase{"KnownOutside", "false", std::nullopt, true, false, false, "false"}),
    [](const auto& info) { return std::string(info.param.name); });

using ConsentDialog = ConsentFlows;

// A plain test on the parameterised fixture, so GetParam() must not be called here.
TEST_F(ConsentDialog, AnswersAreStoredAndCloseStoresNothing) {
    Boot(R"({"consent": {"answerDelaySeconds": 0}})");
    PlatformPrefs& prefs = PlatformPrefs::Instance();
    prefs.SetString(ConsentAdmob::isLocationInEeaStr, "true");
    BuildDialog();
    GameObject::Create("Consent Admob")->AddComponent<ConsentAdmob>();
    // Open as soon as AddComponent returns: with a stored location no frame is needed.
    ASSERT_TRUE(dialog->activeSelf());
    ConsentUI::consentUI->ConsentClose();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(prefs.HasKey(ConsentAdmob::isShowNonPersonalizedAdRequestsStr));
    ConsentUI::consentUI->ShowConsent(true, true);
    EXPECT_TRUE(closeButton->activeSelf());
    ConsentUI::consentUI->ConsentNo();
    EXPECT_FALSE(dialog->activeSelf());
    // The key holds the wish for non-personalized ads, so No stores "true" and Yes stores "false".
    EXPECT_EQ(prefs.GetString(ConsentAdmob::isShowNonPersonalizedAdRequestsStr), "true");
    EXPECT_TRUE(ConsentAdmob::isShowNonPersonalizedAdRequests);
    EXPECT_TRUE(Log::Contains("setIsShowNonPersonalizedAdRequests:True"));
    // Called with the dialog already closed: the later answer still replaces the stored one.
    ConsentUI::consentUI->ConsentYes();
    EXPECT_EQ(prefs.GetString(ConsentAdmob::isShowNonPersonalizedAdRequestsStr), "false");
    EXPECT_FALSE(ConsentAdmob::isShowNonPersonalizedAdRequests);
}

TEST_F(ConsentDialog, AboutOpensThePrivacyPolicy) {
    Boot("{}");
    std::string opened;
    Device::SetOpenURLHandler([&](const std::string& u) { opened = u; });
    BuildDialog();
    ConsentUI::consentUI->ConsentAbout();
    EXPECT_EQ(opened, AdsId::privacyPolicyUrl);
    // `opened` starts empty, so the comparison above would also pass if the policy address were
    // empty and nothing had been opened.
    EXPECT_FALSE(opened.empty());
}

TEST(EventNames, FromIdAndMessage) {
    struct Case {
        const char* id;
        const char* message;
        const char* name;
    };
    // A known id becomes its Chinese prefix and an unknown one, such as "Custom", stays as it is.
    // The message follows after an underscore, which is left out when the message is empty.
    for (const Case& c : {Case{"ADClick", "2", "广告_2"}, Case{"ADClick", "gameover", "广告_gameover"},
                          Case{"Level", "3", "关卡进度_3"}, Case{"ButtonClick", "", "按钮点击"},
                          Case{"WindowOpen", "Shop", "界面开启_Shop"}, Case{"Custom", "", "Custom"}}) {
        EXPECT_EQ(EventRecord::EventName(c.id, c.message), c.name) << c.id << " / " << c.message;
    }
    // Only the values go into the name: 12 and 3 are appended and the keys "map" and "stars" are
    // dropped.
    EXPECT_EQ(EventRecord::EventName("Level", EventRecord::Dictionary{{"map", "12"}, {"stars", "3"}}), "关卡进度_12_3");
}

using Analytics = LocalSdkFixture;

TEST_F(Analytics, EventsGoToTheProfileLogAndTheKeyGoesNowhere) {
    Boot(FastAdverts("reward_close"));
    const std::string key = "6A1C5E0B9D2F4E7A8B3C1D0E5F6A7B8C";  // assets/data/ad_config.json
    CreateAdsObject();
    auto& analytics = dynamic_cast<LocalAnalyticsSdk&>(Sdk::Analytics());
    ASSERT_TRUE(analytics.started());
    ASSERT_TRUE(WaitForVideo());
    EventRecord::Instance->EventRecordTD("ADClick", "2");
    // The request records its own ad event, found below as 广告_sign, while 广告_2 comes from the
    // direct call above.
    AppManager::WatchVideo_Sign([] {});
    ASSERT_TRUE(FramesUntil([&] { return Log::Contains("CorvaneSdk:rewardVideoAd close "); }));
    const std::string lines = AnalyticsLog();
    EXPECT_NE(lines.find("\"event\":\"广告_2\",\"params\":{}"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"event\":\"广告_sign\""), std::string::npos) << lines;
    // The account id is the generated device id, kept in the preferences.
    const std::string id = PlatformPrefs::Instance().GetString("sdk.analytics.deviceId");
    // Stops the test here if no id was generated, since the account search below would mean
    // nothing with an empty one.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(analytics.GetDeviceId(), id);
    EXPECT_NE(lines.find("\"account\":\"" + id + "\""), std::string::npos);
    EXPECT_EQ(lines.find(key), std::string::npos);
    for (const auto& line : Log::Recent()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

}  // namespace
}  // namespace apex::test
