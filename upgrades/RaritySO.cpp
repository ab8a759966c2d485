/*
 * Maps a rarity's serialised data to its fields, requiring the name and bounding weight and cost.
 */
#include "upgrades/RaritySO.h"

#include "runtime/render/Sprite.h"

REGISTER_DATA_ASSET(RaritySO);

void RaritySO::Describe(Fields& f) {
  f.Required("nameRarity", nameRarity);
  f("border", border);
  f.Range("weight", weight, 0, 1000000);
  f("color", color);
  f.Range("costPoint", costPoint, 0, 1000000);
}
