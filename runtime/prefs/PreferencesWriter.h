// PreferencesWriter: the background thread that puts snapshots of the preferences on disk, so a
// save never stalls a frame (a synced write takes tens of milliseconds, more under load). One
// write runs at a time; a snapshot handed over while another waits replaces it (the newest
// wins). The thread starts with the first snapshot and, when the writer is destroyed, finishes
// the write in flight and the one waiting before it stops. Runtime-internal.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/// One snapshot to write, complete in itself (the writing thread touches nothing else).
struct PreferencesWriteJob {
  std::filesystem::path file;
  std::string text;
  /// Whether the file on disk is good enough to become the backup.
  bool keepBackup = false;
  /// Bytes of a file that did not load cleanly, kept as "<file>.damaged" first.
  std::optional<std::string> damagedCopy;
};

/// What became of one job.
struct PreferencesWriteResult {
  bool superseded = false;  // replaced by a newer snapshot before it was written
  bool written = false;
  bool copyKept = false;
  std::filesystem::path keptAs;  // where the damaged copy went
  std::string error;             // why it was not written
  std::string warning;           // written, but without a backup
};

/// Writes `job` now, on the calling thread: the damaged copy first (no write over the file
/// without it), then the file itself. Never throws.
PreferencesWriteResult WritePreferences(const PreferencesWriteJob& job);

class PreferencesWriter {
 public:
  PreferencesWriter() = default;
  /// Finishes the write in flight and the waiting one, then stops the thread.
  ~PreferencesWriter();
  PreferencesWriter(const PreferencesWriter&) = delete;
  PreferencesWriter& operator=(const PreferencesWriter&) = delete;

  /// Hands over a snapshot; returns at once. One waiting snapshot is replaced (superseded).
  void Submit(PreferencesWriteJob job);
  /// Blocks until nothing is waiting or being written.
  void WaitIdle();
  /// Results since the last call, one per submitted job, in order.
  std::vector<PreferencesWriteResult> TakeResults();
  /// Runs `hook` on the writing thread just before each write (tests hold a write with it).
  void SetBeforeWrite(std::function<void()> hook);

 private:
  void Run();

  std::mutex _mutex;
  std::condition_variable _wake;  // a job came, or the writer is stopping
  std::condition_variable _idle;  // the last job is done
  std::optional<PreferencesWriteJob> _waiting;
  bool _busy = false;
  bool _stopping = false;
  std::vector<PreferencesWriteResult> _results;
  std::function<void()> _beforeWrite;
  std::thread _thread;
};
