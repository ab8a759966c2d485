// EffectUpgrade: an upgrade that puts timed effects on the player's hull, one set per tier: the
// first purchase applies entry 0, the purchase that reaches tier t applies entry t - 1 (a held
// effect of the same name is replaced by a higher level or refreshed). The hull exchange carries
// the hull's effects over by itself, so there is nothing to re-apply.
#pragma once

#include <vector>

#include "runtime/core/Fields.h"
#include "upgrades/AUpgrade.h"

class Template;

class EffectUpgrade : public AUpgrade {
  COMPONENT(EffectUpgrade)

 public:
  /// The effects of one tier.
  struct EUpgrade {
    /// Effect templates (each root carries an Effect), applied in order.
    std::vector<const Template*> effects;
    /// Serialised: effects.
    void Describe(Fields& f);
  };

  /// One entry per tier, entry 0 for tier 1; at least tierMax entries (checked at load).
  std::vector<EUpgrade> effectsUpgrades;

  /// Serialised: effectsUpgrades (required).
  void Describe(Fields& f) override;
  /// Applies entry 0 to the hull, the hull itself as the source.
  void FirstAddEffect() override;
  /// Tier + 1 (and its report), then applies the new tier's entry. A tier bought past the last
  /// entry (an offer kept from before the upgrade was maxed) applies the last entry again.
  void Upgrade() override;

 private:
  void ApplyTier(int tier);
};
