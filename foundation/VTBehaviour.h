// VTBehaviour: the base class of every game component. It keeps the process-wide registry of
// the six main objects (GAME, DATAMANAGER, RESOURCESMANAGER, VTMANAGER, PLAYER, CAM), tells
// destruction during play apart from teardown at quit, offers a delayed callback and gives the
// screen's scale against the 1248 x 2688 portrait reference.
//
// The registered classes live in later folders, so the registry names them only by forward
// declaration. Each field is a RegistryRef<T>: it stores a generation-checked handle to the
// component and casts to T only where it is read (Get(), operator->), so code that reads
// GAME-> includes game/Game.h itself and this header never needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/ScreenKeyboard.h"
#include "runtime/core/Component.h"
#include "runtime/core/Coroutine.h"

class Game;
class DataManager;
class ResourcesManager;
class VTManager;
class Player;
class Cam;

/// One slot of the registry: a weak handle to a component read as T where T is complete.
template <class T>
class RegistryRef {
 public:
  /// The registered component as U (T by default), or nullptr when empty, destroyed or not a U.
  template <class U = T>
  U* Get() const {
    Component* c = _ref.Get();
    if constexpr (std::is_same_v<U, T>) {
      // The registered component is read as T every frame by hundreds of callers; a dynamic
      // cast compares type names. The cast is kept for the component it was made from: a
      // destroyed one reads as none, and registering anew forgets it.
      if (c != _castFrom) {
        _cast = dynamic_cast<T*>(c);
        _castFrom = c;
      }
      return _cast;
    } else {
      return dynamic_cast<U*>(c);
    }
  }
  T* operator->() const { return Get(); }
  /// True while a live component is registered.
  explicit operator bool() const { return static_cast<bool>(_ref); }
  bool operator==(std::nullptr_t) const { return !_ref; }
  /// Registers `component` (the owner stores itself: `GAME = this;`).
  RegistryRef& operator=(Component* component) {
    _ref = component;
    Forget();
    return *this;
  }
  /// Empties the slot.
  void Reset() {
    _ref.Reset();
    Forget();
  }
  /// The registered component without a cast.
  Component* component() const { return _ref.Get(); }

 private:
  void Forget() {
    _castFrom = nullptr;
    _cast = nullptr;
  }
  Ref<Component> _ref;
  mutable Component* _castFrom = nullptr;  // what _cast was made from
  mutable T* _cast = nullptr;
};

class VTBehaviour : public Component {
 public:
  /// Width and height of the portrait reference screen, in pixels.
  static constexpr float REFERENCE_WIDTH = 1248.0f;
  static constexpr float REFERENCE_HEIGHT = 2688.0f;

  // The registry. Filled by the owners' creation steps (Game stores itself into GAME, ...);
  // VTMANAGER only from the hub's own instance. Nothing clears a field during a run: a destroyed
  // owner reads as none. Every new Runtime empties them.
  static inline RegistryRef<Game> GAME;
  static inline RegistryRef<DataManager> DATAMANAGER;
  static inline RegistryRef<ResourcesManager> RESOURCESMANAGER;
  static inline RegistryRef<VTManager> VTMANAGER;
  static inline RegistryRef<Player> PLAYER;
  static inline RegistryRef<Cam> CAM;

  // Properties over the registry; the getters need the class's header where they are called.
  template <class T = Game>
  static T* game() {
    return GAME.template Get<T>();
  }
  template <class T = DataManager>
  static T* dataManager() {
    return DATAMANAGER.template Get<T>();
  }
  template <class T = ResourcesManager>
  static T* resourcesManager() {
    return RESOURCESMANAGER.template Get<T>();
  }
  template <class T = VTManager>
  static T* vtManager() {
    return VTMANAGER.template Get<T>();
  }
  template <class T = Player>
  static T* player() {
    return PLAYER.template Get<T>();
  }
  template <class T = Cam>
  static T* cam() {
    return CAM.template Get<T>();
  }
  /// Stores into GAME.
  static void SetGame(Component* value) { GAME = value; }
  /// Stores into DATAMANAGER.
  static void SetDataManager(Component* value) { DATAMANAGER = value; }
  /// Stores into RESOURCESMANAGER.
  static void SetResourcesManager(Component* value) { RESOURCESMANAGER = value; }
  /// Does nothing: the hub reference is only ever taken from the hub's own instance.
  static void SetVtManager(Component*) {}
  /// Stores into PLAYER.
  static void SetPlayer(Component* value) { PLAYER = value; }
  /// Stores into CAM.
  static void SetCam(Component* value) { CAM = value; }

  /// Where the base creation step finds the services hub's static instance. The services folder
  /// installs it once (at static initialisation); until then VTMANAGER stays empty. Returns the
  /// previous source.
  using HubInstanceSource = Component* (*)();
  static HubInstanceSource SetHubInstanceSource(HubInstanceSource source);

  /// True when GAME, DATAMANAGER, RESOURCESMANAGER, PLAYER and CAM are all set (VTMANAGER is
  /// not tested).
  static bool IsInit();

  /// Base creation step: copies the hub's instance into VTMANAGER when it is empty. Derived
  /// creation steps call it first.
  void OnCreate() override;
  /// Quit notification: sets isQuitting. Derived overrides call it.
  void OnApplicationQuit() override;
  /// Base destruction step: calls OnDestroyNotQuitting unless the application is quitting.
  /// Derived overrides call it last.
  void OnDestroy() override;
  /// Called once when this component is destroyed during play (not at quit).
  virtual void OnDestroyNotQuitting() {}

  /// Calls `lambda` once after `delay` seconds of scaled game time (real time if `unscaleTIme`),
  /// never inside this call. Abandoned if this component is disabled or destroyed first.
  /// Returns the routine's id for StopCoroutine (0 when this component is inactive).
  uint32_t InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);
  /// The routine InvokeCallback starts, built but not started, for a caller that starts it on
  /// its own component.
  static Coroutine _InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme);

  /// Screen width in pixels / 1248.
  static float ScreenScaleW();
  /// Screen height in pixels / 2688.
  static float ScreenScaleH();

  /// Opens the on-screen keyboard and calls `action` with the typed text once it closes as done
  /// (not when cancelled). Does nothing where there is no on-screen keyboard (the desktop).
  void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text = "",
                    KeyboardType keyboardType = KeyboardType::Default, bool autocorrection = true,
                    bool multiline = false, bool secure = false, bool alert = false,
                    const std::string& textPlaceholder = "", int characterLimit = 0);

  /// False on creation, true from the quit notification on.
  bool isQuitting = false;

 protected:
  std::shared_ptr<ScreenKeyboard> _keyboard;
  std::function<void(const std::string&)> _keyboardAction;

 private:
  Coroutine WaitKeyboardDone(std::shared_ptr<ScreenKeyboard> keyboard);
};
