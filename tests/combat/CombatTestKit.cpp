/*
 * Registers the two test components under their class names and builds single-component effect
 * templates from JSON made in memory.
 */
#include "CombatTestKit.h"

#include <nlohmann/json.hpp>

REGISTER_COMPONENT(CountingEntity, 0);
REGISTER_COMPONENT(ProbeEffect, 0);

std::unique_ptr<Template> EffectTemplate(const std::string& name, int level) {
  nlohmann::json j = {
      {"name", name},
      {"components", {{{"type", "ProbeEffect"}, {"Name", name}, {"level", level}}}}};
  return Template::FromJson(j, name + std::to_string(level));
}
