// MmpManager: the attribution hub. It starts the attribution services the configuration
// switches on, raises OnMmpsInit once they are started, and forwards every attribution event
// and the player's consent to each of them.
#pragma once

#include <string>
#include <vector>

#include "foundation/Action.h"
#include "runtime/core/Fields.h"
#include "services/AttributionService.h"
#include "services/BaseManager.h"

class MmpManager : public BaseManager {
  COMPONENT(MmpManager)

 public:
  /// The first and second attribution services (authored; their objects start inactive).
  Ref<AttributionService> first;
  Ref<AttributionService> second;

  void Describe(Fields& f) override;
  /// Creation step: the base step, then registers the services the configuration switches on.
  void OnCreate() override;

  /// Raised once the registered services are started (by Init).
  Action<>& OnMmpsInit() { return _onMmpsInit; }
  /// Activates and starts each registered service in order, then raises OnMmpsInit.
  void Init();
  /// Forwards the attribution event `name` to every registered service.
  void SendEvent(const std::string& name);
  /// Forwards the player's consent to every registered service.
  void SetConsent(bool consent);
  /// Whether Init has run.
  bool initialized() const { return _initialized; }
  /// The registered services, in order.
  std::vector<AttributionService*> services() const;
  /// The first registered service, or null; builds no list (asked at every analytics event).
  AttributionService* firstService() const;

 private:
  void Register();

  std::vector<Ref<AttributionService>> _services;
  Action<> _onMmpsInit;
  bool _registered = false;
  bool _initialized = false;
};
