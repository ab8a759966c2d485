#include "services/NoInternetManager.h"

REGISTER_COMPONENT(NoInternetManager, -10);

void NoInternetManager::OnCreate() {
  BaseManager::OnCreate();
  if (cover) cover->SetActive(false);
}

void NoInternetManager::CheckInternet() {
  bool online = !reachable || reachable();
  if (cover && cover->activeSelf() == online) cover->SetActive(!online);
}
