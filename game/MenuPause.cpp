/*
 * Connects the pause buttons to the game's Resume and QuitRun and to the settings panel. Resume
 * and Quit leave closing the panel to the game, and Settings opens above it without closing it.
 */
#include "game/MenuPause.h"

#include "game/Game.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(MenuPause, 0);

void MenuPause::Describe(Fields& f) {
  f.Required("bResume", bResume);
  f.Required("bSettings", bSettings);
  f.Required("bQuit", bQuit);
}

void MenuPause::OnCreate() {
  UIElement::OnCreate();
  if (bResume) bResume->onClick.AddListener(this, &MenuPause::OnResume);
  if (bSettings) bSettings->onClick.AddListener(this, &MenuPause::OnSettings);
  if (bQuit) bQuit->onClick.AddListener(this, &MenuPause::OnQuit);
  // Comes after the wiring, so the buttons already answer when the panel is first displayed.
  gameObject().SetActive(false);
}

void MenuPause::Display() {
  UIElement::Display();
  // Without a current event system the panel still opens, with no button focused.
  if (EventSystem* events = EventSystem::current()) events->SetFocusedButton(bResume.Get());
}

void MenuPause::OnResume() {
  if (Game* g = game()) g->Resume();
}

void MenuPause::OnSettings() {
  VTManager* hub = vtManager();
  if (hub && hub->settingManager) hub->settingManager->Show();
}

void MenuPause::OnQuit() {
  if (Game* g = game()) g->QuitRun();
}
