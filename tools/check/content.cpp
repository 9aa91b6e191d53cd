// Reading sheets and animation files for the checker, and checking the rows of a table.
#include "content.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "content/image_cache.h"
#include "explain.h"
#include "fighter/warrior.h"

namespace check {

namespace {

// A frame field the reader always writes: left at this value, the frame had no line.
constexpr int32_t kNoLine = INT32_MIN;

std::string rowName(int32_t row) {
  return "row " + std::to_string(row);
}

// The 26 reaction rows, as many as there are letters A to Z. The frame range below is wider, so
// number 230 is a reaction frame but not a reaction row.
bool reactionRow(int32_t row) {
  return row >= 200 && row <= 225;
}
bool reactionFrame(int32_t frame) {
  return frame >= 200 && frame <= 299;
}

// A row number a frame or row names: defined in the file, or a line saying why not.
void checkNamedRow(Context& ctx, const AnimationFile& file, const std::string& who,
                   int32_t target) {
  // The range is tested first because the target comes from the file and indexes the table in the
  // next test.
  if (target < 0 || target >= kMaxAnimations) {
    ctx.report.add(file.path, who + " names row " + std::to_string(target) + ", outside 0 to 699");
  } else if (!file.table.animations[target].defined) {
    ctx.report.add(file.path,
                   who + " names row " + std::to_string(target) + ", which is not defined");
  }
}

// The event and orientation letters the fight knows; another is read and does nothing.
void checkLetters(Context& ctx, const AnimationFile& file, int32_t f, const FrameRecord& frame) {
  const std::string who = "frame " + std::to_string(f);
  Where at;
  // strchr also finds the terminating zero of the list, so a zero letter would pass as known
  // without the second test.
  if (std::strchr(kEventLetters, frame.event) == nullptr || frame.event == '\0') {
    findRead(file.path, "frame", f, "the event letter", at);
    ctx.report.add(file.path,
                   who + " has event letter '" + std::string(1, frame.event) +
                       "', which is no event (M, A, H, D, F, R, p, l or @): the frame does nothing",
                   at);
  }
  // The reaction letter is checked only on A and H frames whose hit class is not 'x'; checkRow
  // uses the same condition when it collects the reactions in use.
  const bool strikes = (frame.event == 'A' || frame.event == 'H') && frame.hit_class != 'x';
  if (strikes && (frame.reaction < 'A' || frame.reaction > 'Z')) {
    findRead(file.path, "frame", f, "the reaction letter", at);
    // Used only for the hint: 'c' is reported with "did you mean 'C'?", while '3' has no capital
    // and gets no hint.
    const char upper = char(std::toupper(static_cast<unsigned char>(frame.reaction)));
    ctx.report.add(file.path,
                   who + " has reaction letter '" + std::string(1, frame.reaction) +
                       "', which is none of A to Z, so the opponent plays row 200" +
                       (upper >= 'A' && upper <= 'Z' && upper != frame.reaction
                            ? std::string("; did you mean '") + upper + "'?"
                            : std::string()),
                   at);
  }
  if (std::strchr("NHVB", frame.orientation) == nullptr || frame.orientation == '\0') {
    findRead(file.path, "frame", f, "the orientation letter", at);
    ctx.report.add(file.path,
                   who + " has orientation letter '" + std::string(1, frame.orientation) +
                       "', which is none of N, H, V and B: the picture keeps the frame "
                       "before's turn",
                   at);
  }
}

}  // namespace

bool readSheet(Context& ctx, SheetFile& file, const std::string& path, const std::string& namedIn) {
  file.path = path;
  // Cleared first, so each early return leaves the file marked as not read.
  file.read = false;
  if (!fileExists(path)) {
    ctx.files.missing(path, namedIn);
    return false;
  }
  {
    Reading reading(ctx.report, path);
    file.read = Get_Dat(file.sheet, path.c_str());
    // The sheet reader keeps each bitmap for the surfaces; the checker makes none from them.
    ClearImageCache();
  }
  if (!file.read) {
    ctx.report.add(path, "does not read as a sprite sheet");
    return false;
  }
  // last_image is an index, not a count, hence the <=. A picture that failed to load is noted, but
  // the sheet still counts as read and its sprites can be checked.
  for (int32_t i = 0; i <= file.sheet.last_image; ++i)
    if (!file.sheet.images[i].loaded) ctx.files.pictureFailed(file.sheet.images[i].file, path);
  return true;
}

bool readAnimations(Context& ctx, AnimationFile& file, const std::string& path,
                    const std::string& namedIn) {
  file.path = path;
  file.read = false;
  if (!fileExists(path)) {
    ctx.files.missing(path, namedIn);
    return false;
  }
  // The mark must be set before the reader runs, since afterwards a frame without a line could not
  // be told from one filled with ordinary values.
  for (FrameRecord& frame : file.table.frames) frame.control = kNoLine;
  {
    Reading reading(ctx.report, path);
    file.read = Get_Ani(file.table.animations, file.table.frames, path.c_str());
  }
  if (!file.read) {
    ctx.report.add(path, "does not read as an animation file");
    return false;
  }
  // A frame still carrying the mark had no line: if nothing was read for frame 12,
  // frameDefined[12] becomes false. The flags are set only after a successful read.
  for (int32_t f = 0; f < kMaxFrames; ++f)
    file.frameDefined[f] = file.table.frames[f].control != kNoLine;
  return true;
}

// Gives the end of a sentence for the caller to complete, as in "frame 12 shows sprite 640,
// outside 0 to 499". Empty means no problem, which includes -1, a frame that shows no sprite.
std::string spriteProblem(const SheetFile& file, int32_t sprite) {
  if (sprite == -1) return "";
  if (sprite < 0 || sprite >= kMaxSprites)
    return "sprite " + std::to_string(sprite) + ", outside 0 to 499";
  const SpriteEntry& entry = file.sheet.sprites[sprite];
  // Image -1 marks a sprite number the sheet has no entry for; other numbers out of range come
  // from an entry naming an image that is not there.
  if (entry.image == -1)
    return "sprite " + std::to_string(sprite) + ", which " + file.path + " does not define";
  if (entry.image < 0 || entry.image > file.sheet.last_image)
    return "sprite " + std::to_string(sprite) + ", whose image " + std::to_string(entry.image) +
           " " + file.path + " does not list";
  return "";
}

// Takes a copy, so sorting leaves the caller's list alone. 5, 3, 5 gives "3, 5"; twelve different
// numbers give the lowest ten and " and 2 more".
std::string numberList(std::vector<int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  // std::unique removes only neighbouring duplicates, so the sort has to come first.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  constexpr size_t kShown = 10;
  std::string list;
  for (size_t i = 0; i < numbers.size() && i < kShown; ++i)
    list += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
  if (numbers.size() > kShown) list += " and " + std::to_string(numbers.size() - kShown) + " more";
  return list;
}

bool rowDefined(const AnimationFile& file, int32_t row) {
  return row >= 0 && row < kMaxAnimations && file.table.animations[row].defined;
}

// Walks the row's steps, reporting faults and collecting in facts what later checks need. The row
// number is used as an index untested, so the caller must pass one within the table. A null sheet
// skips the sprite check; fighter is false for sparks, which have no reaction rows.
void checkRow(Context& ctx, const AnimationFile& file, int32_t row, const SheetFile* sheet,
              bool fighter, RowFacts& facts) {
  const AnimationRow& r = file.table.animations[row];
  const std::string name = rowName(row);
  std::vector<int32_t> misplaced;  // reaction frames in an own row, own frames in a reaction row
  // Not every step is a frame: the F and H cases move p past entries that hold row numbers, which
  // would otherwise be checked as frames.
  for (int32_t p = 0; p <= r.last; ++p) {
    const int32_t f = r.steps[p];
    const std::string at = name + " position " + std::to_string(p);
    if (f < 0 || f >= kMaxFrames) {
      ctx.report.add(file.path, at + " plays frame " + std::to_string(f) + ", outside 0 to 699");
      continue;
    }
    if (!file.frameDefined[f]) {
      ctx.report.add(file.path,
                     at + " plays frame " + std::to_string(f) + ", which is not defined");
      continue;
    }
    // True when exactly one of the two is in the reaction range: row 205 playing frame 40, or row
    // 10 playing frame 210.
    if (fighter && reactionRow(row) != reactionFrame(f)) misplaced.push_back(f);
    const FrameRecord& frame = file.table.frames[f];
    const std::string who = "frame " + std::to_string(f) + " (" + name + ")";
    checkLetters(ctx, file, f, frame);
    // Inside this switch, continue goes on to the next position and skips the sprite checks below,
    // while break leads to them.
    switch (frame.event) {
      case 'F':
        // The entries behind a firing frame are the rows its shots play.
        for (int32_t k = 1; k <= frame.shot_count; ++k) {
          // With the frame at position 2, three shots and last 4, positions 3 and 4 are checked;
          // the third shot would need position 5, so the report says only 2 rows are named.
          if (p + k > r.last) {
            ctx.report.add(file.path, who + " fires " + std::to_string(frame.shot_count) +
                                          " shots but the row names only " + std::to_string(k - 1) +
                                          " shot rows after it");
            break;
          }
          checkNamedRow(ctx, file, who + "'s shot", r.steps[p + k]);
        }
        // Steps over the shot rows just checked. The sum is made in 64 bits because the shot count
        // comes from the file and could overflow 32, and it is capped at last so the loop simply
        // ends.
        if (frame.shot_count > 0)
          p = int32_t(std::min<int64_t>(r.last, int64_t(p) + frame.shot_count));
        continue;
      case 'H':
        // The entry behind a follow-up frame is the row taken when the hit lands.
        if (p + 1 > r.last) {
          ctx.report.add(file.path, who + " is a follow-up frame with no follow-up row after it");
        } else {
          checkNamedRow(ctx, file, who + "'s follow-up", r.steps[p + 1]);
          // The follow-up row is skipped as a step, but the frame itself is shown, so it still
          // goes on to the sprite checks.
          ++p;
        }
        break;
      case 'R':
        // In an R frame, dx and dy are checked as row numbers, with -1 for no branch.
        if (frame.dx != -1) checkNamedRow(ctx, file, who + "'s random branch", frame.dx);
        if (frame.dy != -1) checkNamedRow(ctx, file, who + "'s random branch", frame.dy);
        continue;
      case 'l':
        facts.formChanges.emplace_back(row, f);
        continue;
      case 'p':
      case '@':
        continue;
      default:
        break;
    }
    // Reaction frames are drawn with the opponent's sprites, so they are only collected here, not
    // compared with this character's own sheet.
    if (fighter && reactionRow(row)) {
      if (frame.sprite != -1) facts.reactionSprites.emplace_back(f, frame.sprite);
      continue;
    }
    if (fighter && (frame.event == 'A' || frame.event == 'H') && frame.hit_class != 'x')
      facts.reactionsUsed.insert(Reaction_Anim(frame.reaction));
    if (sheet == nullptr) continue;
    std::string problem = spriteProblem(*sheet, frame.sprite);
    if (!problem.empty())
      ctx.report.add(file.path, "frame " + std::to_string(f) + " shows " + problem);
  }
  // Misplaced frames are gathered over the whole row and reported in one line, with repeats
  // dropped by numberList.
  if (!misplaced.empty()) {
    if (reactionRow(row)) {
      ctx.report.add(file.path,
                     name + " plays frames " + numberList(misplaced) +
                         "; only frames 200 to 299 go to the opponent with the reaction rows");
    } else {
      ctx.report.add(file.path, name + " plays frames " + numberList(misplaced) +
                                    ", which the opponent's reaction frames replace");
    }
  }
  // Sparks end with their row; a fighter's row goes on to its next.
  if (fighter) checkNamedRow(ctx, file, name + "'s next", r.next);
}

}  // namespace check
