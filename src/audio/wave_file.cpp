// A RIFF wave reader that walks the chunks the way the game always has: the first chunk
// inside the RIFF form is taken as the format, whatever it is called.
#include "audio/wave_file.h"

#include <cstdio>
#include <cstring>

#include "platform/paths.h"

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kFormatBytes = 18;  // the format record with its extra-size field
constexpr uint32_t kPcmFormatBytes = 16;  // the format record without it

// A file opened for reading with its size known, read at given offsets.
class ByteSource {
 public:
  explicit ByteSource(FILE* file) : file_(file) {
    if (file_ != nullptr && std::fseek(file_, 0, SEEK_END) == 0) {
      long end = std::ftell(file_);
      if (end >= 0) {
        size_ = uint64_t(end);
        sized_ = true;
      }
    }
  }
  ~ByteSource() {
    if (file_ != nullptr) std::fclose(file_);
  }
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  bool usable() const { return file_ != nullptr && sized_; }
  uint64_t size() const { return size_; }
  // Exactly bytes bytes from offset at, or false.
  bool read(uint64_t at, void* into, uint64_t bytes) {
    if (at > size_ || bytes > size_ - at) return false;
    if (bytes == 0) return true;
    if (std::fseek(file_, long(at), SEEK_SET) != 0) return false;
    return std::fread(into, 1, size_t(bytes), file_) == bytes;
  }

 private:
  FILE* file_;
  uint64_t size_ = 0;
  bool sized_ = false;
};

struct ChunkHeader {
  char id[4];
  uint32_t size;
};

uint16_t get16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The chunk header at offset at, when the whole header lies before limit.
bool readHeader(ByteSource& src, uint64_t at, uint64_t limit, ChunkHeader& out) {
  uint8_t b[kChunkHeaderBytes];
  if (at > limit || limit - at < kChunkHeaderBytes || !src.read(at, b, sizeof b)) return false;
  std::memcpy(out.id, b, 4);
  out.size = get32(b + 4);
  return true;
}

// Where the chunk after one at offset at begins: chunks are padded to an even size.
uint64_t nextChunk(uint64_t at, uint32_t size) {
  return at + kChunkHeaderBytes + size + (size & 1u);
}

// The offset of the first RIFF chunk of form WAVE among the file's top-level chunks, and the
// end of its contents within the file.
bool findWaveForm(ByteSource& src, uint64_t& formAt, uint64_t& formEnd) {
  uint64_t at = 0;
  ChunkHeader h;
  while (readHeader(src, at, src.size(), h)) {
    char form[4];
    if (std::memcmp(h.id, "RIFF", 4) == 0 && src.read(at + kChunkHeaderBytes, form, 4) &&
        std::memcmp(form, "WAVE", 4) == 0) {
      formAt = at + kChunkHeaderBytes + 4;
      uint64_t end = at + kChunkHeaderBytes + uint64_t(h.size);
      formEnd = end < src.size() ? end : src.size();
      return true;
    }
    at = nextChunk(at, h.size);
  }
  return false;
}

}  // namespace

const char* readWaveFile(const char* path, WaveData& out) {
  out = WaveData();
  FILE* probe = platform::openFile(path, "rb");
  if (probe == nullptr) return "Couldn't open the WAV file:";
  std::fclose(probe);

  ByteSource src(platform::openFile(path, "rb"));
  if (!src.usable()) return "Could not open wave file:";

  uint64_t formAt = 0, formEnd = 0;
  if (!findWaveForm(src, formAt, formEnd)) return "Could not descend into wave chunk of:";

  ChunkHeader fmt;
  if (!readHeader(src, formAt, formEnd, fmt)) return "Could not descend into fmt_ chunk of:";
  // Eighteen bytes whatever the chunk's size: a 16-byte chunk lends the two bytes after it.
  // Where the file ends right after a 16-byte chunk those two bytes (the size of extra format
  // data, which PCM has none of) read as zero: the format itself is whole.
  uint8_t f[kFormatBytes] = {};
  const uint64_t formatAt = formAt + kChunkHeaderBytes;
  const uint64_t available = src.size() > formatAt ? src.size() - formatAt : 0;
  const uint64_t formatBytes = available < kFormatBytes ? available : kFormatBytes;
  if (formatBytes < kPcmFormatBytes || !src.read(formatAt, f, size_t(formatBytes)))
    return "Could not read fmt_ chunk of:";
  platform::WaveFormat& format = out.format;
  format.formatTag = get16(f);
  format.channels = get16(f + 2);
  format.samplesPerSec = get32(f + 4);
  format.avgBytesPerSec = get32(f + 8);
  format.blockAlign = get16(f + 12);
  format.bitsPerSample = get16(f + 14);
  if (format.formatTag != platform::WAVE_FORMAT_PCM) return "Wave file is not PCM format.";

  uint64_t at = nextChunk(formAt, fmt.size);
  ChunkHeader h;
  for (;;) {
    if (!readHeader(src, at, formEnd, h)) return "No data chunk present in:";
    if (std::memcmp(h.id, "data", 4) == 0) break;
    at = nextChunk(at, h.size);
  }
  // The size is believed only as far as the file bears it out, before anything is allocated.
  uint64_t dataAt = at + kChunkHeaderBytes;
  if (dataAt > src.size() || h.size > src.size() - dataAt) return "Unable to read data chunk from:";
  out.pcm.resize(h.size);
  if (!src.read(dataAt, out.pcm.data(), h.size)) {
    out.pcm.clear();
    return "Unable to read data chunk from:";
  }
  return nullptr;
}
