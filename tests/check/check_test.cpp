// The content checker: the kit's data checks clean, and each fault of a damaged copy is found
// with the file that holds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "checker.h"
#include "files.h"
#include "kit.h"
#include "shell/error_log.h"
#include "sim.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test processes that run side by side apart, so the remove_all
// calls of one suite can't delete the data of another. The path is worked out anew at each call
// and stays the same within a process.
fs::path dataFolder() {
  return fs::temp_directory_path() / "vantorel-tests" /
         ("check-data-" + std::to_string(::getpid()));
}

// A data file by its game path ("chars\korrin\korrin.ani").
fs::path hostPath(const std::string& gamePath) {
  // The data names files with backslashes, which a POSIX host takes for ordinary characters of a
  // name. The changed copy is joined to the data folder, so "face\kibar.bmp" becomes
  // face/kibar.bmp under it.
  std::string p = gamePath;
  for (char& c : p)
    if (c == '\\') c = '/';
  return dataFolder() / p;
}

// Binary mode keeps every byte as it is, carriage returns and byte-order marks included, so text
// read here and written back is the same file. A file that can't be opened reads as an empty
// string, so callers that must tell the two apart ask for the file's existence first.
std::string readText(const std::string& gamePath) {
  std::ifstream in(hostPath(gamePath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PCM wave of silence at 22050 Hz, as plain bytes.
std::string pcmWave(uint16_t channels, uint16_t bits, uint32_t dataBytes) {
  // The header is built field by field in the order a RIFF wave has them; extensibleWave relies on
  // this fixed layout to change bytes by their index.
  std::string w;
  // Appends the low bytes of v, lowest first, as RIFF wants its numbers. For example 22050 is
  // 0x5622, so put(22050, 4) adds 22 56 00 00 whatever the byte order of the host.
  auto put = [&w](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w += char((v >> (8 * i)) & 0xFF);
  };
  // Bytes of one sample across all channels: 1 channel of 24 bits gives 3, and 4 channels of 16
  // bits give 8. The 300 and 800 data bytes the cases ask for are thus 100 whole samples each, so
  // only the bits or the channels are at fault.
  const uint16_t block = uint16_t(channels * bits / 8);
  w += "RIFF";
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
  // chunk's header, which make 36, and then the samples.
  put(36 + dataBytes, 4);
  w += "WAVEfmt ";
  put(16, 4);
  // Format tag 1 means plain PCM. It lands on bytes 20 and 21, the two that extensibleWave
  // overwrites.
  put(1, 2);
  put(channels, 2);
  put(22050, 4);
  put(22050u * block, 4);
  put(block, 2);
  put(bits, 2);
  w += "data";
  put(dataBytes, 4);
  w += std::string(dataBytes, '\0');
  return w;
}

// Every file a damage touches, kept to be put back after its case.
class Damage {
 public:
  // Restoring happens when the object goes out of scope, also when a test returns early on a
  // failure. Whatever must see the damaged data has to run before the closing brace of the block
  // that holds the object.
  ~Damage() {
    for (const auto& [path, bytes] : saved_) {
      if (bytes.has_value) {
        std::ofstream(hostPath(path), std::ios::binary) << bytes.text;
      }
    }
  }
  // The copy is taken before the file is touched; the same order holds in write, through which the
  // other damages go.
  void remove(const std::string& path) {
    save(path);
    fs::remove(hostPath(path));
  }
  void write(const std::string& path, const std::string& text) {
    save(path);
    std::ofstream(hostPath(path), std::ios::binary) << text;
  }
  void bmp(const std::string& path, int width, int height) {
    // One grey value for each pixel, so the picture is well formed and only its size can be what
    // the checker objects to.
    std::vector<uint8_t> b =
        testenv::makeBmp24(width, height, std::vector<uint32_t>(size_t(width * height), 0x808080));
    write(path, std::string(b.begin(), b.end()));
  }
  // Replaces the first occurrence of from; the case fails when it is not there.
  void replace(const std::string& path, const std::string& from, const std::string& to) {
    // Only the first match changes, so from has to be long enough to hit the right place; many
    // cases start it with a line break to pin it to the start of a line.
    std::string text = readText(path);
    size_t at = text.find(from);
    // A failed ASSERT leaves only this function, not the test that called it. Callers therefore
    // look at HasFatalFailure afterwards, or they would go on to check an undamaged copy.
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    write(path, text.replace(at, from.size(), to));
  }
  // An animation file with one more row before the others and one more frame before the others.
  void addRowAndFrame(const std::string& path, const std::string& row, const std::string& frame) {
    std::string text = readText(path);
    // The rows end with a -1 on a line of its own, and the frames follow. A row's own closing -1
    // comes after a space, so it doesn't match this pattern.
    size_t end = text.find("\n-1\n");
    ASSERT_NE(end, std::string::npos);
    // The four characters of the marker are skipped, which puts the new frame at the head of the
    // frame list. The row goes in front of the text only afterwards, since adding it first would
    // shift the offset in end.
    text.insert(end + 4, frame + "\n");
    write(path, row + "\n" + text);
  }

 private:
  // The flag tells a file that wasn't there from one that was there and empty; text alone can't.
  struct Saved {
    bool has_value = false;
    std::string text;
  };
  void save(const std::string& path) {
    // The first copy wins. A case may change one file twice, as the CRLF case does with a write
    // and then a replace, and a second copy would hold damaged text and be put back as the
    // original.
    if (saved_.count(path)) return;
    Saved s;
    s.has_value = fs::exists(hostPath(path));
    if (s.has_value) s.text = readText(path);
    saved_[path] = s;
  }
  // Keyed by game path as the caller spells it, with one entry for each path however often it is
  // damaged.
  std::map<std::string, Saved> saved_;
};

std::vector<check::Problem> checkData() {
  check::Report report;
  std::string error;
  // The returned flag says whether the check could be carried out, not whether the data is good:
  // faults are in the report, and a damaged copy still has to return true here.
  EXPECT_TRUE(check::CheckGameData(dataFolder().string(), report, error)) << error;
  return report.problems();
}

// Used for failure messages, so a failing case shows everything the checker did say next to what
// was wanted.
std::string allLines(const std::vector<check::Problem>& problems) {
  std::string text;
  for (const check::Problem& p : problems) text += check::formatProblem(p) + "\n";
  return text;
}

}  // namespace

// The kit is run once; each case damages some of its files and puts them back after.
class CheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Process ids are used again in time, so a folder left by a run that was cut short is cleared
    // before the data is made.
    fs::remove_all(dataFolder());
    std::string error;
    // The result is kept in a static because it is shared by the suite's tests. SetUp asserts it
    // before each one, and a fatal failure there makes GoogleTest skip the test body, so no test
    // works on half-made data.
    made = kit::makeGameData(dataFolder().string(), error);
    EXPECT_TRUE(made) << error;
  }
  static void TearDownTestSuite() { fs::remove_all(dataFolder()); }
  void SetUp() override { ASSERT_TRUE(made); }
  static bool made;
};
// The static member needs this definition outside the class; false stands until the data has been
// made.
bool CheckTest::made = false;

