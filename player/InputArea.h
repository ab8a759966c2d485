// InputArea: an invisible interface element over the play area. It turns pointer down, drag and
// up into one event with three phases, and passes them on only while a run is being played.
#pragma once

#include "foundation/Action.h"
#include "foundation/VTBehaviour.h"
#include "runtime/ui/PointerEvents.h"

class Game;

class InputArea : public VTBehaviour,
                  public IPointerDownHandler,
                  public IDragHandler,
                  public IPointerUpHandler {
 public:
  enum class State { Began = 0, Executing = 1, Ended = 2 };

  void OnCreate() override;
  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

  /// True exactly while the game state is Playing (and on construction).
  bool isControllable() const { return _isControllable; }
  void SetControllable(bool value) { _isControllable = value; }
  /// Raised for every accepted pointer notification; positions in screen pixels, bottom-left.
  Action<const PointerEventData&, State>& onInputChanged() { return _onInputChanged; }

 protected:
  void OnStateChanged(int state);

 private:
  bool _isControllable = true;
  Action<const PointerEventData&, State> _onInputChanged;
};
