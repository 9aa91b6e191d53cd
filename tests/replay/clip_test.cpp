// Clips of replays: what vantorel-sim --video writes (read back through libavformat), the cut
// --from and --to make, the sound track against the fight's sound cues, the arguments refused,
// a failed clip leaving no file, the offline mix's channel rules, and the viewer's clip key.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "audio/music.h"
#include "content/roster.h"
#include "platform/peak_limiter.h"
#include "platform/sdl/mixer_format.h"
#include "replay/clip_export.h"
#include "replay/clip_mix.h"
#include "replay/replay_play.h"
#include "shell/frame_pacing.h"
#include "shell/game_screens.h"
#include "shell/program.h"
#include "sim/sim_run_fixture.h"

namespace fs = std::filesystem;

namespace {

// A clip as a player's video program sees it.
struct Clip {
  std::string videoCodec, audioCodec;
  int width = 0, height = 0;
  AVRational frameRate{0, 1};
  int frames = 0;
  double firstPicture = -1;   // seconds: the first picture's time
  double lastPictureEnd = 0;  // seconds: the last picture's time plus its length
  int sampleRate = 0;
  std::vector<float> sound;  // the first channel, decoded, from the track's start
  std::vector<std::vector<uint8_t>> luma;  // each picture's Y plane, when asked for
};

void decodeAll(AVCodecContext* codec, AVPacket* packet, AVFrame* frame, Clip& clip, bool pictures,
               double timeBase) {
  if (avcodec_send_packet(codec, packet) < 0) return;
  while (avcodec_receive_frame(codec, frame) == 0) {
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++clip.frames;
      const double at = double(frame->pts) * timeBase;
      if (clip.firstPicture < 0) clip.firstPicture = at;
      clip.lastPictureEnd = std::max(clip.lastPictureEnd, at + kFrameMs / 1000.0);
      if (pictures) {
        std::vector<uint8_t> y(size_t(frame->width) * size_t(frame->height));
        for (int r = 0; r < frame->height; ++r)
          std::memcpy(&y[size_t(r) * size_t(frame->width)], frame->data[0] + r * frame->linesize[0],
                      size_t(frame->width));
        clip.luma.push_back(std::move(y));
      }
    } else if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
      const float* first = reinterpret_cast<const float*>(frame->data[0]);
      const int step = frame->format == AV_SAMPLE_FMT_FLT ? frame->ch_layout.nb_channels : 1;
      for (int i = 0; i < frame->nb_samples; ++i) clip.sound.push_back(first[i * step]);
    }
  }
}

bool readClip(const std::string& path, Clip& clip, bool pictures = false) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  avformat_find_stream_info(format, nullptr);
  std::vector<AVCodecContext*> codecs(format->nb_streams, nullptr);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
    if (decoder == nullptr) continue;
    codecs[i] = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codecs[i], p);
    avcodec_open2(codecs[i], decoder, nullptr);
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
      clip.videoCodec = decoder->name;
      clip.width = p->width;
      clip.height = p->height;
      clip.frameRate = format->streams[i]->avg_frame_rate;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      clip.audioCodec = decoder->name;
      clip.sampleRate = p->sample_rate;
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(format, packet) >= 0) {
    const int i = packet->stream_index;
    if (codecs[size_t(i)] != nullptr)
      decodeAll(codecs[size_t(i)], packet, frame, clip, pictures, av_q2d(format->streams[i]->time_base));
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (codecs[i] == nullptr) continue;
    decodeAll(codecs[i], nullptr, frame, clip, pictures, av_q2d(format->streams[i]->time_base));
    avcodec_free_context(&codecs[i]);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return true;
}

// The loudest sample of a stretch of the sound track, by seconds.
float peak(const Clip& clip, double from, double to) {
  const size_t a = size_t(std::max(0.0, from) * clip.sampleRate);
  const size_t b = std::min(clip.sound.size(), size_t(std::max(0.0, to) * clip.sampleRate));
  float p = 0;
  for (size_t i = a; i < b; ++i) p = std::max(p, std::fabs(clip.sound[i]));
  return p;
}

