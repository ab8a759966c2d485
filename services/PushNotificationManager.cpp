/*
 * Registers the component, whose methods are all defined in its header.
 */
#include "services/PushNotificationManager.h"

REGISTER_COMPONENT(PushNotificationManager, -10);
