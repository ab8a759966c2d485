/*
 * Records attribution events in a journal that Init creates, and holds them in memory until then.
 * Whether _journal is null decides the path: SendEvent either appends at once or queues the event
 * in _waiting, and Init empties that queue. Names go to _sent in both cases.
 */
#include "services/JournalAttributionService.h"

#include <algorithm>
#include <cctype>

#include "runtime/platform/AttributionJournal.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/WallClock.h"

REGISTER_COMPONENT(JournalAttributionService, -10);

JournalAttributionService::JournalAttributionService() = default;
// Defined here, where AttributionJournal is complete, because unique_ptr needs the full type to
// delete it and the header only declares it.
JournalAttributionService::~JournalAttributionService() = default;

void JournalAttributionService::Describe(Fields& f) {
  f("serviceName", serviceName);
  f("fileName", fileName);
}

std::string JournalAttributionService::ServiceName() const {
  std::string upper = serviceName;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

void JournalAttributionService::Init() {
  if (_journal) return;
  std::filesystem::path folder = DeviceInfo::DataFolder();
  // The name stays inside the data folder whatever the asset says.
  std::filesystem::path name = std::filesystem::path(fileName).filename();
  // For example, "../x/a.jsonl" has become "a.jsonl" by now, while "logs/" has left an empty name
  // and takes the default.
  if (name.empty() || name == "." || name == "..") name = "attribution.jsonl";
  // An empty folder is passed on as an empty path; a bare file name would point into the working
  // directory.
  _journal = std::make_unique<AttributionJournal>(folder.empty() ? folder : folder / name);
  // Waiting events keep the time and consent they were sent with, not those of this moment.
  for (const Waiting& w : _waiting) _journal->Append(w.name, w.unixMilliseconds, w.consent);
  _waiting.clear();
}

void JournalAttributionService::SendEvent(const std::string& name) {
  int64_t now = WallClock::NowUnixMilliseconds();
  _sent.push_back(name);
  if (_journal)
    _journal->Append(name, now, _consent);
  else
    _waiting.push_back({name, now, _consent});
}

AttributionData JournalAttributionService::Data() const {
  AttributionData d;
  d.initialized = initialized();
  d.network = "Organic";
  return d;
}
