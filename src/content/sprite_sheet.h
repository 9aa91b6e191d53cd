// Sprite sheets: the bitmaps a character is drawn from, cut into numbered sprites.
#pragma once

#include <cstdint>

constexpr int kMaxImages = 500;
constexpr int kMaxSprites = 500;
constexpr int kImagePathBytes = 52;  // 51 characters and the terminator

struct ImageEntry {
  char file[kImagePathBytes];
  int32_t width;   // 0 when the bitmap did not load
  int32_t height;  // 0 when the bitmap did not load
  int32_t loaded;  // 1 when the file loaded as a bitmap
};

struct SpriteEntry {
  int32_t image;     // -1: no image
  int32_t offset_x;  // from the fighter's x to the image's left edge
  int32_t offset_y;  // from the foot line to the image's top edge
};

struct SpriteSheet {
  ImageEntry images[kMaxImages];
  int32_t last_image;
  SpriteEntry sprites[kMaxSprites];
  int32_t colour_key[3];  // red, green, blue
};

// Fighter loads, form changes and the effects: reads a sprite sheet file. Each image is decoded
// once and kept in the image cache for the surface that is made from it later.
bool Get_Dat(SpriteSheet& sheet, const char* path);

// The GDI colour of a sheet's transparent colour, each component cut to its low 8 bits.
uint32_t SheetKeyColour(const int32_t (&colourKey)[3]);
