// The display device over the installed backend.
#include "platform/draw_device.h"

namespace platform {

// Clears out before the backend is opened, so a failed open leaves the caller with null. The new
// device starts with one reference, which the caller gives back through Release.
HResult DirectDrawCreate(DrawDevice** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  HResult r = backend().openDisplay();
  if (r != DD_OK) return r;
  *out = new DrawDevice();
  return DD_OK;
}

HResult DrawDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  HResult r = backend().setCooperativeLevel(window, flags);
  // A refused call leaves the earlier flags in force. SetDisplayMode and CreateSurface both test
  // them, so this call has to succeed before either can.
  if (r == DD_OK) coopFlags_ = flags;
  return r;
}

HResult DrawDevice::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // A mode change needs exclusive full-screen use of the window.
  if ((coopFlags_ & DDSCL_EXCLUSIVE) == 0) return DDERR_NOEXCLUSIVEMODE;
  HResult r = backend().setDisplayMode(width, height, bitsPerPixel);
  if (r != DD_OK) return r;
  // Kept only once the backend has accepted the mode, because CreateSurface sizes the primary
  // chain from these fields.
  width_ = width;
  height_ = height;
  return DD_OK;
}

HResult DrawDevice::RestoreDisplayMode() {
  backend().restoreDisplayMode();
  return DD_OK;
}

HResult DrawDevice::CreateSurface(const SurfaceDesc& desc, Surface** out) {
  // The size must be exactly 108, so a default-constructed description, whose size is 0, is
  // refused.
  if (out == nullptr || desc.size != 108) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (coopFlags_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
  if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
    if (primary_ != nullptr) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    // The primary takes its size from the display mode and ignores the described width and height,
    // so a mode must have been set first.
    if (width_ <= 0 || height_ <= 0) return DDERR_INVALIDMODE;
    // Exactly one back buffer is accepted, and the count is believed only when its flag is set.
    bool chain = (desc.caps & DDSCAPS_FLIP) && (desc.flags & DDSD_BACKBUFFERCOUNT) &&
                 desc.backBufferCount == 1;
    if (!chain) return DDERR_INVALIDCAPS;
    HResult allowed = backend().allowSurface(uint32_t(width_), uint32_t(height_), desc.caps);
    if (allowed != DD_OK) return allowed;
    Surface* front = Surface::createFlippingChain(uint32_t(width_), uint32_t(height_));
    if (front == nullptr) return DDERR_OUTOFMEMORY;
    front->device_ = this;
    primary_ = front;
    *out = front;
    return DD_OK;
  }
  // Both flags are required: DDSD_WIDTH alone leaves 0x4 after the mask, not 0x6, and is refused
  // even if height is filled in.
  if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.width == 0 ||
      desc.height == 0)
    return DDERR_INVALIDPARAMS;
  HResult allowed = backend().allowSurface(desc.width, desc.height, desc.caps);
  if (allowed != DD_OK) return allowed;
  Surface* s = Surface::create(desc.width, desc.height, desc.caps);
  if (s == nullptr) return DDERR_OUTOFMEMORY;
  *out = s;
  return DD_OK;
}

uint32_t DrawDevice::AddRef() { return ++refs_; }

uint32_t DrawDevice::Release() {
  // The count is kept in a local because refs_ is gone after delete this. The primary's link is
  // cleared before that, so it never points at a deleted device.
  uint32_t left = --refs_;
  if (left == 0) {
    // Surfaces outlive their device here; a primary left behind just forgets it.
    if (primary_ != nullptr) primary_->device_ = nullptr;
    backend().closeDisplay();
    delete this;
  }
  return left;
}

}  // namespace platform
