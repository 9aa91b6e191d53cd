// Sprite sheet files: the transparent colour, the image list and the sprite records.
#include "content/sprite_sheet.h"

#include <cstring>

#include "content/content_reading.h"
#include "content/image_cache.h"
#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

constexpr const char* kImageMarker = "=image=";
constexpr const char* kSpriteMarker = "=sprite=";

// One token of the image list: a path, or the marker that ends the list.
bool readImageToken(TokenReader& in, const char* path, char (&token)[kImagePathBytes]) {
  in.expect("a picture or =sprite=");
  ReadResult r = in.token(token, sizeof token);
  if (r == ReadResult::Ok) return true;
  LogFileProblem(path, r == ReadResult::TooLong ? "has an image path longer than 51 characters"
                                                : describeReadResult(r));
  return false;
}

// offset_y of a sprite; the file's y value may be any 32-bit number, so the sum is taken wide
// and held to the field's range.
int32_t offsetY(int32_t imageHeight, int32_t y) {
  int64_t offset = -(int64_t(imageHeight) + int64_t(y));
  if (offset > INT32_MAX) return INT32_MAX;
  if (offset < INT32_MIN) return INT32_MIN;
  return int32_t(offset);
}

}  // namespace

bool Get_Dat(SpriteSheet& sheet, const char* path) {
  sheet.last_image = 0;
  for (ImageEntry& image : sheet.images) image.width = image.height = image.loaded = 0;
  for (SpriteEntry& sprite : sheet.sprites) sprite = {-1, 0, 0};

  TokenReader in(path);
  if (!in.isOpen()) return false;
  for (int32_t& component : sheet.colour_key) {
    in.expect("a number of the colour key");
    if (!readFileNumber(in, path, component)) return false;
  }
  char token[kImagePathBytes];
  in.expect("=image=");
  ReadResult marker = in.token(token, sizeof token);
  if (marker == ReadResult::End) {
    LogFileProblem(path, describeReadResult(marker));
    return false;
  }
  // A sheet that is not one at all fails without a line: its caller says which load failed.
  if (marker != ReadResult::Ok || std::strcmp(token, kImageMarker) != 0) return false;

  int32_t count = 0;
  if (!readImageToken(in, path, token)) return false;
  while (std::strcmp(token, kSpriteMarker) != 0) {
    if (count == kMaxImages) {
      LogFileProblem(path, "has more than 500 images");
      return false;
    }
    ImageEntry& image = sheet.images[count++];
    copyFieldText(image.file, token, sizeof image.file);
    // The size is all the sheet needs now; the cache keeps the decoded bitmap for the surface.
    if (const platform::Bitmap* bitmap = CacheBitmap(image.file)) {
      image.loaded = 1;
      image.width = bitmap->width;
      image.height = bitmap->height;
    }
    if (!readImageToken(in, path, token)) return false;
    if (!EscapeUp()) return false;
  }
  sheet.last_image = count - 1;

  int32_t n = 0;
  in.expect("a sprite number or the -1 ending the sprites");
  if (!readFileNumber(in, path, n)) return false;
  while (n != -1) {
    if (n < 0 || n >= kMaxSprites) return failNamed(path, "sprite", n);
    int32_t image = 0, x = 0, y = 0;
    in.record("sprite", n);
    in.expect("the picture number");
    if (!readFileNumber(in, path, image)) return false;
    in.expect("the x offset");
    if (!readFileNumber(in, path, x)) return false;
    in.expect("the height above the feet");
    if (!readFileNumber(in, path, y)) return false;
    in.record(nullptr, 0);
    // -1 and numbers past the list but inside the table are kept: such a sprite has no picture
    // and its offset counts a height of 0. Numbers no table could hold are refused.
    if (image < -1 || image >= kMaxImages) return failNamed(path, "image", image);
    SpriteEntry& sprite = sheet.sprites[n];
    sprite.image = image;
    sprite.offset_x = x;
    sprite.offset_y = offsetY(image >= 0 ? sheet.images[image].height : 0, y);
    in.expect("a sprite number or the -1 ending the sprites");
    if (!readFileNumber(in, path, n)) return false;
    if (!EscapeUp()) return false;
  }
  return true;
}

uint32_t SheetKeyColour(const int32_t (&colourKey)[3]) {
  return (uint32_t(colourKey[0]) & 0xFF) | (uint32_t(colourKey[1]) & 0xFF) << 8 |
         (uint32_t(colourKey[2]) & 0xFF) << 16;
}
