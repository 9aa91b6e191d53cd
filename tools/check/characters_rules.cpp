// The rules inside one character's files and across the roster's reaction sprites.
#include "characters_rules.h"

#include <cstring>
#include <iterator>
#include <set>

#include "content/reserved_rows.h"
#include "content/sprite_sheet.h"
#include "explain.h"
#include "fighter/fighter_content.h"
#include "fighter/warrior.h"
#include "platform/gdi.h"

namespace check {

namespace {

// Compares the tables read for one character with one another, then compares the fighters with
// each other. Rule breaches go to report.add, and hints about how a move plays go to
// report.advise. checkRules walks the forms, runs the row, attack, cue and colour key checks, and
// leaves each read sheet's sprite problems and the reaction sprites on the Character.
// checkReactionSprites works only from those two lists, so it has to run after checkRules has seen
// every fighter. A table whose read flag is off is skipped, so one unreadable file does not set
// off follow-on reports.
constexpr int32_t kTimedFormEnd = 298;
// Every letter a sequence may hold. It is the union of kButtons and kDirections below, so a
// command added here belongs in one of those as well, or adviseOrder will not recognise it.
constexpr const char* kCommands = "nfbudlLsS1!2@tPK345UDFB6imjk";

std::string quoted(const char* seq) {
  return std::string("'") + seq + "'";
}

// A move's command sequence: every character must be one the input step can produce.
void checkSequence(Context& ctx, const std::string& file, const std::string& move,
                   const char* seq) {
  // Stops at the first unknown command, so a sequence yields at most one report however many bad
  // letters it has. An empty sequence passes.
  for (const char* c = seq; *c; ++c) {
    if (std::strchr(kCommands, *c) != nullptr) continue;
    ctx.report.add(file, move + " uses command '" + std::string(1, *c) + "', which no input makes");
    return;
  }
}

constexpr const char* kButtons = "1!2@tPK3456UDFBimjk";
constexpr const char* kDirections = "nfbudlLsS";

// Sequences list commands newest first, so a button pressed last stands first: one that starts
// with a direction and ends with a button reads oldest first.
void adviseOrder(Context& ctx, const std::string& file, const std::string& move, const char* seq,
                 const char* record, int32_t number) {
  // The length test comes first because the later ones rely on it: strchr also finds the
  // terminating zero, so an empty string would count as starting with a direction, and seq[n - 1]
  // would lie before the string.
  const size_t n = std::strlen(seq);
  if (n < 2 || std::strchr(kDirections, seq[0]) == nullptr ||
      std::strchr(kButtons, seq[n - 1]) == nullptr)
    return;
  Where at;
  // number is the move's place in its own list counted from 1, which is why callers pass i + 1. It
  // serves only to find the line to point at.
  findRead(file, record, number, "a command sequence", at);
  // Builds the suggested sequence by walking the text backwards: "dfP" starts with a direction and
  // ends with a button, so the advice offers "Pfd".
  const std::string reversed(std::reverse_iterator<const char*>(seq + n),
                             std::reverse_iterator<const char*>(seq));
  ctx.report.advise(file,
                    move +
                        " ends with a button, so it reads oldest first; sequences list the "
                        "newest command first: " +
                        quote(reversed) + " if the button comes last",
                    at);
}

void checkKind(Context& ctx, const std::string& file, const std::string& move, char kind,
               const char* kinds) {
  // The zero test is needed because strchr matches the terminator of kinds, so a kind left at zero
  // would otherwise pass as valid.
  if (kind != '\0' && std::strchr(kinds, kind) != nullptr) return;
  ctx.report.add(file,
                 move + " has kind '" + std::string(1, kind) + "', which no situation matches");
}

void checkMoveRow(Context& ctx, const FormContent& form, const std::string& move, int32_t row) {
  // With no animation file read there is nothing to compare the row with, so the move is passed
  // over here.
  if (!form.animations.read || rowDefined(form.animations, row)) return;
  ctx.report.add(form.atkPath, move + " starts row " + std::to_string(row) + ", which " +
                                   form.aniPath + " does not define");
}

// A freezing move holds its last frame until its fighter's sounds end, and its shots cannot hit
// while it holds: advice when a sound outlasts the row, and when a shot is gone before the
// freeze ends or, held past the row by a sound, flies so far that a near opponent is passed.
constexpr int32_t kNearOpponent = 40;  // px: the nearest an opponent usually stands

// Declared ahead of its definition because adviseFreeze, which stands before it, walks rows with
// it.
const FrameRecord* frameAt(const AnimationFile& a, int32_t row, int32_t pos);

void adviseFreeze(Context& ctx, const FormContent& form, int32_t row, const std::string& move) {
  const AnimationFile& a = form.animations;
  if (!a.read || !form.soundsRead || !rowDefined(a, row)) return;
  const AnimationRow& r = a.table.animations[row];
  // last is the index of the final entry, so the row runs last + 1 frames, one per entry.
  // freezeEnd starts there and only grows when a sound outlasts the row.
  const int32_t length = r.last + 1;
  const std::string who = move + " (row " + std::to_string(row) + ")";
  int32_t freezeEnd = length;
  const SoundList& list = form.sounds;
  for (int32_t i = 0; i < list.cueCount; ++i) {
    const SoundCue& cue = list.cues[i];
    if (cue.animation != row) continue;
    // Only the longest sound of a cue matters. sound stays -1 when no listed sound has a length
    // above zero, and numbers outside the list are passed over so that names is not read out of
    // bounds.
    int32_t longest = 0, sound = -1;
    for (int32_t k = 0; k < cue.soundCount; ++k) {
      const int32_t n = cue.sounds[k];
      if (n < 0 || n >= list.count) continue;
      const int32_t frames = soundFrames(list.names[n]);
      if (frames > longest) longest = frames, sound = n;
    }
    // The position comes from the file, so the sum is taken in 64 bits and cannot overflow. For a
    // row of 40 frames, a 50-frame sound cued at position 10 ends at 60: the advice says 20 frames
    // after the row, and freezeEnd becomes 60.
    const int64_t end = int64_t(cue.position) + longest;
    if (sound < 0 || end <= length) continue;
    Where at;
    findRead(form.sfxPath, "cue", i + 1, "the cue's position", at);
    ctx.report.advise(form.sfxPath,
                      who + " cues " + quote(list.names[sound]) + " (" + std::to_string(longest) +
                          " frames) at position " + std::to_string(cue.position) + ", so it ends " +
                          std::to_string(end - length) + " frames after the row's " +
                          std::to_string(length) +
                          ": the last frame holds and the opponent stays frozen meanwhile; end "
                          "its sounds within the row",
                      at);
    freezeEnd = int32_t(std::max<int64_t>(freezeEnd, end));
  }
  // This pass needs the final freezeEnd, so it follows the loop over all cues.
  for (int32_t p = 0; p <= r.last; ++p) {
    const FrameRecord* f = frameAt(a, row, p);
    if (f == nullptr || f->event != 'F') continue;
    // The entries right after an F frame are read as row numbers, one for each shot, not as
    // frames. The second condition keeps a shot_count larger than the rest of the row from reading
    // past its end.
    for (int32_t k = 1; k <= f->shot_count && p + k <= r.last; ++k) {
      // The shot's path while the freeze lasts, row by row as the shot goes on.
      int32_t shotRow = r.steps[p + k], pos = 0, travel = 0;
      bool ended = false;
      // Steps the shot one frame per turn from the firing position to the end of the freeze,
      // adding up its horizontal movement regardless of direction. At the end of a row it goes on
      // with that row's next. The shot is over when next is 1 or the row is not defined. Rows that
      // lead back to themselves are harmless, as freezeEnd bounds the walk.
      for (int32_t t = p; t < freezeEnd; ++t) {
        if (!rowDefined(a, shotRow)) {
          ended = true;
          break;
        }
        const FrameRecord* shown = frameAt(a, shotRow, pos);
        if (shown != nullptr) travel += std::abs(shown->dx);
        if (++pos > a.table.animations[shotRow].last) {
          shotRow = a.table.animations[shotRow].next;
          pos = 0;
          if (shotRow == 1) {
            ended = true;
            break;
          }
        }
      }
      // Within its own row a shot is the author's to time; a sound that holds the freeze
      // past the row carries it on unseen.
      if (!ended && (freezeEnd <= length || travel <= kNearOpponent)) continue;
      Where at;
      findRead(a.path, "row", row, "a frame, the next row or the -1 ending the row", at);
      ctx.report.advise(
          a.path,
          who + " fires at position " + std::to_string(p) + " while its freeze lasts to frame " +
              std::to_string(freezeEnd) + ", and a shot cannot hit meanwhile: " +
              (ended ? std::string("its shot is gone before the freeze ends, so it never hits")
                     : "its shot flies " + std::to_string(travel) +
                           " px first, so an opponent nearer than that is never hit") +
              "; fire nearer the row's end or end its sounds sooner",
          {at.line, 1});
    }
  }
}

// Call it only when the form's attacksRead is set. Each list has its own set of allowed kinds: C
// belongs to big ki attacks alone, and L and S to Meteo combos alone. Moves are numbered from 1
// within their own list when a line has to be found.
void checkAttacks(Context& ctx, const Character& c, int32_t f) {
  const FormContent& form = *c.forms[f];
  const AttackTable& t = form.attacks;
  for (int32_t i = 0; i < t.special_count; ++i) {
    const SpecialEntry& e = t.specials[i];
    const std::string move = "special move " + quoted(e.seq);
    checkSequence(ctx, form.atkPath, move, e.seq);
    adviseOrder(ctx, form.atkPath, move, e.seq, "special move", i + 1);
    checkKind(ctx, form.atkPath, move, e.kind, "NJFA");
    checkMoveRow(ctx, form, move, e.animation);
  }
  for (int32_t i = 0; i < t.bigkiattack_count; ++i) {
    const bigkiattack& e = t.bigkiattacks[i];
    const std::string move = "big ki attack " + quoted(e.seq);
    checkSequence(ctx, form.atkPath, move, e.seq);
    adviseOrder(ctx, form.atkPath, move, e.seq, "big ki attack", i + 1);
    adviseFreeze(ctx, form, e.animation, move);
    checkKind(ctx, form.atkPath, move, e.kind, "NJFAC");
    checkMoveRow(ctx, form, move, e.animation);
    // The charge rows are checked for kind C only; for other kinds whatever charge_anims holds is
    // ignored.
    if (e.kind == 'C')
      for (int32_t anim : e.charge_anims) checkMoveRow(ctx, form, move + "'s charge", anim);
  }
  for (int32_t i = 0; i < t.meteo_count; ++i) {
    const MeteoEntry& e = t.meteos[i];
    const std::string move = "Meteo combo " + quoted(e.seq);
    checkSequence(ctx, form.atkPath, move, e.seq);
    adviseOrder(ctx, form.atkPath, move, e.seq, "Meteo combo", i + 1);
    checkKind(ctx, form.atkPath, move, e.kind, "NJFALS");
    checkMoveRow(ctx, form, move, e.animation);
    // Both kinds lead to form f + 1, so in a character whose formCount is 2 they pass in forms 0
    // and 1 and are reported in form 2.
    if ((e.kind == 'L' || e.kind == 'S') && f + 1 > c.formCount)
      ctx.report.add(form.atkPath, move + " of kind '" + std::string(1, e.kind) +
                                       "' raises the form, but " + c.idPath + " has no form " +
                                       std::to_string(f + 1));
    // A timed form ends back in this form, which then plays its row 298.
    if (e.kind == 'S' && form.animations.read && !rowDefined(form.animations, kTimedFormEnd))
      ctx.report.add(form.aniPath, "lacks reserved row 298 (end of a timed form), which " + move +
                                       " of " + form.atkPath + " needs");
  }
}

// The row and position tests need the animation file and are skipped without it, while the test of
// sound numbers needs only the sound list and still runs.
void checkCues(Context& ctx, const FormContent& form) {
  const SoundList& list = form.sounds;
  for (int32_t i = 0; i < list.cueCount; ++i) {
    const SoundCue& cue = list.cues[i];
    const std::string who =
        "cue of row " + std::to_string(cue.animation) + " position " + std::to_string(cue.position);
    if (form.animations.read) {
      if (!rowDefined(form.animations, cue.animation)) {
        ctx.report.add(form.sfxPath, who + " names a row " + form.aniPath + " does not define");
      } else if (cue.position < 0 ||
                 cue.position > form.animations.table.animations[cue.animation].last) {
        ctx.report.add(form.sfxPath, who + " names a position past the row's last frame");
      }
    }
    for (int32_t k = 0; k < cue.soundCount; ++k)
      if (cue.sounds[k] >= list.count)
        ctx.report.add(form.sfxPath, who + " plays sound " + std::to_string(cue.sounds[k]) +
                                         ", which the list does not name");
  }
}

// An 'l' frame: the form it reaches must exist and define the row it goes on with.
void checkFormChange(Context& ctx, const Character& c, int32_t f, int32_t row, int32_t frameNo) {
  // For this event the frame's fields carry other meanings: sprite is the step between forms, dx
  // the row to go on with and dy the position in that row.
  const FormContent& form = *c.forms[f];
  const FrameRecord& frame = form.animations.table.frames[frameNo];
  const std::string who = "frame " + std::to_string(frameNo) + " (row " + std::to_string(row) + ")";
  // The step comes from the file and may be any number.
  const int64_t target = int64_t(f) + frame.sprite;
  // From form 1 a step of -1 reaches form 0; with a formCount of 2, a step of 2 gives form 3 and
  // is reported. The return is essential, because target indexes c.forms just below.
  if (target < 0 || target > c.formCount) {
    ctx.report.add(form.aniPath, who + " changes the form by " + std::to_string(frame.sprite) +
                                     " to form " + std::to_string(target) + ", which " + c.idPath +
                                     " does not have");
    return;
  }
  const AnimationFile& to = c.forms[target]->animations;
  if (!to.read) return;
  if (!rowDefined(to, frame.dx)) {
    ctx.report.add(form.aniPath, who + " goes on with row " + std::to_string(frame.dx) +
                                     " of form " + std::to_string(target) + ", which " + to.path +
                                     " does not define");
  } else if (frame.dy < -1 || frame.dy > to.table.animations[frame.dx].last) {
    ctx.report.add(form.aniPath, who + " goes on at position " + std::to_string(frame.dy) +
                                     " of row " + std::to_string(frame.dx) +
                                     ", past its last frame");
  }
}

// The frame at a position of a row, when it is defined.
const FrameRecord* frameAt(const AnimationFile& a, int32_t row, int32_t pos) {
  // The row is not tested here, so callers must have checked it with rowDefined. The position may
  // be any number.
  const AnimationRow& r = a.table.animations[row];
  if (pos < 0 || pos > r.last) return nullptr;
  // The step comes from the file and may be negative, too large or name a frame that was never
  // defined. All of these give nullptr, so callers must test the result.
  const int32_t f = r.steps[pos];
  return f >= 0 && f < kMaxFrames && a.frameDefined[f] ? &a.table.frames[f] : nullptr;
}

// A guard comes up only once the opponent shows an attack frame, so a blow on the first attack
// frame of its row lands before a held guard can block it.
void adviseWindUp(Context& ctx, const AnimationFile& a, int32_t row, const std::string& what) {
  if (!rowDefined(a, row)) return;
  const AnimationRow& r = a.table.animations[row];
  // Only the first A or H frame decides. If its hit class is x the row counts as wound up and
  // later frames are not looked at; any other class brings the advice. The walk also ends quietly
  // at a shot or at an entry with no defined frame, and a row without attack frames gets no
  // advice.
  for (int32_t p = 0; p <= r.last; ++p) {
    const FrameRecord* f = frameAt(a, row, p);
    if (f == nullptr) return;
    if (f->event == 'F') return;  // shots are seen coming
    if (f->event != 'A' && f->event != 'H') continue;
    if (f->hit_class != 'x')
      ctx.report.advise(a.path, what + " (row " + std::to_string(row) +
                                    ") hits on its first attack frame, before a held guard can "
                                    "come up: wind it up with attack frames of hit class x");
    return;
  }
}

// How the fighter's strikes and guards play against a player: advice, not problems.
void adviseTiming(Context& ctx, const AnimationFile& a, const AttackTable* attacks) {
  // Of the reserved rows only 15, 16 and 21 to 24 are looked at as strikes. attacks is null when
  // the attack file did not read, and the special moves are then left out.
  for (const ReservedRow& r : kReservedRows)
    if ((r.row >= 15 && r.row <= 16) || (r.row >= 21 && r.row <= 24))
      adviseWindUp(ctx, a, r.row, r.use);
  if (attacks != nullptr) {
    const int32_t count = std::min(attacks->special_count, kMaxSpecials - 1);
    for (int32_t i = 0; i < count; ++i)
      adviseWindUp(ctx, a, attacks->specials[i].animation,
                   "special move " + quoted(attacks->specials[i].seq));
  }
  // A guard's first step lands on its row's second entry, the frame that defends.
  for (int32_t row : {30, 31}) {
    if (!rowDefined(a, row)) continue;
    // For a row of a single entry this gives nullptr. The length is still tested first below, so
    // such a row is told that it is too short and not that its second entry is wrong.
    const FrameRecord* second = frameAt(a, row, 1);
    if (a.table.animations[row].last < 1) {
      ctx.report.advise(a.path, "guard row " + std::to_string(row) +
                                    " is too short to show its defending frame: a guard starts "
                                    "at its second entry, which should be a D frame");
    } else if (second == nullptr || second->event != 'D') {
      ctx.report.advise(a.path, "guard row " + std::to_string(row) +
                                    "'s second entry is no D frame, so the guard never "
                                    "defends: a guard starts at its second entry");
    }
  }
}

// The sheet's colour key is the pictures' background: a key found on no edge of its first
// pictures leaves a box of background around the fighter.
constexpr int32_t kKeySample = 8;  // pictures looked at

uint32_t asShown(uint32_t colour) {  // the precision of the 16-bit screen the key is matched on
  // Keeps the top 5, 6 and 5 bits of the three channels. In an outer channel 250 and 255 both
  // become 248 and match; in the middle one they become 248 and 252 and differ.
  return colour & 0xF8FCF8u;
}

// One matching edge pixel in any sampled picture is enough to end the check without advice. Advice
// is given only when every picture looked at has no such pixel.
void adviseColourKey(Context& ctx, const SheetFile& sheet) {
  const uint32_t key = asShown(SheetKeyColour(sheet.sheet.colour_key));
  int32_t looked = 0;
  uint32_t corner = 0;
  std::string first;
  // Pictures that do not load or are empty do not count towards the eight, so the sample moves on
  // to later ones.
  for (int32_t i = 0; i <= sheet.sheet.last_image && looked < kKeySample; ++i) {
    const std::unique_ptr<platform::Bitmap> b =
        platform::loadBitmapFile(sheet.sheet.images[i].file);
    if (!b || b->width <= 0 || b->height <= 0) continue;
    if (looked++ == 0) {
      // The corner is kept unmasked, since it is shown to the reader as a colour to copy. The
      // message prints its lowest byte first, so 0x0000FF reads 255 0 0.
      corner = b->at(0, 0);
      first = sheet.sheet.images[i].file;
    }
    for (int32_t x = 0; x < b->width; ++x)
      if (asShown(b->at(x, 0)) == key || asShown(b->at(x, b->height - 1)) == key) return;
    for (int32_t y = 0; y < b->height; ++y)
      if (asShown(b->at(0, y)) == key || asShown(b->at(b->width - 1, y)) == key) return;
  }
  // With no picture loaded there was no edge to compare, so nothing can be said about the key.
  if (looked == 0) return;
  Where at;
  findRead(sheet.path, "", 0, "a number of the colour key", at);
  const int32_t(&k)[3] = sheet.sheet.colour_key;
  ctx.report.advise(sheet.path,
                    "the colour key " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " +
                        std::to_string(k[2]) + " is on no edge of the first " +
                        std::to_string(looked) +
                        " pictures, so their background shows as a box "
                        "around the fighter; " +
                        quote(first) + " has " + std::to_string(corner & 0xFF) + " " +
                        std::to_string(corner >> 8 & 0xFF) + " " +
                        std::to_string(corner >> 16 & 0xFF) + " in its corner",
                    {at.line, 1});
}

}  // namespace

// Expects c.forms to hold every form from 0 to formCount. Besides reporting, it appends to
// c.sheets and c.reactions, so a second run on the same character would list them twice.
void checkRules(Context& ctx, Character& c) {
  // One entry for each form, base form included, hence the + 1. checkRow fills them row by row,
  // and the later steps read them.
  std::vector<RowFacts> facts(size_t(c.formCount) + 1);
  for (int32_t f = 0; f <= c.formCount; ++f) {
    FormContent& form = *c.forms[f];
    // A null sheet means that it did not read: the colour key and sprite steps are skipped, while
    // checkRow still runs and is handed the null.
    const SheetFile* sheet = form.sheet.read ? &form.sheet : nullptr;
    if (sheet != nullptr) adviseColourKey(ctx, *sheet);
    if (sheet != nullptr && sheet->sheet.last_image >= kSurfacesPerForm)
      ctx.report.add(form.sheetPath, "has " + std::to_string(sheet->sheet.last_image + 1) +
                                         " images; a form shows only the first 200");
    if (form.animations.read) {
      const AnimationFile& a = form.animations;
      for (const ReservedRow& r : kReservedRows)
        if (!rowDefined(a, r.row))
          ctx.report.add(a.path,
                         "lacks reserved row " + std::to_string(r.row) + " (" + r.use + ")");
      for (int32_t row = 0; row < kMaxAnimations; ++row)
        if (rowDefined(a, row)) checkRow(ctx, a, row, sheet, true, facts[size_t(f)]);
      // Only the reaction rows the fighter's own hits call for need to be there.
      std::vector<int32_t> reactions;
      // reactionsUsed is complete only after the loop over all rows, so this must not move into
      // it.
      for (int32_t row : facts[size_t(f)].reactionsUsed)
        if (!rowDefined(a, row)) reactions.push_back(row);
      if (!reactions.empty())
        ctx.report.add(a.path, "lacks reaction rows " + numberList(reactions) +
                                   ", which its hits make the opponent play");
      adviseTiming(ctx, a, form.attacksRead ? &form.attacks : nullptr);
    }
    if (form.attacksRead) checkAttacks(ctx, c, f);
    if (form.soundsRead) checkCues(ctx, form);
    if (sheet != nullptr) {
      // Holds one text for each sprite number, and an empty text means the sprite can be shown.
      // checkReactionSprites indexes it by sprite number, so it must keep its full kMaxSprites
      // length.
      SheetSprites sprites{form.sheetPath, std::vector<std::string>(kMaxSprites)};
      for (int32_t s = 0; s < kMaxSprites; ++s)
        sprites.problems[size_t(s)] = spriteProblem(*sheet, s);
      c.sheets.push_back(std::move(sprites));
    }
    if (form.animations.read && !facts[size_t(f)].reactionSprites.empty())
      c.reactions.push_back({form.aniPath, facts[size_t(f)].reactionSprites});
  }
  // Form changes need every form's table, so they come once all are read.
  for (int32_t f = 0; f <= c.formCount; ++f)
    for (const auto& [row, frame] : facts[size_t(f)].formChanges)
      checkFormChange(ctx, c, f, row, frame);
}

// A null only covers every fighter. The first pass gives advice on unusual sprite numbers, and the
// second reports sprites that a victim's sheets cannot show.
void checkReactionSprites(Context& ctx, const Fighters& fighters, const Character* only) {
  // Every opponent shows a fighter's reaction frames with its own sprites of those numbers: the
  // numbers the other fighters' reaction frames use are the ones every sheet draws as a
  // reaction.
  for (const auto& attacker : fighters) {
    if (only != nullptr && attacker.get() != only) continue;
    // Gathers the sprite numbers of every other fighter in all their forms. If the others show 40
    // and 41 and this fighter's frame 12 shows 55, frame 12 is listed in the advice.
    std::set<int32_t> theirs;
    for (const auto& other : fighters)
      if (other != attacker)
        for (const ReactionUse& use : other->reactions)
          for (const auto& fs : use.frameSprites) theirs.insert(fs.second);
    // With nobody to compare with, as when a single fighter was read, every sprite would look
    // unusual, so the fighter is skipped.
    if (theirs.empty()) continue;
    for (const ReactionUse& use : attacker->reactions) {
      std::vector<int32_t> frames, sprites;
      for (const auto& [frame, sprite] : use.frameSprites)
        if (sprite >= 0 && sprite < kMaxSprites && theirs.count(sprite) == 0) {
          // frames and sprites grow together, so their entries pair up. Numbers outside the
          // sheet's range are left to the second pass, which reports them as problems.
          frames.push_back(frame);
          sprites.push_back(sprite);
        }
      if (frames.empty()) continue;
      Where at;
      findRead(use.aniPath, "frame", frames.front(), "the sprite", at);
      ctx.report.advise(use.aniPath,
                        "reaction frames " + numberList(frames) + " show sprites " +
                            numberList(sprites) +
                            ", which no other fighter's reaction frames show (theirs show " +
                            numberList(std::vector<int32_t>(theirs.begin(), theirs.end())) +
                            "): each opponent shows its own sprite of that number",
                        at);
    }
  }
  for (const auto& attacker : fighters) {
    for (const ReactionUse& use : attacker->reactions) {
      // An out-of-range sprite is the attacker's own mistake, so it is reported only when that
      // attacker is being checked, and once for each frame, outside the loop over victims.
      const bool attackerShown = only == nullptr || attacker.get() == only;
      for (const auto& [frame, sprite] : use.frameSprites)
        if (attackerShown && (sprite < 0 || sprite >= kMaxSprites))
          ctx.report.add(use.aniPath, "reaction frame " + std::to_string(frame) + " shows sprite " +
                                          std::to_string(sprite) + ", outside 0 to 499");
      for (const auto& victim : fighters) {
        // Keeps the pairs where the checked fighter stands on either side. With A checked among A,
        // B and C, A against each of the three and B and C against A are tested, while B against C
        // is not. A fighter also meets itself, as the two sides may be the same character.
        if (only != nullptr && attacker.get() != only && victim.get() != only) continue;
        for (const SheetSprites& sheet : victim->sheets) {
          // Collected anew for each of the victim's sheets, so every form is reported by itself.
          // Only sheets that read are in the list, so an unreadable one is not blamed for lacking
          // sprites.
          std::vector<int32_t> lacking;
          for (const auto& [frame, sprite] : use.frameSprites)
            if (sprite >= 0 && sprite < kMaxSprites && !sheet.problems[size_t(sprite)].empty())
              lacking.push_back(sprite);
          if (lacking.empty()) continue;
          ctx.report.add(sheet.path, "has no sprite " + numberList(lacking) +
                                         " for the reaction frames of " + use.aniPath +
                                         ", which the opponent shows with these sprites");
        }
      }
    }
  }
}

}  // namespace check
