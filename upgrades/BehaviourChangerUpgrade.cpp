/*
 * Turns the object's name into a key and binds the matching table functions to three actions,
 * which the purchase, refresh and destruction steps then run.
 */
#include "upgrades/BehaviourChangerUpgrade.h"

#include "upgrades/DictionnaryFunctionUpgrades.h"

REGISTER_COMPONENT(BehaviourChangerUpgrade, 0);

namespace {
constexpr std::string_view CLONE = "(Clone)";
}

// "Behaviour-MoreShot(Clone)" is cut after its dash to "MoreShot(Clone)", then the loop erases
// each "(Clone)" and leaves "MoreShot".
std::string BehaviourChangerUpgrade::KeyOf(std::string_view name) {
  size_t dash = name.find('-');
  if (dash == std::string_view::npos) return "";
  std::string_view rest = name.substr(dash + 1);
  std::string key(rest.substr(0, rest.find('-')));
  for (size_t at = key.find(CLONE); at != std::string::npos; at = key.find(CLONE))
    key.erase(at, CLONE.size());
  return key;
}

void BehaviourChangerUpgrade::BindMethods(std::string_view method, std::string_view name,
                                          std::function<void()>& action) {
  // Without a match the action keeps its empty lambda, so it can still be called.
  if (DictionnaryFunctionUpgrades::Function fn = DictionnaryFunctionUpgrades::Find(method, name))
    action = fn;
}

void BehaviourChangerUpgrade::Init(const UpgradeSO* settings) {
  const std::string key = KeyOf(gameObject().name);
  BindMethods("AddUpgrade", key, onFirstAdd);
  BindMethods("Upgrade", key, onUpgrade);
  BindMethods("Remove", key, onDestroy);
  // Must follow the binding, because the base Init runs onFirstAdd at once.
  AUpgrade::Init(settings);
}

void BehaviourChangerUpgrade::Upgrade() {
  AUpgrade::Upgrade();
  onUpgrade();
}

void BehaviourChangerUpgrade::RefreshUpgrade() {
  onFirstAdd();
  for (int i = 1; i < tier(); ++i) onUpgrade();
}

void BehaviourChangerUpgrade::FirstAddEffect() {
  onFirstAdd();
}

void BehaviourChangerUpgrade::OnDestroy() {
  AUpgrade::OnDestroy();
  onDestroy();
}
