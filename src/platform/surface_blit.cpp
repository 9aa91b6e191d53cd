// The copies between surfaces: the fast copy, the keyed, mirrored and stretched copy, colour fill.
#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/surface.h"

namespace platform {
namespace {

bool rectInside(const Rect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

bool rectsOverlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

uint16_t* pixelAt(uint8_t* bits, size_t pitch, int32_t x, int32_t y) {
  return reinterpret_cast<uint16_t*>(bits + size_t(y) * pitch) + x;
}

const uint16_t* pixelAt(const uint8_t* bits, size_t pitch, int32_t x, int32_t y) {
  return reinterpret_cast<const uint16_t*>(bits + size_t(y) * pitch) + x;
}

// The copies of single runs below use 16-byte moves where SSE2 is there (every x86-64), and let
// the last move of a run overlap the one before instead of finishing pixel by pixel: sprite runs
// are mostly shorter than a call to memcpy is worth. Source and destination never overlap here.
#if defined(__SSE2__)
inline __m128i load8(const uint16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store8(uint16_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i load4(const uint16_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void store4(uint16_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
// Pixel order of a register reversed: the two pixels of each 32-bit lane swapped by shifts,
// then the lanes reversed (one shuffle instead of three).
inline __m128i reverse8(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16));
  return _mm_shuffle_epi32(v, 0x1B);
}
inline __m128i reverse4(__m128i v) {
  return _mm_shufflelo_epi16(v, 0x1B);
}
#endif

inline void copyRun(uint16_t* __restrict dst, const uint16_t* __restrict src, int32_t count) {
#if defined(__SSE2__)
  if (count >= 8) {
    if (count <= 16) {
      const __m128i head = load8(src), tail = load8(src + count - 8);
      store8(dst, head);
      store8(dst + count - 8, tail);
      return;
    }
    if (count <= 32) {
      const __m128i a = load8(src), b = load8(src + 8);
      const __m128i c = load8(src + count - 16), e = load8(src + count - 8);
      store8(dst, a);
      store8(dst + 8, b);
      store8(dst + count - 16, c);
      store8(dst + count - 8, e);
      return;
    }
    const __m128i last = load8(src + count - 8);
    for (int32_t k = 0; k < count - 8; k += 8) store8(dst + k, load8(src + k));
    store8(dst + count - 8, last);
  } else if (count >= 4) {
    const __m128i head = load4(src), tail = load4(src + count - 4);
    store4(dst, head);
    store4(dst + count - 4, tail);
  } else if (count > 0) {
    // One to three pixels without a loop: first, middle and last (some of them the same).
    const uint16_t first = src[0], middle = src[count / 2], last = src[count - 1];
    dst[0] = first;
    dst[count / 2] = middle;
    dst[count - 1] = last;
  }
#else
  std::memcpy(dst, src, size_t(count) * 2);
#endif
}

// dst[k] = src[count - 1 - k].
inline void copyReversed(uint16_t* __restrict dst, const uint16_t* __restrict src, int32_t count) {
#if defined(__SSE2__)
  if (count >= 8) {
    if (count <= 16) {
      const __m128i head = reverse8(load8(src + count - 8)), tail = reverse8(load8(src));
      store8(dst, head);
      store8(dst + count - 8, tail);
      return;
    }
    if (count <= 32) {
      const __m128i a = reverse8(load8(src + count - 8)), b = reverse8(load8(src + count - 16));
      const __m128i c = reverse8(load8(src + 8)), e = reverse8(load8(src));
      store8(dst, a);
      store8(dst + 8, b);
      store8(dst + count - 16, c);
      store8(dst + count - 8, e);
      return;
    }
    const __m128i first = reverse8(load8(src));
    for (int32_t k = 0; k < count - 8; k += 8)
      store8(dst + k, reverse8(load8(src + count - 8 - k)));
    store8(dst + count - 8, first);
    return;
  }
  if (count >= 4) {
    const __m128i head = reverse4(load4(src + count - 4)), tail = reverse4(load4(src));
    store4(dst, head);
    store4(dst + count - 4, tail);
    return;
  }
  if (count > 0) {
    const uint16_t first = src[count - 1], middle = src[count - 1 - count / 2], last = src[0];
    dst[0] = first;
    dst[count / 2] = middle;
    dst[count - 1] = last;
  }
#else
  for (int32_t k = 0; k < count; ++k) dst[k] = src[count - 1 - k];
#endif
}

// Unkeyed, unmirrored, unscaled: whole rows at a time. Within one surface rows are taken in the
// order that reads each source row before it is written, and each row moves as one memmove.
void copyBlock(uint8_t* dstBits, size_t dstPitch, int32_t dx, int32_t dy, const uint8_t* srcBits,
               size_t srcPitch, const Rect& s, bool same) {
  const int32_t w = s.right - s.left;
  const int32_t h = s.bottom - s.top;
  const size_t rowBytes = size_t(w) * 2;
  if (dstPitch == rowBytes && srcPitch == rowBytes) {
    // Full rows without padding on both sides: the rectangle is one span of memory.
    std::memmove(pixelAt(dstBits, dstPitch, dx, dy), pixelAt(srcBits, srcPitch, s.left, s.top),
                 rowBytes * size_t(h));
    return;
  }
  if (!same) {
    for (int32_t j = 0; j < h; ++j) {
      std::memcpy(pixelAt(dstBits, dstPitch, dx, dy + j),
                  pixelAt(srcBits, srcPitch, s.left, s.top + j), rowBytes);
    }
    return;
  }
  const bool bottomUp = dy > s.top;
  for (int32_t n = 0; n < h; ++n) {
    const int32_t j = bottomUp ? h - 1 - n : n;
    std::memmove(pixelAt(dstBits, dstPitch, dx, dy + j),
                 pixelAt(srcBits, srcPitch, s.left, s.top + j), rowBytes);
  }
}

// Unkeyed, unscaled, mirrored; source and destination do not overlap.
void copyMirrored(uint8_t* dstBits, size_t dstPitch, int32_t dx, int32_t dy, const uint8_t* srcBits,
                  size_t srcPitch, const Rect& s, bool lr, bool ud) {
  const int32_t w = s.right - s.left;
  const int32_t h = s.bottom - s.top;
  for (int32_t j = 0; j < h; ++j) {
    const int32_t sy = ud ? s.bottom - 1 - j : s.top + j;
    uint16_t* d = pixelAt(dstBits, dstPitch, dx, dy + j);
    const uint16_t* from = pixelAt(srcBits, srcPitch, s.left, sy);
    if (lr) {
      copyReversed(d, from, w);
    } else {
      std::memcpy(d, from, size_t(w) * 2);
    }
  }
}

// Keyed and unscaled, whole rows of the source (a sprite drawn from its own picture): every run
// is copied as it is, without clipping.
template <bool kMirrored, typename RunT>
void copyWholeRows(uint8_t* dstBits, size_t dstPitch, int32_t dx, int32_t dy,
                   const uint8_t* srcBits, size_t srcPitch, const uint32_t* rowRuns,
                   const RunT* runs, const Rect& s, bool ud) {
  const int32_t h = s.bottom - s.top;
  const int32_t w = s.right;
  for (int32_t j = 0; j < h; ++j) {
    const int32_t sy = ud ? s.bottom - 1 - j : s.top + j;
    const uint16_t* from = pixelAt(srcBits, srcPitch, 0, sy);
    uint16_t* d = pixelAt(dstBits, dstPitch, dx, dy + j);
    const RunT* last = runs + rowRuns[sy + 1];
    for (const RunT* r = runs + rowRuns[sy]; r != last; ++r) {
      if (kMirrored) {
        copyReversed(d + (w - r->start - r->length), from + r->start, r->length);
      } else {
        copyRun(d + r->start, from + r->start, r->length);
      }
    }
  }
}

// Keyed and unscaled, from the source's opaque runs: only the pixels that are drawn are touched.
// Unmirrored copies within one surface order rows (and runs of a shared row) so that nothing is
// read after it was overwritten; mirrored ones never overlap here.
template <typename RunT>
void copyRuns(uint8_t* dstBits, size_t dstPitch, int32_t dx, int32_t dy, const uint8_t* srcBits,
              size_t srcPitch, const uint32_t* rowRuns, const RunT* runs, const Rect& s, bool lr,
              bool ud, bool same) {
  const int32_t h = s.bottom - s.top;
  const bool bottomUp = same && dy > s.top;
  const bool rightToLeft = same && dy == s.top && dx > s.left;
  const auto endsBeforeLeft = [&s](const RunT& r) { return r.start + r.length <= s.left; };
  const auto startsBeforeRight = [&s](const RunT& r) { return r.start < s.right; };
  for (int32_t n = 0; n < h; ++n) {
    const int32_t j = bottomUp ? h - 1 - n : n;
    const int32_t sy = ud ? s.bottom - 1 - j : s.top + j;
    const uint16_t* from = pixelAt(srcBits, srcPitch, 0, sy);
    uint16_t* d = pixelAt(dstBits, dstPitch, dx, dy + j);
    const RunT* first = runs + rowRuns[sy];
    const RunT* last = runs + rowRuns[sy + 1];
    // A part of a picture needs only the runs that reach into it.
    if (first != last && first->start < s.left) {
      first = std::partition_point(first, last, endsBeforeLeft);
    }
    if (last != first && (last - 1)->start >= s.right) {
      last = std::partition_point(first, last, startsBeforeRight);
    }
    if (lr) {
      for (const RunT* r = first; r != last; ++r) {
        const int32_t a = std::max<int32_t>(r->start, s.left);
        const int32_t b = std::min<int32_t>(r->start + r->length, s.right);
        copyReversed(d + (s.right - b), from + a, b - a);
      }
    } else if (same) {
      for (int32_t k = 0; k < last - first; ++k) {
        const RunT* r = rightToLeft ? last - 1 - k : first + k;
        const int32_t a = std::max<int32_t>(r->start, s.left);
        const int32_t b = std::min<int32_t>(r->start + r->length, s.right);
        std::memmove(d + (a - s.left), from + a, size_t(b - a) * 2);
      }
    } else {
      for (const RunT* r = first; r != last; ++r) {
        const int32_t a = std::max<int32_t>(r->start, s.left);
        const int32_t b = std::min<int32_t>(r->start + r->length, s.right);
        copyRun(d + (a - s.left), from + a, b - a);
      }
    }
  }
}

// Any copy pixel by pixel: stretched by nearest neighbour, mirrored, keyed. The source is a
// sw by sh block starting at srcBase. Destination column i takes source column i * sw / dw,
// stepped exactly without a division per pixel.
void copyScaled(uint8_t* dstBits, size_t dstPitch, const Rect& d, const uint8_t* srcBase,
                size_t srcPitch, int32_t sw, int32_t sh, bool keyed, uint16_t key, bool lr,
                bool ud) {
  const int32_t dw = d.right - d.left;
  const int32_t dh = d.bottom - d.top;
  const int32_t step = sw / dw;
  const int32_t stepRest = sw % dw;
  for (int32_t j = 0; j < dh; ++j) {
    int32_t sy = int32_t(int64_t(j) * sh / dh);
    if (ud) sy = sh - 1 - sy;
    const uint16_t* from = pixelAt(srcBase, srcPitch, 0, sy);
    uint16_t* to = pixelAt(dstBits, dstPitch, d.left, d.top + j);
    int32_t col = 0;
    int32_t rest = 0;
    for (int32_t i = 0; i < dw; ++i) {
      const uint16_t p = from[lr ? sw - 1 - col : col];
      if (!keyed || p != key) to[i] = p;
      col += step;
      rest += stepRest;
      if (rest >= dw) {
        rest -= dw;
        ++col;
      }
    }
  }
}

}  // namespace

void Surface::buildRuns() {
  rowRuns_.resize(size_t(height_) + 1);
  runs_.clear();
  for (int32_t y = 0; y < height_; ++y) {
    rowRuns_[size_t(y)] = uint32_t(runs_.size());
    const uint16_t* p = pixelAt(bits_.get(), size_t(pitch_), 0, y);
    int32_t x = 0;
    while (x < width_) {
      while (x < width_ && p[x] == key_) ++x;
      const int32_t start = x;
      while (x < width_ && p[x] != key_) ++x;
      if (x > start) runs_.push_back(Run{uint16_t(start), uint16_t(x - start)});
    }
  }
  rowRuns_[size_t(height_)] = uint32_t(runs_.size());
  runsValid_ = true;
}

HResult Surface::copyFrom(const Rect& d, Surface& src, const Rect& s, bool keyed, uint32_t mirror) {
  const bool useKey = keyed && src.hasKey_;
  const bool lr = (mirror & DDBLTFX_MIRRORLEFTRIGHT) != 0;
  const bool ud = (mirror & DDBLTFX_MIRRORUPDOWN) != 0;
  const bool same = &src == this && rectsOverlap(d, s);
  const int32_t sw = s.right - s.left;
  const int32_t sh = s.bottom - s.top;
  const bool unscaled = sw == d.right - d.left && sh == d.bottom - d.top;
  uint8_t* dstBits = bits_.get();
  const size_t dstPitch = size_t(pitch_);
  const uint8_t* srcBits = src.bits_.get();
  const size_t srcPitch = size_t(src.pitch_);

  if (unscaled && !lr && !ud && !useKey) {
    copyBlock(dstBits, dstPitch, d.left, d.top, srcBits, srcPitch, s, same);
  } else if (unscaled && useKey && (!same || (!lr && !ud))) {
    // The source's runs must describe its pixels as they are before this copy writes.
    if (!src.runsValid_) src.buildRuns();
    const uint32_t* rowRuns = src.rowRuns_.data();
    const Run* runs = src.runs_.data();
    if (same || s.left != 0 || s.right != src.width_) {
      copyRuns(dstBits, dstPitch, d.left, d.top, srcBits, srcPitch, rowRuns, runs, s, lr, ud, same);
    } else if (lr) {
      copyWholeRows<true>(dstBits, dstPitch, d.left, d.top, srcBits, srcPitch, rowRuns, runs, s,
                          ud);
    } else {
      copyWholeRows<false>(dstBits, dstPitch, d.left, d.top, srcBits, srcPitch, rowRuns, runs, s,
                           ud);
    }
  } else if (unscaled && !same) {
    copyMirrored(dstBits, dstPitch, d.left, d.top, srcBits, srcPitch, s, lr, ud);
  } else if (!same) {
    copyScaled(dstBits, dstPitch, d, srcBits + size_t(s.top) * srcPitch + size_t(s.left) * 2,
               srcPitch, sw, sh, useKey, src.key_, lr, ud);
  } else {
    // Mirrored or stretched onto the area it reads from: take the source aside first.
    const size_t need = size_t(sw) * size_t(sh);
    if (scratchPixels_ < need) {
      scratch_.reset(new (std::nothrow) uint16_t[need]);
      scratchPixels_ = scratch_ ? need : 0;
      if (!scratch_) return DDERR_OUTOFMEMORY;
    }
    for (int32_t j = 0; j < sh; ++j) {
      std::memcpy(scratch_.get() + size_t(j) * size_t(sw),
                  pixelAt(srcBits, srcPitch, s.left, s.top + j), size_t(sw) * 2);
    }
    copyScaled(dstBits, dstPitch, d, reinterpret_cast<const uint8_t*>(scratch_.get()),
               size_t(sw) * 2, sw, sh, useKey, key_, lr, ud);
  }
  contentChanged();
  return DD_OK;
}

HResult Surface::BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (src == nullptr) return DDERR_INVALIDPARAMS;
  if (busy() || src->busy()) return DDERR_SURFACEBUSY;
  const Rect s = srcRect != nullptr ? *srcRect : Rect{0, 0, src->width_, src->height_};
  if (!rectInside(s, src->width_, src->height_)) return DDERR_INVALIDRECT;
  const int64_t right = int64_t(x) + (s.right - s.left);
  const int64_t bottom = int64_t(y) + (s.bottom - s.top);
  if (x < 0 || y < 0 || right > width_ || bottom > height_) return DDERR_INVALIDRECT;
  const Rect d{x, y, int32_t(right), int32_t(bottom)};
  return copyFrom(d, *src, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0, 0);
}

HResult Surface::Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags,
                     const BltFx* fx) {
  const Rect d = dstRect != nullptr ? *dstRect : Rect{0, 0, width_, height_};
  if ((flags & DDBLT_COLORFILL) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    if (busy()) return DDERR_SURFACEBUSY;
    if (!rectInside(d, width_, height_)) return DDERR_INVALIDRECT;
    const uint16_t color = uint16_t(fx->fillColor & 0xFFFF);
    for (int32_t y = d.top; y < d.bottom; ++y) {
      std::fill_n(pixelAt(bits_.get(), size_t(pitch_), d.left, y), d.right - d.left, color);
    }
    contentChanged();
    return DD_OK;
  }
  if (src == nullptr) return DDERR_INVALIDPARAMS;
  if ((flags & DDBLT_DDFX) != 0 && fx == nullptr) return DDERR_INVALIDPARAMS;
  if (busy() || src->busy()) return DDERR_SURFACEBUSY;
  const Rect s = srcRect != nullptr ? *srcRect : Rect{0, 0, src->width_, src->height_};
  if (!rectInside(d, width_, height_) || !rectInside(s, src->width_, src->height_)) {
    return DDERR_INVALIDRECT;
  }
  const uint32_t mirror =
      (flags & DDBLT_DDFX) != 0 ? fx->ddfx & (DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN) : 0;
  return copyFrom(d, *src, s, (flags & DDBLT_KEYSRC) != 0, mirror);
}

}  // namespace platform
