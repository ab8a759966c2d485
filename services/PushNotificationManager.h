// PushNotificationManager: local and push notifications. The desktop has none: the status is
// always empty (analytics records it) and deleting a notification does nothing.
#pragma once

#include <string>

#include "services/BaseManager.h"

class PushNotificationManager : public BaseManager {
  COMPONENT(PushNotificationManager)

 public:
  /// The notification permission status: empty on this platform.
  std::string GetStatus() const { return {}; }
  /// Removes the scheduled notification `key`: nothing to remove on this platform.
  void DeleteNotification(const std::string& /*key*/) {}
};
