/*
 * Counts and logs the trigger hooks an object hears and, when asked, disables that object's own
 * collider from inside the enter hook, after logging the enter.
 */
#include "PhysicsTestKit.h"

namespace physicstest {

void TriggerRecorder::OnTriggerEnter(Collider& other) {
  ++enters;
  otherAtEnter = other.transform().position();
  if (log) log->push_back(name() + " enter " + other.name());
  if (disableColliderOnEnter)
    if (auto* mine = GetComponent<Collider>()) mine->SetEnabled(false);
}

void TriggerRecorder::OnTriggerExit(Collider& other) {
  ++exits;
  otherAtExit = other.transform().position();
  if (log) log->push_back(name() + " exit " + other.name());
}

REGISTER_COMPONENT(TriggerRecorder, 0);

}  // namespace physicstest
