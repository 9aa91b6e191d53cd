// The window's own settings kept between runs (size, place, full screen, scaling, volumes) and
// their file: one "key value" line each, read leniently, written whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// How a mode's picture fills the window: smoothly to the largest 4:3 rectangle (after whole
// nearest steps), or by whole nearest steps only, with borders round it.
enum class Scaling : uint8_t { Smooth, Sharp };

constexpr int32_t kMaxVolume = 100;  // volumes are percentages
constexpr int32_t kVolumeStep = 10;
constexpr int32_t kMaxWindowSide = 16384;
constexpr int32_t kMaxWindowPlace = 32767;  // a place is within this of the origin either way
constexpr size_t kMaxLobbySetting = 255;    // characters of a lobby's address and port

struct WindowSettings {
  // The window's size and place when not full screen; 0 by 0 and unplaced until known.
  int32_t width = 0;
  int32_t height = 0;
  bool placed = false;
  int32_t x = 0;
  int32_t y = 0;
  bool fullScreen = false;
  Scaling scaling = Scaling::Smooth;
  int32_t musicVolume = kMaxVolume;
  int32_t soundVolume = kMaxVolume;
  // Not the window's: the lobby online play meets through ("lobby ADDRESS[:PORT]"), kept here
  // as written, so the file keeps it when the window's settings are written; empty for none.
  std::string lobby;

  bool operator==(const WindowSettings&) const = default;
};

// Called on reading the file: the settings the text names over those in settings. Unknown keys,
// values out of range and lines that are not "key value" are passed over.
WindowSettings parseWindowSettings(std::string_view text, WindowSettings settings = {});
// The file's text for the settings.
std::string formatWindowSettings(const WindowSettings& settings);

// Called by the SDL backend at start: the file's settings over the defaults; the defaults when
// the file is missing, unreadable or too big to be ours.
WindowSettings readWindowSettings(const std::string& path);
// Called by the SDL backend when a setting changed: writes the whole file through a temporary
// beside it, so a crash never leaves half a file. False when it cannot be written.
bool writeWindowSettings(const std::string& path, const WindowSettings& settings);

}  // namespace platform
