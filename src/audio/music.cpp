// The music device over the backend.
#include "audio/music.h"

#include "platform/backend.h"
#include "shell/error_log.h"

bool musicDisabled = false;

bool DMInit() {
  if (!platform::backend().openMusic()) {
    LogError("DMInit Returned:");
    LogError("Performance::Init Failed.");
    musicDisabled = true;
    return false;
  }
  musicDisabled = false;
  return true;
}

void DMShutdown() {}
