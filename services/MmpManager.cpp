/*
 * Passes attribution calls on to as many as two services. Register fills _services once from the
 * authored references and the configuration, Init activates and starts the services, and the other
 * methods loop over that list, so they reach nobody before Register has run. Empty references are
 * skipped.
 */
#include "services/MmpManager.h"

#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(MmpManager, -10);

void MmpManager::Describe(Fields& f) {
  f("first", first);
  f("second", second);
}

void MmpManager::OnCreate() {
  BaseManager::OnCreate();
  Register();
}

void MmpManager::Register() {
  // OnCreate and Init can both lead here, in either order; the flag keeps a service from being
  // listed twice.
  if (_registered) return;
  _registered = true;
  VTManager* hub = vtManager();
  const VTConfig* config = hub ? hub->vtConfig : nullptr;
  // Without a configuration both services count as switched on.
  bool useFirst = config ? config->attributionFirst : true;
  bool useSecond = config ? config->attributionSecond : true;
  if (useFirst && first) _services.push_back(first);
  if (useSecond && second) _services.push_back(second);
}

void MmpManager::Init() {
  // The ads manager may start attribution before this manager's own creation step has run.
  if (!_registered) {
    BaseManager::OnCreate();
    Register();
  }
  VTManager* hub = vtManager();
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  for (Ref<AttributionService>& s : _services) {
    if (!s) continue;
    s->gameObject().SetActive(true);
    // Consent is set before Init, so that the service starts with the stored choice and not its
    // own default.
    if (data) s->SetConsent(data->GetGdprAnalytics());
    s->Init();
  }
  // Set before the event, so a listener that asks initialized() gets true.
  _initialized = true;
  _onMmpsInit.Invoke();
}

void MmpManager::SendEvent(const std::string& name) {
  for (Ref<AttributionService>& s : _services)
    if (s) s->SendEvent(name);
}

void MmpManager::SetConsent(bool consent) {
  for (Ref<AttributionService>& s : _services)
    if (s) s->SetConsent(consent);
}

AttributionService* MmpManager::firstService() const {
  for (const Ref<AttributionService>& s : _services)
    if (s) return s.Get();
  return nullptr;
}

std::vector<AttributionService*> MmpManager::services() const {
  std::vector<AttributionService*> out;
  for (const Ref<AttributionService>& s : _services)
    if (s) out.push_back(s.Get());
  return out;
}
