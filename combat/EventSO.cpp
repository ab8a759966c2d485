/*
 * Registers EventSO as a data asset; its behaviour is in its header.
 */
#include "combat/EventSO.h"

REGISTER_DATA_ASSET(EventSO);
