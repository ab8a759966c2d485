/*
 * Turns OpenAL's error flag, which stays set until read, into a logged warning and a bool, so one
 * call covers a whole batch.
 */
#include "runtime/audio/AlSupport.h"

#include <cstdio>
#include <string>

#include "runtime/core/Log.h"

namespace alsupport {

bool Check(const char* what) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(error));
  Log::Warning(std::string("audio: OpenAL error ") + code + " while " + what);
  return false;
}

}  // namespace alsupport
