/*
 * Builds scenes from JSON text held in the tests and checks what the loader makes of UI
 * components. One test reads a good menu, then looks up its objects by path and compares widget
 * fields with the JSON. The other feeds in one bad field at a time and checks that the error leads
 * the scene's author to the spot.
 */
#include <gtest/gtest.h>

#include "platform/scene_io/scene_io.h"
#include "platform/ui/sprite.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {

class SceneWidgets : public test::UiFixture {};

TEST_F(SceneWidgets, WidgetsLoadFromSceneFilesWithSpritesByName) {
    SceneManager::Activate(SceneLoader::BuildFromText("menu.json", R"({
      "name": "Menu",
      "objects": [
        { "name": "Canvas", "components": [ { "type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 3 } ],
          "children": [
            { "name": "btnPlay", "position": [100, -50, 0], "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [300, 120] },
                { "type": "Image", "sprite": "button", "color": [0.2, 0.6, 1, 1], "imageType": 2, "fillAmount": 0.5 },
                { "type": "Button", "interactable": false, "disabledColor": [0.5, 0.5, 0.5, 0.5] } ],
              "children": [
                { "name": "Label", "components": [
                    { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                    { "type": "Text", "text": "开始", "fontSize": 48, "alignment": 4, "raycastTarget": false } ] } ] } ] } ]
    })",
                                                      "Menu"));
    GameObject* btn = SceneManager::FindPath("Canvas/btnPlay");
    ASSERT_TRUE(btn);
    auto* img = btn->GetComponent<Image>();
    // Passes only if loading the name again gives a sprite equal to the one the scene got.
    EXPECT_EQ(img->sprite, Sprites::Load("button"));
    // Enums are written as numbers in a scene: 2 is Filled here and alignment 4 is MiddleCenter
    // below, so renumbering either would change what such scenes mean.
    EXPECT_EQ(img->type, ImageType::Filled);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.5f);
    auto* b = btn->GetComponent<Button>();
    EXPECT_FALSE(b->interactable);
    EXPECT_EQ(b->targetGraphic.get(), img);  // defaults to the image beside it
    auto* label = SceneManager::FindPath("Canvas/btnPlay/Label")->GetComponent<Text>();
    EXPECT_EQ(label->text, "开始");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    // Bottom-left anchor: the button's centre is 100 units right of and 50 below the corner.
    EXPECT_NEAR(btn->GetComponent<RectTransform>()->Layout().ToScreen({0, 0}).x, 100, 1e-3);
    EXPECT_EQ(SceneManager::FindPath("Canvas")->GetComponent<Canvas>()->sortingOrder, 3);
}

TEST_F(SceneWidgets, BadWidgetFieldsNameTheObjectAndField) {
    struct Case {
        const char* component;
        const char* fragment;
    };
    // A missing sprite file, a value of the wrong kind for a sprite, and one of the wrong kind for
    // a number.
    for (Case c : {Case{R"({ "type": "Image", "sprite": "nope" })", "sprites/nope.png"},
                   Case{R"({ "type": "Image", "sprite": 3 })", "expected a sprite name"},
                   Case{R"({ "type": "Text", "fontSize": "big" })", "fontSize"}}) {
        // Only the spliced component is at fault; the Canvas parent is there so the message has a
        // path of two names to report.
        const std::string scene = std::string(R"({ "name": "Bad", "objects": [ { "name": "Canvas", "children": [
            { "name": "Widget", "components": [ )") +
                                  c.component + "] } ] } ] }";
        try {
            SceneLoader::BuildFromText("bad.json", scene, "Bad");
            // Not a fatal failure, so the remaining cases still run.
            ADD_FAILURE() << c.component;
        } catch (const DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
            EXPECT_NE(what.find("Canvas/Widget"), std::string::npos) << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace apex
