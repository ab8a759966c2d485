/*
 * Subscribes to button clicks at start; without a current event system then, nothing is
 * subscribed.
 */
#include "services/UiSounds.h"

#include "runtime/ui/EventSystem.h"

REGISTER_COMPONENT(UiSounds, -10);

void UiSounds::OnStart() {
  if (EventSystem* es = EventSystem::current())
    es->onButtonClick.AddListener(this, &UiSounds::OnClick);
}

void UiSounds::OnClick(Button&) {
  click.Play();
}
