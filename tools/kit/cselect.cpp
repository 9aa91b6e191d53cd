// Character-select pictures sized for the select screen's layout: box panel 477 by 238 at
// (162, 320) with boxes under the marker positions, side panels at x 0 and x 531.
#include "cselect.h"

#include <cctype>
#include <cstdio>

#include "letters.h"
#include "rng.h"
#include "scenery.h"
#include "speech.h"

namespace kit {
namespace {

constexpr int kBoxW = 110;
constexpr int kBoxH = 106;
// Where box c of row r sits in the box panel; markers are drawn at (142 + 120c, 295 + 120r)
// on the screen, which is (-20 + 120c, -25 + 120r) in the panel.
int boxX(int column) { return 4 + 120 * column; }
int boxY(int row) { return 6 + 119 * row; }

Image sidePanel(uint32_t colour, bool mirrored) {
  Image img(269, 300, shade(colour, 0.25));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 269; ++x) {
      int xx = mirrored ? 268 - x : x;
      if ((xx + y) % 24 < 3) img.set(x, y, shade(colour, 0.4));
    }
  img.frameRect(0, 0, 269, 300, 3, shade(colour, 0.9));
  img.frameRect(3, 3, 263, 294, 1, shade(colour, 0.5));
  return img;
}

// A frame around a box, with white (the key) everywhere else; a pointer marks the side.
Image marker(uint32_t colour, int top, bool pointerLeft) {
  Image img(160, 150, kWhite);
  int fx = 19, fy = top, fw = 120, fh = 116;
  img.frameRect(fx, fy, fw, fh, 4, colour);
  img.frameRect(fx + 1, fy + 1, fw - 2, fh - 2, 1, shade(colour, 1.5));
  int px = pointerLeft ? 30 : 110;
  for (int i = 0; i < 12; ++i) img.fillRect(px - 10 + i, fy - 16 + i, 20 - 2 * i, 1, colour);
  // Pure white would vanish with the key, so the pointer's light edge is off-white.
  img.line(px - 10, fy - 17, px + 10, fy - 17, rgb(250, 250, 240));
  return img;
}

}  // namespace

void drawSelectBox(Image& boxes, int slot, const SelectEntry& e) {
  int x = boxX(slot % 4), y = boxY(slot / 4);
  boxes.fillRect(x, y, kBoxW, kBoxH, shade(e.colour, 0.3));
  for (int j = 0; j < kBoxH; j += 4) boxes.fillRect(x, y + j, kBoxW, 1, shade(e.colour, 0.4));
  boxes.frameRect(x, y, kBoxW, kBoxH, 2, shade(e.colour, 1.2));
  boxes.blitKeyed(e.icon, x + 3, y + 3, kMagenta);
}

Image selectNamePicture(const std::string& name) {
  const LetterStyle style = menuFontStyle();
  std::string upper;
  for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
  // The name is drawn at a top corner of the screen: a transparent margin keeps the letters
  // off the screen's edges.
  Image picture(textWidth(upper, style) - style.gap + 24, letterHeight(style) + 16, kWhite);
  drawText(picture, 12, 8, upper, style);
  return picture;
}

bool makeSelectScreen(Output& out, const std::vector<SelectEntry>& entries) {
  bool ok = true;
  Image bg(800, 600, kBlack);
  bg.gradient(0, 599, rgb(20, 16, 44), rgb(60, 20, 40));
  for (int y = 0; y < 600; y += 20) bg.fillRect(0, y, 800, 1, rgb(40, 30, 70));
  for (int x = 0; x < 800; x += 20) bg.fillRect(x, 0, 1, 600, rgb(40, 30, 70));
  Rng rng(5);
  scatter(bg, rng, 120, 0, 599, rgb(200, 190, 255));
  LetterStyle small = battleFontStyle();
  small.scale = 3;
  small.edgeWidth = 2;
  const std::string heading = "CHOOSE YOUR FIGHTER";
  // Below the box panel, between the side panels' columns.
  drawText(bg, 400 - textWidth(heading, small) / 2, 568, heading, small);
  ok = out.bmp("cselect/bg.bmp", bg) && ok;
  ok = out.bmp("cselect/1pbg.bmp", sidePanel(rgb(60, 110, 230), false)) && ok;
  ok = out.bmp("cselect/2pbg.bmp", sidePanel(rgb(230, 70, 60), true)) && ok;

  Image boxes(kBoxPanelWidth, kBoxPanelHeight, rgb(30, 26, 50));
  boxes.frameRect(0, 0, kBoxPanelWidth, kBoxPanelHeight, 2, rgb(150, 140, 200));
  for (size_t i = 0; i < entries.size() && i < 8; ++i) drawSelectBox(boxes, int(i), entries[i]);
  ok = out.bmp("cselect/boxes.bmp", boxes) && ok;
  ok = out.bmp("cselect/1p.bmp", marker(rgb(60, 140, 255), 26, true)) && ok;
  ok = out.bmp("cselect/2p.bmp", marker(rgb(255, 70, 50), 20, false)) && ok;

  bool toldFormantVoice = false;
  for (size_t i = 0; i < entries.size() && i < 8; ++i) {
    const SelectEntry& e = entries[i];
    std::string letter(1, e.fileLetter);
    ok = out.bmp("cselect/" + letter + "name.bmp", selectNamePicture(e.name)) && ok;
    const NameCall call = nameCall(e.name, int(i));
    if (!call.synthesized && !toldFormantVoice) {
      std::fprintf(stderr, "vantorel-kit: name calls use the formant voice (%s)\n",
                   call.error.c_str());
      toldFormantVoice = true;
    }
    ok = out.bytes("cselect/" + letter + "select.wav", encodeWave(call.samples)) && ok;
  }
  return ok;
}

}  // namespace kit
