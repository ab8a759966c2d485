// Box2DTimer: Box2D's own profile timer, made silent. The library is built with its step timers
// on: every step, every island it solves and every time-of-impact search reads the wall clock
// into its b2Profile and time-of-impact statistics, and a crowd of small islands reads it
// thousands of times a frame. Nothing in the game reads those figures and no step decision uses
// them, so these definitions take the place of the library's timer (its calls reach them through
// the dynamic linker, as b2Alloc_Default's do): no clock is read and every reading is 0 ms.
//
// The browser build links Box2D statically, where these definitions would clash with the
// library's own: there the timer stays as the library builds it.
#if !defined(__EMSCRIPTEN__)
#include <box2d/b2_timer.h>

b2Timer::b2Timer() {
  Reset();
}

void b2Timer::Reset() {
  m_start_sec = 0;
  m_start_usec = 0;
}

float b2Timer::GetMilliseconds() const {
  return 0.0f;
}
#endif  // !__EMSCRIPTEN__
