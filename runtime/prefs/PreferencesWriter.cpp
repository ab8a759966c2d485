/*
 * Passes preference snapshots from the submitting thread to one background thread that writes
 * them. Submit fills a single waiting slot and wakes Run, which empties it, calls WritePreferences
 * and stores the outcome for TakeResults. One mutex guards the slot, flags and results, and Run
 * releases it while writing. Under Emscripten, Submit writes directly instead.
 */
#include "runtime/prefs/PreferencesWriter.h"

#include <exception>

#include "runtime/prefs/AtomicFile.h"

namespace fs = std::filesystem;

PreferencesWriteResult WritePreferences(const PreferencesWriteJob& job) {
  PreferencesWriteResult r;
  try {
    if (job.damagedCopy) {
      fs::path damaged = job.file;
      damaged += ".damaged";
      if (!AtomicFile::WriteCopy(damaged, *job.damagedCopy, &r.keptAs, &r.error)) {
        r.error = "cannot keep a copy of the damaged file, so it is not saved over: " + r.error;
        return r;
      }
      r.copyKept = true;
    }
    r.written = AtomicFile::Replace(job.file, job.text, job.keepBackup, &r.error, &r.warning);
  } catch (const std::exception& e) {
    // A throw from Replace leaves copyKept and keptAs set, so a copy already made is still
    // reported.
    r.error = e.what();
  }
  return r;
}

PreferencesWriter::~PreferencesWriter() {
  {
    // Taking the lock keeps Run from missing the wake-up between testing its condition and going
    // to sleep.
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _wake.notify_one();
  if (_thread.joinable()) _thread.join();
}

void PreferencesWriter::Submit(PreferencesWriteJob job) {
#ifdef __EMSCRIPTEN__
  // The browser build has no threads, and its files live in memory (the copy to IndexedDB runs
  // later without holding the frame): the write is made here, at once.
  if (_beforeWrite) _beforeWrite();
  _results.push_back(WritePreferences(job));
#else
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // With job 1 being written and job 2 waiting, submitting job 3 supersedes only job 2.
    if (_waiting) {
      PreferencesWriteResult superseded;
      superseded.superseded = true;
      _results.push_back(std::move(superseded));
    }
    _waiting = std::move(job);
    if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
  }
  _wake.notify_one();
#endif
}

void PreferencesWriter::WaitIdle() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [this] { return !_waiting && !_busy; });
}

std::vector<PreferencesWriteResult> PreferencesWriter::TakeResults() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<PreferencesWriteResult> out;
  out.swap(_results);
  return out;
}

void PreferencesWriter::SetBeforeWrite(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(_mutex);
  _beforeWrite = std::move(hook);
}

void PreferencesWriter::Run() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _waiting || _stopping; });
    if (!_waiting) return;  // stopping, and nothing left to write
    PreferencesWriteJob job = std::move(*_waiting);
    _waiting.reset();
    // Set under the same lock that empties the slot, so WaitIdle cannot mistake the handover for
    // idleness.
    _busy = true;
    std::function<void()> hook = _beforeWrite;
    lock.unlock();
    if (hook) hook();
    PreferencesWriteResult result = WritePreferences(job);
    lock.lock();
    _results.push_back(std::move(result));
    _busy = false;
    if (!_waiting) _idle.notify_all();
  }
}