// The luma of a frame the simulator wrote (24-bit BMP, bottom-up), as BT.601 limited range.
std::vector<uint8_t> bmpLuma(const fs::path& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 54) return {};
  auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
  width = int(u32(18));
  height = int(u32(22));
  const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> y(size_t(width) * size_t(height));
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &b[54 + size_t(height - 1 - r) * row + size_t(x) * 3];
      y[size_t(r) * size_t(width) + size_t(x)] =
          uint8_t(std::lround(16 + (65.481 * p[2] + 128.553 * p[1] + 24.966 * p[0]) / 255.0));
    }
  return y;
}

// The game pixels a clip's picture (scale times the game's) plainly shows otherwise: further
// off than the encoder's loss takes a pixel.
int mismatches(const std::vector<uint8_t>& clip, int scale, const std::vector<uint8_t>& game,
               int width, int height) {
  int n = 0;
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      const size_t at = (size_t(r) * size_t(scale) + size_t(scale) / 2) * size_t(width * scale) +
                        size_t(x) * size_t(scale) + size_t(scale) / 2;
      n += std::abs(int(clip[at]) - int(game[size_t(r) * size_t(width) + size_t(x)])) > 24;
    }
  return n;
}

class ClipTest : public SimRunTest {
 protected:
  // A seeded battle between two computer players recorded for `frames` frames.
  Replay record(const char* seed, int frames) {
    const sim::Outcome fought = run({"--seed", seed, "--battle", "2", "5", "0", "--max-frames",
                                     std::to_string(frames), "--record", "r.vrp"});
    Replay replay;
    std::string error;
    const std::string bytes = testenv::readAll("r.vrp");
    EXPECT_TRUE(DecodeReplay({bytes.begin(), bytes.end()}, replay, error)) << error;
    return replay;
  }
  // The simulator's outcome for arguments it is expected to turn down, and its message.
  std::string refused(const std::vector<std::string>& args, bool parses) {
    sim::Options o;
    std::string error;
    if (!sim::ParseArguments(args, o, error)) {
      EXPECT_FALSE(parses) << "refused as an argument: " << error;
      return error;
    }
    EXPECT_TRUE(parses) << "taken: " << args.back();
    sim::Outcome outcome;
    EXPECT_FALSE(sim::Run(o, outcome, error)) << outcome.summary;
    platform::installBackend(&backend);
    return error;
  }
};

// The whole replay as a clip in either container: every frame at the game's 1000/14 frames a
// second, the pictures at the scale asked for, a sound track as long as the pictures.
TEST_F(ClipTest, AClipHoldsTheWholeReplayAtTheGamesPace) {
  const Replay replay = record("3", 500);
  ASSERT_EQ(replay.frames, 500u);
  struct Case {
    const char* name;
    std::vector<std::string> scale;
    const char* video;
    const char* audio;
    int width, height;
  } cases[] = {
      {"c.webm", {}, "vp9", "opus", 640, 400},
      {"c.mp4", {"--scale", "3"}, "h264", "aac", 960, 600},
      {"one.webm", {"--scale", "1"}, "vp9", "opus", 320, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--replay", "r.vrp", "--video", c.name};
    args.insert(args.end(), c.scale.begin(), c.scale.end());
    const sim::Outcome made = run(args);
    ASSERT_EQ(made.status, 0) << made.summary;
    Clip clip;
    ASSERT_TRUE(readClip(c.name, clip));
    EXPECT_EQ(clip.videoCodec.substr(0, 3), std::string(c.video).substr(0, 3));
    EXPECT_EQ(clip.audioCodec.find(c.audio) != std::string::npos, true) << clip.audioCodec;
    EXPECT_EQ(clip.width, c.width);
    EXPECT_EQ(clip.height, c.height);
    EXPECT_EQ(clip.frameRate.num * 7, clip.frameRate.den * 500) << clip.frameRate.num << "/" << clip.frameRate.den;
    EXPECT_EQ(clip.frames, 500);
    const double seconds = 500 * kFrameMs / 1000.0;
    // (WebM starts the pictures a few milliseconds in, where Opus's first sample plays.)
    EXPECT_NEAR(clip.lastPictureEnd - clip.firstPicture, seconds, 0.001);
    EXPECT_LT(clip.firstPicture, 0.01);
    // The encoders pad the track to whole packets of theirs (Opus 20 ms, AAC 1024 samples).
    const double heard = double(clip.sound.size()) / clip.sampleRate;
    EXPECT_GE(heard, seconds - 0.005);
    EXPECT_LE(heard, seconds + 0.05);
    // Music plays from the start: no stretch of a second is silent.
    for (double t = 0; t + 1 < seconds; t += 1) EXPECT_GT(peak(clip, t, t + 1), 0.01f) << t;
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.find(".part") != std::string::npos; }), 0);
}

