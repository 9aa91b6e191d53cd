// Little-endian fields in a byte buffer, for the binary files and messages of our own (replays,
// online packets). The reader never reads past its end: a field that is not all there fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteWriter {
 public:
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void u64(uint64_t v) { put(v, 8); }
  // A string with a one-byte length (cut at 255 bytes).
  void text(const std::string& s) {
    const size_t n = s.size() < 255 ? s.size() : 255;
    u8(uint8_t(n));
    out.insert(out.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
  }
  std::vector<uint8_t> out;

 private:
  void put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : d_(data), n_(size) {}
  bool u8(uint8_t& v) { return get(v); }
  bool u16(uint16_t& v) { return get(v); }
  bool u32(uint32_t& v) { return get(v); }
  bool u64(uint64_t& v) { return get(v); }
  bool text(std::string& s) {
    uint8_t n = 0;
    if (!u8(n) || left() < n) return false;
    s.assign(reinterpret_cast<const char*>(d_ + at_), n);
    at_ += n;
    return true;
  }
  size_t left() const { return n_ - at_; }

 private:
  template <typename T>
  bool get(T& v) {
    if (left() < sizeof(T)) return false;
    uint64_t w = 0;
    for (size_t i = 0; i < sizeof(T); ++i) w |= uint64_t(d_[at_ + i]) << (8 * i);
    at_ += sizeof(T);
    v = T(w);
    return true;
  }
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};
