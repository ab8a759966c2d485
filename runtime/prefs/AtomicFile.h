// AtomicFile: whole-file reads and crash-safe replacement of small files (the preferences store).
// Runtime-internal; POSIX only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace AtomicFile {

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string text;   // the whole file when Ok
  std::string error;  // what went wrong when Failed
};

/// Reads the whole of `file`. Missing means no such file (or no such folder); never throws.
ReadResult Read(const std::filesystem::path& file);

/// Replaces `file` with `text`, durable when it returns true. Writes and syncs "<file>.tmp" (or,
/// when that name is taken by something else, "<file>.tmp-XXXXXX"), then, when `keepBackup`,
/// makes the current file "<file>.bak" (a hard link, else a synced copy, renamed into place so
/// some backup always exists), renames the temporary over `file` and syncs the folder. At every
/// instant `file` or its backup is complete. A backup that cannot be made does not stop the
/// write: `warning` (when given) says why. On failure returns false, fills `error` and removes
/// the temporary; `file` is then as before or already the new content.
bool Replace(const std::filesystem::path& file, std::string_view text, bool keepBackup,
             std::string* error, std::string* warning = nullptr);

/// Writes `text` durably as `target` (replacing it), or, when that name cannot be written, as a
/// new file "<target>-XXXXXX" beside it; `written` is the file made. False when neither works.
bool WriteCopy(const std::filesystem::path& target, std::string_view text,
               std::filesystem::path* written, std::string* error);

/// "<file>.bak", where Replace keeps the previous content.
std::filesystem::path BackupOf(const std::filesystem::path& file);

}  // namespace AtomicFile