// --from and --to: the frames between them and no others, the first picture the game's picture
// of the frame after --from, the last that of the frame at --to.
TEST_F(ClipTest, FromAndToCutTheRightFrames) {
  const Replay replay = record("4", 700);
  const sim::Outcome made = run({"--replay", "r.vrp", "--video", "cut.mp4", "--from", "6", "--to", "8.5"});
  ASSERT_EQ(made.status, 0) << made.summary;
  const int from = 429, to = 607;  // 6 s and 8.5 s at 14 ms a frame, to the nearest
  ASSERT_EQ(ClipFrameAt(6), uint32_t(from));
  ASSERT_EQ(ClipFrameAt(8.5), uint32_t(to));
  Clip clip;
  ASSERT_TRUE(readClip("cut.mp4", clip, true));
  ASSERT_EQ(clip.frames, to - from);
  EXPECT_NEAR(double(clip.sound.size()) / clip.sampleRate, (to - from) * kFrameMs / 1000.0, 0.03);

  ASSERT_EQ(run({"--replay", "r.vrp", "--frames", "game"}).status, 0);
  int width = 0, height = 0;
  auto game = [&](int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.bmp", n);
    return bmpLuma(fs::path("game") / name, width, height);
  };
  // Each end shows its own frame of the game, not a neighbour that looks otherwise.
  struct End {
    size_t picture;
    int frame;
  } ends[] = {{0, from + 1}, {size_t(to - from - 1), to}};
  for (const End& e : ends) {
    SCOPED_TRACE(e.frame);
    const std::vector<uint8_t> own = game(e.frame);
    const int off = mismatches(clip.luma[e.picture], 2, own, width, height);
    EXPECT_LT(off, width * height / 500);
    int unlike = 0;
    for (int other = e.frame - 8; other <= e.frame + 8; ++other) {
      if (other < 1 || other > int(replay.frames) || other == e.frame) continue;
      const std::vector<uint8_t> theirs = game(other);
      const int apart = mismatches(own, 1, theirs, width, height);
      if (apart < 100) continue;
      ++unlike;
      EXPECT_GT(mismatches(clip.luma[e.picture], 2, theirs, width, height), off + apart / 2) << other;
    }
    EXPECT_GT(unlike, 0) << "the fighters move about the ends";
  }
}

