// AttributionService: one attribution service behind the attribution hub (MmpManager). A
// service only needs to start, take events and take the player's consent.
#pragma once

#include <string>

#include "services/BaseManager.h"

class AttributionService : public BaseManager {
 public:
  /// Starts the service (its object has just been activated by the hub).
  virtual void Init() = 0;
  /// Records the attribution event `name`.
  virtual void SendEvent(const std::string& name) = 0;
  /// The player's consent to being measured.
  virtual void SetConsent(bool consent) = 0;
  /// Upper-case name of the service, as analytics reports it.
  virtual std::string ServiceName() const = 0;
};
