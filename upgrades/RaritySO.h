// RaritySO: one rarity of upgrades — its name and colour on a card, the card's frame, how often
// its upgrades are drawn (a relative weight) and what they cost. The rarities are listed in order
// in the resources manager's `rarities`; an upgrade names its rarity by index into that list.
#pragma once

#include <string>

#include "runtime/core/Color.h"
#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class Sprite;

class RaritySO : public DataAsset {
  DATA_ASSET(RaritySO)

 public:
  /// Shown as the rarity's name on a card.
  std::string nameRarity;
  /// The frame of a card of this rarity.
  const Sprite* border = nullptr;
  /// Relative draw weight of every upgrade of this rarity (0: drawn only by the draw's bias).
  int weight = 1;
  /// Colour of the rarity's name on a card.
  Color color = Color::White();
  /// Price of an upgrade of this rarity, in the shop's account.
  int costPoint = 1;

  /// Serialised: nameRarity, border, weight (0 or more), color, costPoint (0 or more).
  void Describe(Fields& f) override;
};
