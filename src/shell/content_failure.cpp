// The last content failure, kept for the screens.
#include "shell/content_failure.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace {

// Shared by all the functions below; its contents count only while noted is true.
ContentFailure last;
bool noted = false;

}  // namespace

void ClearContentFailure() {
  last = {};
  noted = false;
}

void NoteContentFailure(const char* path, const char* reason) {
  last.path = path != nullptr ? path : "";
  last.reason = reason;
  noted = true;
}

void NoteLoaderFailure(const char* path) {
  const std::string p = path != nullptr ? path : "";
  // The first reason for this path stands, whether a reader or a loader gave it; a failure on
  // another path replaces it.
  if (noted && last.path == p) return;
  std::error_code error;
  const bool exists = !p.empty() && std::filesystem::is_regular_file(platform::readPath(p.c_str()), error);
  NoteContentFailure(p.c_str(), exists ? "could not be read" : "is missing");
}

// Points at the shared record, so a later note or clear changes what the caller sees.
const ContentFailure* LastContentFailure() {
  return noted ? &last : nullptr;
}

std::string ContentFailureLine(const ContentFailure& failure) {
  return failure.path + " " + failure.reason;
}
