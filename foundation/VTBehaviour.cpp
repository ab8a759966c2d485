#include "foundation/VTBehaviour.h"

#include <utility>

#include "runtime/core/Runtime.h"

namespace {
VTBehaviour::HubInstanceSource& HubSource() {
  static VTBehaviour::HubInstanceSource source = nullptr;
  return source;
}

// Each run starts with an empty registry; the hub source is code, not state, and stays.
void ResetRegistry() {
  VTBehaviour::GAME.Reset();
  VTBehaviour::DATAMANAGER.Reset();
  VTBehaviour::RESOURCESMANAGER.Reset();
  VTBehaviour::VTMANAGER.Reset();
  VTBehaviour::PLAYER.Reset();
  VTBehaviour::CAM.Reset();
}
}  // namespace

REGISTER_RESET_HOOK(VTBehaviourRegistry, ResetRegistry);

VTBehaviour::HubInstanceSource VTBehaviour::SetHubInstanceSource(HubInstanceSource source) {
  HubInstanceSource previous = HubSource();
  HubSource() = source;
  return previous;
}

bool VTBehaviour::IsInit() {
  if (!GAME) return false;
  if (!DATAMANAGER) return false;
  if (!RESOURCESMANAGER) return false;
  if (!PLAYER) return false;
  if (!CAM) return false;
  return true;
}

void VTBehaviour::OnCreate() {
  // The hub may not exist yet; a later component's creation step then picks it up.
  if (!VTMANAGER && HubSource()) VTMANAGER = HubSource()();
}

void VTBehaviour::OnApplicationQuit() {
  isQuitting = true;
}

void VTBehaviour::OnDestroy() {
  // Components on inactive objects get no quit notification, so the runtime's own flag counts too.
  Runtime* rt = Runtime::Current();
  if (isQuitting || (rt && rt->quitting())) return;
  OnDestroyNotQuitting();
}

uint32_t VTBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  return StartCoroutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

Coroutine VTBehaviour::_InvokeCallback(float delay, std::function<void()> lambda,
                                       bool unscaleTIme) {
  const uint64_t startFrame = Time::frameCount();
  if (unscaleTIme)
    co_await WaitForSecondsRealtime{delay};
  else
    co_await WaitForSeconds{delay};
  // A routine started from a per-frame step can be resumed in that same frame's coroutine
  // phase; the callback is promised to a later frame.
  if (Time::frameCount() == startFrame) co_await NextFrame{};
  if (lambda) lambda();
}

float VTBehaviour::ScreenScaleW() {
  return static_cast<float>(Screen::width()) / REFERENCE_WIDTH;
}

float VTBehaviour::ScreenScaleH() {
  return static_cast<float>(Screen::height()) / REFERENCE_HEIGHT;
}

void VTBehaviour::OpenKeyboard(std::function<void(const std::string&)> action,
                               const std::string& text, KeyboardType keyboardType,
                               bool autocorrection, bool multiline, bool secure, bool alert,
                               const std::string& textPlaceholder, int characterLimit) {
  _keyboardAction = std::move(action);
  _keyboard = ScreenKeyboard::Open({text, keyboardType, autocorrection, multiline, secure, alert,
                                    textPlaceholder, characterLimit});
  if (_keyboard) StartCoroutine(WaitKeyboardDone(_keyboard));
}

Coroutine VTBehaviour::WaitKeyboardDone(std::shared_ptr<ScreenKeyboard> keyboard) {
  while (keyboard->active()) co_await NextFrame{};
  // Cancelled or focus lost: the text is not taken.
  if (keyboard->status() == ScreenKeyboard::Status::Done && _keyboardAction)
    _keyboardAction(keyboard->text());
}
