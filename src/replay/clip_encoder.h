// Writing a clip: 16-bit pictures scaled up by whole steps and the mix's 16-bit stereo samples,
// encoded and muxed through the FFmpeg libraries into WebM (VP9 and Opus) or MP4 (H.264 and
// AAC), chosen by the file's extension.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The containers a clip can be written in, from the name's extension (".webm", ".mp4"); empty
// for any other name.
std::string ClipContainer(const std::string& path);

class ClipEncoder {
 public:
  struct Settings {
    std::string container;  // "webm" or "mp4"
    int32_t width = 320;    // the game's picture
    int32_t height = 200;
    int32_t scale = 2;          // each pixel as a scale by scale square
    int32_t frameMs = 14;       // a picture's time
    int32_t sampleRate = 44100;  // the mix's, stereo
  };
  ClipEncoder();
  ~ClipEncoder();
  ClipEncoder(const ClipEncoder&) = delete;
  ClipEncoder& operator=(const ClipEncoder&) = delete;

  // Opens path for writing; false with the reason in error.
  bool open(const std::string& path, const Settings& settings, std::string& error);
  // The next picture: width by height RGB565 pixels.
  bool addPicture(const uint16_t* pixels, std::string& error);
  // More of the sound track: interleaved stereo frames.
  bool addSound(const int16_t* samples, size_t frames, std::string& error);
  // Flushes the encoders and writes the end of the file; false with the reason in error.
  bool finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> s_;
};
