// The sound device over the backend.
#include "audio/sound.h"

#include "platform/backend.h"
#include "shell/error_log.h"

bool soundDisabled = false;

bool DSInit() {
  HResult r = platform::backend().openSound();
  if (r != kOk) {
    LogError("DSInit Returned:");
    LogError("DirectSoundCreate Failed.");
    LogDSResult(r);
    soundDisabled = true;
    return false;
  }
  soundDisabled = false;
  return true;
}
