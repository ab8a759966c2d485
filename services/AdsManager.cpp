#include "services/AdsManager.h"

REGISTER_COMPONENT(AdsManager, -10);

bool AdsManager::ShowInterstitial(std::function<void()> action, float /*delai*/, bool /*force*/) {
  ++_requests;
  if (action) action();
  return false;
}
