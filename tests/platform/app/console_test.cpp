#include "platform/app/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/device.h"
#include "platform/core/events.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/prefs/platform_prefs.h"
#include "support/engine_fixture.h"

namespace apex::test {
namespace {

// A minimal press target: counts presses and shows them as its text.
class TestButton : public Component, public IPointerHandler, public IStateReporter {
    APEX_COMPONENT(TestButton)
public:
    bool interactable = true;
    int presses = 0;
    int downs = 0;
    // The scene JSON and the console's get command both reach values through these names: Locked
    // sets interactable to false here, and get reads presses. downs is not listed, so a test reads
    // it straight from the component.
    void Fields(FieldVisitor& v) override {
        v("interactable", interactable);
        v("presses", presses);
    }
    void OnPointerDown(const PointerEventData&) override { ++downs; }
    void OnPointerClick(const PointerEventData&) override { ++presses; }
    bool AcceptsPointer() const override { return interactable; }
    void ReportState(WidgetState& s) const override {
        s.text = "pressed " + std::to_string(presses);
        s.fill = 0.25f;
        s.interactable = interactable;
    }
};

class ConsoleTest : public EngineTest {
protected:
    // The engine fixture comes first. The quit flag and the prefs store are static, so both are
    // renewed here, or one test would pass them on to the next. The scene file has to be written
    // before LoadSceneNow reads it.
    void SetUp() override {
        EngineTest::SetUp();
        Device::ResetQuit();
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        WriteAsset("scenes/Menu.json", R"({"objects":[{"name":"Canvas","children":[
            {"name":"Play","components":[{"type":"TestButton"}],"children":[{"name":"Label"}]},
            {"name":"Locked","components":[{"type":"TestButton","interactable":false}]},
            {"name":"Hidden","active":false,"components":[{"type":"TestButton"}]}]}]})");
        SceneManager::LoadSceneNow("Menu");
    }
    void TearDown() override {
        PlatformPrefs::SetInstance(nullptr);
        Device::ResetQuit();
        EngineTest::TearDown();
    }
    int Run(const std::string& script) {
        std::istringstream in(script);
        // Both streams are members, so they are emptied first and hold only the output of the
        // latest script.
        out.str("");
        err.str("");
        return Console::Run(
            in, "test.txt", [this] { Frames(1); }, out, err);
    }
    std::ostringstream out, err;
};

// Six of the commands print one line each; the comment, the blank line, the taps and the frames
// print none. Two taps make presses 2, and Hidden can be printed although a tap on it is refused.
TEST_F(ConsoleTest, TapPressesAWidgetAndPrintShowsItsState) {
    PlatformPrefs::Instance().SetInt("STR_COINS", 1200);
    EXPECT_EQ(Run("# a comment\n\n"
                  "tap Canvas/Play\n"
                  "tap Canvas/Play/Label\n"  // a press on a child goes to the widget above it
                  "frames 2\n"
                  "print Canvas/Play\n"
                  "print Canvas/Hidden\n"
                  "get Canvas/Play:TestButton.presses\n"
                  "prefs STR_COINS\n"
                  "prefs STR_NOTHING\n"
                  "scene\n"),
              0)
        << err.str();
    EXPECT_EQ(out.str(),
              "active=1 text=\"pressed 2\" fill=0.25 interactable=1\n"
              "active=0 text=\"pressed 0\" fill=0.25 interactable=1\n"
              "2\n"
              "1200\n"
              "<absent>\n"
              "Menu\n");
}

TEST_F(ConsoleTest, DownThenUpIsOnePress) {
    EXPECT_EQ(Run("down Canvas/Play\nup Canvas/Play\n"), 0) << err.str();
    auto* b = SceneManager::FindPath("Canvas/Play")->GetComponent<TestButton>();
    EXPECT_EQ(b->downs, 1);
    EXPECT_EQ(b->presses, 1);
}

