// AnalyticsOutbox: session documents that have not reached the analytics service yet. They wait
// in a JSON-lines file in the data folder ("analytics-outbox.jsonl", one document a line) and
// are sent again at the next session end. The outbox is bounded — at most MAX_DOCUMENTS
// documents and MAX_BYTES bytes — and drops the oldest first, saying so in the log. Changes are
// written when Save is called (at session ends and quit), never in the middle of play.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>

class AnalyticsOutbox {
 public:
  static constexpr const char* FILE_NAME = "analytics-outbox.jsonl";
  static constexpr size_t MAX_DOCUMENTS = 50;
  static constexpr size_t MAX_BYTES = 1 << 20;

  /// One waiting document and its session key.
  struct Entry {
    std::string key;
    std::string document;
  };

  /// Keeps its documents in `file`; an empty path keeps them in memory only.
  explicit AnalyticsOutbox(std::filesystem::path file);

  /// Reads the file; lines that are not session documents are dropped with one warning.
  void Load();
  /// Adds a document (one line of JSON) for session `key`, dropping the oldest beyond the bounds.
  void Add(const std::string& key, std::string document);
  /// Removes the document of session `key`; false when it is not there.
  bool Remove(const std::string& key);
  /// Writes the file when something changed; false (logged) when it cannot.
  bool Save();

  /// The waiting documents, oldest first.
  const std::deque<Entry>& entries() const { return _entries; }
  /// Bytes of the waiting documents (one newline each included).
  size_t bytes() const { return _bytes; }
  const std::filesystem::path& file() const { return _file; }

 private:
  void DropOldest(const char* why);

  std::filesystem::path _file;
  std::deque<Entry> _entries;
  size_t _bytes = 0;
  bool _dirty = false;
};
