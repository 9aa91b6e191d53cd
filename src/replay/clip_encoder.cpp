// The clip's encoders and muxer over libavformat, libavcodec, libswscale and libswresample.
#include "replay/clip_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A 16-bit pixel's Y, Cb and Cr (BT.601, limited range), its 5 and 6 bits widened with their
// top bits repeated as the game's screenshots widen them.
struct Yuv {
  uint8_t y, cb, cr;
};
// Built on the first call and shared afterwards; the initialisation of a local static is
// thread-safe. A lookup per pixel replaces the floating-point sums.
const std::array<Yuv, 65536>& yuvTable() {
  static const std::array<Yuv, 65536> table = [] {
    std::array<Yuv, 65536> t{};
    for (uint32_t p = 0; p < 65536; ++p) {
      // Full red, 31, becomes 31 << 3 | 7 = 255, so white reaches 255 in all three channels and
      // gives Y 235, Cb 128 and Cr 128. Pure red, 0xF800, gives 81, 90 and 240.
      const double r = double((p >> 11) << 3 | (p >> 13));
      const double g = double(((p >> 5) & 0x3F) << 2 | ((p >> 9) & 0x3));
      const double b = double((p & 0x1F) << 3 | ((p >> 2) & 0x7));
      t[p] = {uint8_t(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255)),
              uint8_t(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)),
              uint8_t(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255))};
    }
    return t;
  }();
  return table;
}

std::string avError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// Only the tail of s is lowered, so end must be given in lower case; "CLIP.WEBM" then matches
// ".webm".
bool endsWith(const std::string& s, const char* end) {
  const std::string e = end;
  if (s.size() < e.size()) return false;
  std::string tail = s.substr(s.size() - e.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == e;
}

}  // namespace

// An empty result means no known ending, and open refuses it as a container.
std::string ClipContainer(const std::string& path) {
  if (endsWith(path, ".webm")) return "webm";
  if (endsWith(path, ".mp4")) return "mp4";
  return "";
}

// Once open has started the worker, the encoders, the fifo and the frames belong to that thread
// until stop has joined it. The job queue and its flags are shared with the caller under lock.
struct ClipEncoder::State {
  Settings settings;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::vector<int32_t> chromaFrom;  // the game pixel under each picture column (and row)
  // Also the next picture's timestamp, as the video time base is one picture long.
  int64_t pictures = 0;
  int64_t samplesOut = 0;  // in the audio encoder's rate
  bool headerWritten = false;
  bool ioOpen = false;

  bool encodePicture(const uint16_t* pixels, std::string& error);
  bool encodeSound(const int16_t* samples, size_t frames, std::string& error);
  bool end(std::string& error);

