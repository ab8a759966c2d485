// The analytics document builder on any record: whatever the device, the attribution, the ads
// and the game put in the application and session records (text that is not UTF-8, NaN scores,
// any counters), the document is built without an exception and is JSON that reads back with
// the same values (text that is not UTF-8 written as U+FFFD, non-finite numbers as null).
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "services/AnalyticsManager.h"

namespace {

using nlohmann::json;
using App = AnalyticsManager::AppData;
using Session = AnalyticsManager::SessionData;

// Dumps the text as a quoted JSON string. The replace handler turns bytes that are not UTF-8 into
// U+FFFD, where the default strict handler would throw.
std::string Utf8(const std::string& s) {
  return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The parsed text has already had its bad bytes replaced, so the expected text goes through the
// same replacement before the two quoted forms are compared. The presence check comes first
// because reading a missing key of a const json is undefined.
void CheckText(const json& doc, const char* key, const std::string& expected) {
  FuzzCheck(doc.contains(key) && doc[key].is_string(), std::string("no text ") + key);
  FuzzCheck(json(doc[key]).dump() == Utf8(expected), std::string(key) + " changed");
}

// JSON has no NaN or infinity, so null is the only accepted form for them. A float argument widens
// to double exactly: 0.1f arrives as about 0.100000001490116, and the document must carry enough
// digits to give that same double back.
void CheckNumber(const json& value, double expected, const std::string& what) {
  if (!std::isfinite(expected)) {
    FuzzCheck(value.is_null(), what + ": a non-finite number is not null");
    return;
  }
  FuzzCheck(value.is_number() && value.get<double>() == expected, what + " changed");
}

Session MakeSession(FuzzInput& in) {
  Session s;
  s.key = in.Text();
  s.is_first = in.Bool();
  s.nb_start = in.Int();
  s.nb_win = in.Int();
  s.playtime = in.Int();
  s.fps = in.Int();
  s.app_tracking_status = in.Text();
  s.installerName = in.Text();
  s.attribution.initialized = in.Bool();
  if (in.Bool()) s.attribution.network = in.Text();
  if (in.Bool()) s.attribution.deep_link = in.Text(200);
  if (in.Bool()) s.attribution.campaign_name = in.Text();
  // Zero to three events. The right side of an assignment is evaluated first, so the count is
  // taken from the input before its name; a repeated name overwrites the earlier count.
  for (int n = in.Byte() % 4; n > 0; --n) s.events[in.Text(16)] = in.Int();
  for (int n = in.Byte() % 4; n > 0; --n)
    s.games.push_back({in.Int(), in.Float(), in.Text(8), in.Int()});
  for (int n = in.Byte() % 3; n > 0; --n) {
    AnalyticsManager::AdData ad;
    ad.revenue = in.Float();
    ad.network_name = in.Text();
    ad.placement = in.Text();
    (in.Bool() ? s.ads_interstitial : s.ads_banner).push_back(ad);
  }
  return s;
}

void CheckSession(const json& doc, const Session& s) {
  CheckText(doc, "key", s.key);
  CheckText(doc, "installerName", s.installerName);
  FuzzCheck(doc["nb_start"] == s.nb_start && doc["fps"] == s.fps, "a counter changed");
  const json& a = doc["attribution"];
  // The network must be null exactly when the optional is empty; an empty but present text still
  // has to be written as text.
  FuzzCheck(a["network"].is_null() == !s.attribution.network, "the network changed");
  if (s.attribution.deep_link) CheckText(a, "deep_link", *s.attribution.deep_link);
  // Fewer events are allowed because different names can become equal once bad bytes are replaced:
  // the one-byte names 0xFF and 0xFE both turn into U+FFFD and meet in one key.
  FuzzCheck(doc["events"].size() <= s.events.size(), "events appeared");
  FuzzCheck(doc["games"].size() == s.games.size(), "games were lost");
  for (size_t i = 0; i < s.games.size(); ++i) {
    CheckNumber(doc["games"][i]["score"], s.games[i].score, "a score");
    FuzzCheck(doc["games"][i]["level"] == s.games[i].level, "a level changed");
  }
  FuzzCheck(doc["ads_interstitial"].size() == s.ads_interstitial.size(), "ads were lost");
  for (size_t i = 0; i < s.ads_interstitial.size(); ++i)
    CheckNumber(doc["ads_interstitial"][i]["revenue"], s.ads_interstitial[i].revenue, "revenue");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(std::string_view(reinterpret_cast<const char*>(data), size));
  App app;
  app.device_key = in.Text();
  app.device_model = in.Text();
  app.device_os_version = in.Text();
  app.device_memory_size = in.Int();
  app.device_processor_type = in.Text();
  app.game_ab_testing = in.Text();
  app.device_advertising_id = in.Text();
  if (in.Bool()) app.session = MakeSession(in);

  // With exceptions turned off, malformed text parses to a discarded value, which is not an
  // object, so the next check reports it.
  const json doc = json::parse(AnalyticsManager::AppDocument(app), nullptr, false);
  FuzzCheck(doc.is_object(), "the application document is not a JSON object");
  CheckText(doc, "device_model", app.device_model);
  CheckText(doc, "device_processor_type", app.device_processor_type);
  CheckText(doc, "game_ab_testing", app.game_ab_testing);
  FuzzCheck(doc["device_memory_size"] == app.device_memory_size, "the memory size changed");
  FuzzCheck(doc["session"].is_null() == !app.session, "the session came or went");
  if (app.session) {
    CheckSession(doc["session"], *app.session);
    // The two forms can be compared whole even with NaN scores, since those are null on both sides
    // and null equals null.
    const json alone = json::parse(AnalyticsManager::SessionDocument(*app.session), nullptr, false);
    FuzzCheck(alone == doc["session"], "the session alone differs from the one in the record");
  }
  return 0;
}
