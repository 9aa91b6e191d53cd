// Noting SIGHUP for the message loop.
#include "platform/hang_up.h"

#include <csignal>

namespace platform {
namespace {

// The signal handler only sets a flag, which takeHangUp later reads and clears, so several
// hang-ups between two calls count as one.
volatile std::sig_atomic_t hungUp = 0;

void onHangUp(int /*signal*/) {
  hungUp = 1;
}

}  // namespace

void takeHangUps() {
  struct sigaction now = {};
  // A second call finds onHangUp here and changes nothing.
  if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
  struct sigaction take = {};
  take.sa_handler = onHangUp;
  sigemptyset(&take.sa_mask);
  sigaction(SIGHUP, &take, nullptr);
}

bool takeHangUp() {
  if (hungUp == 0) return false;
  hungUp = 0;
  return true;
}

}  // namespace platform