// The sound track against what the fight played: with the music off, loud where a sound was
// started (at its frame's time) and silent where none was playing.
TEST_F(ClipTest, TheSoundTrackSoundsAtTheFightsCues) {
  const Replay recorded = record("5", 900);
  ASSERT_TRUE(StartUp(false));
  Replay replay;
  std::string error;
  ASSERT_TRUE(LoadReplay("r.vrp", replay, error)) << error;
  // Which sound started at which frame, and how long each sounds.
  struct Cue {
    uint32_t frame, lengthMs;
  };
  std::vector<Cue> cues;
  backend.onAudio = [&](const platform::AudioCall& call) {
    if (call.kind == platform::AudioCall::Kind::SoundPlay)
      cues.push_back({uint32_t(backend.framesPresented()), backend.soundLengthMs(call.handle)});
  };
  ReplayOutcome played;
  ASSERT_TRUE(RunReplay(replay, {true, false}, fights, played, error)) << error;
  backend.onAudio = nullptr;
  ASSERT_TRUE(played.reproduced);
  ASSERT_GT(cues.size(), 5u) << "the fight has sounds";

  ClipRequest request;
  request.path = "cues.webm";
  request.to = replay.frames;
  request.musicVolume = 0;
  ASSERT_EQ(ExportClip(replay, request, backend, fights, error), ClipResult::Made) << error;
  ShutDown();
  Clip clip;
  ASSERT_TRUE(readClip("cues.webm", clip));
  const double frame = kFrameMs / 1000.0;
  // Stretches with a sound: from its start to its end (a restart cuts a sound short; counted
  // whole, the stretch is only longer).
  std::vector<std::pair<double, double>> busy;
  for (const Cue& c : cues)
    busy.push_back({c.frame * frame, c.frame * frame + c.lengthMs / 1000.0});
  int checked = 0;
  for (const Cue& c : cues) {
    const double at = c.frame * frame;
    EXPECT_GT(peak(clip, at, at + 0.05), 0.02f) << "a sound at frame " << c.frame;
    // Before a sound that follows silence the track is silent, up to the sound's own frame.
    const bool quietBefore = std::none_of(busy.begin(), busy.end(), [&](const auto& b) {
      return b.first < at && b.second > at - 0.1;
    });
    if (!quietBefore) continue;
    ++checked;
    EXPECT_LT(peak(clip, at - 0.1, at - 0.025), 0.002f) << "silence before frame " << c.frame;
    // It comes in at its frame's time: not before (but for the encoder's few milliseconds of
    // overlap), and within its own attack after, well short of the next frame but one.
    size_t onset = size_t(std::max(0.0, at - 0.1) * clip.sampleRate);
    while (onset < clip.sound.size() && std::fabs(clip.sound[onset]) < 0.01f) ++onset;
    const double heard = double(onset) / clip.sampleRate;
    EXPECT_GT(heard, at - 0.003) << "the sound of frame " << c.frame;
    EXPECT_LT(heard, at + 0.02) << "the sound of frame " << c.frame;
  }
  EXPECT_GT(checked, 2) << "sounds after silence";
}

// Arguments that cannot make a clip are refused with a message saying why, and write nothing.
TEST_F(ClipTest, BadArgumentsAreRefusedClearly) {
  record("6", 300);  // 4.2 seconds
  struct Case {
    std::vector<std::string> args;
    bool parses;  // refused only once the replay is read
    const char* message;
  } cases[] = {
      {{"--battle", "0", "1", "0", "--video", "c.webm"}, false, "--video makes a clip of a --replay FILE"},
      {{"--replay", "r.vrp", "--video", "c.avi"}, false, "does not end in .webm or .mp4"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--from", "3", "--to", "2"}, false, "--from must come before --to"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--from", "-1"}, false, "is not a time in seconds"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--to", "2s"}, false, "is not a time in seconds"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--scale", "5"}, false, "is not a scale from 1 to 4"},
      {{"--replay", "r.vrp", "--from", "1"}, false, "--from is for --video"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--to", "9"}, true, "--to: the replay is 4.20 seconds long"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--from", "4.2"}, true, "--from: the replay is 4.20 seconds long"},
      {{"--replay", "r.vrp", "--video", "c.webm", "--from", "1", "--to", "1.0005"}, true, "fall on the same frame"},
      {{"--replay", "r.vrp", "--video", "missing/c.webm"}, true, "cannot write in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string message = refused(c.args, c.parses);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(fs::exists("c.webm"));
  }
}

