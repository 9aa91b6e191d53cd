// The texts of the game's own screens and overlays, drawn in the kit's text fonts: every text
// the screens can show (their tables and the texts they make, digits and all) draws a glyph for
// each of its characters and fits its screen.
#include <string>
#include <vector>

#include "battle/content_message.h"
#include "frontend/character_select.h"
#include "frontend/pad_setup.h"
#include "frontend/title_menu.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "netplay/net_match.h"
#include "netplay/online.h"
#include "content/roster.h"
#include "frontend/replay_browser.h"
#include "netplay/online_screen.h"
#include "netplay/watch.h"
#include "replay/clip_export.h"
#include "replay/replay_play.h"
#include "support/kit_data.h"

namespace {

std::vector<std::string> menuTexts() {
  std::vector<std::string> texts(std::begin(kPadSetupTexts), std::end(kPadSetupTexts));
  texts.insert(texts.end(), std::begin(kPadPrompts), std::end(kPadPrompts));
  texts.push_back(kPadSetupHint);
  texts.insert(texts.end(), std::begin(kOnlineTexts), std::end(kOnlineTexts));
  texts.push_back(kWatchTexts[0]);  // a spectator's wait for the match
  for (bool host : {true, false})
    for (uint16_t port : {uint16_t(0), uint16_t(7777), uint16_t(65535)})
      for (const std::string& l : WaitingLines(host, "127.0.0.1", port)) texts.push_back(l);
  for (uint32_t ms = 0; ms <= 7000; ms += 250) texts.push_back(GivingUpLine(ms));
  for (uint8_t p = 1; p <= kLastMatchPath; ++p) texts.push_back(ConnectedLine(MatchPath(p)));
  // What ends a match or refuses a joiner, as the screens show it.
  for (const std::string& message :
       {std::string(kConnectionLost), std::string(kPeerLeft), std::string("desync at frame 600"),
        std::string("nobody answered at 127.0.0.1:47301"), std::string("you left the match"),
        std::string("the host does not know the match word (--key)"),
        std::string("refused 127.0.0.1:47302: it has other content (chars/k/k.atk differs, "
                    "stages/x_1.bmp missing)")})
    for (const std::string& l : MessageLines(message)) texts.push_back(l);
  // The online screen's: its table, the addresses it names, the games nearby, what the lobby
  // or a failed way in says, and a code and an address as typed.
  texts.insert(texts.end(), std::begin(kOnlineScreenTexts), std::end(kOnlineScreenTexts));
  std::vector<std::string> notes = {"no lobby set: see settings.cfg", "the lobby did not answer",
                                    "nobody came through the lobby in time",
                                    "the lobby's address is not ADDRESS[:PORT]: [::1",
                                    "the discovery port 7735 cannot be opened: Address in use"};
  for (uint8_t e = 1; e <= kLastLobbyError; ++e) notes.push_back(LobbyErrorText(LobbyError(e)));
  for (const std::string& note : notes)
    for (const std::string& l : OnlineNoteLines(note)) texts.push_back(l);
  texts.push_back("WWWWWW_");
  texts.push_back("WWWWWWWWWWWWWWWWWWWWWWWW_");  // the longest typed address the menu's font shows
  for (int32_t frames = 1; frames <= kPickFrameLimit; ++frames)
    if (const char* count = PickCountdownText(frames)) texts.push_back(count);
  // The replay browser's title, choices and question.
  texts.insert(texts.end(), std::begin(kReplayBrowserTexts), std::end(kReplayBrowserTexts));
  return texts;
}

// The replay browser's rows, in the battle text font drawn kRowScale times its size on the 800
// by 600 screen: the help and notes, and every part of a row (each in its own column) for every
// pair of the roster's fighters, each mode and end, the longest length and a date.
std::vector<std::string> browserRowTexts() {
  std::vector<std::string> texts(std::begin(kReplayRowTexts), std::end(kReplayRowTexts));
  texts.push_back(WentAnotherWayLine(kReplayMaxFrames));
  texts.push_back("99999 OF 99999");  // the list's count
  ShelvedReplay e;
  e.readable = true;
  e.frames = kReplayMaxFrames;
  e.date = 1798974232;
  for (int32_t a = 0; a < roster.count; ++a)
    for (int32_t b = 0; b < roster.count; ++b)
      for (uint8_t mode = 0; mode <= kLastReplayMode; ++mode)
        for (uint8_t end = 0; end <= kLastReplayEnd; ++end) {
          e.header.character1 = a;
          e.header.character2 = b;
          e.header.mode = ReplayMode(mode);
          e.header.end = ReplayEnd(end);
          e.kept = end % 2 == 0;
          const ReplayRow row = ReplayRowOf(e);
          // The first column runs to the second's start, the second to the third's.
          texts.push_back(row.date + "  " + row.fighters + "  " + row.length);
          texts.push_back(row.mode + "  " + row.end + "  " + row.kept);
        }
  return texts;
}

// The online screen's long lines, in the battle text font on the 800 by 600 screen: the
// addresses it names, the games nearby, and an address typed to its longest.
std::vector<std::string> longTexts() {
  std::vector<std::string> texts = DirectPlayLines(
      {"192.168.100.200", "2001:DB8:1234:5678:9ABC:DEF0:1234:5678"}, "203.0.113.255", 65535);
  texts.push_back(NearbyLine({"255.255.255.255", {65535, 1, "WWWWWWWWWWWWWWWW"}}));
  texts.push_back(std::string(kMaxTypedAddress, 'W') + "_");
  return texts;
}

std::vector<std::string> battleTexts() {
  std::vector<std::string> texts(std::begin(kReplayModeTexts), std::end(kReplayModeTexts));
  // The viewer's time line in every mode, up to a replay's longest, and its hint and notes.
  for (const char* mode : kReplayModeTexts)
    for (uint32_t frames : {0u, 4285u, 599'999u, kReplayMaxFrames})
      texts.push_back(ReplayTimeLine(mode, frames, frames));
  texts.insert(texts.end(), std::begin(kReplayScrubTexts), std::end(kReplayScrubTexts));
  texts.insert(texts.end(), std::begin(kClipTexts), std::end(kClipTexts));
  texts.push_back(kOnlineTexts[kLeaveTheMatch]);
  // The title menu's corner, both hints on its line.
  texts.push_back(std::string(kOnlineHint) + "   " + kReplaysHint);
  texts.push_back(kOnlineTexts[kConnectionInterrupted]);
  for (uint32_t ms = 0; ms <= 7000; ms += 250) texts.push_back(GivingUpLine(ms));
  // A spectator's lines: what it does, and every pair of the roster's fighters.
  texts.insert(texts.end(), std::begin(kWatchTexts), std::end(kWatchTexts));
  // What a refused fight or a reload says, with a failure's file and reason.
  texts.insert(texts.end(), std::begin(kContentMessageTexts), std::end(kContentMessageTexts));
  texts.push_back("chars\\korrin\\korrin.ani ended early");
  texts.push_back("clist.cfg has no character 40");
  texts.push_back("music\\battle2.mid could not be read");
  for (int32_t a = 0; a < roster.count; ++a)
    for (int32_t b = 0; b < roster.count; ++b)
      texts.push_back(WatchNamesLine(roster.entries[a].name, roster.entries[b].name));
  return texts;
}

std::string printable() {
  std::string all;
  for (int c = ' '; c <= '~'; ++c) all += char(c);
  return all;
}

}  // namespace

class OwnTextsTest : public KitGameTest {
 protected:
  void TearDown() override {
    Free_TextFont(font);
    KitGameTest::TearDown();
  }
  // The characters of a text, drawn from the screen's top left, whose cells got no ink.
  std::string undrawn(const std::string& text) {
    DDClearSurface(display.back);
    Put_Text(0, 0, text.c_str(), 'l', font);
    std::string missing;
    int32_t x = 0;
    for (char c : text) {
      const Glyph* g = TextGlyph(font, c);
      const int32_t w = g != nullptr ? g->width : font.max_width;
      bool ink = false;
      for (int32_t y = 0; y < font.max_height && !ink; ++y)
        for (int32_t i = x; i < x + w && i < display.width && !ink; ++i)
          ink = display.back->row(y)[i] != 0;
      if (c != ' ' && !ink) missing += c;
      x += w;
    }
    return missing;
  }
  // scale: the texts are drawn that many times their size.
  void checkTexts(const char* path, int32_t width, int32_t height,
                  const std::vector<std::string>& texts, int32_t scale = 1) {
    ASSERT_TRUE(DDSwitchMode(width, height, ModeSwitchCaller::Menu));
    ASSERT_EQ(Get_TextFont(font, path), TextFontRead::Read) << path;
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
      EXPECT_EQ(MissingGlyphs(text.c_str(), font), 0) << path << ": \"" << text << "\"";
      EXPECT_EQ(undrawn(text), "") << path << ": \"" << text << "\"";
      EXPECT_LE(Text_Width(text.c_str(), font) * scale, width) << path << ": \"" << text << "\"";
    }
    // Lower case is drawn with the capitals; every other printable character has its own glyph,
    // so a text made from a name, an address or a path shows whole too.
    EXPECT_EQ(MissingGlyphs(printable().c_str(), font), 0) << path;
    for (size_t at = 0; at < printable().size(); at += 20)
      EXPECT_EQ(undrawn(printable().substr(at, 20)), "") << path;
    Free_TextFont(font);
  }
  TextFont font = {};
};

TEST_F(OwnTextsTest, EveryTextOfTheMenuScreensDrawsWholeInTheMenuTextFont) {
  checkTexts(kMenuTextFontPath, 800, 600, menuTexts());
}

// Character select's message when a picture does not load, cut into lines as the screen cuts
// it: every line fits the screen and draws whole in the menu text font.
TEST_F(OwnTextsTest, TheSelectScreensFailureDrawsWholeInTheMenuTextFont) {
  ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
  ASSERT_EQ(Get_TextFont(font, kMenuTextFontPath), TextFontRead::Read);
  ContentMessage message;
  const ContentFailure failure = {"chars\\korrin\\portrait.bmp", "is missing"};
  message.Show(kSelectCannotGoOn, &failure, 1, font);
  ASSERT_GE(message.lines().size(), 2u);
  std::string joined;
  for (const std::string& line : message.lines()) {
    EXPECT_LE(Text_Width(line.c_str(), font), 800) << line;
    EXPECT_EQ(undrawn(line), "") << line;
    joined += line;
  }
  EXPECT_NE(joined.find("portrait.bmp"), std::string::npos);
}

// The host's match code, drawn kCodeScale times its size, fits the screen with the widest letters.
TEST_F(OwnTextsTest, TheMatchCodeDrawnLargeFitsTheScreen) {
  ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
  ASSERT_EQ(Get_TextFont(font, kMenuTextFontPath), TextFontRead::Read);
  int32_t widest = 0;
  for (const char* c = kCodeAlphabet; *c != '\0'; ++c)
    widest = std::max(widest, Text_Width(std::string(1, *c).c_str(), font));
  EXPECT_LE(widest * int32_t(kCodeLetters) * kCodeScale, 800);
}

TEST_F(OwnTextsTest, EveryTextOverTheFightDrawsWholeInTheBattleTextFont) {
  checkTexts(kBattleTextFontPath, 320, 200, battleTexts());
  checkTexts(kBattleTextFontPath, 800, 600, longTexts());
  checkTexts(kBattleTextFontPath, 800, 600, browserRowTexts(), kRowScale);
}

// The design's letters, in the text fonts, are the bitmap fonts' letters pixel for pixel.
TEST_F(OwnTextsTest, TheTextFontsLettersAreTheBitmapFontsLetters) {
  for (const auto& [list, letters] : {std::pair{kMenuTextFontPath, "fonts\\menufont.dat"},
                                      std::pair{kBattleTextFontPath, "fonts\\battlefont.dat"}}) {
    ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
    ASSERT_EQ(Get_TextFont(font, list), TextFontRead::Read);
    static Font design;
    design = {};
    ASSERT_TRUE(Get_Font(design, letters));
    const char* word = "THE QUICK BROWN FOX JUMPS OVER A LAZY DOG";
    DDClearSurface(display.back);
    Put_Text(0, 0, word, 'l', font);
    Put_Text(0, 100, word, 'l', design);
    EXPECT_EQ(Text_Width(word, font), Text_Width(word, design)) << list;
    int32_t differing = 0;
    for (int32_t y = 0; y < font.max_height; ++y)
      for (int32_t x = 0; x < display.width; ++x)
        differing += display.back->row(y)[x] != display.back->row(100 + y)[x];
    EXPECT_EQ(differing, 0) << list;
    Free_Font(design);
    Free_TextFont(font);
  }
}

// The online screens' made lines carry their numbers in digits: the port, the address as given,
// and the seconds left of an interruption, rounded up.
TEST(OnlineLines, TheMadeLinesCarryTheirNumbersInDigits) {
  EXPECT_EQ(WaitingLines(true, "", 7777),
            (std::vector<std::string>{"WAITING FOR", "AN OPPONENT ON", "PORT 7777"}));
  EXPECT_EQ(WaitingLines(false, "127.0.0.1", 47301),
            (std::vector<std::string>{"CONNECTING TO", "127.0.0.1", "PORT 47301"}));
  const std::pair<uint32_t, const char*> seconds[] = {
      {0, "GIVING UP IN 0"},    {1, "GIVING UP IN 1"},    {1000, "GIVING UP IN 1"},
      {1001, "GIVING UP IN 2"}, {4250, "GIVING UP IN 5"}, {12000, "GIVING UP IN 12"}};
  for (const auto& [ms, line] : seconds) EXPECT_EQ(GivingUpLine(ms), line) << ms;
  EXPECT_EQ(MessageLines("desync at frame 600"), std::vector<std::string>{"DESYNC AT FRAME 600"});
  EXPECT_EQ(ConnectedLine(MatchPath::OpenedPort), "CONNECTED: OPENED PORT");
}
