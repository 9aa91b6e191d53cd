// The checker watches the game's own readers: with a watcher they read and log exactly what they
// do without one, and the places it is told count lines and columns as an editor does.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "audio/sound_list.h"
#include "content/animation.h"
#include "content/attacks.h"
#include "content/roster.h"
#include "content/sprite_sheet.h"
#include "shell/error_log.h"
#include "source.h"
#include "support/test_env.h"

namespace {

// What one reader made of a file: whether it read, its record's bytes and its log lines.
struct Outcome {
  bool read = false;
  std::string bytes;
  std::vector<std::string> log;
};

template <typename Record>
std::function<Outcome()> reader(bool (*read)(Record&, const char*)) {
  return [read] {
    auto record = std::make_unique<Record>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(Record));
    Outcome o;
    {
      LogCapture capture(o.log);
      o.read = read(*record, "in.txt");
    }
    o.bytes.assign(reinterpret_cast<const char*>(record.get()), sizeof(Record));
    return o;
  };
}

bool readAnimations(AnimationTable& t, const char* path) {
  return Get_Ani(t.animations, t.frames, path);
}

}  // namespace

class ReadWatchTest : public GameTest {};

TEST_F(ReadWatchTest, ReadersReadAndLogTheSameWhileWatched) {
  const struct {
    const char* name;
    std::function<Outcome()> read;
    std::vector<std::string> texts;
  } readers[] = {
      {"attacks",
       reader(&Get_Atk),
       {"=special=\n1fd 42 N\nend -1 N\n=bka=\n3fdb 44 N 1\nend -1 N 0\n",
        "=special=\r\n1fd 42 N\r\nend -1 N\r\n", "\xEF\xBB\xBF=special=\n1fd 42 N\nend -1 N\n",
        "=bka=\n3fdb 44 N\n4fdb 45 N 2\nx -1 x 0\n", "=special=\n1fd 4.5 N\n", "=specials=\n",
        "=special=\n1fd 42"}},
      {"animations",
       reader(&readAnimations),
       {"0 1 1 -1\n-1\n1 4 0 0 MNv 1\n-1\n", "0 1 1 -1\n-1\n1 4 0 0 A a C N v 12 0\n-1\n",
        "0 1 1 -1\n1 4 0 0 MNv 1\n-1\n", "0 1 1 -1\n-1\n# x\n1 4 0 0 MNv 1\n-1\n",
        "0 1 1 -1\r\n-1\r\n1 4 0 0 AaCNv 12 0\r\n-1\r\n", "0 1 -1\n-1\n", "0 1 1 -1\n-1\n1 4"}},
      {"sound lists",
       reader(&Get_SFX),
       {"a.wav\n=end=\n0 0 0 -1\n-1\n", "a.wav\n0 0 0 -1\n-1\n", "a.wav =end= 0 0 -1 -1",
        "=end=\n0 0 25 -1\n-1\n"}},
      {"identity files",
       reader(&Get_Id),
       {"!name A\n!race 2\n!dat my dir\\a.dat\n=end=\n", "A 1 p.bmp a.dat a.ani a.atk s.bmp a.vtl",
        "!name " + std::string(60, 'x') + "\n=end=\n"}},
      {"sprite sheets",
       reader(&Get_Dat),
       {"255 0 255\n=image=\n=sprite=\n-1\n", "255 0 255\n=image=\n=sprite=\n0 -1 0 0\n-1\n",
        "255 0 2.5\n=image=\n"}},
  };
  for (const auto& r : readers) {
    for (const std::string& text : r.texts) {
      SCOPED_TRACE(std::string(r.name) + ": " + text);
      testenv::writeFile("in.txt", text);
      const Outcome alone = r.read();
      check::Texts texts;
      Outcome watched;
      {
        check::Watch watch(texts);
        watched = r.read();
      }
      EXPECT_EQ(watched.read, alone.read);
      EXPECT_EQ(watched.log, alone.log);
      EXPECT_TRUE(watched.bytes == alone.bytes);
      const check::TextFile* seen = texts.find("in.txt");
      ASSERT_NE(seen, nullptr);
      EXPECT_FALSE(seen->reads.empty());
    }
  }
}

// Lines end at LF whether or not a CR stands before it; a byte-order mark takes no column and a
// UTF-8 character takes one.
TEST_F(ReadWatchTest, PlacesCountAsAnEditorCounts) {
  const struct {
    const char* text;
    const char* token;  // the token looked for, its first occurrence
    int line, column;
  } cases[] = {
      {"a\nbc d\n", "d", 2, 4},
      {"a\r\nbc d\r\n", "d", 2, 4},
      {"\xEF\xBB\xBF"
       "ab c",
       "c", 1, 4},
      {"\xC3\xA9t\xC3\xA9 x", "x", 1, 5},
      {"\n\n\tx", "x", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testenv::writeFile("in.txt", c.text);
    check::SourceText t;
    t.load("in.txt");
    const long offset = long(std::string(c.text).find(c.token));
    const check::Where at = t.at(offset);
    EXPECT_EQ(at.line, c.line);
    EXPECT_EQ(at.column, c.column);
  }
}
