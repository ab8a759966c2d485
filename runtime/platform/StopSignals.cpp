/*
 * Keeps the latest stop signal in a flag for the run to poll, so the handler does no other work.
 */
#include "runtime/platform/StopSignals.h"

#include <SDL2/SDL.h>

#include <csignal>

namespace {

// A handler may interrupt normal code anywhere; this type makes its store indivisible.
volatile std::sig_atomic_t g_received = 0;

void OnSignal(int signal) {
  g_received = signal;
}

}  // namespace

void StopSignals::Install() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // One-shot: the default action is back for a second signal.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignals::Received() {
  return g_received;
}
