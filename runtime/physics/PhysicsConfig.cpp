/*
 * Turns the authored physics JSON into calls on Physics. Load checks the keys and reads every
 * value into locals before it applies the first one, so a bad value stops the load with the
 * current settings untouched. The nested scopes build the JSON path that an error reports.
 * KeepAsStartSettings comes last because it copies whatever is live at that moment.
 */
#include "runtime/physics/PhysicsConfig.h"

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/core/Assets.h"
#include "runtime/physics/Physics.h"

namespace {

// Solver passes above this buy nothing a game can see and only cost time.
constexpr int MAX_ITERATIONS = 100;

int ReadIterations(const Json& j, const char* key, int fallback, LoadContext& ctx) {
  if (!j.contains(key)) return fallback;
  LoadContext::Scope s(ctx, key);
  const Json& v = j[key];
  // The range is checked here: FitsInteger lets any unsigned JSON number pass its minimum.
  const bool whole = detail::FitsInteger(v, 0, MAX_ITERATIONS);
  // The test order matters: get runs only on a value FitsInteger accepted. The second half turns
  // away 0, which the range above lets through.
  if (!whole || v.get<int>() < 1) ctx.Fail("a whole number from 1 to 100", v);
  return v.get<int>();
}

// The pairs to set apart, as one bit per pair (both directions), read in full before any is
// applied.
std::array<uint32_t, 32> ReadIgnored(const Json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("an object of layer name: [layer names]", j);
  std::array<uint32_t, 32> ignored{};
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Scope s(ctx, it.key());
    const int layer = Layers::NameToLayer(it.key());
    if (layer < 0) ctx.Fail("a layer name from Config/Layers as the key", Json(it.key()));
    LayerMask others;
    FieldTraits<LayerMask>::Load(it.value(), others, ctx);
    // Fills only the key's own row: key layer 2 listing layer 5 sets bit 5 of row 2, and Load
    // checks both rows.
    ignored[static_cast<size_t>(layer)] |= others.value;
  }
  return ignored;
}

void CheckKeys(const Json& j, LoadContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "velocityIterations" && it.key() != "positionIterations" &&
        it.key() != "ignoreCollisions" && it.key() != "crowdLayers") {
      LoadContext::Scope s(ctx, it.key());
      ctx.Fail("velocityIterations, positionIterations, ignoreCollisions or crowdLayers",
               Json(it.key()));
    }
}

}  // namespace

void PhysicsConfig::Load(const Json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("an object of physics settings", j);
  CheckKeys(j, ctx);
  // Omitted passes fall back to the built-in defaults, not to the live values.
  const Physics::SolverIterations defaults;
  const Physics::SolverIterations passes{
      ReadIterations(j, "velocityIterations", defaults.velocity, ctx),
      ReadIterations(j, "positionIterations", defaults.position, ctx)};
  std::array<uint32_t, 32> ignored{};
  if (j.contains("ignoreCollisions")) {
    LoadContext::Scope s(ctx, "ignoreCollisions");
    ignored = ReadIgnored(j["ignoreCollisions"], ctx);
  }
  LayerMask crowd{0};
  if (j.contains("crowdLayers")) {
    LoadContext::Scope s(ctx, "crowdLayers");
    FieldTraits<LayerMask>::Load(j["crowdLayers"], crowd, ctx);
  }
  Physics::SetSolverIterations(passes);
  Physics::SetCrowdLayers(crowd);
  // Visits each unordered pair once, a layer with itself included. Pairs not listed are passed
  // false, which restores any that were ignored before this load.
  for (int a = 0; a < 32; ++a)
    for (int b = a; b < 32; ++b)
      Physics::IgnoreLayerCollision(a, b,
                                    ((ignored[static_cast<size_t>(a)] >> b) & 1u) ||
                                        ((ignored[static_cast<size_t>(b)] >> a) & 1u));
  Physics::KeepAsStartSettings();
}

void PhysicsConfig::LoadAsset(std::string_view asset) {
  if (!Assets::Exists(asset)) return;
  LoadContext ctx(Assets::FileOf(asset).string());
  Load(Assets::ReadJson(asset), ctx);
}