  // The encoding runs on a thread of its own, a few pictures behind the fight.
  struct Job {
    // A job holds either a picture or sound; work takes an empty picture to mean sound. One queue
    // for both keeps them in the order they were added.
    std::vector<uint16_t> picture;
    std::vector<int16_t> sound;
  };
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Job> jobs;
  bool closing = false;
  bool failed = false;
  std::string failure;

  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> hold(lock);
        // Closing alone does not end the loop: the jobs still queued are taken first, and the
        // thread returns when none are left.
        changed.wait(hold, [&] { return !jobs.empty() || closing; });
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Wakes a caller waiting in queue for room. The encoding below runs without the lock, so
      // callers can go on adding jobs meanwhile.
      changed.notify_all();
      std::string why;
      const bool ok = job.picture.empty() ? encodeSound(job.sound.data(), job.sound.size() / 2, why)
                                          : encodePicture(job.picture.data(), why);
      if (!ok) {
        std::lock_guard<std::mutex> hold(lock);
        // After a failure the remaining jobs are dropped, and failed wakes a caller that waits in
        // queue, which would otherwise wait for room from a thread that has ended.
        failed = true;
        failure = why;
        jobs.clear();
        closing = true;
        changed.notify_all();
        return;
      }
    }
  }
  // Hands a job to the worker, waiting while it is far behind; false once it has failed.
  bool queue(Job job, std::string& error) {
    std::unique_lock<std::mutex> hold(lock);
    // At kQueued waiting jobs the caller blocks, which bounds the memory held in copied pictures.
    // The job being encoded is no longer in the queue and does not count.
    changed.wait(hold, [&] { return jobs.size() < kQueued || failed; });
    if (failed) {
      error = failure;
      return false;
    }
    jobs.push_back(std::move(job));
    changed.notify_all();
    return true;
  }
  // Lets the worker finish what it holds and end; false with its failure.
  bool stop(std::string& error) {
    // There is no thread to join when open failed early or stop has already run, so the destructor
    // may call this again after finish.
    if (!worker.joinable()) return !failed;
    {
      std::lock_guard<std::mutex> hold(lock);
      closing = true;
    }
    changed.notify_all();
    worker.join();
    // The join has ended the other thread, so failed and failure can be read without the lock.
    if (failed) error = failure;
    return !failed;
  }
  static constexpr size_t kQueued = 32;

  ~State() {
    std::string ignored;
    // The worker must end before anything it uses is freed. Jobs still queued are encoded first,
    // so destroying an encoder can take a while.
    stop(ignored);
    // The flag also guards format, which is still null if open failed before making the container.
    if (ioOpen) avio_closep(&format->pb);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    swr_free(&swr);
    if (fifo != nullptr) av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avformat_free_context(format);
  }

  // Sends a frame (none: the end) and writes every packet the encoder gives back.
  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
    // A null frame starts the encoder's flush. The loop below then runs until AVERROR_EOF; after
    // an ordinary frame it ends at EAGAIN, when the encoder wants more input. One frame may yield
    // no packet or several.
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) {
      error = avError("encoding failed", r);
      return false;
    }
    for (;;) {
      r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        error = avError("encoding failed", r);
        return false;
      }
      // The muxer may choose its own stream time base when the header is written. With pictures of
      // 40 ms, picture 3 becomes 120 in a stream that counts milliseconds.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer holds packets back to interleave picture and sound by time. It takes over the
      // packet's data and leaves the packet blank for the next round.
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) {
        error = avError("writing the clip failed", r);
        return false;
      }
    }
  }

  // Encodes the whole audio frames waiting in the fifo (all of them at the end).
  bool drainSound(bool end, std::string& error) {
    // A frame_size of 0 means the encoder takes frames of any length, so 1024 is used.
    const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    // With a size of 960 and 2500 samples waiting, two frames go out and 580 samples stay for the
    // next call; with end set they go out as a short third frame.
    while (av_audio_fifo_size(fifo) >= size || (end && av_audio_fifo_size(fifo) > 0)) {
      const int n = std::min(size, av_audio_fifo_size(fifo));
      // The encoder may still hold the previous buffer, so each frame gets a new one. Unref also
      // clears the fields, which is why they are set again each time.
      av_frame_unref(sound);
      sound->nb_samples = n;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      if (av_frame_get_buffer(sound, 0) < 0) {
        error = "out of memory for the sound track";
        return false;
      }
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
      // The audio time base is one sample, so the count of samples sent before this frame is its
      // timestamp.
      sound->pts = samplesOut;
      samplesOut += n;
      if (!encode(audio, audioStream, sound, error)) return false;
    }
    return true;
  }
};

ClipEncoder::ClipEncoder() = default;
// Defined here, where State is a complete type and can be destroyed.
ClipEncoder::~ClipEncoder() = default;

