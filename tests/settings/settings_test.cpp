/*
 * Checks that the game's settings are read, stored and passed on to sound, texts, renderer and the
 * settings screen. Some tests use a bare Set against the preferences; others call Boot and work
 * through the settings object, whose setters also reach the running managers. Creating another Set
 * reads the preferences again and so plays the part of the next run. The screen tests build a
 * SetView by hand and operate it through its button and slider events. The last test starts and
 * shuts down a real GameContext instead.
 */
#include <filesystem>

#include "audio/sound_fixture.h"
#include "core/game_context.h"
#include "core/game_env.h"
#include "platform/core/device.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "settings/set_view.h"
#include "ui/text_luanger_manager.h"

namespace apex::test {
namespace {

// Adds to the sound fixture a system language that tests may change freely. It is process-wide, so
// it is saved after the base set-up and put back before the base tear-down, even when a test has
// failed.
class SettingsTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        oldLanguage = Device::systemLanguage();
    }
    void TearDown() override {
        Device::SetSystemLanguage(oldLanguage);
        SoundFixture::TearDown();
    }
    std::string oldLanguage;
};

// Plain "Chinese" maps to English; only the Simplified and Traditional names give Chinese. Names
// without a language of their own here, such as Dutch, also end at Chinese.
TEST(SetDefaults, LanguageFollowsTheSystemLanguage) {
    struct Case {
        const char* system;
        LanguageType expected;
    } cases[] = {
        {"Arabic", LanguageType::Arabic},
        {"Chinese", LanguageType::English},
        {"English", LanguageType::English},
        {"French", LanguageType::French},
        {"German", LanguageType::German},
        {"Japanese", LanguageType::Japanese},
        {"Korean", LanguageType::Korean},
        {"Portuguese", LanguageType::Portuguese},
        {"Russian", LanguageType::Russian},
        {"Spanish", LanguageType::Spainish},
        {"ChineseSimplified", LanguageType::Chinese},
        {"ChineseTraditional", LanguageType::Chinese},
        {"Dutch", LanguageType::Chinese},
        {"Unknown", LanguageType::Chinese},
        {"", LanguageType::Chinese},
    };
    for (const auto& c : cases) EXPECT_EQ(Set::DefaultLanguage(c.system), c.expected) << c.system;
}

TEST_F(SettingsTest, FreshInstallationReadsDefaultsAndWritesNothing) {
    struct Case {
        const char* system;
        LanguageType expected;
    } cases[] = {
        {"German", LanguageType::German}, {"Chinese", LanguageType::English}, {"Dutch", LanguageType::Chinese}};
    for (const auto& c : cases) {
        Device::SetSystemLanguage(c.system);
        // A new Set for each case, made after the system language is changed, so no value is
        // carried over from the case before.
        Set s;
        EXPECT_EQ(s.Language(), c.expected) << c.system;
        EXPECT_FALSE(s.Mute());
        EXPECT_TRUE(s.Blur());
        EXPECT_EQ(s.ControlType(), 0);
        EXPECT_EQ(s.CameraPoint(), 0);
        EXPECT_FLOAT_EQ(s.MusicVolume(), 0.5f);
        EXPECT_FLOAT_EQ(s.SoundVolume(), 1.0f);
        // Reading a default must not store it. If the first case saved German, the stored value
        // would win and the second case could not see English.
        for (const char* key :
             {"Mute", "STR_BLUR", "STR_CONTROL", "STR_CAMERA", "STR_LANGUAGE", "STR_MUSIC_VOLUME", "STR_SOUND_VOLUME"})
            EXPECT_FALSE(Prefs().HasKey(key)) << key;
    }
    // Once a language is stored it wins over the system's.
    Device::SetSystemLanguage("German");
    // One temporary writes and another reads, so the value has to travel through the preferences.
    Set().Language(LanguageType::Chinese);
    EXPECT_EQ(Set().Language(), LanguageType::Chinese);
}