TEST_F(CheckTest, TheKitsDataIsCleanAndTheCheckWritesNoLog) {
  // Taken before the check so that a check which changes the working directory and doesn't change
  // it back is noticed.
  const fs::path before = fs::current_path();
  std::vector<check::Problem> problems = checkData();
  // Advice is not part of problems(), so this asks only that nothing counts as a fault; the exit
  // status test further down also finds the output empty.
  EXPECT_TRUE(problems.empty()) << allLines(problems);
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(dataFolder() / "VTLerrorlog.txt"));
}

namespace {

// A case is compared by the exact file and by a part of the message, so the wording around that
// part may change without breaking the case.
struct DamageCase {
  const char* name;
  // The function gets the Damage from the loop rather than making its own, so the loop decides
  // when the files are put back.
  std::function<void(Damage&)> damage;
  const char* file;  // the file the line names
  const char* says;  // words of the line
};

const char* const kKorrinAni = "chars\\korrin\\korrin.ani";
const char* const kVessaAni = "chars\\vessa\\vessa.ani";
const char* const kKorrinAtk = "chars\\korrin\\korrin.atk";
const char* const kKorrinId = "chars\\korrin\\korrin.id";
const char* const kKorrinSfx = "chars\\korrin\\korrin.sfx";

}  // namespace

