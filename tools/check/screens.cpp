// Fonts, screen pictures, voices, menu music and the effects, against where the game uses them.
#include "screens.h"

#include <memory>

#include "battle/effects.h"
#include "content.h"
#include "graphics/font.h"
#include "graphics/text_font.h"
#include "shell/token_reader.h"

namespace check {

namespace {

constexpr const char* kMenuFont = "fonts\\menufont.dat";
constexpr const char* kBattleFont = "fonts\\battlefont.dat";
constexpr int32_t kMenuLines = 5;       // the title menu stacks its five entries from the bottom
constexpr int32_t kTrainingLines = 20;  // the training menu needs lines 0 to 16H and 200 - 3H
constexpr const char* kEverywhere = "every screen";
// Character select's name picture and voice of each of the eight places, by letter.
constexpr int32_t kSelectSlots = 8;
// The index is the place, so the order of the letters matters: place 0 is "k" and place 7 is "b".
// The array also holds a closing zero byte, which is why kSelectSlots, not its size, bounds the
// index.
constexpr const char kSlotLetters[] = "kvtgrfcb";

// The texts each font draws, on a screen of a given width.
const char* const kMenuTexts[] = {
    "Tournament",    "Exhibition",       "Demonstration",  "Training",          "Options",
    "Options Menu",  "Set Left Keys",    "Set Right Keys", "Save and Exit",     "Press Up",
    "Press Down",    "Press Left",       "Press Right",    "Press Fist Strike", "Press Foot Strike",
    "Press Ki Shot", "Press Ki Powerup", "Press Travel",   "Press Flickstep"};
const char* const kBattleTexts[] = {"GET READY",
                                    "FIGHT",
                                    "Battle Menu",
                                    "Training Menu",
                                    "Press Escape to Quit Battle",
                                    "Press Any Other Key to Return to Battle",
                                    "Press Zero for Ki Level Zero",
                                    "Press One for Ki Level One",
                                    "Press Two for Ki Level Two",
                                    "Press Three for Ki Level Three",
                                    "Press M to toggle Maximum Meteo",
                                    "Press A to toggle Second Player AI",
                                    "Press L to toggle Maximum Life",
                                    "Press R to toggle Restart Battle"};

// The glyph pictures a font file names, each checked as a picture; false when the file does not
// hold its colour and 26 paths.
bool checkGlyphFiles(Context& ctx, const char* path) {
  TokenReader in(path);
  int32_t colour = 0;
  // The three numbers overwrite one another because their values do not matter here; the loop
  // tests just that three integers come before the first picture name.
  for (int i = 0; i < 3; ++i)
    if (in.integer(colour) != ReadResult::Ok) {
      ctx.report.add(path, "does not start with the three numbers of its transparent colour");
      return false;
    }
  char glyph[256];
  // When a read fails, i is the number of names already taken, so a list that stops after three
  // names is reported as naming 3.
  for (int i = 0; i < kLetterSlots; ++i) {
    if (in.token(glyph, sizeof glyph) != ReadResult::Ok) {
      ctx.report.add(path, "names " + std::to_string(i) + " letter pictures, not 26");
      return false;
    }
    // A bad picture is reported by this call but does not change the result. The return value
    // speaks for the list's shape alone, so checkFont still goes on to load the font.
    ctx.files.picture(glyph, path);
  }
  return true;
}

void tooWide(Context& ctx, const char* path, const Font& font, const std::string& text,
             int32_t room, const char* where) {
  // The width comes from the game's own measuring with the loaded font, so this must run between
  // Get_Font and Free_Font. A text exactly as wide as the room passes: 320 pixels in 320 is
  // accepted, 321 is reported.
  int32_t width = Text_Width(text.c_str(), font);
  if (width <= room) return;
  ctx.report.add(path, "draws \"" + text + "\" " + std::to_string(width) +
                           " pixels wide, wider than the " + std::to_string(room) + " of " + where);
}

// Goes from the file to the list in it, to the loaded font, to the texts measured with it. Each
// stage that fails ends the check, since the later ones would have nothing sound to work on. The
// names matter for the battle font alone; the menu branch ignores them.
void checkFont(Context& ctx, const char* path, bool battle, const std::vector<std::string>& names) {
  if (!fileExists(path)) {
    ctx.files.missing(path, kEverywhere);
    return;
  }
  // A list of the wrong shape has had its problem added by now, so loading it would only bring
  // more complaints about the same mistake.
  if (!checkGlyphFiles(ctx, path)) return;
  // One static object serves both fonts and stays off the stack. It keeps its contents between
  // calls, so it is reset before each load.
  static Font font;
  font = {};
  bool loaded;
  {
    // The braces end the Reading right after the load. It turns what the font reader logs into
    // problems of this file, and its destructor adds the rest before the result is looked at.
    Reading reading(ctx.report, path);
    loaded = Get_Font(font, path);
  }
  if (!loaded) {
    ctx.report.add(path, "does not load as a font");
    Free_Font(font);
    return;
  }
  const int32_t h = font.max_height;
  if (battle) {
    if (kTrainingLines * h > 200)
      ctx.report.add(path, "has letters " + std::to_string(h) +
                               " pixels high; the training menu's lines overlap on the 200-line "
                               "battle screen above 10");
    for (const char* text : kBattleTexts) tooWide(ctx, path, font, text, 320, "the battle screen");
    // The winner line: the name ends half a blank left of the centre, "WINS" starts half a
    // blank right of it.
    const int32_t half = 160 - font.max_width / 2;
    // With a widest letter of 16 pixels, half is 160 - 8 = 152, so "WINS" and each fighter's name
    // may take up to 152 pixels.
    tooWide(ctx, path, font, "WINS", half, "the half of the battle screen it is drawn in");
    for (const std::string& name : names)
      tooWide(ctx, path, font, name, half, "the half of the battle screen a name is drawn in");
  } else {
    // Five lines of 120 pixels fill the 600 exactly; 121 is the first height reported.
    if (kMenuLines * h > 600)
      ctx.report.add(
          path, "has letters " + std::to_string(h) +
                    " pixels high; the title menu's five lines do not fit the 600-line screen");
    for (const char* text : kMenuTexts)
      tooWide(ctx, path, font, text, 800, "the 800 by 600 screens");
  }
  Free_Font(font);
}

// A text font list of the game's own screens. Without one the bitmap font's letters stand in,
// so only a list that is there is checked: it must read whole.
void checkTextFont(Context& ctx, const char* path) {
  if (!fileExists(path)) return;
  static TextFont font;
  font = {};
  TextFontRead read;
  {
    Reading reading(ctx.report, path);
    read = Get_TextFont(font, path);
  }
  // The file is known to exist by now, so a result other than Read means its contents were not
  // accepted.
  if (read != TextFontRead::Read) ctx.report.add(path, "does not load as a text font");
  Free_TextFont(font);
}

}  // namespace

void checkFonts(Context& ctx, const std::vector<std::string>& names) {
  checkFont(ctx, kMenuFont, false, names);
  checkFont(ctx, kBattleFont, true, names);
  checkTextFont(ctx, kMenuTextFontPath);
  checkTextFont(ctx, kBattleTextFontPath);
}

void checkScreenPictures(Context& ctx) {
  struct Placed {
    const char* path;
    PictureLimits limits;
    const char* namedIn;
  };
  // The odd limits are what the screen leaves from the place a picture is put: 581 is 600 - 19,
  // 269 is 800 - 531, and the box panel's 638 and 280 are 800 - 162 and 600 - 320. If a picture
  // moves on its screen, its numbers here must follow.
  const Placed pictures[] = {
      {"interface\\attract\\titlescreen.bmp",
       {0, 0, 800, 600, "the title screen"},
       "the title screen"},
      {"cselect\\bg.bmp", {0, 0, 800, 600, "the select screen"}, "character select"},
      {"cselect\\1pbg.bmp", {0, 0, 800, 581, "the select screen below y 19"}, "character select"},
      {"cselect\\2pbg.bmp",
       {0, 0, 269, 581, "the select screen right of x 531"},
       "character select"},
      {"cselect\\boxes.bmp",
       {477, 238, 638, 280, "the box panel at (162, 320)"},
       "character select"},
      {"cselect\\1p.bmp",
       {0, 0, 298, 179, "the room a marker has at the last box"},
       "character select"},
      {"cselect\\2p.bmp",
       {0, 0, 298, 179, "the room a marker has at the last box"},
       "character select"},
      {"face\\l&mbar.bmp", {0, 0, 160, 41, "the bar frame"}, "the head-up display"},
      {"face\\lfill.bmp", {131, 3, 131, 3, "a life bar"}, "the head-up display"},
      {"face\\kibar.bmp", {0, 0, 156, 30, "the ki frame"}, "the head-up display"},
      {"face\\kfill1.bmp", {131, 3, 131, 3, "a ki bar"}, "the head-up display"},
      {"face\\kfill2.bmp", {131, 3, 131, 3, "a ki bar"}, "the head-up display"},
      {"face\\kfill3.bmp", {131, 3, 131, 3, "a ki bar"}, "the head-up display"},
      {"face\\mfill.bmp", {111, 10, 111, 10, "the Meteo bar"}, "the head-up display"},
  };
  for (const Placed& p : pictures) ctx.files.picture(p.path, p.namedIn, p.limits);
  // The empty name makes the reports speak of character select in general, as no particular
  // fighter is being checked here.
  for (int32_t i = 0; i < kSelectSlots; ++i) checkSelectSlot(ctx, i, "");
  ctx.files.midi("music\\title.mid", "the title screen");
  ctx.files.midi("music\\cselect.mid", "character select");
}

void checkSelectSlot(Context& ctx, int32_t index, const std::string& name) {
  // Places past the eighth have no letter and so no files to look for; leaving quietly lets a
  // caller pass any roster place.
  if (index < 0 || index >= kSelectSlots) return;
  // Place 2 has the letter "t", which gives "cselect\tname.bmp" and "cselect\tselect.wav".
  const std::string prefix = std::string("cselect\\") + kSlotLetters[index];
  const std::string namedIn = name.empty() ? "character select" : "character select, for " + name;
  ctx.files.picture(prefix + "name.bmp", namedIn, {0, 0, 800, 600, "the select screen"});
  ctx.files.wave(prefix + "select.wav", namedIn);
}

void checkEffects(Context& ctx) {
  auto sheet = std::make_unique<SheetFile>();
  auto table = std::make_unique<AnimationFile>();
  const std::string sheetPath = kEffectsSheetPath, aniPath = kEffectsAnimationPath;
  // The sheet is read first because the rows are checked against it. If it fails, the animations
  // are still checked, with a null sheet in its place.
  const bool sheetRead = readSheet(ctx, *sheet, sheetPath, "the battle's effects");
  // last_image is an index, so the count is one more: a last_image of 50 means 51 images.
  if (sheetRead && sheet->sheet.last_image >= kEffectSurfaces)
    ctx.report.add(sheetPath, "has " + std::to_string(sheet->sheet.last_image + 1) +
                                  " images; the effects make surfaces for the first 50 only");
  if (!readAnimations(ctx, *table, aniPath, "the battle's effects")) return;
  // The spark rows are required. The loop below covers the whole table but passes over undefined
  // rows, so a gap elsewhere is not a problem.
  for (int32_t row = 0; row < kSparkRows; ++row)
    if (!rowDefined(*table, row)) ctx.report.add(aniPath, "lacks spark row " + std::to_string(row));
  RowFacts facts;
  for (int32_t row = 0; row < kMaxAnimations; ++row)
    if (rowDefined(*table, row))
      checkRow(ctx, *table, row, sheetRead ? sheet.get() : nullptr, false, facts);
}

}  // namespace check
