// A fighter's files on disk, named under chars/<name>/.
#include "fighter_files.h"

#include <cmath>
#include <map>

#include "cselect.h"
#include "fighter_anim.h"
#include "fighter_sounds.h"

namespace kit {

namespace {

constexpr int kPortraitWidth = 260, kPortraitHeight = 440;
constexpr int kPanelMiddle = 134;                                // the panel's middle column
constexpr int kFigureFloor = 310 - (300 - kPortraitHeight / 2);  // screen row 310

Image scaled(const Image& src, int factor) {
  Image out(src.width * factor, src.height * factor, kMagenta);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.set(x, y, src.at(x / factor, y / factor));
  return out;
}

Image recoloured(const Image& src, uint32_t from, uint32_t to) {
  Image out = src;
  for (uint32_t& p : out.px)
    if (p == from) p = to;
  return out;
}

// A beam (1 narrow, 2 wide): a long bar of ki with a bright core and a round head.
Sprite beamSprite(int variant, uint32_t colour, double height) {
  int thick = variant >= 2 ? 12 : 8, length = variant >= 2 ? 56 : 44;
  Image img(length + thick, thick + 4, kMagenta);
  double c = (thick + 4) / 2.0;
  img.fillEllipse(length / 2.0, c, length / 2.0, thick * 0.35, shade(colour, 0.8));
  img.fillCircle(length, c, thick / 2.0, colour);
  img.fillEllipse(length / 2.0 + 2, c, length / 2.0, thick * 0.18, shade(colour, 1.6));
  img.fillCircle(length + 1, c - 1, thick * 0.28, shade(colour, 1.7));
  img.outline(kMagenta, shade(colour, 0.45));
  Sprite s;
  s.image = img;
  // The tail starts at the hand; the head leads.
  s.offsetX = int(height * 0.22) - length / 2;
  s.above = int(height * 0.5) - img.height / 2;
  return s;
}

// A ki ball (variants 0, 1 small, 2, 3 large), a burst (0, 1 small, 2 large) or a beam.
Sprite shotSprite(SpriteKind kind, int variant, uint32_t colour, double height) {
  if (kind == SpriteKind::kBeam) return beamSprite(variant, colour, height);
  bool big = variant >= 2;
  int r = big ? 9 + variant % 2 : 4 + variant % 2;
  int size = 2 * r + 6;
  Image img(size, size, kMagenta);
  double c = size / 2.0;
  if (kind == SpriteKind::kBall) {
    img.fillEllipse(c - 2, c, r + 2, r * 0.7, shade(colour, 0.8));  // the trail
    img.fillCircle(c, c, r, colour);
    img.fillCircle(c + 1, c - 1, r * 0.55, shade(colour, 1.6));
    img.outline(kMagenta, shade(colour, 0.45));
  } else {
    for (int i = 0; i < 8; ++i) {
      double a = i * 0.785 + variant * 0.3;
      img.line(int(c), int(c), int(c + std::cos(a) * (r + 2)), int(c + std::sin(a) * (r + 2)), colour);
    }
    img.fillCircle(c, c, r * 0.6, shade(colour, 1.6));
    img.outline(kMagenta, shade(colour, 0.45));
  }
  Sprite s;
  s.image = img;
  // Shots fly at chest height, just ahead of the hand that threw them.
  s.offsetX = int(height * 0.22);
  s.above = int(height * 0.5) - size / 2;
  return s;
}

// A drawn figure placed in another's picture: the same size at the same place from the foot
// point, whatever of the figure lies outside it cut away.
Sprite inBoxOf(const Sprite& figure, const Sprite& box) {
  Sprite s = box;
  s.image = Image(box.image.width, box.image.height, kMagenta);
  s.image.blitKeyed(figure.image, figure.offsetX - box.offsetX,
                    box.image.height - figure.image.height + box.above - figure.above, kMagenta);
  return s;
}

}  // namespace

WrittenFighter writeFighter(Output& out, const FighterDef& def) {
  const std::string name = folderName(def.look.name);
  return writeFighter(out, def,
                      {"chars/" + name, name, "stages/" + name + ".bmp",
                       "music/battle" + std::to_string(def.look.battlePiece) + ".mid"});
}

WrittenFighter writeFighter(Output& out, const FighterDef& def, const FighterPlace& place) {
  const std::string& name = place.fileName;
  const std::string& dir = place.folder;
  FighterContent content = buildFighter(def);
  const int forms = def.look.race == 1 ? 3 : 1;
  WrittenFighter w;
  w.idPath = gamePath(dir + "/" + name + ".id");

  std::string sheets[3];
  for (int form = 0; form < forms; ++form) {
    const BodyStyle& style = def.forms[form];
    std::string sheet = "255 0 255\n=image=\n";
    std::string sprites = "=sprite=\n";
    std::string folder = dir + "/form" + std::to_string(form);
    std::map<int, Sprite> drawn;  // by sprite number
    for (size_t i = 0; i < content.sprites.size(); ++i) {
      const SpriteSpec& wanted = content.sprites[i];
      Sprite s = wanted.kind == SpriteKind::kFigure ? drawFigure(style, wanted.pose)
                                                   : shotSprite(wanted.kind, wanted.variant, form == 0 ? def.shotColour : style.aura, style.height);
      if (wanted.boxOf >= 0) s = inBoxOf(s, drawn.at(wanted.boxOf));
      drawn[wanted.number] = s;
      std::string path = folder + "/" + std::to_string(i) + ".bmp";
      out.bmp(path, s.image);
      sheet += gamePath(path) + "\n";
      sprites += std::to_string(wanted.number) + " " + std::to_string(i) + " " + std::to_string(s.offsetX) + " " +
                 std::to_string(s.above) + "\n";
      if (form == 0 && i == 0) {
        // The select box shows head and shoulders, doubled; the portrait the whole figure.
        Image bust(kIconWidth / 2, kIconHeight / 2, kMagenta);
        bust.blitKeyed(s.image, (bust.width - s.image.width) / 2, 1, kMagenta);
        w.icon = scaled(bust, 2);
        // Character select centres the portrait on the screen's middle row at the screen's side,
        // and the side's panel spans rows 19 to 318 and 269 columns: the figure stands on the
        // panel's floor, centred in it, and the rest of the tall picture is transparent.
        Image port(kPortraitWidth, kPortraitHeight, kRed);
        Image big = scaled(s.image, 3);
        port.blitKeyed(recoloured(big, kRed, rgb(254, 0, 0)), kPanelMiddle - big.width / 2,
                       kFigureFloor - big.height, kMagenta);
        out.bmp(dir + "/portrait.bmp", port);
      }
    }
    sheets[form] = gamePath(dir + "/" + name + (form == 0 ? "" : std::to_string(form)) + ".dat");
    out.text(dir + "/" + name + (form == 0 ? "" : std::to_string(form)) + ".dat", sheet + sprites + "-1\n");
  }
  const std::string ani = gamePath(dir + "/" + name + ".ani"), atk = gamePath(dir + "/" + name + ".atk"),
                    sfx = gamePath(dir + "/" + name + ".sfx");
  out.text(dir + "/" + name + ".ani", content.ani);
  out.text(dir + "/" + name + ".atk", content.atk);
  out.text(dir + "/" + name + ".names", moveNamesText(content, false, name + ".atk"));
  // The top form has nothing above it: its own files leave out what raises the form.
  std::string topAni = ani, topAtk = atk;
  if (forms > 1 && content.aniTop != content.ani) {
    topAni = gamePath(dir + "/" + name + "2.ani");
    out.text(dir + "/" + name + "2.ani", content.aniTop);
  }
  if (forms > 1 && content.atkTop != content.atk) {
    topAtk = gamePath(dir + "/" + name + "2.atk");
    out.text(dir + "/" + name + "2.atk", content.atkTop);
    out.text(dir + "/" + name + "2.names", moveNamesText(content, true, name + "2.atk"));
  }

  // Sounds: one wave per name; cues name them by their place in the list.
  int count = 0;
  const char* const* names = fighterSoundNames(count);
  std::map<std::string, int> number;
  std::string list;
  for (int i = 0; i < count; ++i) {
    std::string path = dir + "/sounds/" + names[i] + ".wav";
    out.bytes(path, encodeWave(fighterSound(names[i], def.voicePitch), kFighterSoundLevel));
    list += gamePath(path) + "\n";
    number[names[i]] = i;
  }
  list += "=end=\n";
  for (const FighterContent::Cue& c : content.cues) {
    list += std::to_string(c.row) + " " + std::to_string(c.position);
    for (const std::string& s : c.sounds) list += " " + std::to_string(number[s]);
    list += " -1\n";
  }
  out.text(dir + "/" + name + ".sfx", list + "-1\n");

  std::string vtl = "!meteo " + std::to_string(def.meteoRule) + "\n";
  if (def.alwaysFly) vtl += "!alwaysfly\n";
  if (forms > 1) {
    std::string frm = dir + "/" + name + ".frm";
    vtl += "!forms " + gamePath(frm) + "\n";
    out.text(frm, "2\n" + sheets[1] + " " + ani + " " + atk + " " + sfx + "\n" + sheets[2] + " " + topAni + " " +
                      topAtk + " " + sfx + "\n");
  }
  out.text(dir + "/" + name + ".vtl", vtl + "=end=\n");
  out.text(dir + "/" + name + ".id",
           "!name " + def.look.name + "\n!race " + std::to_string(def.look.race) + "\n!dat " + sheets[0] + "\n!ani " +
               ani + "\n!atk " + atk + "\n!vtl " + gamePath(dir + "/" + name + ".vtl") + "\n!sfx " + sfx + "\n!bmp " +
               gamePath(place.stage) + (place.music.empty() ? "" : "\n!bgm " + gamePath(place.music)) +
               "\n!port " + gamePath(dir + "/portrait.bmp") + "\n=end=\n");
  return w;
}

}  // namespace kit