// On failure the parts already made stay in s_ and are freed with it. The file is opened near the
// end, so a missing encoder or bad setting does not touch an existing file at path.
bool ClipEncoder::open(const std::string& path, const Settings& settings, std::string& error) {
  s_ = std::make_unique<State>();
  State& s = *s_;
  s.settings = settings;
  const bool webm = settings.container == "webm";
  if (!webm && settings.container != "mp4") {
    error = "a clip is a .webm or .mp4 file";
    return false;
  }
  // This level holds for the whole process, not just this clip.
  av_log_set_level(AV_LOG_ERROR);
  int r = avformat_alloc_output_context2(&s.format, nullptr, settings.container.c_str(), nullptr);
  if (r < 0 || s.format == nullptr) {
    error = avError("the clip's container cannot be made", r);
    return false;
  }
  const AVCodec* videoCodec = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
  const AVCodec* audioCodec = avcodec_find_encoder_by_name(webm ? "libopus" : "aac");
  if (videoCodec == nullptr || audioCodec == nullptr) {
    error = std::string("this FFmpeg has no ") + (webm ? "VP9 or Opus" : "H.264 or AAC") + " encoder";
    return false;
  }
  const int width = settings.width * settings.scale;
  const int height = settings.height * settings.scale;

  s.video = avcodec_alloc_context3(videoCodec);
  s.video->width = width;
  s.video->height = height;
  s.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one picture. At 40 ms that is 25 pictures a second and a key picture at least
  // every 50, about two seconds apart.
  s.video->time_base = AVRational{settings.frameMs, 1000};
  s.video->framerate = AVRational{1000, settings.frameMs};
  s.video->gop_size = 1000 / settings.frameMs * 2;
  // These tags must agree with the BT.601 limited-range values of yuvTable, or players would
  // decode the colours with another matrix.
  s.video->color_range = AVCOL_RANGE_MPEG;
  s.video->colorspace = AVCOL_SPC_SMPTE170M;
  s.video->color_primaries = AVCOL_PRI_SMPTE170M;
  s.video->color_trc = AVCOL_TRC_SMPTE170M;
  // VP9 is quickest on one thread at this size (its row threads mostly wait on each other);
  // x264 spreads its frames over the processors.
  s.video->thread_count = webm ? 1 : 0;
  // Such containers keep the codec's setup data in their own header. The flag has to be set before
  // avcodec_open2, which produces that data.
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* videoOptions = nullptr;
  if (webm) {
    // Real-time speed: flat pixel art codes small at any setting.
    av_dict_set(&videoOptions, "deadline", "realtime", 0);
    av_dict_set(&videoOptions, "cpu-used", "8", 0);
    av_dict_set(&videoOptions, "crf", "20", 0);
    // For VP9 a bit rate of 0 makes crf a constant-quality target instead of a cap on quality.
    av_dict_set(&videoOptions, "b", "0", 0);
    av_dict_set(&videoOptions, "row-mt", "1", 0);
    av_dict_set(&videoOptions, "tile-columns", "2", 0);
    av_dict_set(&videoOptions, "lag-in-frames", "0", 0);
  } else {
    av_dict_set(&videoOptions, "preset", "superfast", 0);
    av_dict_set(&videoOptions, "crf", "18", 0);
  }
  r = avcodec_open2(s.video, videoCodec, &videoOptions);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
  // not opening worked.
  av_dict_free(&videoOptions);
  if (r < 0) {
    error = avError("the video encoder would not open", r);
    return false;
  }

  s.audio = avcodec_alloc_context3(audioCodec);
  // Opus codes at 48000 frames a second; the mix is resampled to whatever the encoder takes.
  int rate = settings.sampleRate;
  // The list ends with a 0; without a list the mix's own rate is kept. For Opus, a mix at 22050 is
  // not listed and becomes 48000.
  if (audioCodec->supported_samplerates != nullptr) {
    bool found = false;
    for (const int* p = audioCodec->supported_samplerates; *p != 0; ++p) found = found || *p == rate;
    if (!found) rate = 48000;
  }
  s.audio->sample_rate = rate;
  s.audio->sample_fmt = audioCodec->sample_fmts != nullptr ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&s.audio->ch_layout, 2);
  s.audio->bit_rate = 160000;
  s.audio->time_base = AVRational{1, rate};
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  r = avcodec_open2(s.audio, audioCodec, nullptr);
  if (r < 0) {
    error = avError("the audio encoder would not open", r);
    return false;
  }

  s.videoStream = avformat_new_stream(s.format, nullptr);
  s.audioStream = avformat_new_stream(s.format, nullptr);
  if (s.videoStream == nullptr || s.audioStream == nullptr ||
      avcodec_parameters_from_context(s.videoStream->codecpar, s.video) < 0 ||
      avcodec_parameters_from_context(s.audioStream->codecpar, s.audio) < 0) {
    error = "the clip's streams cannot be made";
    return false;
  }
  // A wish only: avformat_write_header may replace it, hence the rescaling in encode.
  s.videoStream->time_base = s.video->time_base;
  s.videoStream->avg_frame_rate = s.video->framerate;
  s.audioStream->time_base = s.audio->time_base;

  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  // The output side comes first, then the input: interleaved 16-bit stereo at the mix's rate.
  r = swr_alloc_set_opts2(&s.swr, &s.audio->ch_layout, s.audio->sample_fmt, rate, &stereo,
                          AV_SAMPLE_FMT_S16, settings.sampleRate, 0, nullptr);
  if (r < 0 || swr_init(s.swr) < 0) {
    error = "the sound converter cannot be made";
    return false;
  }
  // 4096 is only the starting room; the fifo grows when more is written.
  s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, 2, 4096);
  s.picture = av_frame_alloc();
  s.sound = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.fifo == nullptr || s.picture == nullptr || s.sound == nullptr || s.packet == nullptr) {
    error = "out of memory for the clip";
    return false;
  }
  // One table serves columns and rows, so it is as long as the larger side. At scale 3 it begins
  // 0, 0, 0, 1, 1, 1.
  for (int32_t i = 0; i < std::max(width, height); ++i) s.chromaFrom.push_back(i / settings.scale);
  s.picture->format = s.video->pix_fmt;
  s.picture->width = width;
  s.picture->height = height;
  if (av_frame_get_buffer(s.picture, 0) < 0) {
    error = "out of memory for the clip";
    return false;
  }

  r = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) {
    error = avError(("cannot write \"" + path + "\"").c_str(), r);
    return false;
  }
  s.ioOpen = true;
  r = avformat_write_header(s.format, nullptr);
  if (r < 0) {
    error = avError("the clip's header cannot be written", r);
    return false;
  }
  s.headerWritten = true;
  // Started last, when all it uses is ready. The captured State is on the heap and its destructor
  // joins the thread, so the reference outlives the work.
  s.worker = std::thread([&s] { s.work(); });
  return true;
}