struct BadLine {
    const char* name;
    const char* line;
    const char* message;
};
class ConsoleErrors : public ConsoleTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ConsoleErrors, FailWithTheirLineNumberAndStop) {
    // The bad line comes second, after a command that works, so the reported line number must be
    // 2. The tap behind it would raise presses to 1 if the script went on.
    EXPECT_EQ(Run(std::string("frames 1\n") + GetParam().line + "\ntap Canvas/Play\n"), 2);
    EXPECT_EQ(err.str(), std::string("test.txt:2: ") + GetParam().message + "\n");
    EXPECT_EQ(SceneManager::FindPath("Canvas/Play")->GetComponent<TestButton>()->presses, 0) << "the script stopped";
}

// Some rows hold text that looks like a valid value: the usual C parsers read inf and nan as
// numbers, 1e999 is beyond a double, 2147483648 is one more than a 32-bit int holds, and 30
// February has the right digits but is no date.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleErrors,
    ::testing::Values(BadLine{"unknown", "jump 3", "unknown command \"jump\""},
                      BadLine{"frames_word", "frames many", "expected a frame count, got \"many\""},
                      BadLine{"missing_object", "tap Canvas/Nope", "no object at \"Canvas/Nope\""},
                      BadLine{"inactive", "tap Canvas/Hidden", "\"Canvas/Hidden\" is inactive"},
                      BadLine{"not_interactable", "tap Canvas/Locked", "\"Canvas/Locked\" is not interactable"},
                      BadLine{"no_handler", "tap Canvas", "\"Canvas\" has nothing that takes a press"},
                      BadLine{"bad_get", "get Canvas/Play", "usage: get PATH:Component.field"},
                      BadLine{"no_field", "get Canvas/Play:TestButton.colour", "TestButton has no field \"colour\""},
                      BadLine{"key_state", "key Left sideways", "key state must be down or up, got \"sideways\""},
                      BadLine{"key_name", "key Lefty down", "unknown key \"Lefty\""},
                      BadLine{"tilt_range", "tilt 3", "tilt must be between -1 and 1"},
                      BadLine{"clock", "clock 2026-02-30 10:00:00",
                              "expected YYYY-MM-DD HH:MM:SS, got \"2026-02-30 10:00:00\""},
                      BadLine{"wait_paused", "wait x", "expected seconds, got \"x\""},
                      BadLine{"wait_inf", "wait inf", "expected seconds, got \"inf\""},
                      BadLine{"wait_nan", "wait nan", "expected seconds, got \"nan\""},
                      BadLine{"wait_overflow", "wait 1e999", "expected seconds, got \"1e999\""},
                      BadLine{"wait_long", "wait 86400", "a wait is at most 3600 s, got 86400"},
                      BadLine{"tilt_nan", "tilt nan", "expected a tilt between -1 and 1, got \"nan\""},
                      BadLine{"frames_huge", "frames 2147483648", "a frame count is at most 1000000, got 2147483648"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, WaitRunsGameTimeKeysTiltClockAndQuit) {
    // One second of waiting takes 45 frames of 1/45 s. The frame count stays at 45, so the key,
    // tilt, clock and quit commands use no frame of their own and frames 100 is not run.
    EXPECT_EQ(Run("wait 1\nkey Left down\ntilt -0.5\nclock 2026-12-24 23:59:30\nquit\nframes 100\n"), 0) << err.str();
    EXPECT_NEAR(Time::time(), 1.f, 1.f / 45.f);
    EXPECT_TRUE(Device::quitRequested());
    EXPECT_EQ(Time::frameCount(), 45) << "nothing runs after quit";
    Frames(1);
    EXPECT_TRUE(Input::GetKey("Left"));
    EXPECT_FLOAT_EQ(Input::acceleration().x, -0.5f);
    DateTime now = Device::Now();
    EXPECT_EQ(now.day, 24);
    EXPECT_EQ(now.hour, 23);
}

TEST_F(ConsoleTest, WaitRefusesWhenGameTimeIsStopped) {
    // wait counts scaled time, which stands still at scale 0, so the wait could never end and is
    // refused with code 2.
    Time::SetTimeScale(0);
    EXPECT_EQ(Run("wait 1\n"), 2);
    EXPECT_EQ(err.str(), "test.txt:1: game time is stopped (time scale 0)\n");
}

}  // namespace
}  // namespace apex::test
