// Windows BMP decoding: every header version, palettes, plain rows, bit fields and RLE streams.
//
// What is refused, and why, so the rules stay consistent:
// - Headers: a header size other than 12 (OS/2 1.x), 16 to 64 (OS/2 2.x), 40, 52, 56, 108 or
//   124; planes other than 1; a width or height of 0, a negative width, a side past
//   kMaxBitmapSide or more than kMaxBitmapPixels pixels; a bit count or compression this reader
//   does not know (JPEG, PNG, Huffman, 64-bit); top-down RLE.
// - Layout: bfOffBits inside the headers (or the bit masks) or past the end of the file.
//   bfSize, biSizeImage and the resolution fields are never trusted and never looked at.
// - Plain rows: a file too short to hold every row (the last row's padding may be missing).
// - RLE: a stream that ends before its end-of-bitmap while rows remain, or a picture far larger
//   than its stream could plausibly paint (see kRleFreePixels).
// What is decoded leniently, the way loading a bitmap on Windows does:
// - The palette is what lies between the headers and bfOffBits, at most biClrUsed entries (all
//   2^bits when 0) and never more than 2^bits; an index past it shows black.
// - RLE runs and deltas that leave the picture are clipped; pixels the stream never paints keep
//   palette index 0, as in a freshly made DIB section.
// - Alpha masks and the spare byte of 32-bit pixels are ignored: GDI copies only colour.
// - Bit-field channels of any width scale to 8 bits by rounding v * 255 / max.
#include <algorithm>
#include <bit>

#include "platform/gdi.h"
#include "platform/paths.h"

