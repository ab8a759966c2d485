/*
 * Switches a cover on and off from the network state, which CheckInternet polls. OnCreate hides
 * the cover before anything else, then hands the configured probe to Reachability with the time
 * limits used for the kit's requests.
 */
#include "services/NoInternetManager.h"

#include "runtime/net/Reachability.h"
#include "services/VTConfig.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(NoInternetManager, -10);

void NoInternetManager::OnCreate() {
  BaseManager::OnCreate();
  if (canvas) canvas->SetActive(false);
  VTManager* hub = vtManager();
  Reachability* reach = Reachability::current();
  // The cover is already hidden at this point, so leaving early skips only the probe.
  if (!hub || !hub->vtConfig || !reach || hub->vtConfig->reachabilityProbeUrl.empty()) return;
  HttpRequestOptions options;
  options.connectTimeoutSeconds = hub->vtConfig->requestConnectTimeout;
  options.timeoutSeconds = hub->vtConfig->requestTimeout;
  reach->SetProbe(hub->vtConfig->reachabilityProbeUrl, options);
}

void NoInternetManager::CheckInternet() {
  bool online = Reachability::NetworkReachable();
  // Equal values mean the cover is wrong: up while online, or down while offline. Otherwise
  // SetActive is not called.
  if (canvas && canvas->activeSelf() == online) canvas->SetActive(!online);
}