// One case after another in one test: the kit's data is made once per test process, and ctest
// runs each test in a process of its own.
TEST_F(CheckTest, EachFaultOfADamagedCopyIsFoundInItsFile) {
  // Rows and frames are added under numbers of their own, 690 and 699. The row "690 699 1 -1" is
  // row 690 playing frame 699 and then going on with row 1; -1 closes it. In "690 699 651 1 -1"
  // the entry after an H or F frame is itself a row number, which is why the messages name 651 and
  // 654 as rows.
  const DamageCase cases[] = {
      DamageCase{"MissingSpriteImage", [](Damage& d) { d.remove("chars\\korrin\\form0\\3.bmp"); },
                 "chars\\korrin\\korrin.dat",
                 "names \"chars\\korrin\\form0\\3.bmp\", which is missing"},
      DamageCase{"DamagedBitmap",
                 [](Damage& d) { d.write("chars\\vessa\\portrait.bmp", "BM not a picture"); },
                 "chars\\vessa\\vessa.id",
                 "\"chars\\vessa\\portrait.bmp\" does not load as a bitmap"},
      DamageCase{"MissingReservedRow", [](Damage& d) { d.replace(kVessaAni, "\n15 ", "\n615 "); },
                 kVessaAni, "lacks reserved row 15 (punch)"},
      DamageCase{"NextRowUndefined",
                 [](Damage& d) { d.replace(kKorrinAni, "1 6 7 8 9 1 -1", "1 6 7 8 9 650 -1"); },
                 kKorrinAni, "row 1's next names row 650, which is not defined"},
      DamageCase{"FrameUndefined",
                 [](Damage& d) { d.addRowAndFrame(kKorrinAni, "690 698 1 -1", "699 0 0 0 MNv 0"); },
                 kKorrinAni, "row 690 position 0 plays frame 698, which is not defined"},
      DamageCase{
          "SpriteUndefined",
          [](Damage& d) { d.addRowAndFrame(kKorrinAni, "690 699 1 -1", "699 450 0 0 MNv 0"); },
          kKorrinAni,
          "frame 699 shows sprite 450, which chars\\korrin\\korrin.dat does not define"},
      DamageCase{
          "FollowUpUndefined",
          [](Damage& d) { d.addRowAndFrame(kKorrinAni, "690 699 651 1 -1", "699 0 0 0 HxNv 0"); },
          kKorrinAni, "frame 699 (row 690)'s follow-up names row 651, which is not defined"},
      DamageCase{
          "ShotRowUndefined",
          [](Damage& d) { d.addRowAndFrame(kKorrinAni, "690 699 654 1 -1", "699 0 0 0 FNv 1"); },
          kKorrinAni, "frame 699 (row 690)'s shot names row 654, which is not defined"},
      DamageCase{
          "RandomBranchUndefined",
          [](Damage& d) { d.addRowAndFrame(kKorrinAni, "690 699 1 -1", "699 0 -1 652 RNv 0"); },
          kKorrinAni, "frame 699 (row 690)'s random branch names row 652, which is not defined"},
      DamageCase{
          "FormChangeRowUndefined",
          [](Damage& d) { d.addRowAndFrame(kKorrinAni, "690 699 1 -1", "699 1 653 0 lNv 0"); },
          kKorrinAni,
          "goes on with row 653 of form 1, which chars\\korrin\\korrin.ani does not define"},
      DamageCase{"FormChangeWithoutForms",
                 [](Damage& d) { d.addRowAndFrame(kVessaAni, "690 699 1 -1", "699 1 1 0 lNv 0"); },
                 kVessaAni,
                 "changes the form by 1 to form 1, which chars\\vessa\\vessa.id does not have"},
      DamageCase{"ReactionRowPlaysOwnFrame",
                 [](Damage& d) { d.replace(kKorrinAni, "\n200 200 ", "\n200 5 "); }, kKorrinAni,
                 "row 200 plays frames 5; only frames 200 to 299 go to the opponent"},
      DamageCase{"ReactionSpriteMissingInAnOpponent",
                 [](Damage& d) {
                   // The damage is in one fighter's file, but the fault is looked for in another's
                   // sprite list: reaction frames are played by the opponent, who shows them with
                   // sprites of its own and has no 499.
                   d.replace("chars\\zerath\\zerath.ani", "\n200 200 -2 0 MNv 0",
                             "\n200 499 -2 0 MNv 0");
                 },
                 "chars\\vessa\\vessa.dat",
                 "has no sprite 499 for the reaction frames of chars\\zerath\\zerath.ani"},
      DamageCase{
          "AttackRowUndefined",
          [](Damage& d) { d.replace("chars\\korrin\\korrin.atk", "1fd 42 N", "1fd 655 N"); },
          "chars\\korrin\\korrin.atk",
          "special move '1fd' starts row 655, which chars\\korrin\\korrin.ani does not define"},
      DamageCase{
          "BadMoveName",
          [](Damage& d) { d.replace("chars\\korrin\\korrin.names", "special 1 ", "special one "); },
          "chars\\korrin\\korrin.names", "line 2 has no move number; the line is skipped"},
      DamageCase{"ChargeRowUndefined",
                 [](Damage& d) {
                   // The letter changes from N to C and three more numbers follow the cost. The
                   // middle one, 656, is the row the message names as the start of the charge, and
                   // no such row exists.
                   d.replace("chars\\korrin\\korrin.atk", "3fdb 44 N 1", "3fdb 44 C 1 44 656 44");
                 },
                 "chars\\korrin\\korrin.atk",
                 "big ki attack '3fdb''s charge starts row 656, which chars\\korrin\\korrin.ani "
                 "does not define"},
      DamageCase{"MissingWave", [](Damage& d) { d.remove("chars\\korrin\\sounds\\hit2.wav"); },
                 "chars\\korrin\\korrin.sfx",
                 "names \"chars\\korrin\\sounds\\hit2.wav\", which is missing"},
      DamageCase{"CueSoundUndefined",
                 [](Damage& d) {
                   // The match takes in =end=, so it is the first cue after the names that
                   // changes. A cue is its row, its position, then sound numbers up to -1.
                   d.replace("chars\\korrin\\korrin.sfx", "=end=\n0 0 9 -1", "=end=\n0 0 15 -1");
                 },
                 "chars\\korrin\\korrin.sfx",
                 "cue of row 0 position 0 plays sound 15, which the list does not name"},
      DamageCase{"WaveOf24Bits",
                 [](Damage& d) { d.write("chars\\korrin\\sounds\\hit2.wav", pcmWave(1, 24, 300)); },
                 kKorrinSfx,
                 "\"chars\\korrin\\sounds\\hit2.wav\" does not load as a sound: Could not create "
                 "sound buffer: it has 24-bit samples; "
                 "a sound has 8 or 16"},
      DamageCase{"WaveOfFourChannels",
                 [](Damage& d) { d.write("chars\\korrin\\sounds\\hit2.wav", pcmWave(4, 16, 800)); },
                 kKorrinSfx,
                 "\"chars\\korrin\\sounds\\hit2.wav\" does not load as a sound: Could not create "
                 "sound buffer: it has 4 channels; a "
                 "sound has 1 or 2"},
      DamageCase{"EmptyWave",
                 [](Damage& d) { d.write("chars\\korrin\\sounds\\hit2.wav", pcmWave(1, 16, 0)); },
                 kKorrinSfx,
                 "\"chars\\korrin\\sounds\\hit2.wav\" does not load as a sound: Could not create "
                 "sound buffer: its data holds no whole "
                 "sample"},
      DamageCase{"CueWithoutSound",
                 [](Damage& d) {
                   // With the 9 gone the closing -1 follows the position at once, which leaves a
                   // well-formed cue with an empty sound list.
                   d.replace("chars\\korrin\\korrin.sfx", "=end=\n0 0 9 -1", "=end=\n0 0 -1");
                 },
                 "chars\\korrin\\korrin.sfx",
                 "has a cue with no sound at row 0 position 0, which plays nothing"},
      DamageCase{"TooManySoundNames",
                 [](Damage& d) {
                   // Twelve more names are put before the end marker, so they count as part of the
                   // list and, with those already there, take it past 20.
                   d.replace("chars\\korrin\\korrin.sfx", "=end=", "a b c d e f g h i j k l =end=");
                 },
                 "chars\\korrin\\korrin.sfx", "has more than 20 sound names"},
      DamageCase{"BattleFontTooTall", [](Damage& d) { d.bmp("fonts\\battle\\a.bmp", 8, 12); },
                 "fonts\\battlefont.dat", "has letters 12 pixels high"},
      DamageCase{"MenuFontGlyphMissing", [](Damage& d) { d.remove("fonts\\menu\\q.bmp"); },
                 "fonts\\menufont.dat", "names \"fonts\\menu\\q.bmp\", which is missing"},
      DamageCase{"TextFontGlyphMissing", [](Damage& d) { d.remove("fonts\\battletext\\3f.bmp"); },
                 "fonts\\battletext.lst",
                 "names a picture that does not load: fonts\\battletext\\3f.bmp"},
      DamageCase{"StageSmallerThanTheView",
                 [](Damage& d) { d.bmp("stages\\korrin.bmp", 300, 180); },
                 "chars\\korrin\\korrin.id",
                 "\"stages\\korrin.bmp\" is 300 by 180, smaller than the 320 by 200 of the 320 by "
                 "200 battle view"},
      DamageCase{"FaceBarTooBig", [](Damage& d) { d.bmp("face\\kibar.bmp", 200, 30); },
                 "face\\kibar.bmp", "is 200 by 30, larger than the 156 by 30"},
      DamageCase{"LifeBarTooSmall", [](Damage& d) { d.bmp("face\\lfill.bmp", 100, 3); },
                 "face\\lfill.bmp", "smaller than the 131 by 3"},
      DamageCase{"MissingMusic", [](Damage& d) { d.remove("music\\battle1.mid"); },
                 "chars\\korrin\\korrin.id", "names \"music\\battle1.mid\", which is missing"},
      DamageCase{"DamagedMusic", [](Damage& d) { d.write("music\\title.mid", "RIFF not a piece"); },
                 "music\\title.mid", "is not a MIDI file"},
      DamageCase{"MissingVoice", [](Damage& d) { d.remove("cselect\\kselect.wav"); },
                 "cselect\\kselect.wav", "is missing (named in character select)"},
      DamageCase{"MissingIdentityFile", [](Damage& d) { d.remove("chars\\grusk\\grusk.id"); },
                 "clist.cfg", "names \"chars\\grusk\\grusk.id\", which is missing"},
      DamageCase{"ShortRoster", [](Damage& d) { d.replace("clist.cfg", "9\n", "8\n"); },
                 "clist.cfg", "lists 8 characters; the game needs 9"},
      DamageCase{"MissingFormsSheet", [](Damage& d) { d.remove("chars\\korrin\\korrin2.dat"); },
                 "chars\\korrin\\korrin.frm",
                 "names \"chars\\korrin\\korrin2.dat\", which is missing"},
      DamageCase{"MissingEffectsAnimation", [](Damage& d) { d.remove("effects\\effects.mov"); },
                 "effects\\effects.mov", "is missing"},
  };
  for (const DamageCase& c : cases) {
    // Adds the case's name to each failure below it, since all the cases share one test and the
    // same lines.
    SCOPED_TRACE(c.name);
    std::vector<check::Problem> problems;
    {
      // The inner block ends the damage before the next case begins, so each case starts from
      // whole data. The problems are declared outside it because they are compared after the files
      // are back.
      Damage damage;
      c.damage(damage);
      // A damage that didn't find its text has already failed the test. Returning leaves the block
      // too, so files touched before the failure are still restored.
      if (HasFatalFailure()) return;
      problems = checkData();
    }
    // One damage may lead to several problems, so it is enough that one of them has both the right
    // file and the right words. The two must meet in the same problem.
    bool found = false;
    for (const check::Problem& p : problems)
      found = found || (p.file == c.file && p.what.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << "wanted " << c.file << ": ..." << c.says << "...\ngot:\n"
                       << allLines(problems);
  }
}

// The line of a row in an animation file's text, as its number and its entries.
std::vector<std::string> rowEntries(const std::string& text, const std::string& row) {
  // The line break before and the space after make the whole number match: "15" finds neither row
  // 150 nor row 615. Where a row and a frame share a number, as 200 does, the row is found,
  // because rows stand before frames. A row on the very first line has no line break before it and
  // isn't found.
  const size_t at = text.find("\n" + row + " ");
  std::vector<std::string> words;
  if (at == std::string::npos) return words;
  // The length is the distance to the next line break, without the one at the front. On a last
  // line with no break the count becomes huge, and substr cuts it at the end of the text.
  std::istringstream line(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
  for (std::string w; line >> w;) words.push_back(w);
  return words;
}

// Puts single spaces between the words. The result is searched for in the file again, so it
// matches only a line written that way; for any other, Damage::replace fails the case.
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Timing that plays badly is advice: listed, but the data still checks clean. Reaction rows
// are needed only when the fighter's own hits call for them.
TEST_F(CheckTest, TimingAdviceAndTheReactionRowsHitsCallFor) {
  // Read before any case damages the file, so each from text below is taken from the whole data.
  const std::string text = readText(kKorrinAni);
  const std::vector<std::string> punch = rowEntries(text, "15"), guard = rowEntries(text, "30");
  // The leading line break belongs to the text that is taken out, so replacing it with nothing
  // removes the whole line and leaves no blank one behind.
  const std::string unused = "\n" + joined(rowEntries(text, "225"));
  const std::string used = "\n" + joined(rowEntries(text, "200"));
  // Three entries are erased below, so at least seven are needed to leave the row number, a frame,
  // the next row and the -1.
  ASSERT_GT(punch.size(), 6u);
  ASSERT_EQ(guard.size(), 5u);  // the row, two frames, its next, -1
  std::vector<std::string> blowFirst = punch;
  // Entry 0 is the row number and stays; entries 1 to 3 go, so the row now starts with what was
  // its fourth frame.
  blowFirst.erase(blowFirst.begin() + 1, blowFirst.begin() + 4);  // no wind-up
  std::vector<std::string> shortGuard = guard;
  // Takes out the second of the two frames: "30 312 313 30 -1" becomes "30 312 30 -1".
  shortGuard.erase(shortGuard.begin() + 2);
  struct Case {
    const char* name;
    std::string from, to;
    // Advice leaves the status at 0 even though a line is printed; only a problem raises it to 1.
    // The two reaction rows show both sides: dropping 225 is silent, dropping 200 is a fault.
    int status;
    std::string says;  // a line of the output, or "" for none
  } cases[] = {
      {"blow on the first attack frame", joined(punch), joined(blowFirst), 0,
       "chars/korrin/korrin.ani: advice: punch (row 15) hits on its first attack frame"},
      {"one-frame guard", joined(guard), joined(shortGuard), 0,
       "chars/korrin/korrin.ani: advice: guard row 30 is too short to show its defending frame"},
      {"reaction row no hit calls for", unused, "", 0, ""},
      {"reaction row the punch calls for", used, "", 1,
       "chars/korrin/korrin.ani: lacks reaction rows 200, which its hits make the opponent play"},
  };
  // The argument array holds a pointer into this string, so the string has to outlive the calls; a
  // temporary would leave the pointer dangling.
  const std::string folder = dataFolder().string();
  const char* args[] = {"vantorel-check", folder.c_str()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    int status;
    {
      Damage d;
      d.replace(kKorrinAni, c.from, c.to);
      if (HasFatalFailure()) return;
      // Run while the damage is still in force; the output stays in the temporary file and is read
      // after the data has been restored.
      status = check::RunChecker(2, args, out, err);
    }
    EXPECT_EQ(status, c.status);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(out);
    std::string lines;
    // A line longer than the buffer arrives in several pieces, and appending them puts it together
    // again.
    for (char buf[512]; std::fgets(buf, sizeof buf, out) != nullptr;) lines += buf;
    // An empty string is found in any text, so a search would pass whatever was printed. Silence
    // needs a comparison of its own.
    if (c.says.empty()) {
      EXPECT_EQ(lines, "");
    } else {
      EXPECT_NE(lines.find(c.says), std::string::npos) << lines;
    }
    std::fclose(out);
    std::fclose(err);
  }
}

// The exit status and the lines of the program itself.
TEST_F(CheckTest, ExitStatusSaysCleanFoundOrBadArguments) {
  const std::string folder = dataFolder().string();
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const char* clean[] = {"vantorel-check", folder.c_str()};
  EXPECT_EQ(check::RunChecker(2, clean, out, err), 0);
  // Nothing may be written for clean data. It also makes sure that the first line read back below
  // comes from the second run, as both runs share this stream.
  EXPECT_EQ(std::ftell(out), 0);
  {
    Damage d;
    d.remove("face\\mfill.bmp");
    EXPECT_EQ(check::RunChecker(2, clean, out, err), 1);
  }
  std::rewind(out);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  // The damage used a game path, but the line names the file as the host does, with the folder as
  // it was given and forward slashes, so it can be opened directly.
  EXPECT_EQ(std::string(line),
            folder + "/face/mfill.bmp: is missing (named in the head-up display)\n");
  const char* twoFolders[] = {"vantorel-check", "a", "b"};
  // Status 2 is kept for arguments that can't be used, here one too many and then a folder that
  // doesn't exist, so a script can tell it from faults in the data.
  EXPECT_EQ(check::RunChecker(3, twoFolders, out, err), 2);
  const char* notAFolder[] = {"vantorel-check", "/nonexistent/vantorel-data"};
  EXPECT_EQ(check::RunChecker(2, notAFolder, out, err), 2);
  std::fclose(out);
  std::fclose(err);
}

// The MIDI header and track walk on small pieces made here.
TEST(MidiCheck, HeaderAndTracks) {
  // The number of tracks announced and the number written are separate arguments, so a piece can
  // be made whose header doesn't agree with its content.
  auto piece = [](uint16_t format, uint16_t tracks, int written, bool endOfTrack) {
    std::vector<uint8_t> b = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), 0, uint8_t(tracks), 0, 96};
    for (int t = 0; t < written; ++t) {
      std::vector<uint8_t> events = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
      if (endOfTrack) events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
      // A track has 8 bytes of events, or 12 with its end event, so the length fits in the last
      // byte of the big-endian size field.
      b.insert(b.end(), {'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(events.size())});
      b.insert(b.end(), events.begin(), events.end());
    }
    return b;
  };
  EXPECT_EQ(check::midiProblem(piece(1, 3, 3, true)), "");
  EXPECT_EQ(check::midiProblem(piece(0, 1, 1, true)), "");
  EXPECT_EQ(check::midiProblem(piece(1, 3, 2, true)), "announces 3 tracks but holds 2");
  // Neither track has its end event, and the message names the first one.
  EXPECT_EQ(check::midiProblem(piece(1, 2, 2, false)),
            "track 1 does not end with an end-of-track event");
  EXPECT_EQ(check::midiProblem(piece(0, 2, 2, true)), "is of format 0 but announces 2 tracks");
  EXPECT_EQ(check::midiProblem(piece(3, 1, 1, true)), "has MIDI format 3, not 0, 1 or 2");
  EXPECT_EQ(check::midiProblem(piece(1, 0, 0, true)), "announces no tracks");
  std::vector<uint8_t> cut = piece(1, 1, 1, true);
  // The track chunk starts right after the 14-byte header and announces 12 bytes. The whole piece
  // is 14 + 8 + 12 = 34 bytes, so with two cut off only 10 of the 12 are left.
  cut.resize(cut.size() - 2);
  EXPECT_EQ(check::midiProblem(cut), "has a chunk at byte 14 that runs past the end of the file");
  EXPECT_EQ(check::midiProblem({'R', 'I', 'F', 'F'}), "is not a MIDI file (no MThd header)");
}

// The game's log is untouched by a check: a report after it goes to the file again.
TEST_F(CheckTest, TheLogWritesToItsFileAfterACheck) {
  // The returned problems are of no interest here; the call is made for what it might leave behind
  // in the log's state.
  checkData();
  const fs::path before = fs::current_path();
  // The log file is opened by a bare name, so it goes to the working directory. Moving into the
  // data folder keeps it out of wherever the test was started.
  fs::current_path(dataFolder());
  LogError("after the check");
  std::ifstream in("VTLerrorlog.txt");
  std::stringstream text;
  text << in.rdbuf();
  // The whole file is compared, so any line left by the check itself would fail this too.
  EXPECT_EQ(text.str(), "Reported from Vantorel:  after the check\n");
  in.close();
  fs::remove("VTLerrorlog.txt");
  // Puts the working directory back before the suite's teardown deletes the folder it was moved
  // to.
  fs::current_path(before);
}

namespace {

// A wave of the extensible kind audio editors write for 24-bit sound.
std::string extensibleWave() {
  std::string w = pcmWave(1, 24, 300);
  // Bytes 20 and 21 hold the format tag, low byte first, so FE FF is 0xFFFE, the tag of the
  // extensible format. Everything else stays as in a plain 24-bit wave.
  w[20] = char(0xFE);
  w[21] = char(0xFF);
  return w;
}

// Stricter than DamageCase: line and column have to match as well. Both count from 1, which leaves
// 0 free to mean no place.
struct PlacedCase {
  const char* name;
  std::function<void(Damage&)> damage;
  const char* file;
  int line, column;  // 0, 0: the line names no place in the file
  const char* says;
};

// The columns the cases expect can be counted here: 107 starts at 1, 27 at 5, the step across at
// 8, the sideways letters at 12. A wrong third letter, as in AMaNv, is therefore told at column
// 14.
const char* const kStrike = "107 27 1 0 AMANv 12 0";  // line 189

}  // namespace

// One mistake at a time in one fighter, checked alone: each is told at its file, line and column,
// in words of its own, and none passes as clean.
TEST_F(CheckTest, EachMistakeOfOneFighterIsToldWhereItStands) {
  const std::string atk = readText(kKorrinAtk);
  // The section from its marker up to, but without, the =meteo= marker, so it can be moved as one
  // block with its own end line.
  const std::string bka = atk.substr(atk.find("=bka="), atk.find("=meteo=") - atk.find("=bka="));
  const PlacedCase cases[] = {
      {"letters written apart",
       [](Damage& d) { d.replace(kKorrinAni, kStrike, "107 27 1 0 A M A N v 12 0"); }, kKorrinAni,
       189, 12, "the letters of frame 107 are written apart (\"A M A N v\")"},
      {"a strike without its damage",
       [](Damage& d) { d.replace(kKorrinAni, kStrike, "107 27 1 0 AMANv 0"); }, kKorrinAni, 189, 5,
       "frame 107 on line 189 is short of a value: \"108\" on line 190 was taken for the control "
       "number (a strike"},
      {"no -1 between rows and frames",
       [](Damage& d) { d.replace(kKorrinAni, "419 1 -1\n-1\n", "419 1 -1\n"); }, kKorrinAni, 81, 9,
       "found \"MNv\": the rows end with a -1 of their own before the frames"},
      {"a decimal point",
       [](Damage& d) { d.replace(kKorrinAni, kStrike, "107 27 1.5 0 AMANv 12 0"); }, kKorrinAni,
       189, 8, "expected the step across of frame 107 as a whole number, found \"1.5\""},
      {"a comment line",
       [](Damage& d) { d.replace(kKorrinAni, "\n0 4 0 0 MNv 0", "\n# frames\n0 4 0 0 MNv 0"); },
       kKorrinAni, 82, 1, "found the comment \"#\": these files have no comments"},
      {"a lower-case event",
       [](Damage& d) { d.replace(kKorrinAni, kStrike, "107 27 1 0 aMANv 12 0"); }, kKorrinAni, 189,
       12, "event letter 'a' of frame 107 is no event"},
      {"no end line",
       [](Damage& d) { d.replace(kKorrinAni, "419 0 0 0 MNv 0\n-1\n", "419 0 0 0 MNv 0\n"); },
       kKorrinAni, 456, 1,
       "the file ends where a frame number or the -1 ending the frames belongs"},
      {"a section without its end line",
       [](Damage& d) { d.replace(kKorrinAtk, "end -1 N\n=bka=", "=bka="); }, kKorrinAtk, 4, 1,
       "\"=bka=\" stands where a command sequence of special move 3 belongs: the section before "
       "it lacks its end line"},
      {"a sprite line short of a value",
       [](Damage& d) { d.replace("chars\\korrin\\korrin.dat", "\n200 58 -37 0", "\n200 58 -37"); },
       "chars\\korrin\\korrin.dat", 151, 5,
       "sprite 200 on line 151 is short of a value: \"201\" on line 152 was taken for the height "
       "above the feet"},
      {"a big ki attack without its cost",
       [](Damage& d) { d.replace(kKorrinAtk, "3fdb 44 N 1", "3fdb 44 N"); }, kKorrinAtk, 7, 1,
       "the number \"3\" taken for the ki cost of big ki attack 1 runs into \"bdf\""},
      {"a byte-order mark",
       [](Damage& d) { d.write(kKorrinAni, "\xEF\xBB\xBF" + readText(kKorrinAni)); }, kKorrinAni, 1,
       1, "starts with a byte-order mark"},
      {"UTF-16 text", [](Damage& d) { d.write(kKorrinId, std::string("\xFF\xFE!\0n\0", 6)); },
       kKorrinId, 1, 1, "is saved as UTF-16 text"},
      {"a path too long",
       [](Damage& d) {
         // The new path has 13 + 45 + 4 = 62 characters. The expected words stop after the first
         // few x's, so the case doesn't depend on how much of the value is quoted.
         d.replace(kKorrinId, "!dat chars\\korrin\\korrin.dat",
                   "!dat chars\\korrin\\" + std::string(45, 'x') + ".dat");
       },
       kKorrinId, 3, 6, "the value of !dat \"chars\\korrin\\xxx"},
      {"sound names without =end=", [](Damage& d) { d.replace(kKorrinSfx, "=end=", ""); },
       kKorrinSfx, 12, 1,
       "the number \"0\" is read as a wave file's name: the list of waves lacks its =end="},
      {"a sound list with a byte-order mark",
       [](Damage& d) { d.write(kKorrinSfx, "\xEF\xBB\xBF" + readText(kKorrinSfx)); }, kKorrinSfx, 1,
       1, "starts with a byte-order mark"},
      {"a folder with a space",
       [](Damage& d) { d.replace(kKorrinId, "!dat chars\\korrin\\", "!dat chars\\my korrin\\"); },
       kKorrinId, 3, 15, "\"korrin\\korrin.dat\" is no key (keys start with !)"},
      {"an attack file with a byte-order mark",
       [](Damage& d) { d.write(kKorrinAtk, "\xEF\xBB\xBF" + readText(kKorrinAtk)); }, kKorrinAtk, 1,
       1, "the byte-order mark before it makes it no marker"},
      {"=specials=", [](Damage& d) { d.replace(kKorrinAtk, "=special=", "=specials="); },
       kKorrinAtk, 1, 1, "the attack reader stops at \"=specials=\": it is no section marker"},
      {"=bka= before =special=",
       [&bka](Damage& d) {
         std::string t = readText(kKorrinAtk);
         t.erase(t.find(bka), bka.size());
         d.write(kKorrinAtk, bka + t);
       },
       kKorrinAtk, 5, 1,
       "the attack reader stops at \"=special=\": the sections come in the order"},
      {"!race 2", [](Damage& d) { d.replace(kKorrinId, "!race 1", "!race 2"); }, kKorrinId, 2, 7,
       "!race 2 is no race"},
      {"!meteo 7",
       [](Damage& d) { d.replace("chars\\korrin\\korrin.vtl", "!meteo 1", "!meteo 7"); },
       "chars\\korrin\\korrin.vtl", 1, 8, "!meteo 7 is no Meteo rule"},
      {"event letter Z", [](Damage& d) { d.replace(kKorrinAni, kStrike, "107 27 1 0 ZNv 0"); },
       kKorrinAni, 189, 12, "frame 107 has event letter 'Z', which is no event"},
      {"a lower-case reaction letter",
       [](Damage& d) { d.replace(kKorrinAni, kStrike, "107 27 1 0 AMaNv 12 0"); }, kKorrinAni, 189,
       14,
       "frame 107 has reaction letter 'a', which is none of A to Z, so the opponent plays row "
       "200; did you mean 'A'?"},
      {"a decimal point in a CRLF file",
       [](Damage& d) {
         std::string t = readText(kKorrinAni);
         // Each insertion pushes the line break one place on, to at + 1, so the search goes on
         // from at + 2. Starting from at + 1 would find the same break again and never end.
         for (size_t at = t.find('\n'); at != std::string::npos; at = t.find('\n', at + 2))
           t.insert(at, "\r");
         d.write(kKorrinAni, t);
         d.replace(kKorrinAni, kStrike, "107 27 1.5 0 AMANv 12 0");
       },
       kKorrinAni, 189, 8, "expected the step across of frame 107 as a whole number"},
      {"orientation n",
       [](Damage& d) { d.replace(kKorrinAni, "\n15 8 -2 0 MNv 1", "\n15 8 -2 0 Mnv 1"); },
       kKorrinAni, 97, 12, "frame 15 has orientation letter 'n', which is none of N, H, V and B"},
      {"a guard row without D frames",
       [](Damage& d) { d.replace(kKorrinAni, "\n30 312 313 30 -1", "\n30 312 15 30 -1"); },
       kKorrinAni, 0, 0, "guard row 30's second entry is no D frame"},
      {"a 24-bit extensible wave",
       [](Damage& d) { d.write("chars\\korrin\\sounds\\hit2.wav", extensibleWave()); }, kKorrinSfx,
       3, 1, "\"chars\\korrin\\sounds\\hit2.wav\" is an extensible wave with 24-bit samples"},
      {"a missing wave", [](Damage& d) { d.remove("chars\\korrin\\sounds\\hit2.wav"); }, kKorrinSfx,
       3, 1, "names \"chars\\korrin\\sounds\\hit2.wav\", which is missing"},
      {"a sequence written oldest first",
       [](Damage& d) { d.replace(kKorrinAtk, "1fd 42 N", "df1 42 N"); }, kKorrinAtk, 2, 1,
       "special move 'df1' ends with a button, so it reads oldest first"},
      {"a colour key that is not the background",
       [](Damage& d) { d.replace("chars\\korrin\\korrin.dat", "255 0 255", "0 255 0"); },
       "chars\\korrin\\korrin.dat", 1, 1,
       "the colour key 0 255 0 is on no edge of the first 8 pictures"},
      {"a reaction frame showing an own sprite",
       [](Damage& d) { d.replace(kKorrinAni, "\n200 200 -2 0 MNv 0", "\n200 5 -2 0 MNv 0"); },
       kKorrinAni, 319, 5,
       "reaction frames 200 show sprites 5, which no other fighter's reaction frames show"},
      {"a big ki attack's sound outlasting its row",
       [](Damage& d) { d.replace(kKorrinSfx, "44 0 7 -1", "44 27 7 -1"); }, kKorrinSfx, 35, 4,
       "big ki attack '3fdb' (row 44) cues \"chars\\korrin\\sounds\\blast.wav\" (23 frames) at "
       "position 27"},
      {"a big ki attack that cannot hit from where it fires",
       [](Damage& d) { d.replace(kKorrinSfx, "44 0 7 -1", "44 27 7 -1"); }, kKorrinAni, 66, 1,
       "big ki attack '3fdb' (row 44) fires at position 22 while its freeze lasts to frame 50"},
  };
  for (const PlacedCase& c : cases) {
    SCOPED_TRACE(c.name);
    check::Report report;
    {
      Damage damage;
      c.damage(damage);
      if (HasFatalFailure()) return;
      std::string error;
      // The extra argument limits the check to the one fighter, which the last loop of this test
      // depends on.
      ASSERT_TRUE(check::CheckGameData(dataFolder().string(), report, error, kKorrinId)) << error;
    }
    // Some mistakes are reported as problems and others may be only advice. Both are searched
    // together, since a case asks that the mistake is told, not how heavily it weighs.
    std::vector<check::Problem> all = report.problems();
    all.insert(all.end(), report.advice().begin(), report.advice().end());
    EXPECT_FALSE(all.empty()) << "passed as clean";
    {
      // The damaged fighter fought headless never crashes: the battle runs, or does not start
      // and the game's log says why.
      Damage damage;
      // The files were restored at the end of the block above, so the same damage is done a second
      // time. A case's function must therefore give the same result when it is run again on whole
      // data.
      c.damage(damage);
      sim::Options options;
      std::string error;
      // A fixed seed gives the cases the same starting point, and the limit of 400 frames keeps
      // each battle short.
      ASSERT_TRUE(sim::ParseArguments({"--data", dataFolder().string(), "--seed", "7",
                                       "--max-frames", "400", "--battle", "0", "1", "0"},
                                      options, error))
          << error;
      sim::Outcome outcome;
      const bool ran = sim::Run(options, outcome, error);
      const bool logged = fs::exists(dataFolder() / "VTLerrorlog.txt");
      // Either outcome will do, but a battle that neither advanced a frame nor left a log fails
      // the case.
      EXPECT_TRUE((ran && outcome.frames > 0) || logged) << error;
      // Without this a log from one case would satisfy the test of the next. Removing a file that
      // isn't there is no error.
      fs::remove(dataFolder() / "VTLerrorlog.txt");
    }
    bool found = false;
    for (const check::Problem& p : all)
      found = found || (p.file == c.file && p.at.line == c.line && p.at.column == c.column &&
                        p.what.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << "wanted " << c.file << ":" << c.line << ":" << c.column << ": ..."
                       << c.says << "...\ngot:\n"
                       << allLines(all);
    // Only the fighter's own files, and what character select needs of it.
    for (const check::Problem& p : all)
      EXPECT_TRUE(p.file.rfind("chars\\korrin\\", 0) == 0 || p.file.rfind("cselect\\k", 0) == 0)
          << check::formatProblem(p);
  }
}

// A character's folder or identity file is checked alone; a path that leads to no character of a
// data folder cannot be checked.
TEST_F(CheckTest, OneCharacterByItsFolderOrIdentityFile) {
  const std::string korrin = (dataFolder() / "chars" / "korrin").string();
  const std::string id = (dataFolder() / "chars" / "korrin" / "korrin.id").string();
  // The temporary directory lies above the data folder, not inside it, so no data folder is found
  // from there. The stages folder below is the other kind of miss: inside the data, but no
  // character's.
  const std::string outside = fs::temp_directory_path().string();
  const std::string stage = (dataFolder() / "stages").string();
  struct Case {
    const char* name;
    std::string argument;
    bool damaged;
    int status;
    // Starts after the data folder, whose name changes with the process. The place 2:7 is the
    // value in "!race 2": the key and its space take columns 1 to 6.
    std::string firstLine;  // "" for none
  } cases[] = {
      {"clean folder", korrin, false, 0, ""},
      {"clean identity file", id, false, 0, ""},
      {"damaged, by folder", korrin, true, 1,
       "/chars/korrin/korrin.id:2:7: !race 2 is no race: the game knows 0 and 1 and plays any "
       "other as race 0\n"},
      {"outside any data folder", outside, false, 2, ""},
      {"a folder of no character", stage, false, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const char* args[] = {"vantorel-check", c.argument.c_str()};
    int status;
    {
      Damage d;
      // Clean cases still make the Damage object, which then has nothing saved and restores
      // nothing.
      if (c.damaged) d.replace(kKorrinId, "!race 1", "!race 2");
      status = check::RunChecker(2, args, out, err);
    }
    EXPECT_EQ(status, c.status);
    std::rewind(out);
    std::string lines;
    for (char buf[512]; std::fgets(buf, sizeof buf, out) != nullptr;) lines += buf;
    if (c.firstLine.empty()) {
      EXPECT_EQ(lines, "");
    } else {
      EXPECT_NE(lines.find(c.firstLine), std::string::npos) << lines;
      // One mistake must give exactly one line. This also rules out faults of other fighters or of
      // shared files being listed when a single character is asked for.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    }
    std::fclose(out);
    std::fclose(err);
  }
}
