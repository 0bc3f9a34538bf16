/*
 * Runs the garage scene inside the test process. SetUp puts fresh process-wide state in place
 * (loop, prefabs, asset root, in-memory prefs, a scratch profile) and TearDown clears or restores
 * it, so tests do not leak into each other. Enter loads the scene and steps frames; Restart drops
 * the managers and the loop but keeps prefs and profile, so saved progress carries over. Widgets
 * are found by hierarchy path, and a tap invokes the button's handlers directly, with no touch hit
 * test. Several helpers dereference manager singletons unchecked, so a test calls Enter before
 * using them.
 */
#pragma once
// The shipped garage scene, live in this process over an in-memory profile: enter it with a
// chosen BackPanel, press its widgets as a finger would, restart the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_context.h"
#include "core/player_manager.h"
#include "platform/app/game_loop.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "race/game_mgr.h"
#include "rewards/shop_view.h"
#include "support/desktop_services.h"
#include "support/scratch_dir.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_sound.h"

namespace apex::test {

class GarageScene : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Prefabs::Clear();
        Log::SetStderr(false);
        // Read before SetRoot replaces it, or TearDown would put the test's own root back.
        previousRoot_ = Assets::Root();
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        SceneLoader::Install();
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        Screen::SetSize(1280, 720);
        GameContext::SetTestBuild(false);
        // The list of played clips is process-wide; without this, Played could answer for an
        // earlier test.
        UISound::ClearPlayed();
        profile_ = ScratchDir("apex-garage-").string();
        InstallDesktopServices(profile_);
    }
    void TearDown() override {
        // The managers go first, while the desktop services and the profile directory they were
        // running on still exist.
        GameContext::ShutdownManagers();
        RemoveDesktopServices();
        std::filesystem::remove_all(profile_);
        GameLoop::Reset();
        Prefabs::Clear();
        // A static that would otherwise choose the opening panel of a later scene load.
        GameMgr::bp = BackPanel::Normal;
        Assets::SetRoot(previousRoot_);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        Log::SetStderr(true);
    }

    // Enters the garage scene as a new process would, then lets `frames` frames run.
    void Enter(BackPanel bp = BackPanel::Normal, int frames = 3) {
        // Set before the load so that the entry finds it. With frames at 0 the scene is loaded but
        // not yet stepped, which lets a test count frames itself.
        GameMgr::bp = bp;
        SceneManager::LoadSceneNow("Garage");
        Frames(frames);
    }
    // The same profile, a new process.
    void Restart(BackPanel bp = BackPanel::Normal) {
        GameContext::ShutdownManagers();
        GameLoop::Reset();
        Enter(bp);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) GameLoop::Step(1.f / 45.f);
    }
    // Rounds a part frame up: 0.3 s is 13.5 frames and runs 14, while 2 s runs exactly 90.
    void Wait(float seconds) { Frames(static_cast<int>(seconds * 45.f + 0.999f)); }

    static GameObject* Obj(const std::string& path) {
        // A missing object fails the test but does not stop it, so callers still have to handle
        // null.
        GameObject* g = SceneManager::FindPath(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }
    static bool Shown(const std::string& path) {
        // A missing object counts as not shown and records no failure, unlike Obj.
        GameObject* g = SceneManager::FindPath(path);
        return g && g->activeInHierarchy();
    }
    static std::string TextOf(const std::string& path) {
        GameObject* g = Obj(path);
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    // A finger press: only a shown, interactable button takes it.
    static void Tap(const std::string& path) {
        GameObject* g = Obj(path);
        // A failed ASSERT leaves only Tap; the calling test goes on.
        ASSERT_TRUE(g && g->activeInHierarchy()) << path << " is not shown";
        Button* b = g->GetComponent<Button>();
        ASSERT_TRUE(b && b->interactable) << path << " does not take presses";
        b->onClick.Invoke();
    }
    static bool Played(const std::string& clip) {
        const auto& p = UISound::played();
        return std::find(p.begin(), p.end(), clip) != p.end();
    }
    // Texts of the toasts alive now, oldest first.
    static std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        // Looks only at direct children that are switched on and have a text; no canvas gives an
        // empty list.
        if (GameObject* canvas = SceneManager::FindPath("MessageUI"))
            for (auto& c : canvas->children())
                if (auto* ani = c->GetComponent<MessageAni>(); ani && c->activeSelf() && ani->txt)
                    out.push_back(ani->txt->text);
        return out;
    }
    static bool Toasted(const std::string& text) {
        auto t = Toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // The buy-more popup, if it is up, and its message.
    static bool Asked(const std::string& currency) {
        // Checked first because TextOf records a failure when the popup is missing.
        if (!Shown("MessageUI/MessageWindow/tanchang")) return false;
        return TextOf("MessageUI/MessageWindow/tanchang/txtMessageTanKuang") ==
               TextFormat::Format(
                   TextLuangerManager::GetStringByTag(TextTag::MessageOneParameter_Insufficient_want_to_buy),
                   {currency});
    }
    // The shop is open on `page` (0 diamonds, 1 gifts, 2 coins, 3 nitro).
    static bool ShopOn(int page) {
        return ShopView::Instance && ShopView::Instance->IsShown() && ShopView::Instance->shownPage() == page;
    }
    static std::string Tag(TextTag tag) { return TextLuangerManager::GetStringByTag(tag); }
    static PlayerManager& Player() { return *PlayerManager::Instance; }
    static CarManager& Cars() { return *CarManager::Instance; }
    static MapManager& Maps() { return *MapManager::Instance; }

    static constexpr const char* kMenu = "Canvas/MenuView/Root";
    static constexpr const char* kGarage = "Canvas/CarsView/Root";
    static constexpr const char* kMap = "Canvas/MapView/Root";

private:
    std::string previousRoot_;
    std::string profile_;
};

}  // namespace apex::test