// A clip that fails on the way (a replay whose fight goes another way than recorded) leaves
// neither the clip nor its part written so far.
TEST_F(ClipTest, AFailedClipLeavesNoFile) {
  Replay replay = record("7", 400);
  ASSERT_GE(replay.checks.size(), 3u);
  replay.checks[2].crc ^= 1;
  testenv::writeBinary("bad.vrp", EncodeReplay(replay));
  const sim::Outcome made = run({"--replay", "bad.vrp", "--video", "bad.webm"});
  EXPECT_EQ(made.status, sim::kStatusReplayDiffers) << made.summary;
  EXPECT_NE(made.summary.find("went another way from frame 180"), std::string::npos) << made.summary;
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("bad.webm"), std::string::npos) << e.path();
}

// The viewer's clip key (V) makes the frames watched into a clip in the replays folder while
// the replay goes on: from the first frame, or from the frame a jump went to, up to the frame
// shown when it was pressed.
TEST_F(ClipTest, TheViewersClipKeyClipsWhatWasWatched) {
  record("8", 900);
  ASSERT_EQ(run({"--replay", "r.vrp", "--frames", "game"}).status, 0);
  ASSERT_TRUE(StartUp(false));
  InstallReplayClips();
  Replay replay;
  std::string error;
  ASSERT_TRUE(LoadReplay("r.vrp", replay, error)) << error;
  constexpr uint8_t kV = 0x2F, kPageDown = 0xD1;
  struct Press {
    int32_t shown;  // the viewer's frames shown before the key goes down
    uint8_t key;
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;
    uint32_t first, last;  // the game's frames the clip starts and ends with
  } cases[] = {
      {"from the start", {{150, kV}}, 1, 150},
      // Page Down at frame 30 goes ten seconds (710 frames) on, to frame 740, shown there.
      {"from a jump", {{30, kPageDown}, {90, kV}}, 740, 799},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<fs::path> before;
    if (fs::exists("replays"))
      for (const auto& e : fs::directory_iterator("replays")) before.insert(e.path());
    const int32_t base = backend.framesPresented();
    backend.onPresent = [&](const platform::Frame&) {
      for (const Press& p : c.presses)
        if (backend.framesPresented() - base == p.shown)
          backend.holdKey(p.key, backend.tickCount(), backend.tickCount() + 3 * kFrameMs);
    };
    ReplayOutcome played;
    ASSERT_TRUE(RunReplay(replay, {true, true}, fights, played, error)) << error;
    backend.onPresent = nullptr;
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator("replays"))
      if (e.path().extension() == ".mp4" && !before.count(e.path())) made.push_back(e.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].filename().string().rfind("clip-", 0), 0u);
    Clip clip;
    ASSERT_TRUE(readClip(made[0].string(), clip, true));
    EXPECT_NEAR(clip.frames, int(c.last - c.first + 1), 2);
    EXPECT_GT(peak(clip, 0, 0.8), 0.01f);
    // The first picture is the game's frame the clip starts at.
    int width = 0, height = 0;
    char name[32];
    std::snprintf(name, sizeof name, "frame%06u.bmp", c.first);
    const std::vector<uint8_t> game = bmpLuma(fs::path("game") / name, width, height);
    ASSERT_FALSE(clip.luma.empty());
    EXPECT_LT(mismatches(clip.luma[0], 2, game, width, height), width * height / 500);
  }
  ShutDown();
  replayClips = {};
}

