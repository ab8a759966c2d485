// Small builders for UI tests: canvases, rects placed in reference pixels, buttons with labels,
// and a component that records the pointer notifications it gets.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/PointerEvents.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace uitest {

inline Canvas* MakeCanvas(Runtime& rt, const std::string& name, int order = 0) {
  GameObject* go = rt.scene().CreateGameObject(name);
  Canvas* c = go->AddComponent<Canvas>();
  c->SetSortingOrder(order);
  return c;
}

/// An object under `parent` covering `r` (x, y, w, h in the parent's units from its bottom-left).
inline GameObject* MakeRect(Runtime& rt, Transform& parent, const std::string& name, Rect r) {
  GameObject* go = rt.scene().CreateGameObject(name, &parent);
  RectTransform* rt2 = go->AddComponent<RectTransform>();
  rt2->anchorMin = rt2->anchorMax = {0, 0};
  rt2->pivot = {0, 0};
  rt2->anchoredPosition = {r.x, r.y};
  rt2->sizeDelta = {r.w, r.h};
  return go;
}

inline Image* MakeImage(Runtime& rt, Transform& parent, const std::string& name, Rect r,
                        Color c = Color::White()) {
  Image* img = MakeRect(rt, parent, name, r)->AddComponent<Image>();
  img->color = c;
  return img;
}

/// A button with an image and, when `label` is not empty, a child Text filling it.
inline Button* MakeButton(Runtime& rt, Transform& parent, const std::string& name, Rect r,
                          const std::string& label = "") {
  GameObject* go = MakeRect(rt, parent, name, r);
  go->AddComponent<Image>();
  Button* b = go->AddComponent<Button>();
  if (!label.empty()) {
    GameObject* t = rt.scene().CreateGameObject(name + "Label", &go->transform());
    t->AddComponent<RectTransform>()->Stretch();
    t->AddComponent<Text>()->text = label;
  }
  return b;
}

/// Counts the clicks of a button.
struct ClickCounter {
  int count = 0;
  void Attach(Button& b) {
    b.onClick.AddListener([this] { ++count; }, this);
  }
};

/// Records every pointer notification it receives, as "down 10,20" lines.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IDragHandler,
                     public IPointerUpHandler {
  COMPONENT(PointerProbe)

 public:
  std::vector<std::string> log;
  std::vector<PointerEventData> data;
  void OnPointerDown(PointerEventData& d) override { Record("down", d); }
  void OnDrag(PointerEventData& d) override { Record("drag", d); }
  void OnPointerUp(PointerEventData& d) override { Record("up", d); }

 private:
  void Record(const char* what, const PointerEventData& d) {
    log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(d.position.x)) + "," +
                  std::to_string(static_cast<int>(d.position.y)));
    data.push_back(d);
  }
};

}  // namespace uitest
