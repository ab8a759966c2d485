/*
 * Gives derived pickers one shared field description, with the button required.
 */
#include "ui/APicker.h"

#include "runtime/ui/Button.h"

void APicker::Describe(Fields& f) {
  f.Required("bPick", bPick);
}
