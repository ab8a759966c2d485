#include "runtime/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A preferences file is a few kilobytes; anything far larger is not ours.
constexpr off_t MAX_READ_BYTES = 64 << 20;

fs::path WithSuffix(const fs::path& file, const char* suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

std::string Failure(const char* what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// Closes on scope exit; close errors matter only where the caller checks them itself.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes `text` to `path` and syncs it, so a rename can publish it.
bool WriteSynced(const fs::path& path, std::string_view text, std::string* error) {
  Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (f.fd < 0) {
    *error = Failure("cannot create", path, errno);
    return false;
  }
  if (!WriteAll(f.fd, text)) {
    *error = Failure("cannot write", path, errno);
    return false;
  }
  if (::fsync(f.fd) != 0) {
    *error = Failure("cannot sync", path, errno);
    return false;
  }
  if (::close(f.Release()) != 0) {
    *error = Failure("cannot close", path, errno);
    return false;
  }
  return true;
}

// Writes `text` to a new file named `prefix` plus six random characters and syncs it: the way out
// when the usual name is taken by something that is not ours to remove (a folder, say).
bool WriteSyncedUnique(const fs::path& prefix, std::string_view text, fs::path* written,
                       std::string* error) {
  std::string name = prefix.string() + "XXXXXX";
  Fd f{::mkstemp(name.data())};
  if (f.fd < 0) {
    *error = Failure("cannot create", name, errno);
    return false;
  }
  ::fchmod(f.fd, 0644);
  const bool ok = WriteAll(f.fd, text) && ::fsync(f.fd) == 0 && ::close(f.Release()) == 0;
  if (!ok) {
    *error = Failure("cannot write", name, errno);
    ::unlink(name.c_str());
    return false;
  }
  *written = name;
  return true;
}

bool SyncFolder(const fs::path& folder, std::string* error) {
  Fd d{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd < 0 || ::fsync(d.fd) != 0) {
    // Some file systems cannot sync a folder; the rename itself has happened.
    if (errno == EINVAL || errno == ENOTSUP) return true;
    *error = Failure("cannot sync folder", folder, errno);
    return false;
  }
  return true;
}

// Makes the current `file` the backup: link (or copy) it to "<file>.bak.tmp", then rename that
// over "<file>.bak", so the old backup stays until the new one is complete.
bool RotateBackup(const fs::path& file, std::string* error) {
  const fs::path backup = AtomicFile::BackupOf(file);
  const fs::path staging = WithSuffix(backup, ".tmp");
  ::unlink(staging.c_str());  // a leftover of an interrupted write
  if (::link(file.c_str(), staging.c_str()) != 0) {
    if (errno == ENOENT) return true;  // nothing to keep
    // No hard links here (some file systems): copy the bytes instead.
    AtomicFile::ReadResult old = AtomicFile::Read(file);
    if (old.status == AtomicFile::ReadStatus::Missing) return true;
    if (old.status != AtomicFile::ReadStatus::Ok) {
      *error = old.error;
      return false;
    }
    if (!WriteSynced(staging, old.text, error)) {
      ::unlink(staging.c_str());
      return false;
    }
  }
  if (::rename(staging.c_str(), backup.c_str()) != 0) {
    *error = Failure("cannot rename", staging, errno);
    ::unlink(staging.c_str());
    return false;
  }
  return true;
}

}  // namespace

namespace AtomicFile {

fs::path BackupOf(const fs::path& file) {
  return WithSuffix(file, ".bak");
}

bool WriteCopy(const fs::path& target, std::string_view text, fs::path* written,
               std::string* error) {
  if (Replace(target, text, false, error)) {
    *written = target;
    return true;
  }
  std::string usual = *error;
  if (WriteSyncedUnique(WithSuffix(target, "-"), text, written, error)) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    return SyncFolder(folder, error);
  }
  *error = usual;
  return false;
}

ReadResult Read(const fs::path& file) {
  ReadResult result;
  // Non-blocking, so a pipe or device under the name cannot hold the game up; it is refused below.
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.status = ReadStatus::Failed;
    result.error = std::string("cannot read: ") + std::strerror(errno);
    return result;
  }
  result.status = ReadStatus::Failed;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = "not a regular file";
    return result;
  }
  if (st.st_size > MAX_READ_BYTES) {
    result.error = "too large (" + std::to_string(st.st_size) + " bytes)";
    return result;
  }
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(f.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = std::string("cannot read: ") + std::strerror(errno);
      return result;
    }
    if (n == 0) break;
    result.text.append(buffer, static_cast<size_t>(n));
    if (result.text.size() > static_cast<size_t>(MAX_READ_BYTES)) {
      result.error = "too large";
      return result;
    }
  }
  result.status = ReadStatus::Ok;
  return result;
}

bool Replace(const fs::path& file, std::string_view text, bool keepBackup, std::string* error,
             std::string* warning) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // 1. The new content, complete and synced, under a temporary name (a unique one when
  //    something else holds the usual name).
  fs::path temporary = WithSuffix(file, ".tmp");
  if (!WriteSynced(temporary, text, error)) {
    ::unlink(temporary.c_str());
    std::string usual = *error;
    if (!WriteSyncedUnique(WithSuffix(file, ".tmp-"), text, &temporary, error)) {
      *error = usual;
      return false;
    }
  }
  // 2. The current file becomes the backup; `file` itself stays in place meanwhile. A backup
  //    that cannot be kept costs the previous version only, never the new one.
  std::string backupError;
  if (keepBackup && !RotateBackup(file, &backupError) && warning) *warning = backupError;
  // 3. Publish atomically, then make the renames durable.
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    *error = Failure("cannot rename", temporary, errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return SyncFolder(folder, error);
}

}  // namespace AtomicFile
