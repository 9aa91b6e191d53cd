// Surfaces: creation, reference counting, flipping chains, locks, drawing contexts, colour keys.
#include "platform/surface.h"

#include <cassert>
#include <new>
#include <utility>

#include "platform/backend.h"
#include "platform/draw_device.h"
#include "platform/gdi.h"

namespace platform {
namespace {
// An explicit pitch may leave room beside the rows, but not without bound: twice the bytes of
// the largest picture a surface is made for.
constexpr size_t kMaxSurfaceBytes = kMaxBitmapPixels * 2 * 2;
}  // namespace

// Leaves bits_ empty; create hands over the pixel memory right afterwards.
Surface::Surface(int32_t width, int32_t height, int32_t pitch, uint32_t caps)
    : width_(width), height_(height), pitch_(pitch), caps_(caps) {}

Surface::~Surface() {
  // A caller of GetAttachedSurface may still hold the back buffer, which then outlives the front.
  // Its owner_ is cleared first so that its own destructor does not write into a freed front.
  if (attached_ != nullptr) {
    attached_->owner_ = nullptr;
    attached_->Release();
  }
  // A back buffer that goes first is forgotten by its front, whose Flip then answers
  // DDERR_NOTFLIPPABLE.
  if (owner_ != nullptr) owner_->attached_ = nullptr;
  if (device_ != nullptr && device_->primary_ == this) device_->primary_ = nullptr;
}

Surface* Surface::create(uint32_t width, uint32_t height, uint32_t caps, int32_t pitch) {
  if (width == 0 || height == 0) return nullptr;
  // Bounding the sides first keeps the later casts to int32_t in range.
  if (width > uint32_t(kMaxBitmapSide) || height > uint32_t(kMaxBitmapSide)) return nullptr;
  if (size_t(width) * height > kMaxBitmapPixels) return nullptr;
  const int64_t rowBytes = int64_t(width) * 2;
  if (pitch == 0) {
    // Rounds up to a multiple of 8 bytes: a width of 5 takes 10 bytes and gets a pitch of 16.
    pitch = int32_t((rowBytes + 7) & ~int64_t(7));
  } else if (pitch < rowBytes || (pitch & 1) != 0) {
    // A row must fit in the pitch, and an odd pitch would put every other row's 16-bit pixels at
    // odd addresses.
    return nullptr;
  }
  const size_t bytes = size_t(pitch) * height;
  if (bytes > kMaxSurfaceBytes) return nullptr;

  // The trailing parentheses zero the memory, so a new surface starts black.
  std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[bytes]());
  if (!bits) return nullptr;
  Surface* s = new (std::nothrow) Surface(int32_t(width), int32_t(height), pitch, caps);
  if (s == nullptr) return nullptr;
  s->bits_ = std::move(bits);
  return s;
}

Surface* Surface::createFlippingChain(uint32_t width, uint32_t height) {
  Surface* front = create(width, height, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  if (front == nullptr) return nullptr;
  Surface* back = create(width, height, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  if (back == nullptr) {
    front->Release();
    return nullptr;
  }
  // The front keeps the back buffer's first reference and gives it up when it goes.
  front->attached_ = back;
  // A plain pointer without a reference: counting it would make a cycle that kept both surfaces
  // alive.
  back->owner_ = front;
  return front;
}

uint32_t Surface::AddRef() {
  return ++refs_;
}

uint32_t Surface::Release() {
  assert(refs_ > 0 && "surface released more often than referenced");
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HResult Surface::GetAttachedSurface(uint32_t caps, Surface** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if ((caps & DDSCAPS_BACKBUFFER) == 0 || attached_ == nullptr) return DDERR_NOTFOUND;
  attached_->AddRef();
  *out = attached_;
  return DD_OK;
}

HResult Surface::Flip(Surface* target, uint32_t /*flags*/) {
  if (attached_ == nullptr) return DDERR_NOTFLIPPABLE;
  if (target != nullptr && target != attached_) return DDERR_INVALIDPARAMS;
  Surface& back = *attached_;
  if (busy() || back.busy()) return DDERR_SURFACEBUSY;
  // Only the memory is swapped, not the sizes or pitch, so these must match for each surface to
  // read its new rows correctly.
  if (back.width_ != width_ || back.height_ != height_ || back.pitch_ != pitch_) {
    return DDERR_NOTFLIPPABLE;
  }
  // No pixels are copied, and Surface pointers held by callers stay valid. Bits obtained from an
  // earlier Lock now belong to the other surface, so they must be fetched again.
  std::swap(bits_, back.bits_);
  contentChanged();
  back.contentChanged();
  // Presented after the swap, when this surface holds the newly drawn frame.
  if (hasBackend()) backend().present(*this);
  return DD_OK;
}

HResult Surface::Lock(LockedPixels* out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  if (busy()) return DDERR_SURFACEBUSY;
  locked_ = true;
  contentChanged();
  out->bits = bits_.get();
  out->pitch = pitch_;
  out->width = width_;
  out->height = height_;
  out->rgbBitCount = 16;
  return DD_OK;
}

HResult Surface::Unlock() {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  // Writes through the locked pointer go unnoticed, so the runs are marked stale again once they
  // are over.
  contentChanged();
  return DD_OK;
}

HResult Surface::GetDC(DeviceContext** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // An open context and a lock exclude each other, as Lock refuses a busy surface too.
  if (locked_) return DDERR_SURFACEBUSY;
  if (dcOpen_) return DDERR_DCALREADYCREATED;
  // One context per surface, made on first use and handed out again after each release.
  if (!dc_) {
    dc_.reset(new (std::nothrow) DeviceContext(*this));
    if (!dc_) return DDERR_OUTOFMEMORY;
  }
  dcOpen_ = true;
  contentChanged();
  *out = dc_.get();
  return DD_OK;
}

HResult Surface::ReleaseDC(DeviceContext* dc) {
  if (!dcOpen_) return DDERR_NODC;
  if (dc != dc_.get()) return DDERR_INVALIDPARAMS;
  dcOpen_ = false;
  contentChanged();
  return DD_OK;
}

HResult Surface::SetColorKey(uint32_t flags, const ColorKey* key) {
  if (flags != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
  hasKey_ = key != nullptr;
  // Just the low 16 bits of key->low count, so 0x1F81F becomes 0xF81F; key->high is ignored, and a
  // null key turns keying off.
  key_ = key != nullptr ? uint16_t(key->low & 0xFFFF) : 0;
  // The pixels are unchanged, but the opaque runs depend on the key as well.
  contentChanged();
  return DD_OK;
}

}  // namespace platform
