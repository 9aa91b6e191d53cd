// The keyboard device over the backend.
#include "input/keyboard.h"

#include "platform/backend.h"
#include "shell/error_log.h"

bool DIInit() {
  HResult r = platform::backend().openKeyboard();
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  return true;
}