namespace platform {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kMaxBmpFileBytes = size_t(64) << 20;
// An RLE stream can end the picture early, so its length cannot bound the picture's size; a
// stream gets this many pixels for nothing and kRlePixelsPerByte more per byte it holds (a
// two-byte run paints at most 255), which keeps a tiny file from asking for a huge allocation.
constexpr size_t kRleFreePixels = size_t(1) << 22;
constexpr size_t kRlePixelsPerByte = 256;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;  // OS/2 2.x: Huffman 1D
constexpr uint32_t kBiJpeg = 4;       // OS/2 2.x: RLE24
constexpr uint32_t kBiAlphaBitfields = 6;

enum class Coding { kPlain, kBitfields, kRle4, kRle8, kRle24 };

uint32_t u16(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One colour channel of a bit-field pixel.
struct Channel {
  uint32_t shift = 0;
  uint64_t max = 0;  // the channel's largest value; 0 for an absent channel
  uint32_t scale(uint32_t pixel) const {
    if (max == 0) return 0;
    uint64_t v = (pixel >> shift) & max;
    if (max == 0xFF) return uint32_t(v);  // the common case, without a division
    return uint32_t((v * 510 + max) / (max * 2));
  }
};

// Everything the pixel decoders need, checked against the file.
struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  uint32_t bitCount = 0;
  Coding coding = Coding::kPlain;
  Channel channels[3];         // red, green, blue for plain 16/32-bit and bit fields
  uint32_t palette[256] = {};  // COLORREF per index; indices past the file's palette stay black
  size_t pixelOffset = 0;
};

bool isWindowsHeader(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool isOs2v2Header(uint32_t size) {
  return size >= 16 && size <= 64 && size % 2 == 0 && !isWindowsHeader(size);
}

bool makeChannel(uint32_t mask, Channel& c) {
  c = Channel{};
  if (mask == 0) return true;
  c.shift = uint32_t(std::countr_zero(mask));
  uint64_t bits = mask >> c.shift;
  if ((bits & (bits + 1)) != 0) return false;  // holes in the mask
  c.max = bits;
  return true;
}

bool parseLayout(const uint8_t* data, size_t size, Layout& lay) {
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
  const size_t offBits = u32(data + 10);
  const uint8_t* info = data + kFileHeaderSize;
  const uint32_t headerSize = u32(info);
  const bool core = headerSize == 12;
  const bool os2v2 = isOs2v2Header(headerSize);
  if (!core && !os2v2 && !isWindowsHeader(headerSize)) return false;
  if (size < kFileHeaderSize + headerSize) return false;

  int64_t width, height;
  uint32_t planes, compression = kBiRgb, clrUsed = 0;
  if (core) {
    width = u16(info + 4);
    height = u16(info + 6);
    planes = u16(info + 8);
    lay.bitCount = u16(info + 10);
  } else {
    width = int32_t(u32(info + 4));
    height = int32_t(u32(info + 8));
    planes = u16(info + 12);
    lay.bitCount = u16(info + 14);
    if (headerSize >= 20) compression = u32(info + 16);
    if (headerSize >= 36) clrUsed = u32(info + 32);
  }
  if (planes != 1) return false;
  lay.topDown = height < 0;
  if (height < 0) height = -height;
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
  if (size_t(width) * size_t(height) > kMaxBitmapPixels) return false;
  lay.width = int32_t(width);
  lay.height = int32_t(height);

  const uint32_t bits = lay.bitCount;
  const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  const bool deep = bits == 16 || bits == 24 || bits == 32;
  // Bit masks sit right after a 40-byte header, or inside a longer one.
  size_t maskBytes = 0;
  switch (compression) {
    case kBiRgb:
      if (!indexed && !deep) return false;
      lay.coding = Coding::kPlain;
      if (bits == 16) {
        makeChannel(0x7C00, lay.channels[0]);
        makeChannel(0x03E0, lay.channels[1]);
        makeChannel(0x001F, lay.channels[2]);
      } else if (bits == 32) {
        makeChannel(0xFF0000, lay.channels[0]);
        makeChannel(0x00FF00, lay.channels[1]);
        makeChannel(0x0000FF, lay.channels[2]);
      }
      break;
    case kBiRle8:
      if (bits != 8 || lay.topDown) return false;
      lay.coding = Coding::kRle8;
      break;
    case kBiRle4:
      if (bits != 4 || lay.topDown) return false;
      lay.coding = Coding::kRle4;
      break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (os2v2 || (bits != 16 && bits != 32)) return false;
      lay.coding = Coding::kBitfields;
      maskBytes = compression == kBiAlphaBitfields ? 16 : 12;
      break;
    case kBiJpeg:
      if (!os2v2 || bits != 24 || lay.topDown) return false;
      lay.coding = Coding::kRle24;
      break;
    default:
      return false;
  }

  size_t headersEnd = kFileHeaderSize + headerSize;
  if (lay.coding == Coding::kBitfields) {
    const size_t masksEnd = kFileHeaderSize + 40 + maskBytes;
    if (size < masksEnd) return false;
    headersEnd = std::max(headersEnd, masksEnd);
    const uint8_t* masks = info + 40;
    uint32_t red = u32(masks), green = u32(masks + 4), blue = u32(masks + 8);
    if ((red | green | blue) == 0) return false;
    if (!makeChannel(red, lay.channels[0]) || !makeChannel(green, lay.channels[1]) ||
        !makeChannel(blue, lay.channels[2])) {
      return false;
    }
  }
  if (offBits < headersEnd || offBits > size) return false;
  lay.pixelOffset = offBits;

  if (indexed) {
    const size_t full = size_t(1) << bits;
    const size_t entrySize = core ? 3 : 4;
    size_t count = (core || clrUsed == 0 || clrUsed > full) ? full : clrUsed;
    count = std::min(count, (offBits - headersEnd) / entrySize);
    const uint8_t* entry = data + headersEnd;
    for (size_t i = 0; i < count; ++i, entry += entrySize) {
      lay.palette[i] = uint32_t(entry[2]) | uint32_t(entry[1]) << 8 | uint32_t(entry[0]) << 16;
    }
  }
  return true;
}

// Rows stored one after another, each padded to four bytes.
bool decodePlain(const uint8_t* data, size_t size, const Layout& lay, Bitmap& out) {
  const size_t width = size_t(lay.width), height = size_t(lay.height);
  const size_t rowBits = width * lay.bitCount;
  const size_t stride = (rowBits + 31) / 32 * 4;
  const size_t available = size - lay.pixelOffset;
  if (stride * (height - 1) + (rowBits + 7) / 8 > available) return false;

  out.pixels.assign(width * height, 0);
  const uint32_t bits = lay.bitCount;
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* src = data + lay.pixelOffset + row * stride;
    uint32_t* dst = out.pixels.data() + (lay.topDown ? row : height - 1 - row) * width;
    switch (bits) {
      case 1:
      case 2:
      case 4: {
        const uint32_t perByte = 8 / bits, mask = (1u << bits) - 1;
        for (size_t x = 0; x < width; ++x) {
          uint32_t shift = 8 - bits * (uint32_t(x % perByte) + 1);
          dst[x] = lay.palette[(src[x / perByte] >> shift) & mask];
        }
        break;
      }
      case 8:
        for (size_t x = 0; x < width; ++x) dst[x] = lay.palette[src[x]];
        break;
      case 24:
        for (size_t x = 0; x < width; ++x, src += 3) {
          dst[x] = uint32_t(src[2]) | uint32_t(src[1]) << 8 | uint32_t(src[0]) << 16;
        }
        break;
      default: {  // 16 and 32 bits, through the channel masks
        const size_t bytes = bits / 8;
        for (size_t x = 0; x < width; ++x, src += bytes) {
          uint32_t pixel = bytes == 2 ? u16(src) : u32(src);
          dst[x] = lay.channels[0].scale(pixel) | lay.channels[1].scale(pixel) << 8 |
                   lay.channels[2].scale(pixel) << 16;
        }
        break;
      }
    }
  }
  return true;
}

// Paints RLE pixels into a bottom-up picture, dropping those that fall outside it. Each pixel
// is painted at most once (the cursor only moves forward), so a hostile stream costs no more
// time than its length plus the picture.
class RlePainter {
 public:
  RlePainter(const Layout& lay, Bitmap& out) : lay_(lay), out_(out) {}
  void paint(uint32_t colour) {
    if (x_ < uint64_t(lay_.width) && y_ < uint64_t(lay_.height)) *cursor() = colour;
    ++x_;
  }
  // count pixels alternating first and second.
  void run(uint32_t count, uint32_t first, uint32_t second) {
    if (x_ < uint64_t(lay_.width) && y_ < uint64_t(lay_.height)) {
      const uint64_t visible = std::min<uint64_t>(count, uint64_t(lay_.width) - x_);
      uint32_t* dst = cursor();
      for (uint64_t i = 0; i < visible; ++i) dst[i] = (i & 1) ? second : first;
    }
    x_ += count;
  }
  void endLine() {
    x_ = 0;
    ++y_;
  }
  void move(uint32_t dx, uint32_t dy) {
    x_ += dx;
    y_ += dy;
  }
  bool finished() const { return y_ >= uint64_t(lay_.height); }

