// UIElement: a full-screen interface panel shown and hidden by activating its scene object,
// which enables or disables everything under it (routines started there end).
#pragma once

#include "foundation/VTBehaviour.h"

class UIElement : public VTBehaviour {
 public:
  /// Activates the panel's object.
  virtual void Display() { gameObject().SetActive(true); }
  /// Deactivates the panel's object.
  virtual void Hide() { gameObject().SetActive(false); }
};