TEST_F(SettingsTest, EverySetterStoresAtOnce) {
    Set s;
    s.Mute(true);
    s.Blur(false);
    s.ControlType(1);
    s.CameraPoint(1);
    s.MusicVolume(0.25f);
    s.SoundVolume(0.75f);
    // The two switches are stored as the words "true" and "false", control and camera as integers.
    // Existing preference files depend on these forms.
    EXPECT_EQ(Prefs().GetString("Mute"), "true");
    EXPECT_EQ(Prefs().GetString("STR_BLUR"), "false");
    EXPECT_EQ(Prefs().GetInt("STR_CONTROL"), 1);
    EXPECT_EQ(Prefs().GetInt("STR_CAMERA"), 1);
    Set again;
    EXPECT_TRUE(again.Mute());
    EXPECT_FALSE(again.Blur());
    EXPECT_FLOAT_EQ(again.MusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(again.SoundVolume(), 0.75f);
}

TEST_F(SettingsTest, WrongStoredValuesAreReportedAndLeftInTheFile) {
    // The two bad values are treated differently: 42 is no language and gives way to the system's
    // French, while a volume of 3 is cut to 1 and not replaced by the default of 0.5.
    Prefs().SetInt("STR_LANGUAGE", 42);
    Prefs().SetFloat("STR_MUSIC_VOLUME", 3.f);
    Device::SetSystemLanguage("French");
    Set s;
    EXPECT_EQ(s.Language(), LanguageType::French);
    EXPECT_FLOAT_EQ(s.MusicVolume(), 1.f);
    EXPECT_TRUE(Log::Contains("STR_LANGUAGE"));
    EXPECT_TRUE(Log::Contains("STR_MUSIC_VOLUME"));
    EXPECT_EQ(Prefs().GetInt("STR_LANGUAGE"), 42);
}

TEST_F(SettingsTest, GraphicsQualityIsStoredAndReachesTheRenderer) {
    EXPECT_EQ(Set().GraphicsQuality(), Set::kGraphicsAuto) << "a fresh installation chooses automatically";
    Boot();
    Renderer::SetQuality(RenderQuality::High);
    // Nothing is stored yet, so applying must switch the renderer to automatic even though a fixed
    // quality was just set.
    settings->ApplyGraphicsQuality();
    EXPECT_TRUE(Renderer::autoQuality());
    settings->GraphicsQuality(1);
    EXPECT_EQ(Prefs().GetInt("STR_GRAPHICS_QUALITY"), 1);
    EXPECT_EQ(Renderer::quality(), RenderQuality::Medium);
    // A fixed choice has to turn automatic off, or the renderer could move away from the chosen
    // quality.
    EXPECT_FALSE(Renderer::autoQuality());
    EXPECT_EQ(Set().GraphicsQuality(), 1) << "kept for the next run";
    settings->GraphicsQuality(Set::kGraphicsAuto);
    EXPECT_TRUE(Renderer::autoQuality());
    // Written straight to the preferences, past the setter, to stand for a damaged file. Only the
    // reading side can catch it.
    Prefs().SetInt("STR_GRAPHICS_QUALITY", 9);
    EXPECT_EQ(Set().GraphicsQuality(), Set::kGraphicsAuto);
    EXPECT_TRUE(Log::Contains("\"STR_GRAPHICS_QUALITY\" holds 9, not a graphics quality; using auto"));
    EXPECT_EQ(Prefs().GetInt("STR_GRAPHICS_QUALITY"), 9) << "left in the file";
    // The renderer's quality is shared by the whole process, so the test leaves it at High.
    Renderer::SetQuality(RenderQuality::High);
}

TEST_F(SettingsTest, VolumeWritesReachTheChannels) {
    Boot();
    settings->MusicVolume(0.2f);
    EXPECT_FLOAT_EQ(Music().volume(), 0.2f);
    settings->SoundVolume(0.4f);
    // One sound volume drives two channels, buttons and race effects; music has its own.
    EXPECT_FLOAT_EQ(Btn().volume(), 0.4f);
    EXPECT_FLOAT_EQ(Snd().volume(), 0.4f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("STR_SOUND_VOLUME"), 0.4f);
    settings->SoundMute(true);
    EXPECT_EQ(Prefs().GetString("Mute"), "true");
    for (auto& r : sm->audioList) EXPECT_TRUE(r->mute());
    settings->SoundMute(false);
    for (auto& r : sm->audioList) EXPECT_FALSE(r->mute());
}

TEST_F(SettingsTest, LanguageWriteStoresAndSwitchesTheTexts) {
    Boot();
    settings->Language(LanguageType::Korean);
    // The language is stored as its enum number. Renumbering LanguageType would make saved files
    // read as another language.
    EXPECT_EQ(Prefs().GetInt("STR_LANGUAGE"), 9);
    EXPECT_EQ(TextLuangerManager::language(), LanguageType::Korean);
    EXPECT_EQ(settings->Language(), LanguageType::Korean);
    // CameraType writes the same key that Set::CameraPoint uses.
    settings->CameraType(1);
    settings->Blur(false);
    EXPECT_EQ(Prefs().GetInt("STR_CAMERA"), 1);
    EXPECT_EQ(Prefs().GetString("STR_BLUR"), "false");
}

// The settings screen with its buttons, sliders and markers.
class SetViewTest : public SettingsTest {
protected:
    // Builds the screen in code, already hidden, so a test starts by calling ShowSeting. Boot
    // comes first because the view works with the booted settings and sound channels.
    void Build() {
        Boot();
        auto* root = GameObject::Create("SetView");
        // The root stays inactive until the fields below are filled, so the view does not become
        // active with widgets unassigned.
        root->SetActive(false);
        view = root->AddComponent<SetView>();
        auto* panel = GameObject::Create("Root", root);
        view->UIRoot = panel;
        auto button = [&](const char* name, float x) {
            auto* g = GameObject::Create(name, panel);
            // Every button gets its own x, which lets a test tell from a marker's position alone
            // which button it lies on.
            g->transform()->SetLocalPosition({x, 0, 0});
            return g->AddComponent<Button>();
        };
        view->btnClose = button("btnClose", 900);
        view->btnGray = button("btnGray", 100);
        view->btnArrow = button("btnArrow", 200);
        view->btnInCar = button("btnInCar", 300);
        view->btnOutCar = button("btnOutCar", 400);
        view->musicSlider = GameObject::Create("musicSlider", panel)->AddComponent<Slider>();
        view->soundSlider = GameObject::Create("soundSlider", panel)->AddComponent<Slider>();
        view->imgNoSet0 = GameObject::Create("imgNoSet0", panel);
        view->imgNoSet1 = GameObject::Create("imgNoSet1", panel);
        // Gives x of 500, 600, 700 and 800. Button 0 is the automatic choice.
        for (int i = 0; i < 4; ++i) view->btnQualities.emplace_back(button("btnQuality", 500 + 100 * i));
        view->imgNoSet2 = GameObject::Create("imgNoSet2", panel);
        root->SetActive(true);
        view->Hide();
    }
    // Reads the world position, while the buttons were placed by local position. The two agree as
    // long as root and panel are not moved.
    float MarkerX(const Ref<GameObject>& m) { return m->transform()->position().x; }
    SetView* view = nullptr;
};

TEST_F(SetViewTest, SlidersAreLiveButStoredOnlyOnClose) {
    Build();
    view->ShowSeting();
    EXPECT_FLOAT_EQ(view->musicSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(view->soundSlider->value(), 1.0f);
    // Moving a slider is enough to change the music and button channels. The preferences and the
    // race effects follow when the screen closes.
    view->musicSlider->SetValue(0.2f);
    view->soundSlider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Music().volume(), 0.2f);
    EXPECT_FLOAT_EQ(Btn().volume(), 0.4f);
    EXPECT_FLOAT_EQ(Snd().volume(), 1.0f);  // race effects wait for the close
    EXPECT_FALSE(Prefs().HasKey("STR_MUSIC_VOLUME"));
    EXPECT_FALSE(Prefs().HasKey("STR_SOUND_VOLUME"));

    bool cameraResumed = false;
    SetView::resumeGarageCamera = [&] { cameraResumed = true; };
    view->btnClose->onClick.Invoke();
    // The callback is static and holds a reference to a local variable, so it must be cleared
    // before the test returns.
    SetView::resumeGarageCamera = nullptr;
    EXPECT_TRUE(cameraResumed);
    EXPECT_FALSE(view->UIRoot->activeSelf());
    EXPECT_FLOAT_EQ(Prefs().GetFloat("STR_MUSIC_VOLUME"), 0.2f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("STR_SOUND_VOLUME"), 0.4f);
    EXPECT_FLOAT_EQ(Snd().volume(), 0.4f);
    view->ShowSeting();
    EXPECT_FLOAT_EQ(view->musicSlider->value(), 0.2f);
}

TEST_F(SetViewTest, ChoicesStoreAtOnceAndTheMarkerCoversTheOtherOption) {
    Build();
    view->ShowSeting();
    // Stored 0 (tilt, in-car button view): the markers lie on the arrow and outside buttons.
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet0), 200);
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet1), 400);
    // Empties the record so that the list checked below holds exactly the two clicks that follow.
    UISound::ClearPlayed();
    view->btnArrow->onClick.Invoke();
    EXPECT_EQ(Prefs().GetInt("STR_CONTROL"), 1);
    // The marker covers the option not chosen: with the arrow button at 200 picked, it moves to
    // the other one at 100.
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet0), 100);
    view->btnOutCar->onClick.Invoke();
    EXPECT_EQ(Prefs().GetInt("STR_CAMERA"), 1);
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet1), 300);
    EXPECT_EQ(UISound::played(), (std::vector<std::string>{"confirm", "confirm"}));
    EXPECT_EQ(ClipOf(Btn()), "confirm");
    // A value no button offers leaves the marker where it is.
    settings->ControlType(7);
    view->ShowSeting();
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet0), 100);
}

