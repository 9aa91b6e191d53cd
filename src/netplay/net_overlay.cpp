// The online battle's network panel, in the small font over the finished frame.
#include "netplay/net_overlay.h"

#include <algorithm>

#include "training/overlay_canvas.h"

namespace {

constexpr uint16_t kFigures = Rgb565(255, 255, 255);
constexpr uint16_t kHint = Rgb565(200, 200, 200);

// The box is as wide as the widest line, so all the lines are measured before anything is drawn.
void panel(OverlayCanvas& c, const std::vector<std::string>& lines, uint16_t colour) {
  int32_t w = 0;
  for (const std::string& l : lines) w = std::max(w, OverlayCanvas::TextWidth(l));
  // Darkened before the text goes on, or the letters would be dimmed too. The extra pixel is a
  // margin at the left and top only.
  c.Darken(kNetOverlayX - 1, kNetOverlayY - 1, w + 1, int32_t(lines.size()) * kTextLine + 1);
  int32_t y = kNetOverlayY;
  for (const std::string& l : lines) {
    c.Text(kNetOverlayX, y, l, colour);
    y += kTextLine;
  }
}

}  // namespace

void RollbackSecond::Frame(int32_t resimulated) {
  // A ring one slot longer than a second: the slot due to be overwritten next holds the count from
  // kFrames frames before the newest. With kFrames 3, after five frames the newest is in slot 0
  // and the second frame's in slot 1.
  counts_[taken_ % (kFrames + 1)] = resimulated;
  ++taken_;
}

int32_t RollbackSecond::frames() const {
  // Without this, the index below would be -1.
  if (taken_ == 0) return 0;
  const int32_t newest = counts_[(taken_ - 1) % (kFrames + 1)];
  // The count a second of frames ago; none before the first.
  const int32_t before = taken_ > kFrames ? counts_[taken_ % (kFrames + 1)] : 0;
  return newest - before;
}

std::vector<std::string> NetOverlayLines(const NetFigures& f) {
  return {"RTT " + std::to_string(f.roundTripMs) + " MS", "DELAY " + std::to_string(f.delay),
          "ROLLBACK " + std::to_string(f.rollbackFrames), "LOST " + std::to_string(f.lost),
          f.path};
}

void DrawNetOverlay(platform::Surface* back, const NetFigures& figures, bool shown, bool hint) {
  if (!shown && !hint) return;
  OverlayCanvas c(back);
  if (!c.ok()) return;
  if (shown)
    panel(c, NetOverlayLines(figures), kFigures);
  else
    panel(c, {"F3 NETWORK"}, kHint);
}
