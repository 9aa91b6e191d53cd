// The head-up display pictures: bar frames and bar fills, on a black key.
#include "parts.h"

namespace kit {
namespace {

// A bar fill: colour running from dark at the left (empty end) to bright at the right, with a
// lighter top row. Never pure black, which is the key.
Image barFill(int w, int h, uint32_t dark, uint32_t bright) {
  Image img(w, h, kBlack);
  for (int x = 0; x < w; ++x) {
    uint32_t c = mix(dark, bright, double(x) / (w - 1));
    for (int y = 0; y < h; ++y) img.set(x, y, y == 0 ? shade(c, 1.35) : y == h - 1 ? shade(c, 0.75) : c);
  }
  return img;
}

// A trough for bars staggered by 2 pixels per level: a metal rim around a dark groove.
void trough(Image& img, int x, int y, int w, int h) {
  img.fillRect(x - 2, y - 2, w + 4, h + 4, rgb(150, 150, 170));
  img.fillRect(x - 1, y - 1, w + 2, h + 2, rgb(60, 60, 78));
  img.fillRect(x, y, w, h, rgb(22, 20, 30));
}

}  // namespace

bool makeFacePictures(Output& out) {
  bool ok = true;
  // Life and Meteo frame, 160 by 41: the name line at the top, three life bars at x 16/14/12
  // and y 16/20/24, the Meteo bar at (28, 30), 111 by 10.
  Image lm(160, 41, kBlack);
  lm.fillRect(0, 10, 152, 2, rgb(120, 90, 160));
  trough(lm, 12, 16, 135, 11);
  trough(lm, 28, 30, 111, 10);
  lm.fillRect(2, 14, 8, 14, rgb(200, 60, 60));  // a red plate marking the life gauge
  lm.frameRect(2, 14, 8, 14, 1, rgb(250, 220, 220));
  lm.fillRect(18, 30, 8, 10, rgb(220, 150, 40));  // an amber plate for Meteo
  lm.frameRect(18, 30, 8, 10, 1, rgb(255, 240, 200));
  ok = out.bmp("face/l&mbar.bmp", lm) && ok;
  ok = out.bmp("face/lfill.bmp", barFill(131, 3, rgb(150, 20, 20), rgb(120, 230, 60))) && ok;
  // Ki frame, 156 by 30 at the screen's bottom: bars at x 12/14/16, y 14/18/22.
  Image ki(156, 30, kBlack);
  trough(ki, 12, 14, 135, 11);
  ki.fillRect(2, 14, 8, 11, rgb(60, 120, 230));
  ki.frameRect(2, 14, 8, 11, 1, rgb(220, 235, 255));
  ok = out.bmp("face/kibar.bmp", ki) && ok;
  ok = out.bmp("face/kfill1.bmp", barFill(131, 3, rgb(20, 40, 120), rgb(70, 130, 255))) && ok;
  ok = out.bmp("face/kfill2.bmp", barFill(131, 3, rgb(20, 110, 130), rgb(90, 240, 250))) && ok;
  ok = out.bmp("face/kfill3.bmp", barFill(131, 3, rgb(130, 130, 160), rgb(250, 250, 255))) && ok;
  Image meteo = barFill(111, 10, rgb(120, 40, 10), rgb(255, 200, 40));
  for (int x = 3; x < 111; x += 6) meteo.fillRect(x, 2, 1, 6, rgb(255, 240, 170));
  ok = out.bmp("face/mfill.bmp", meteo) && ok;
  return ok;
}

}  // namespace kit
