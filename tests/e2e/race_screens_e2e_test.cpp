// The race screens in the real binary, headless, with the local advert SDK: a race run by the
// autopilot to its results, every way out of them under every order of taps and SDK notices, and
// the pause panel's resume, restart, leave and free nitro. Balances are read back from the
// reopened profile file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/prefs/sqlite_prefs.h"
#include "support/run_game.h"
#include "support/scratch_dir.h"

namespace {

using apex::PrefValue;
using apex::SqlitePrefs;

// The 600 second load delay is longer than these scripts run, so no video becomes ready and the
// doubling offer never opens.
constexpr const char* kNoVideo = R"({"advert": {"loadDelaySeconds": [600, 600]}})";
constexpr const char* kFastVideo =
    R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 0.2, "skipAfterSeconds": 0.1}})";
// The raw string stops inside the open quote of rewardNotices; the caller's word and the closing
// quote and braces complete the JSON. The word is not escaped, so it must be plain text such as
// close_only.
std::string FastVideo(const std::string& notices) {
    return R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 0.2, "skipAfterSeconds": 0.1, "rewardNotices": ")" +
           notices + "\"}}";
}
// A video that may be skipped after a second and ends after five.
constexpr const char* kLongVideo =
    R"({"advert": {"loadDelaySeconds": [0, 0], "videoSeconds": 5, "skipAfterSeconds": 1}})";

// Both the baseline for the expected sums and the value Coins() falls back to when the profile
// holds no coin key.
constexpr int kStartCoins = 3000;
// Level 0 with seed 2: the autopilot finishes third (one star); seed 3: fourth (no star).
constexpr const char* kWin = "--level 0 --seed 2 --autoplay";
// A last-episode level a first car cannot win (it finishes last for this seed).
constexpr const char* kLoss = "--level 36 --seed 3 --autoplay";
// The scene Run Again must load after kLoss. The same button after kWin loads "2".
constexpr const char* kLossScene = "6";
// With a video to come, the script waits until the SDK has loaded it.
std::string Start(const std::string& sdk) { return sdk == kNoVideo ? "frames 1\n" : "frames 1\nads has\nads settle\n"; }
// Walks from the end of the race to the prize block. The awaits matter because the buttons appear
// in turn, and the closing print emits the line Total() parses, so it has to run before a case's
// own taps.
const std::string kToPrizes =
    "await */imgWinOrLose 400\nawait */btnNext 5\ntap */btnNext\nawait */btnContinue 5\nprint */txtAllRecond\n";
// Ends in a slash so that child names can be appended; the same holds for kPause.
const std::string kOffer = "RaceKit/RaceScreens/OverView/Root/imgSettlement/RewardPanel(Clone)/";
const std::string kPause = "RaceKit/RaceScreens/PauseView/Root/";

// Gives each test its own profile directory. The order is Fresh() to choose the SDK settings,
// Play() to run the binary to its end, then StoredInt() or Coins() to read what that run left on
// disk. A second Play() without Fresh() continues with the same profile.
class RaceScreensE2E : public ::testing::Test {
protected:
    // Tests start without a video; one that needs it calls Fresh() again with other settings.
    void SetUp() override {
        profile = apex::test::ScratchDir("apex_race_screens_").string();
        Fresh(kNoVideo);
    }
    void TearDown() override { std::filesystem::remove_all(profile); }
    // Deletes the whole profile, so balances return to those of a new install. The settings must
    // be in place before Play(), and the temporary stream closes at the end of its statement, so
    // the file is complete by then.
    void Fresh(const std::string& sdk) {
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        std::ofstream(profile + "/sdk_settings.json") << sdk;
    }
    // Adds the final quit itself, so scripts must end with a newline and leave quit out.
    apex::test::GameRun Play(const std::string& args, const std::string& script) {
        const std::string path = profile + "/script.txt";
        std::ofstream(path) << script << "quit\n";
        return apex::test::RunGame("--headless --profile " + profile + " " + args + " --script " + path);
    }
    // An absent key and a value of another type both give def. Pass the starting stock when an
    // unwritten key is acceptable, or an impossible value such as -1 when the test must prove the
    // key was written.
    int StoredInt(const std::string& key, int def) {
        auto p = SqlitePrefs::Open(profile + "/prefs.sqlite");
        auto v = p->Get(key);
        return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : def;
    }
    int Coins() { return StoredInt("STR_COINS", kStartCoins); }
    std::string profile;
};

