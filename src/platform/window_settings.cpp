// The window's settings file.
#include "platform/window_settings.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/safe_file.h"

namespace platform {

namespace {

// Far more than the file ever holds; a bigger one is not ours and is left unread.
constexpr long kMaxFileBytes = 64 * 1024;

// The word must be a number to its last character: "12px" parses 12 but stops before the end, so
// it is refused. On failure out keeps its old value.
bool number(std::string_view word, int32_t low, int32_t high, int32_t& out) {
  int32_t value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return false;
  out = value;
  return true;
}

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> words(std::string_view line) {
  // The words are views into line, so they last only as long as the text behind it. A carriage
  // return also separates words, which lets files with CRLF line ends read the same.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    // Blanks at the end of a line leave j equal to i, so no empty word is stored; applyLine relies
    // on that when it looks at w[0][0].
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// A name or an address and a port: letters, digits, dots, dashes, colons and brackets.
bool lobbyWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxLobbySetting) return false;
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
        c != '[' && c != ']')
      return false;
  return true;
}

// A key counts only with its exact number of words; otherwise the line changes nothing.
void applyLine(std::string_view line, WindowSettings& s) {
  const std::vector<std::string_view> w = words(line);
  if (w.empty() || w[0][0] == '#') return;
  int32_t a = 0;
  int32_t b = 0;
  if (w[0] == "window_size" && w.size() == 3) {
    // Both numbers are checked before either is stored, so "window_size 800 x" leaves the old
    // width and height together.
    if (number(w[1], 1, kMaxWindowSide, a) && number(w[2], 1, kMaxWindowSide, b)) {
      s.width = a;
      s.height = b;
    }
  } else if (w[0] == "window_position" && w.size() == 3) {
    if (number(w[1], -kMaxWindowPlace, kMaxWindowPlace, a) &&
        number(w[2], -kMaxWindowPlace, kMaxWindowPlace, b)) {
      // The flag is needed because 0, 0 is a valid place and cannot stand for "unknown".
      s.placed = true;
      s.x = a;
      s.y = b;
    }
  } else if (w[0] == "full_screen" && w.size() == 2) {
    if (number(w[1], 0, 1, a)) s.fullScreen = a == 1;
  } else if (w[0] == "scaling" && w.size() == 2) {
    if (w[1] == "smooth") s.scaling = Scaling::Smooth;
    if (w[1] == "sharp") s.scaling = Scaling::Sharp;
  } else if (w[0] == "music_volume" && w.size() == 2) {
    if (number(w[1], 0, kMaxVolume, a)) s.musicVolume = a;
  } else if (w[0] == "sound_volume" && w.size() == 2) {
    if (number(w[1], 0, kMaxVolume, a)) s.soundVolume = a;
  } else if (w[0] == "lobby" && w.size() == 2) {
    if (lobbyWord(w[1])) s.lobby = std::string(w[1]);
  }
}

}  // namespace

// Lines apply in order, so a repeated key takes its last valid value. A last line without a
// newline still counts: find gives npos, and substr then takes the rest.
WindowSettings parseWindowSettings(std::string_view text, WindowSettings settings) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    applyLine(text.substr(0, end), settings);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return settings;
}

std::string formatWindowSettings(const WindowSettings& s) {
  std::string text = "# Vantorel's window and sound, kept by the game (Alt+Enter, volume keys).\n";
  // An unknown size is left out, since applyLine refuses sides below 1; the header line above is
  // skipped on reading for its '#'.
  if (s.width > 0 && s.height > 0)
    text += "window_size " + std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
  if (s.placed) text += "window_position " + std::to_string(s.x) + " " + std::to_string(s.y) + "\n";
  text += std::string("full_screen ") + (s.fullScreen ? "1" : "0") + "\n";
  text += std::string("scaling ") + (s.scaling == Scaling::Sharp ? "sharp" : "smooth") + "\n";
  text += "music_volume " + std::to_string(s.musicVolume) + "\n";
  text += "sound_volume " + std::to_string(s.soundVolume) + "\n";
  if (!s.lobby.empty()) text += "lobby " + s.lobby + "\n";
  return text;
}

WindowSettings readWindowSettings(const std::string& path) {
  if (path.empty()) return {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  // One byte more than the limit tells a full file from one too big: 65536 bytes are accepted,
  // while 65537 read means refusal.
  std::string text(size_t(kMaxFileBytes) + 1, '\0');
  const size_t got = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  if (got > size_t(kMaxFileBytes)) return {};
  text.resize(got);
  return parseWindowSettings(text);
}

bool writeWindowSettings(const std::string& path, const WindowSettings& settings) {
  if (path.empty()) return false;
  std::string error;
  // The reason for a failure is dropped here; callers learn only that it failed.
  return saveFile(path, formatWindowSettings(settings), error);
}

}  // namespace platform
