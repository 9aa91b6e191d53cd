// The title picture: a dusk landscape with the game's name in large letters.
#include "letters.h"
#include "parts.h"
#include "scenery.h"

namespace kit {

bool makeTitleScreen(Output& out) {
  Image img(800, 600, kBlack);
  Rng rng(7);
  uint32_t skyTop = rgb(18, 12, 48), skyLow = rgb(196, 84, 60);
  img.gradient(0, 420, skyTop, skyLow);
  scatter(img, rng, 220, 0, 220, rgb(230, 230, 255));
  drawOrb(img, 560, 330, 60, rgb(255, 210, 120), skyLow);
  drawRidge(img, rng, 360, 70, rgb(92, 44, 82), 0.55);
  drawRidge(img, rng, 410, 50, rgb(58, 26, 60), 0.6);
  drawRidge(img, rng, 450, 30, rgb(30, 14, 36), 0.5);
  // The lower part stays dark and quiet: the five menu lines are written over it.
  img.gradient(455, 599, rgb(30, 14, 36), rgb(8, 4, 12));

  LetterStyle title;
  title.scale = 13;
  title.face = rgb(255, 226, 120);
  title.lower = rgb(232, 110, 30);
  title.edge = rgb(36, 10, 20);
  title.edgeWidth = 5;
  title.gap = 6;
  const std::string name = "VANTOREL";
  int w = textWidth(name, title) - title.gap;
  LetterStyle shadow = title;
  shadow.face = shadow.lower = shadow.edge = rgb(10, 4, 20);
  drawText(img, (800 - w) / 2 + 8, 78, name, shadow);
  drawText(img, (800 - w) / 2, 70, name, title);
  // A thin bar under the name, like a blade's edge.
  img.fillRect((800 - w) / 2, 70 + letterHeight(title) + 14, w, 4, rgb(255, 226, 120));
  img.fillRect((800 - w) / 2, 70 + letterHeight(title) + 18, w, 2, rgb(120, 40, 30));
  return out.bmp("interface/attract/titlescreen.bmp", img);
}

}  // namespace kit