TEST_F(SetViewTest, GraphicsQualityButtonsStoreAndReachTheRendererAtOnce) {
    Build();
    view->ShowSeting();
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet2), 500) << "a fresh installation chooses automatically";
    // The stored number is the button index minus one: button 3 stores 2 and gives High, button 1
    // stores 0 and gives Low. Unlike the other two markers, this one lies on the chosen button, so
    // button 3 puts it at 800.
    struct Case {
        int button;
        int32_t stored;
        RenderQuality quality;
    } cases[] = {{3, 2, RenderQuality::High}, {1, 0, RenderQuality::Low}, {2, 1, RenderQuality::Medium}};
    for (const Case& c : cases) {
        view->btnQualities[c.button]->onClick.Invoke();
        EXPECT_EQ(Prefs().GetInt("STR_GRAPHICS_QUALITY"), c.stored);
        EXPECT_FALSE(Renderer::autoQuality());
        EXPECT_EQ(Renderer::quality(), c.quality);
        EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet2), 500 + 100 * c.button);
    }
    view->btnClose->onClick.Invoke();
    view->ShowSeting();
    // The last case pressed was button 2, hence 500 + 200.
    EXPECT_FLOAT_EQ(MarkerX(view->imgNoSet2), 700) << "reopened on the stored choice";
    view->btnQualities[0]->onClick.Invoke();
    EXPECT_EQ(Prefs().GetInt("STR_GRAPHICS_QUALITY"), -1);
    EXPECT_TRUE(Renderer::autoQuality());
}

