// UiSounds: the interface's sound — every button press plays the click cue. The press's single
// feedback point is the event system's button-click event.
#pragma once

#include "foundation/SoundCue.h"
#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class Button;

class UiSounds : public BaseManager {
  COMPONENT(UiSounds)

 public:
  /// Played at every button press.
  SoundCue click;

  void Describe(Fields& f) override { f.Required("click", click); }
  /// Listens to every button of the runtime.
  void OnStart() override;

 private:
  void OnClick(Button& button);
};
