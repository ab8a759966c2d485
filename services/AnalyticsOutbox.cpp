/*
 * Queues session documents in memory, oldest first, and mirrors them to a file. Load refills the
 * queue through Add, so the bounds and the single document per key also apply to what the file
 * held. Changes reach the disk only in Save. The byte total counts each document plus its newline,
 * matching the text Save writes.
 */
#include "services/AnalyticsOutbox.h"

#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"
#include "runtime/prefs/AtomicFile.h"

namespace {
constexpr const char* TAG = "[Kestrix] AnalyticsManager : ";

// The session key of a document, or empty when the text is not a session document.
std::string KeyOf(const std::string& document) {
  // With exceptions off, malformed JSON gives a discarded value, which fails the object test below
  // instead of throwing.
  nlohmann::json j = nlohmann::json::parse(document, nullptr, false);
  if (!j.is_object() || !j.contains("session") || !j["session"].is_object()) return {};
  const nlohmann::json& key = j["session"].value("key", nlohmann::json());
  return key.is_string() ? key.get<std::string>() : std::string();
}
}  // namespace

AnalyticsOutbox::AnalyticsOutbox(std::filesystem::path file) : _file(std::move(file)) {}

void AnalyticsOutbox::Load() {
  _entries.clear();
  _bytes = 0;
  _dirty = false;
  if (_file.empty()) return;
  AtomicFile::ReadResult read = AtomicFile::Read(_file);
  if (read.status == AtomicFile::ReadStatus::Failed)
    Log::Warning(TAG + std::string("cannot read ") + _file.string() + ": " + read.error);
  if (read.status != AtomicFile::ReadStatus::Ok) return;
  int dropped = 0;
  size_t start = 0;
  while (start < read.text.size()) {
    size_t end = read.text.find('\n', start);
    if (end == std::string::npos) end = read.text.size();
    std::string line = read.text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    std::string key = KeyOf(line);
    if (key.empty()) {
      ++dropped;
      continue;
    }
    Add(key, std::move(line));
  }
  _dirty = dropped > 0;
  if (dropped)
    Log::Warning(TAG + std::to_string(dropped) + " damaged line(s) of " + _file.string() +
                 " dropped");
}

void AnalyticsOutbox::Add(const std::string& key, std::string document) {
  // A key waits at most once: a newer document replaces the earlier one and joins the back as the
  // youngest.
  Remove(key);
  // A document of 1048576 bytes counts as 1048577, passes MAX_BYTES and so empties the queue,
  // itself included.
  _bytes += document.size() + 1;
  _entries.push_back({key, std::move(document)});
  _dirty = true;
  while (_entries.size() > MAX_DOCUMENTS) DropOldest("more than 50 sessions wait");
  while (_bytes > MAX_BYTES && !_entries.empty()) DropOldest("the waiting sessions pass 1 MB");
}

void AnalyticsOutbox::DropOldest(const char* why) {
  // This refers into the queue, so the log line and the byte count must come before pop_front.
  const Entry& oldest = _entries.front();
  Log::Warning(TAG + std::string("outbox full (") + why + "): dropped the oldest session " +
               oldest.key);
  _bytes -= oldest.document.size() + 1;
  _entries.pop_front();
}

bool AnalyticsOutbox::Remove(const std::string& key) {
  for (auto it = _entries.begin(); it != _entries.end(); ++it) {
    if (it->key != key) continue;
    _bytes -= it->document.size() + 1;
    _entries.erase(it);
    _dirty = true;
    return true;
  }
  return false;
}

bool AnalyticsOutbox::Save() {
  if (!_dirty || _file.empty()) return true;
  std::string text;
  text.reserve(_bytes);
  for (const Entry& e : _entries) text.append(e.document).append("\n");
  std::string error;
  if (_entries.empty()) {
    std::error_code ec;
    std::filesystem::remove(_file, ec);
  } else if (!AtomicFile::Replace(_file, text, false, &error)) {
    Log::Warning(TAG + std::string("cannot write ") + _file.string() + ": " + error);
    return false;
  }
  // A failed write has returned before this point, so the flag stays set and the next Save tries
  // again.
  _dirty = false;
  return true;
}
