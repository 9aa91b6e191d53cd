// Name calls by espeak-ng: the program runs with a fixed argument vector (no shell; the name is
// one argument after "--"), writes its wave into a private temporary folder, and the kit reads
// the wave back, resamples it, cuts its silence and sets its level.
#include "speech.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "voice.h"

extern char** environ;

namespace kit {
namespace {

namespace fs = std::filesystem;

// A private folder (mode 0700, from mkdtemp) removed with everything in it when it goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-kit-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line of a file, for an error message.
std::string firstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Runs args[0] (looked up on PATH) with the arguments as they are, stdin and stdout on
// /dev/null and stderr into errorPath; waits for it at most timeout. Gives false with the reason
// when it cannot start, is stopped by a signal or the timeout, or exits with a failure.
bool runProgram(const std::vector<std::string>& args, const fs::path& errorPath,
                std::chrono::seconds timeout, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = args[0] + " could not be run: " + std::strerror(spawned);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      error = args[0] + ": " + std::strerror(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      error = args[0] + " took longer than " + std::to_string(timeout.count()) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error =
      args[0] + (WIFEXITED(status) ? " failed (exit " + std::to_string(WEXITSTATUS(status)) + ")"
                                   : " was stopped by signal " + std::to_string(WTERMSIG(status)));
  const std::string said = firstLine(errorPath);
  if (!said.empty()) error += ": " + said;
  return false;
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
  return v;
}
bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return std::memcmp(&b[at], tag, 4) == 0;
}

// Band-limited resampling: each output sample is the input under a Blackman-windowed sinc whose
// cut-off sits under the lower of the two Nyquist frequencies.
Samples resample(const Samples& in, int from, int to) {
  if (from == to || in.empty()) return in;
  const double ratio = double(to) / double(from);
  const double cutoff = 0.5 * std::min(1.0, ratio) * 0.92;  // cycles per input sample
  const double half = 16.0 / std::min(1.0, ratio);          // window half-width, input samples
  Samples out(size_t(std::llround(double(in.size()) * ratio)), 0.0);
  for (size_t j = 0; j < out.size(); ++j) {
    const double x = double(j) / ratio;
    const long first = std::max(0L, long(std::ceil(x - half)));
    const long last = std::min(long(in.size()) - 1, long(std::floor(x + half)));
    double sum = 0;
    for (long k = first; k <= last; ++k) {
      const double u = x - double(k);
      const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * u / half) +
                       0.08 * std::cos(2 * std::numbers::pi * u / half);
      const double a = 2 * std::numbers::pi * cutoff * u;
      sum += in[size_t(k)] * w * (u == 0 ? 2 * cutoff : 2 * cutoff * std::sin(a) / a);
    }
    out[j] = sum;
  }
  return out;
}

}  // namespace

SpeechVoice nameCallVoice(int index) {
  // Each fighter's caller: a voice variant, pitch and pace of its own.
  static const SpeechVoice kVoices[] = {
      {"en+m3", 45, 130}, {"en+f2", 55, 135}, {"en+m1", 60, 125}, {"en+m7", 10, 115},
      {"en+m2", 72, 140}, {"en+f4", 78, 135}, {"en+m4", 30, 125}, {"en+m6", 20, 120},
  };
  constexpr int kCount = int(sizeof(kVoices) / sizeof(kVoices[0]));
  return kVoices[((index % kCount) + kCount) % kCount];
}

bool prepareSpeech(const std::vector<uint8_t>& wave, Samples& samples, std::string& error) {
  if (wave.size() < 12 || !tagAt(wave, 0, "RIFF") || !tagAt(wave, 8, "WAVE")) {
    error = "not a RIFF wave";
    return false;
  }
  int rate = 0;
  size_t dataAt = 0, dataBytes = 0;
  bool format = false, data = false;
  for (size_t at = 12; at + 8 <= wave.size() && !data;) {
    // A wave written to a pipe gives its data chunk an unknown, too large size: what is there
    // is read.
    const size_t size = std::min<size_t>(le(wave, at + 4, 4), wave.size() - at - 8);
    if (tagAt(wave, at, "fmt ") && size >= 16) {
      if (le(wave, at + 8, 2) != 1 || le(wave, at + 10, 2) != 1 || le(wave, at + 22, 2) != 16) {
        error = "not 16-bit PCM mono";
        return false;
      }
      rate = int(le(wave, at + 12, 4));
      format = true;
    } else if (tagAt(wave, at, "data")) {
      dataAt = at + 8;
      dataBytes = size;
      data = true;
    }
    at += 8 + size + (size & 1);
  }
  if (!format || !data || rate < 4000 || rate > 192000) {
    error = "no format or data chunk";
    return false;
  }
  Samples in(dataBytes / 2);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = double(int16_t(le(wave, dataAt + 2 * i, 2))) / 32768.0;
  Samples s = resample(in, rate, kSampleRate);

  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  if (peak < 1e-3) {
    error = "the wave holds only silence";
    return false;
  }
  // Cut what lies under -34 dB of the peak at either end, keeping a short lead-in and the tail
  // of the last sound, faded so the cut makes no click.
  const double floor = peak * 0.02;
  auto loud = [&](double v) { return std::fabs(v) > floor; };
  const size_t firstLoud = size_t(std::find_if(s.begin(), s.end(), loud) - s.begin());
  const size_t lastLoud =
      s.size() - 1 - size_t(std::find_if(s.rbegin(), s.rend(), loud) - s.rbegin());
  const size_t lead = kSampleRate * 5 / 1000, tail = kSampleRate * 40 / 1000;
  const size_t from = firstLoud > lead ? firstLoud - lead : 0;
  const size_t to = std::min(s.size(), lastLoud + 1 + tail);
  samples.assign(s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(to));
  const size_t fadeIn = firstLoud - from, fadeOut = to - lastLoud - 1;
  for (size_t i = 0; i < fadeIn; ++i) samples[i] *= double(i) / double(fadeIn);
  for (size_t i = 0; i < fadeOut; ++i)
    samples[samples.size() - 1 - i] *= double(i) / double(fadeOut);
  for (double& v : samples) v *= kSpeechPeak / peak;
  return true;
}

bool synthesizeSpeech(const std::string& program, const std::string& text, const SpeechVoice& voice,
                      Samples& samples, std::string& error) {
  TempFolder folder;
  if (folder.path().empty()) {
    error = std::string("no temporary folder: ") + std::strerror(errno);
    return false;
  }
  const fs::path wavePath = folder.path() / "speech.wav";
  const std::vector<std::string> args = {program,
                                         "-v",
                                         voice.voice,
                                         "-p",
                                         std::to_string(voice.pitch),
                                         "-s",
                                         std::to_string(voice.speed),
                                         "-z",
                                         "-w",
                                         wavePath.string(),
                                         "--",
                                         text};
  if (!runProgram(args, folder.path() / "errors.txt", std::chrono::seconds(30), error))
    return false;
  if (!prepareSpeech(readFile(wavePath), samples, error)) {
    error = program + " wrote no usable wave: " + error;
    return false;
  }
  return true;
}

NameCall nameCall(const std::string& name, int index, const std::string& program) {
  NameCall call{{}, false, {}};
  call.synthesized =
      synthesizeSpeech(program, name, nameCallVoice(index), call.samples, call.error);
  if (!call.synthesized) call.samples = speakName(name, 95 + 9 * double(index));
  return call;
}

}  // namespace kit
