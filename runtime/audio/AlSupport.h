// AlSupport: small helpers shared by the audio classes' OpenAL calls. Runtime-internal: only the
// audio .cpp files include it, so OpenAL headers stay out of everything game code sees.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The browser's OpenAL has no extension header; the spatialize switch is then never present.
#define AL_SOURCE_SPATIALIZE_SOFT 0x1214
#endif

#include <glm/vec3.hpp>

namespace alsupport {

/// Converts a world vector (y up, forward +z, right +x) to OpenAL's right-handed frame (forward
/// -z).
inline void ToAl(glm::vec3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

/// Reads and clears the OpenAL error flag; logs one warning naming `what` when it was set.
bool Check(const char* what);

}  // namespace alsupport
