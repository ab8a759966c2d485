// BehaviourChangerUpgrade: an upgrade that changes how the ship works — more shots, piercing
// shots, dashes, a shield — through three functions of DictionnaryFunctionUpgrades bound by the
// name of the upgrade's own object. Instances are named after their template plus "(Clone)", and
// a template is named prefix-Key ("Behaviour-MoreShot"): the key picks "AddUpgrade" + key for
// the first purchase, "Upgrade" + key for each further one and "Remove" + key for the drop.
// A key without a function leaves that action doing nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "upgrades/AUpgrade.h"

class BehaviourChangerUpgrade : public AUpgrade {
  COMPONENT(BehaviourChangerUpgrade)

 public:
  /// The key of an object or template name: the piece after the first "-" (up to the next),
  /// without "(Clone)"; empty when the name has no "-".
  static std::string KeyOf(std::string_view name);

  /// Run on each further purchase.
  std::function<void()> onUpgrade = [] {};
  /// Run on the first purchase and first in a re-application.
  std::function<void()> onFirstAdd = [] {};
  /// Run when the upgrade is dropped.
  std::function<void()> onDestroy = [] {};

  /// Binds the three actions from the object's name, then the base Init (which runs onFirstAdd).
  void Init(const UpgradeSO* settings) override;
  /// Tier + 1 (and its report), then onUpgrade.
  void Upgrade() override;
  /// A new hull gets the owned tier's full effect: onFirstAdd once, then onUpgrade tier - 1 times.
  void RefreshUpgrade() override;
  /// Runs onFirstAdd.
  void FirstAddEffect() override;
  /// The base destruction step, then onDestroy.
  void OnDestroy() override;

 private:
  static void BindMethods(std::string_view method, std::string_view name,
                          std::function<void()>& action);
};