// A plain substring search over the whole output. Checks that need a full line, or lines in
// sequence, put the newlines into s.
bool Has(const apex::test::GameRun& r, const std::string& s) { return r.output.find(s) != std::string::npos; }

// The race's coin total as the prize block showed it.
int Total(const apex::test::GameRun& r) {
    // Takes the first active label whose text is digits alone, and gives -1 if there is none,
    // which the caller's check for a positive total catches.
    std::smatch m;
    if (!std::regex_search(r.output, m, std::regex("active=1 text=\"(\\d+)\""))) return -1;
    return std::stoi(m[1]);
}

// The race's "time=" of each `race` line, in order.
std::vector<std::string> RaceTimes(const std::string& out) {
    std::vector<std::string> t;
    // The dot does not match a newline, so state and time must stand on the same line. Group 2 is
    // the time, kept as text so that frozen times can be compared exactly.
    std::regex re("state=(\\w+) .* time=([0-9.]+)");
    for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it) t.push_back((*it)[2]);
    return t;
}

// The total is read from the run, not written into the test, and the stored coins must be 3000
// plus one or two of it: a total of 500 would give 3500 or 4000. Cancelling while the video plays
// settles the prize at one share, and the later notice adds nothing; a video closed without a
// reward notice still pays double.
TEST_F(RaceScreensE2E, AWonRacePaysItsTotalOnceOrTwiceWhateverTheOrderOfTapsAndNotices) {
    // Script fragments the cases are built from. The close step also settles the SDK, so its late
    // notices arrive before the next command; leave allows 60 frames for the scene change before
    // printing the scene.
    const std::string get = "tap " + kOffer + "Dialog/btnGet\n", cancel = "tap " + kOffer + "btnCanel\n",
                      close = "tap AdVideo/btnClose\nads settle\n", leave = "frames 60\nscene\n";
    struct Case {
        const char* name;
        std::string sdk, steps, scene;
        // How many times the race total must have been added to the coins.
        int times;
        // The expected nitro stock, 5 unless a case earns more; the free nitro case overrides it
        // with 8.
        int nos = 5;
    } cases[] = {
        {"no video: Continue", kNoVideo, "tap */btnContinue\n" + leave, "Garage", 1},
        {"no video: Run Again", kNoVideo, "tap */btnRunAgain\nframes 3\nscene\n", "2", 1},
        {"offer cancelled", kFastVideo, "tap */btnContinue\nwait 1.6\n" + cancel + leave, "Garage", 1},
        {"get, reward then close", kFastVideo, "tap */btnContinue\n" + get + "frames 20\n" + close + leave, "Garage",
         2},
        {"get, the video closes without a reward notice", FastVideo("close_only"),
         "tap */btnContinue\n" + get + "frames 20\n" + close + leave, "Garage", 2},
        {"get, two reward notices", FastVideo("reward_twice"),
         "tap */btnContinue\n" + get + "frames 20\n" + close + leave, "Garage", 2},
        {"get, the reward notice after the close", FastVideo("reward_after_close"),
         "tap */btnContinue\n" + get + "frames 20\n" + close + leave, "Garage", 2},
        {"get twice while it plays", kFastVideo, "tap */btnContinue\n" + get + get + "frames 20\n" + close + leave,
         "Garage", 2},
        {"get, cancel while it plays, then its notice", kLongVideo,
         "tap */btnContinue\n" + get + "wait 1.6\n" + cancel + close + leave, "Garage", 1},
        {"get, skipped early", kLongVideo, "tap */btnContinue\n" + get + "wait 1.2\n" + close + leave, "Garage", 2},
        {"free nitro first, then the offer cancelled", kFastVideo,
         "tap */btnGetFreeCoins\nframes 20\n" + close + "tap */btnContinue\nwait 1.6\n" + cancel + leave, "Garage", 1,
         5 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new profile the coins of the previous case would be counted in this one.
        Fresh(c.sdk);
        auto r = Play(kWin, Start(c.sdk) + kToPrizes + c.steps + "prefs STR_COINS\n");
        ASSERT_EQ(r.code, 0) << r.output;
        const int total = Total(r);
        // A total of 0 would make one share and two shares look the same, and -1 means the prize
        // block was not printed.
        ASSERT_GT(total, 0) << r.output;
        // The newlines make this a whole-line match; a bare "2" would be found in almost any
        // output.
        EXPECT_TRUE(Has(r, "\n" + c.scene + "\n")) << r.output;
        EXPECT_EQ(Coins(), kStartCoins + c.times * total) << r.output;
        EXPECT_EQ(StoredInt("STR_NOS", 5), c.nos);
        // A later start of the game pays nothing more.
        auto again = Play("", "frames 5\nprefs STR_COINS\n");
        ASSERT_EQ(again.code, 0) << again.output;
        EXPECT_EQ(Coins(), kStartCoins + c.times * total);
    }
}

TEST_F(RaceScreensE2E, ALostRacePaysNothingByAnyWayOut) {
    // Both ways out are tried with and without a video ready, since a ready video is what could
    // bring up an offer.
    for (const char* sdk : {kNoVideo, kFastVideo}) {
        for (const char* way : {"btnContinue", "btnRunAgain"}) {
            SCOPED_TRACE(std::string(way) + (sdk == kNoVideo ? ", no video" : ", a video ready"));
            Fresh(sdk);
            // The race line is printed before Next is tapped, while the result is on show; the
            // star check below reads it.
            auto r = Play(kLoss, Start(sdk) +
                                     "await */imgWinOrLose 400\nrace\nawait */btnNext 5\n"
                                     "tap */btnNext\nawait */btnContinue 5\nprint */txtFirstPass\nprint */NoReward\n"
                                     "tap */" +
                                     std::string(way) + "\nframes 5\nscene\n");
            ASSERT_EQ(r.code, 0) << r.output;
            // Confirms that this level and seed still lose. If the autopilot came to win, the
            // checks below would no longer be about a lost race.
            ASSERT_TRUE(Has(r, "star=0")) << r.output;
            EXPECT_TRUE(Has(r, "text=\"失败\"") || Has(r, "text=\"Fail\"")) << r.output;  // in the run's language
            const std::string landed = std::string(way) == "btnContinue" ? "Garage" : kLossScene;
            EXPECT_TRUE(Has(r, std::string("\n").append(landed).append("\n"))) << r.output;
            // The script does not name the panel, so a mention could come only from the game's own
            // output.
            EXPECT_FALSE(Has(r, "RewardPanel(Clone)")) << r.output;
            EXPECT_EQ(Coins(), kStartCoins);
        }
    }
}

TEST_F(RaceScreensE2E, PauseFreezesTheRaceAndResumesAfterARealTimeCountdown) {
    // The intro starts the race about 10.5 s in.
    auto r = Play(kWin, "frames 1\nwait 14\nracescreen pause\nrace\nframes 45\nrace\nprint " + kPause +
                            "imgPause\n"
                            "tap */btnResume\nprint " +
                            kPause +
                            "imgPause\nframes 30\nracescreen state\nrace\n"
                            "frames 30\nracescreen state\nframes 20\nrace\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto times = RaceTimes(r.output);
    // The script prints four race lines: at the pause, 45 frames later, 30 frames into the
    // countdown, and 50 frames after that. The count is checked first because the lines are then
    // read by index.
    ASSERT_EQ(times.size(), 4u) << r.output;
    EXPECT_EQ(times[0], times[1]) << "a second of paused frames moves no race time";
    EXPECT_EQ(times[1], times[2]) << "nor does the countdown";
    EXPECT_GT(std::stof(times[3]), std::stof(times[2])) << r.output;
    EXPECT_TRUE(Has(r, "active=1\nactive=0\n")) << r.output;    // the page closes as the countdown starts
    EXPECT_TRUE(Has(r, "timescale=0 counting=1")) << r.output;  // two thirds of a second in
    EXPECT_TRUE(Has(r, "timescale=1 counting=0")) << r.output;  // past the "1"
}

TEST_F(RaceScreensE2E, AVolumeDraggedOnThePausePageIsSavedOnlyOnResume) {
    auto r = Play(kWin,
                  "frames 1\nwait 1\nracescreen pause\nframes 2\ndown */soundSlider\nup */soundSlider\n"
                  "print */soundSlider\nprefs STR_SOUND_VOLUME\ntap */btnResume\nprefs STR_SOUND_VOLUME\n");
    ASSERT_EQ(r.code, 0) << r.output;
    // One needle covers three adjacent outputs, which fixes their order: the slider already shows
    // 0.5, the key is still absent while the page is open, and the value is stored after Resume.
    EXPECT_TRUE(Has(r, "fill=0.5 interactable=1\n<absent>\n0.5\n")) << r.output;
}

TEST_F(RaceScreensE2E, RestartAndLeaveResetTheTimeScaleAndLoadTheirScenes) {
    auto restart = Play(kWin,
                        "frames 1\nwait 4\nracescreen pause\ntap */btnRestart\nframes 3\nscene\n"
                        "racescreen state\nrace\n");
    ASSERT_EQ(restart.code, 0) << restart.output;
    EXPECT_TRUE(Has(restart, "CorvaneLoadSceneReady:2")) << restart.output;
    EXPECT_TRUE(Has(restart, "CorvaneLoadSceneEnter:2")) << restart.output;
    // The scene line is directly followed by the state line, so this shows the time scale back at
    // 1 in the newly loaded scene. A scale left at 0 by the pause would freeze it.
    EXPECT_TRUE(Has(restart, "\n2\ntimescale=1")) << restart.output;
    const auto times = RaceTimes(restart.output);
    ASSERT_EQ(times.size(), 1u) << restart.output;
    EXPECT_LT(std::stof(times[0]), 1.f) << "a new race from its start";

    auto leave = Play(kWin, "frames 1\nwait 4\nracescreen pause\ntap */btnMenu\nframes 3\nscene\nracescreen state\n");
    ASSERT_EQ(leave.code, 0) << leave.output;
    EXPECT_TRUE(Has(leave, "\nGarage\ntimescale=1")) << leave.output;
    // The profile is shared by both runs, so this covers the restart as well as the leave: neither
    // pays for an unfinished race.
    EXPECT_EQ(Coins(), kStartCoins);
}

TEST_F(RaceScreensE2E, FreeNitroOffersNeedAVideoAndTheOutOfNitroPageStaysOpen) {
    // Runs under the no-video settings from SetUp, so the pause page must hide its free nitro
    // button.
    auto none = Play(kWin, "frames 1\nwait 2\nracescreen pause\nprint " + kPause + "imgPause/Actions/btnGetFreeNosP\n");
    ASSERT_EQ(none.code, 0) << none.output;
    EXPECT_TRUE(Has(none, "active=0")) << none.output;

    // Switches to a video that loads at once and also clears what the first run stored.
    Fresh(kFastVideo);
    // The out-of-nitro page is printed before the video and again after it closes. The HUD label
    // and the stored key are read before Resume is tapped, so the gift must arrive while that page
    // is still open.
    auto r = Play(kWin, "frames 1\nads has\nads settle\nwait 2\nracescreen nonos\nprint " + kPause +
                            "imgNos\n"
                            "tap */btnGetFreeNos\nframes 20\ntap AdVideo/btnClose\nads settle\nprint " +
                            kPause +
                            "imgNos\n"
                            "print RaceKit/RaceHUD/GameView/Root/btnFullG/txtNos\nprefs STR_NOS\n"
                            "tap */btnNosResume\nframes 60\nracescreen pause\nprint */btnGetFreeNosP\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "active=1\n")) << r.output;
    EXPECT_TRUE(Has(r, "text=\"8\"")) << "the HUD's stock, as a bare number: " << r.output;
    EXPECT_TRUE(Has(r, "\n8\n")) << r.output;
    // The default of -1 proves the new stock was written: 5 at the start plus 3 from the video.
    EXPECT_EQ(StoredInt("STR_NOS", -1), 5 + 3);
    EXPECT_TRUE(Has(r, "active=1 interactable=1\n")) << "a video is ready: the pause page offers one" << r.output;
}

}  // namespace