// The offline mix: a sound starts at its very sample frame and follows the game's channel
// rules (a stop holds it, a play goes on from there, a rewind of a playing one starts it over),
// and the limiter keeps two loud sounds at once under its threshold.
TEST(ClipMixer, SoundsKeepTheirFramesAndTheChannelRules) {
  using Kind = platform::AudioCall::Kind;
  platform::WaveFormat format{};
  format.formatTag = 1;
  format.channels = 1;
  format.samplesPerSec = 44100;
  format.bitsPerSample = 16;
  format.blockAlign = 2;
  format.avgBytesPerSec = 88200;
  std::vector<int16_t> wave(3000);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = int16_t(100 + i);  // a ramp: its position shows
  std::vector<uint8_t> converted;
  ASSERT_TRUE(platform::ConvertSoundForMix(format, reinterpret_cast<const uint8_t*>(wave.data()),
                                           uint32_t(wave.size() * 2), 44100, 2, converted));
  const int16_t* sound = reinterpret_cast<const int16_t*>(converted.data());

  ClipMixer mixer(100, 100);
  std::string error;
  platform::AudioCall made{Kind::SoundMade, 1};
  made.format = &format;
  made.pcm = reinterpret_cast<const uint8_t*>(wave.data());
  made.bytes = uint32_t(wave.size() * 2);
  ASSERT_TRUE(mixer.apply(made, 0, error)) << error;
  ASSERT_TRUE(mixer.apply({Kind::SoundPlay, 1}, 1500, error));
  ASSERT_TRUE(mixer.apply({Kind::SoundStop, 1}, 2000, error));  // held at its frame 500
  ASSERT_TRUE(mixer.apply({Kind::SoundPlay, 1}, 2600, error));  // goes on from 500
  ASSERT_TRUE(mixer.apply({Kind::SoundRewind, 1}, 3100, error));  // playing: from the start
  std::vector<int16_t> out;
  mixer.mixUntil(8192, out);
  ASSERT_EQ(out.size(), 8192u * 2);
  struct Expect {
    size_t frame;
    int sample;  // -1: silence
  } expects[] = {{1499, -1}, {1500, 0}, {1999, 499}, {2000, -1}, {2599, -1},
                 {2600, 500}, {3099, 999}, {3100, 0}, {3100 + 2999, 2999}, {3100 + 3000, -1}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.frame);
    const int16_t want = e.sample < 0 ? 0 : sound[size_t(e.sample) * 2];
    EXPECT_EQ(out[e.frame * 2], want);
    EXPECT_EQ(out[e.frame * 2 + 1], e.sample < 0 ? 0 : sound[size_t(e.sample) * 2 + 1]);
  }

  // Two sounds near full scale at once: the sum would pass full scale; the limiter holds it.
  std::vector<int16_t> loud(4000, 30000);
  ClipMixer both;
  for (uint32_t h = 1; h <= 2; ++h) {
    platform::AudioCall m{Kind::SoundMade, h};
    m.format = &format;
    m.pcm = reinterpret_cast<const uint8_t*>(loud.data());
    m.bytes = uint32_t(loud.size() * 2);
    ASSERT_TRUE(both.apply(m, 0, error));
    ASSERT_TRUE(both.apply({Kind::SoundPlay, h}, 100, error));
  }
  out.clear();
  both.mixUntil(4096, out);
  const int top = *std::max_element(out.begin(), out.end());
  EXPECT_LE(top, platform::PeakLimiter::kThreshold);
  EXPECT_GT(top, 25000);
}

// The music: the piece the fight played, through the soundfont the game's MIDI player uses, at
// the music volume (none at 0).
TEST(ClipMixer, MusicPlaysThroughTheGamesSoundfontAtItsVolume) {
  if (platform::MidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont here";
  const std::string kit = testenv::kitDataDir();
  if (kit.empty()) GTEST_SKIP() << "this build made no kit data";
  const std::string piece = kit + "/music/battle1.mid";
  using Kind = platform::AudioCall::Kind;
  auto render = [&](int32_t volume) {
    ClipMixer mixer(100, volume);
    std::string error;
    platform::AudioCall load{Kind::MusicLoad, 1};
    load.path = piece.c_str();
    EXPECT_TRUE(mixer.apply(load, 0, error));
    platform::AudioCall play{Kind::MusicPlay, 1};
    play.repeats = 3;
    EXPECT_TRUE(mixer.apply(play, 0, error));
    std::vector<int16_t> out;
    mixer.mixUntil(3 * 44100, out);
    int top = 0;
    for (int16_t s : out) top = std::max(top, std::abs(int(s)));
    return top;
  };
  const int full = render(100), half = render(50), none = render(0);
  EXPECT_GT(full, 1000);
  EXPECT_LT(half, full);
  EXPECT_GT(half, full / 4);
  EXPECT_LE(none, 1);  // the synthesizer's dither alone
}

}  // namespace
