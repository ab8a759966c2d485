// AttributionService: one attribution service behind the attribution hub (MmpManager). A
// service only needs to start, take events and take the player's consent.
#pragma once

#include <optional>
#include <string>

#include "services/BaseManager.h"

/// What an attribution service knows of this install, as analytics reports it. Facts the
/// service does not have are empty (written as null).
struct AttributionData {
  bool initialized = false;
  std::optional<std::string> advertising_id, network, campaign_id, campaign_name, site_id, referrer,
      deep_link;
  bool is_own_link = false;
  bool is_first_session = false;
};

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
  /// The service's attribution record.
  virtual AttributionData Data() const { return {}; }
};