// The managers join the real boot of the game context in their places.
TEST(SettingsBoot, ContextBootCreatesSettingsCacheAndSoundPlayer) {
    test::Env env;
    // Links the real audio folder into the test's own directory, so the sound player finds its
    // clips there.
    std::filesystem::create_directory_symlink(std::string(APEX_SOURCE_DIR) + "/assets/audio", env.dir() + "/audio");
    Audio::UseSilent();
    // Both values must be stored before the context is activated, because the managers take them
    // up during boot.
    PlatformPrefs::Instance().SetFloat("STR_SOUND_VOLUME", 0.3f);
    PlatformPrefs::Instance().SetInt("STR_GRAPHICS_QUALITY", 0);
    SceneManager::Activate(std::make_unique<Scene>("Boot"));
    auto* g = GameObject::Create("GameContext");
    // Kept inactive until the car templates are in place; activating it is what starts the boot.
    g->SetActive(false);
    auto* ctx = g->AddComponent<GameContext>();
    for (int i = 0; i < 3; ++i) {
        auto* car = GameObject::Create("car" + std::to_string(i), g);
        car->SetActive(false);
        ctx->carTemplates.emplace_back(car);
    }
    g->SetActive(true);
    // These are assertions because the lines below use the sound manager's pointer, and a null one
    // would crash the test program.
    ASSERT_NE(SetManager::Instance, nullptr);
    ASSERT_NE(ResManager::Instance, nullptr);
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_EQ(SoundManager::Instance->gameObject(), g);
    EXPECT_TRUE(SoundManager::Instance->isBGMPlaying());
    EXPECT_FLOAT_EQ(SoundManager::Instance->btnAudioSource->volume(), 0.3f);
    EXPECT_EQ(SoundManager::Instance->audioList.size(), 3u);
    EXPECT_EQ(Renderer::quality(), RenderQuality::Low) << "the stored graphics quality applied at boot";
    Renderer::SetQuality(RenderQuality::High);
    // Shutdown must reset the static instances, or later tests would find managers left over from
    // this one.
    GameContext::ShutdownManagers();
    EXPECT_EQ(SetManager::Instance, nullptr);
    EXPECT_EQ(ResManager::Instance, nullptr);
}

}  // namespace
}  // namespace apex::test