// The pixels are copied at the game's unscaled size, so the caller may reuse its buffer on return.
// An error reported here may come from an earlier job.
bool ClipEncoder::addPicture(const uint16_t* pixels, std::string& error) {
  State::Job job;
  job.picture.assign(pixels, pixels + size_t(s_->settings.width) * size_t(s_->settings.height));
  return s_->queue(std::move(job), error);
}

bool ClipEncoder::addSound(const int16_t* samples, size_t frames, std::string& error) {
  if (frames == 0) return true;
  State::Job job;
  // A frame is a left and a right sample, so the copy is twice frames long.
  job.sound.assign(samples, samples + frames * 2);
  return s_->queue(std::move(job), error);
}

// The worker must be joined before end uses the same encoders on this thread; after a failure end
// is skipped and no trailer is written.
bool ClipEncoder::finish(std::string& error) { return s_->stop(error) && s_->end(error); }

bool ClipEncoder::State::encodePicture(const uint16_t* pixels, std::string& error) {
  State& s = *this;
  // The encoder may still refer to the last picture's buffers; if so, this gives the frame its own
  // copy before it is overwritten.
  if (av_frame_make_writable(s.picture) < 0) {
    error = "out of memory for the clip";
    return false;
  }
  const std::array<Yuv, 65536>& yuv = yuvTable();
  const int32_t n = s.settings.scale;
  const int32_t w = s.settings.width;
  const int32_t h = s.settings.height;
  AVFrame* f = s.picture;
  // Nearest neighbour by whole steps: each pixel n by n, in Y; each chroma sample the mean of
  // the (at most four) pixels its 2 by 2 covers, so whole-coloured blocks keep their colour.
  for (int32_t y = 0; y < h; ++y) {
    // Rows are linesize apart, which may be more than the width because of padding.
    uint8_t* row = f->data[0] + size_t(y) * size_t(n) * size_t(f->linesize[0]);
    const uint16_t* in = pixels + size_t(y) * size_t(w);
    // The widened row is made once and then copied down n - 1 times.
    for (int32_t x = 0; x < w; ++x) std::fill_n(row + size_t(x) * size_t(n), n, yuv[in[x]].y);
    for (int32_t k = 1; k < n; ++k)
      std::copy_n(row, size_t(w) * size_t(n), row + size_t(k) * size_t(f->linesize[0]));
  }
  const int32_t cw = w * n / 2, ch = h * n / 2;
  const std::vector<int32_t>& from = s.chromaFrom;
  for (int32_t cy = 0; cy < ch; ++cy) {
    // At scale 2 both rows come from the same game row. At scale 3, chroma row 1 covers picture
    // rows 2 and 3, which are game rows 0 and 1, so their colours mix.
    const uint16_t* top = pixels + size_t(from[size_t(2 * cy)]) * size_t(w);
    const uint16_t* bottom = pixels + size_t(from[size_t(2 * cy + 1)]) * size_t(w);
    uint8_t* cb = f->data[1] + size_t(cy) * size_t(f->linesize[1]);
    uint8_t* cr = f->data[2] + size_t(cy) * size_t(f->linesize[2]);
    for (int32_t cx = 0; cx < cw; ++cx) {
      const Yuv& a = yuv[top[from[size_t(2 * cx)]]];
      const Yuv& b = yuv[top[from[size_t(2 * cx + 1)]]];
      const Yuv& c = yuv[bottom[from[size_t(2 * cx)]]];
      const Yuv& d = yuv[bottom[from[size_t(2 * cx + 1)]]];
      // Adding 2 rounds to the nearest: 90, 90, 91 and 91 sum to 362 and give 91 instead of 90.
      cb[cx] = uint8_t((a.cb + b.cb + c.cb + d.cb + 2) / 4);
      cr[cx] = uint8_t((a.cr + b.cr + c.cr + d.cr + 2) / 4);
    }
  }
  f->pts = s.pictures++;
  return s.encode(s.video, s.videoStream, f, error);
}

