/*
 * Registers the marker component that Game::Reset looks for on each new map.
 */
#include "game/Map.h"

REGISTER_COMPONENT(Map, 0);
