/*
 * Points standard error at /dev/null for an object's lifetime, then restores it from a saved
 * duplicate.
 */
#include "runtime/platform/QuietStderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  _saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (_saved >= 0) ::dup2(nowhere, STDERR_FILENO);
  ::close(nowhere);
}

QuietStderr::~QuietStderr() {
  if (_saved < 0) return;
  // Text buffered while silenced must drain before the real descriptor returns.
  std::fflush(stderr);
  ::dup2(_saved, STDERR_FILENO);
  ::close(_saved);
}
