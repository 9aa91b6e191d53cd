// Small arithmetic and mirroring rules shared by the fighters, their shots and the sparks.
#pragma once

#include <cstdint>

#include "platform/surface.h"

// Sums with numbers from content files, held to the 32-bit range.
inline int32_t saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}

// Positions that move by content-given steps every frame wrap instead of overflowing.
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Whether a mirror mode ('n', 'h', 'v', 'b') flips the picture left to right.
inline bool mirroredSideways(char mode) { return mode == 'h' || mode == 'b'; }

// The mirror mode of a frame's orientation letter for a facing. Pictures are stored facing
// right; a letter other than 'N', 'H', 'V' and 'B' keeps the mode already set.
inline char mirrorMode(char orientation, int32_t facingLeft, char current) {
  switch (orientation) {
    case 'N':
      return facingLeft ? 'h' : 'n';
    case 'H':
      return facingLeft ? 'n' : 'h';
    case 'V':
      return facingLeft ? 'b' : 'v';
    case 'B':
      return facingLeft ? 'v' : 'b';
    default:
      return current;
  }
}

// The blit effect bits of a mirror mode; 'n' keeps what fx had, as a plain blit ignores them.
inline void setMirrorFlags(platform::BltFx& fx, char mode) {
  if (mode == 'h') fx.ddfx = platform::DDBLTFX_MIRRORLEFTRIGHT;
  if (mode == 'v') fx.ddfx = platform::DDBLTFX_MIRRORUPDOWN;
  if (mode == 'b') fx.ddfx = platform::DDBLTFX_MIRRORLEFTRIGHT | platform::DDBLTFX_MIRRORUPDOWN;
}
