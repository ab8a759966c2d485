/*
 * Registers PointerProbe in one source file, since several tests include the header.
 */
#include "UiTestKit.h"

namespace uitest {
REGISTER_COMPONENT(PointerProbe, 0);
}
