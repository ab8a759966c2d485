// UI components load from templates: every described field, enum names, and references inside
// the template re-pointed to the instance.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiTestKit.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Slider.h"

namespace {

// References are written as paths from the object that holds the component: "Background" is looked
// up below bPlay, "Fill Area/Fill" below sXp. The numbers are picked so that the test can tell
// loaded values from computed ones; Fill, for example, names no anchors, so what the test reads
// there comes from the slider.
const char* PREFAB = R"({
  "name": "Menu",
  "components": [ { "type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 3 } ],
  "children": [
    { "name": "bPlay",
      "components": [
        { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
          "pivot": [0.5, 0], "anchoredPosition": [0, 100], "sizeDelta": [400, 200] },
        { "type": "Button", "targetGraphic": "Background", "interactable": true,
          "pressedColor": [0.5, 0.5, 0.5, 1] } ],
      "children": [
        { "name": "Background",
          "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                            "sizeDelta": [0, 0] },
                          { "type": "Image", "color": [0, 0, 1, 1], "fillAmount": 0.5,
                            "fillMethod": "Radial360", "raycastTarget": true } ] },
        { "name": "Label",
          "components": [ { "type": "Text", "text": "Play", "fontSize": 64,
                            "alignment": "Center", "verticalAlignment": "Middle" } ] } ] },
    { "name": "sXp",
      "components": [ { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                        "sizeDelta": [0, 50] },
                      { "type": "Image" },
                      { "type": "Slider", "minValue": 0, "maxValue": 4, "value": 1,
                        "fillRect": "Fill Area/Fill" } ],
      "children": [ { "name": "Fill Area", "children": [ { "name": "Fill",
          "components": [ { "type": "RectTransform" } ] } ] } ] } ]
})";

TEST(UiTemplateTest, WidgetsLoadAndReferencesPointIntoTheInstance) {
  Runtime rt;
  // The second argument names the source of the template; the JSON itself comes from the string
  // above, so no file is read.
  auto prefab = Template::FromJson(nlohmann::json::parse(PREFAB), "Menu.json");
  GameObject* menu = prefab->Instantiate(rt.scene());
  ASSERT_NE(menu, nullptr);

  Canvas* canvas = menu->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder(), 3);
  EXPECT_EQ(canvas->renderMode, CanvasRenderMode::ScreenSpaceOverlay);

  ASSERT_NE(menu->transform().Find("bPlay"), nullptr);
  GameObject* bPlay = &menu->transform().Find("bPlay")->gameObject();
  Button* button = bPlay->GetComponent<Button>();
  Image* background =
      menu->transform().Find("bPlay/Background")->gameObject().GetComponent<Image>();
  // Compares addresses: the button must hold the very Image that belongs to this instance, not
  // merely an equal one.
  EXPECT_EQ(button->targetGraphic.Get(), background);
  EXPECT_EQ(background->fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(background->fillAmount, 0.5f);
  Text* label = menu->transform().Find("bPlay/Label")->gameObject().GetComponent<Text>();
  EXPECT_EQ(label->alignment, TextAlign::Center);
  EXPECT_EQ(label->verticalAlignment, TextVerticalAlign::Middle);
  EXPECT_FLOAT_EQ(label->fontSize, 64);
  // The reference is 1248 wide, so the anchor at 0.5 lies at 624; the pivot at 0.5 moves the left
  // edge back by half of the 400 width, and 624 - 200 = 424.
  EXPECT_EQ(bPlay->GetComponent<RectTransform>()->ScreenRect().x, 424);

  Slider* xp = menu->transform().Find("sXp")->gameObject().GetComponent<Slider>();
  RectTransform* fill =
      menu->transform().Find("sXp/Fill Area/Fill")->gameObject().GetComponent<RectTransform>();
  EXPECT_EQ(xp->fillRect.Get(), fill);
  EXPECT_FLOAT_EQ(xp->value(), 1);
  // The slider writes its share of the range into the fill's right anchor: (1 - 0) / (4 - 0) =
  // 0.25. This shows that the loaded value was applied to the referenced rect and not just stored.
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);

  // The instance works: found by its label, clicked, tinted through the loaded reference.
  EventSystem* es = EventSystem::current();
  EXPECT_EQ(es->FindButton("Play"), button);
  uitest::ClickCounter clicks;
  clicks.Attach(*button);
  // The button covers x 424..824 and y 100..300, measured from the bottom, so this point is its
  // centre.
  es->PointerDown(0, {624, 200});
  // The tint is the pressedColor from the template, and it lands on the child's Image because
  // targetGraphic points there; bPlay has no Image itself.
  EXPECT_EQ(background->tint(), (Color{0.5f, 0.5f, 0.5f, 1}));
  es->PointerUp(0, {624, 200});
  // Releasing over the same button completes the click, which is counted once.
  EXPECT_EQ(clicks.count, 1);
}

}  // namespace