 private:
  uint32_t* cursor() {
    return out_.pixels.data() + (size_t(lay_.height) - 1 - size_t(y_)) * size_t(lay_.width) +
           size_t(x_);
  }
  const Layout& lay_;
  Bitmap& out_;
  uint64_t x_ = 0;  // may run far past the row: every op moves it at most 255
  uint64_t y_ = 0;
};

bool decodeRle(const uint8_t* data, size_t size, const Layout& lay, Bitmap& out) {
  const uint8_t* p = data + lay.pixelOffset;
  const uint8_t* const end = data + size;
  const size_t pixelCount = size_t(lay.width) * size_t(lay.height);
  if (pixelCount > kRleFreePixels + kRlePixelsPerByte * size_t(end - p)) return false;

  const bool rle24 = lay.coding == Coding::kRle24;
  out.pixels.assign(pixelCount, rle24 ? 0 : lay.palette[0]);
  RlePainter painter(lay, out);
  auto colourAt = [&](const uint8_t* q) {
    return uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16;
  };

  while (!painter.finished()) {
    if (end - p < 2) return false;
    const uint32_t count = p[0], code = p[1];
    if (count > 0) {  // a run of one colour (RLE4: two alternating colours)
      if (rle24) {
        if (end - p < 4) return false;
        const uint32_t colour = colourAt(p + 1);
        painter.run(count, colour, colour);
        p += 4;
      } else if (lay.coding == Coding::kRle8) {
        painter.run(count, lay.palette[code], lay.palette[code]);
        p += 2;
      } else {
        painter.run(count, lay.palette[code >> 4], lay.palette[code & 0xF]);
        p += 2;
      }
      continue;
    }
    p += 2;
    if (code == 0) {
      painter.endLine();
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (end - p < 2) return false;
      painter.move(p[0], p[1]);
      p += 2;
    } else {  // literal pixels, padded to an even number of bytes
      size_t bytes = rle24                         ? size_t(code) * 3
                     : lay.coding == Coding::kRle8 ? code
                                                   : (size_t(code) + 1) / 2;
      const size_t padded = bytes + (bytes & 1);
      if (size_t(end - p) < bytes) return false;
      for (uint32_t i = 0; i < code; ++i) {
        if (rle24) {
          painter.paint(colourAt(p + size_t(i) * 3));
        } else if (lay.coding == Coding::kRle8) {
          painter.paint(lay.palette[p[i]]);
        } else {
          const uint8_t b = p[i / 2];
          painter.paint(lay.palette[(i & 1) ? (b & 0xF) : (b >> 4)]);
        }
      }
      p += std::min(padded, size_t(end - p));
    }
  }
  return true;
}

}  // namespace

// Called by loadBitmapFile and the tests; false (and an empty out) for a file it refuses.
bool decodeBmp(const uint8_t* data, size_t size, Bitmap& out) {
  out = Bitmap{};
  if (data == nullptr) return false;
  Layout lay;
  if (!parseLayout(data, size, lay)) return false;
  Bitmap picture;
  picture.width = lay.width;
  picture.height = lay.height;
  const bool ok = (lay.coding == Coding::kPlain || lay.coding == Coding::kBitfields)
                      ? decodePlain(data, size, lay, picture)
                      : decodeRle(data, size, lay, picture);
  if (!ok) return false;
  out = std::move(picture);
  return true;
}

// Called when the game loads a bitmap file; none when it is missing, too big or refused.
std::unique_ptr<Bitmap> loadBitmapFile(const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !readFile(path, bytes, kMaxBmpFileBytes)) return nullptr;
  auto bitmap = std::make_unique<Bitmap>();
  if (!decodeBmp(bytes.data(), bytes.size(), *bitmap)) return nullptr;
  return bitmap;
}

}  // namespace platform
