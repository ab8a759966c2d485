/*
 * Ties each damage type's number colour to its serialised field names.
 */
#include "combat/Damage.h"

void Damage::Settings::Describe(Fields& f) {
  f("type", type);
  f("color", color);
}
