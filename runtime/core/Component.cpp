/*
 * Keeps the table of component types by name and passes a component's enable, coroutine and hook
 * requests to the scene of its GameObject. Those members follow _gameObject unchecked, and it is
 * still null in a component's constructor, so they need an attached component.
 */
#include "runtime/core/Component.h"

#include <string>
#include <unordered_map>

#include "runtime/core/Scene.h"

namespace {
std::unordered_map<std::string, const ComponentType*>& Types() {
  static std::unordered_map<std::string, const ComponentType*> types;
  return types;
}
}  // namespace

void ComponentRegistry::Add(const ComponentType* type) {
  // Keeps the pointer, not a copy, so the record must outlive the table's use.
  Types()[type->name] = type;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  auto it = Types().find(std::string(name));
  return it == Types().end() ? nullptr : it->second;
}

unsigned ComponentType::HooksOf(const Component& c) const {
  // A record without a class also yields HOOK_ALL: a spare hook costs an empty call, while a
  // missing one would skip an override.
  return cls && typeid(c) == *cls ? hooks : HOOK_ALL;
}

Component::~Component() = default;

Transform& Component::transform() const {
  return _gameObject->transform();
}
const std::string& Component::name() const {
  return _gameObject->name;
}

void Component::SetEnabled(bool enabled) {
  _gameObject->scene().SetEnabled(*this, enabled);
}

uint32_t Component::StartCoroutine(Coroutine routine) {
  return _gameObject->scene().StartCoroutine(*this, std::move(routine));
}
void Component::StopCoroutine(uint32_t id) {
  _gameObject->scene().StopCoroutine(id);
}
void Component::StopAllCoroutines() {
  _gameObject->scene().StopCoroutines(*this);
}
void Component::LeaveHooks(unsigned hooks) {
  _gameObject->scene().LeaveHooks(*this, hooks);
}

void Component::ParkHooks(unsigned hooks) {
  _gameObject->scene().ParkHooks(*this, hooks);
}

void Component::ParkHooksFor(unsigned hook, float since, float period) {
  _gameObject->scene().ParkHooksFor(*this, hook, since, period);
}

void Component::WakeParked(unsigned hooks) {
  _gameObject->scene().WakeHooks(*this, hooks);
}