bool ClipEncoder::State::encodeSound(const int16_t* samples, size_t frames, std::string& error) {
  State& s = *this;
  if (frames == 0) return true;
  // An upper bound that includes samples the resampler still holds; swr_convert returns the true
  // count, which may be lower or even 0.
  const int out = swr_get_out_samples(s.swr, int(frames));
  uint8_t** converted = nullptr;
  if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, out, s.audio->sample_fmt, 0) < 0) {
    error = "out of memory for the sound track";
    return false;
  }
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
  const int got = swr_convert(s.swr, converted, out, in, int(frames));
  bool ok = got >= 0 && av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), got) == got;
  // converted[0] points to the one block that holds both channels, and converted is the array of
  // pointers to it. Both are freed before the check, so the failure path frees them too.
  av_freep(&converted[0]);
  av_freep(&converted);
  if (!ok) {
    error = "the sound track could not be converted";
    return false;
  }
  return s.drainSound(false, error);
}

bool ClipEncoder::State::end(std::string& error) {
  State& s = *this;
  // What the resampler still holds, then the last short frame, then the encoders' ends.
  const int out = swr_get_out_samples(s.swr, 0);
  if (out > 0) {
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, out, s.audio->sample_fmt, 0) >= 0) {
      // A null input makes the resampler give up the samples it kept back.
      const int got = swr_convert(s.swr, converted, out, nullptr, 0);
      if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), got);
      av_freep(&converted[0]);
      av_freep(&converted);
    }
  }
  // Flushing with a null frame closes an encoder to further input, so the last sound must be sent
  // before the audio encoder is ended.
  if (!s.drainSound(true, error) || !s.encode(s.video, s.videoStream, nullptr, error) ||
      !s.encode(s.audio, s.audioStream, nullptr, error))
    return false;
  // This also writes out packets still held for interleaving, so both encoders must be finished
  // first.
  const int r = av_write_trailer(s.format);
  if (r < 0) {
    error = avError("the clip's end cannot be written", r);
    return false;
  }
  // Closing flushes buffered bytes, so a full disk may show only here. The flag is cleared even on
  // failure, because the context is gone either way and the destructor must not close it again.
  const int c = avio_closep(&s.format->pb);
  s.ioOpen = false;
  if (c < 0) {
    error = avError("the clip could not be written out", c);
    return false;
  }
  return true;
}
