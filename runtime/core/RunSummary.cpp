/*
 * Collects values by key in one process-wide JSON object; providers run just before it is dumped,
 * so what they set replaces earlier values.
 */
#include "runtime/core/RunSummary.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "runtime/core/Runtime.h"

namespace {
struct State {
  Json fields = Json::object();
  std::vector<std::function<void()>> providers;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

// Making a Runtime runs this, so fields and providers added before that are dropped.
REGISTER_RESET_HOOK(RunSummary, RunSummary::Clear);

void RunSummary::Set(std::string_view key, double value) {
  S().fields[std::string(key)] = value;
}
void RunSummary::Set(std::string_view key, std::string_view value) {
  S().fields[std::string(key)] = std::string(value);
}
void RunSummary::SetJson(std::string_view key, const Json& value) {
  S().fields[std::string(key)] = value;
}
void RunSummary::AddProvider(std::function<void()> provider) {
  S().providers.push_back(std::move(provider));
}
std::string RunSummary::Line() {
  // Providers stay listed afterwards, so a second call runs them again.
  for (auto& p : S().providers) p();
  return S().fields.dump();
}
void RunSummary::Clear() {
  S().fields = Json::object();
  S().providers.clear();
}
