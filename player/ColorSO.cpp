/*
 * Registers ColorSO as a data asset type.
 */
#include "player/ColorSO.h"

REGISTER_DATA_ASSET(ColorSO);
