// The terminal closing (SIGHUP) taken as the window closing: the backends turn a hang-up into
// the quit message, so every screen ends as it does for a closed window.
#pragma once

namespace platform {

// From now on a hang-up is noted rather than ending the program at once; one already ignored
// (nohup) stays ignored.
void takeHangUps();
// Whether a hang-up came since takeHangUps or the last call that gave true: the backend that
// asks turns it into its quit, which stays.
bool takeHangUp();

}  // namespace platform
