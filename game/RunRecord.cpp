/*
 * Turns a run record into JSON and back. ToBestJson writes the short form, and ToJson extends it
 * with the lists and totals but drops the date. FromJson takes both, filling a scratch record that
 * replaces the caller's only after every field was read and the time checked.
 */
#include "game/RunRecord.h"

#include <cmath>

using nlohmann::json;

namespace {
// Times in the report keep milliseconds, so the text of a run repeats exactly.
double Ms(double seconds) {
  // For example 12.34567 becomes 12346 milliseconds, then 12.346.
  return std::round(seconds * 1000.0) / 1000.0;
}

RunRecord::Outcome OutcomeFrom(const std::string& name) {
  if (name == "lose") return RunRecord::Outcome::Lose;
  if (name == "win") return RunRecord::Outcome::Win;
  if (name == "quit") return RunRecord::Outcome::Quit;
  // An unknown name, or the empty string left by a missing key, counts as Playing.
  return RunRecord::Outcome::Playing;
}

template <class T>
void Read(const json& j, const char* key, T& out) {
  // A missing key keeps the field's default, which is how the short form loads with empty lists. A
  // value of the wrong kind throws, and FromJson turns that into false.
  if (j.contains(key)) out = j.at(key).get<T>();
}
}  // namespace

const char* RunRecord::OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Lose:
      return "lose";
    case Outcome::Win:
      return "win";
    case Outcome::Quit:
      return "quit";
    case Outcome::Playing:
      break;
  }
  return "playing";
}

json RunRecord::ToBestJson() const {
  return json{{"outcome", OutcomeName(outcome)},
              {"seconds", Ms(seconds)},
              {"kills", kills},
              {"level", level},
              {"hull", hull},
              {"map", map},
              {"stage", stage},
              {"seed", seed},
              {"date", date}};
}

json RunRecord::ToJson() const {
  json j = ToBestJson();
  j.erase("date");  // a report repeats whatever the day
  json owned = json::array();
  for (const Upgrade& u : upgrades) owned.push_back({{"name", u.name}, {"tier", u.tier}});
  json times = json::array();
  for (double t : levelTimes) times.push_back(Ms(t));
  j["hulls"] = hulls;
  j["upgrades"] = owned;
  j["bought"] = bought;
  j["waves"] = waves;
  j["planetsUsed"] = planetsUsed;
  j["damageDealt"] = std::round(damageDealt);
  j["damageTaken"] = std::round(damageTaken);
  j["levelTimes"] = times;
  j["killsPerWave"] = killsPerWave;
  return j;
}

bool RunRecord::FromJson(const json& j, RunRecord& out) {
  if (!j.is_object()) return false;
  RunRecord r;
  try {
    std::string outcome;
    Read(j, "outcome", outcome);
    r.outcome = OutcomeFrom(outcome);
    Read(j, "seconds", r.seconds);
    Read(j, "kills", r.kills);
    Read(j, "level", r.level);
    Read(j, "hull", r.hull);
    Read(j, "map", r.map);
    Read(j, "stage", r.stage);
    Read(j, "seed", r.seed);
    Read(j, "date", r.date);
    Read(j, "hulls", r.hulls);
    Read(j, "bought", r.bought);
    Read(j, "waves", r.waves);
    Read(j, "planetsUsed", r.planetsUsed);
    Read(j, "damageDealt", r.damageDealt);
    Read(j, "damageTaken", r.damageTaken);
    Read(j, "levelTimes", r.levelTimes);
    Read(j, "killsPerWave", r.killsPerWave);
    // Unlike the top-level fields, an upgrade must have both its name and tier: `at` throws when
    // one is missing, which rejects the whole record.
    if (j.contains("upgrades"))
      for (const json& u : j.at("upgrades")) r.upgrades.push_back({u.at("name"), u.at("tier")});
  } catch (const json::exception&) {
    return false;
  }
  // NaN needs the finite test, since it is not below 0 and would pass the second test.
  if (!std::isfinite(r.seconds) || r.seconds < 0) return false;
  // The only write to `out`, so each failing return above leaves it as it was.
  out = std::move(r);
  return true;
}
