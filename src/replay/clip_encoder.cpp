// The clip's encoders and muxer over libavformat, libavcodec, libswscale and libswresample.
#include "replay/clip_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace {

std::string avError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

bool endsWith(const std::string& s, const char* end) {
  const std::string e = end;
  if (s.size() < e.size()) return false;
  std::string tail = s.substr(s.size() - e.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == e;
}

}  // namespace

std::string ClipContainer(const std::string& path) {
  if (endsWith(path, ".webm")) return "webm";
  if (endsWith(path, ".mp4")) return "mp4";
  return "";
}

struct ClipEncoder::State {
  Settings settings;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint16_t> scaled;
  int64_t pictures = 0;
  int64_t samplesOut = 0;  // in the audio encoder's rate
  bool headerWritten = false;
  bool ioOpen = false;

  ~State() {
    if (ioOpen) avio_closep(&format->pb);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(sws);
    swr_free(&swr);
    if (fifo != nullptr) av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avformat_free_context(format);
  }

  // Sends a frame (none: the end) and writes every packet the encoder gives back.
  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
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
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) {
        error = avError("writing the clip failed", r);
        return false;
      }
    }
  }

  // Encodes the whole audio frames waiting in the fifo (all of them at the end).
  bool drainSound(bool end, std::string& error) {
    const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    while (av_audio_fifo_size(fifo) >= size || (end && av_audio_fifo_size(fifo) > 0)) {
      const int n = std::min(size, av_audio_fifo_size(fifo));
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
      sound->pts = samplesOut;
      samplesOut += n;
      if (!encode(audio, audioStream, sound, error)) return false;
    }
    return true;
  }
};

ClipEncoder::ClipEncoder() = default;
ClipEncoder::~ClipEncoder() = default;

bool ClipEncoder::open(const std::string& path, const Settings& settings, std::string& error) {
  s_ = std::make_unique<State>();
  State& s = *s_;
  s.settings = settings;
  const bool webm = settings.container == "webm";
  if (!webm && settings.container != "mp4") {
    error = "a clip is a .webm or .mp4 file";
    return false;
  }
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
  s.video->time_base = AVRational{settings.frameMs, 1000};
  s.video->framerate = AVRational{1000, settings.frameMs};
  s.video->gop_size = 1000 / settings.frameMs * 2;
  s.video->color_range = AVCOL_RANGE_MPEG;
  s.video->colorspace = AVCOL_SPC_SMPTE170M;
  s.video->color_primaries = AVCOL_PRI_SMPTE170M;
  s.video->color_trc = AVCOL_TRC_SMPTE170M;
  s.video->thread_count = 0;
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* videoOptions = nullptr;
  if (webm) {
    // Real-time speed: flat pixel art codes small at any setting.
    av_dict_set(&videoOptions, "deadline", "realtime", 0);
    av_dict_set(&videoOptions, "cpu-used", "8", 0);
    av_dict_set(&videoOptions, "crf", "20", 0);
    av_dict_set(&videoOptions, "b", "0", 0);
    av_dict_set(&videoOptions, "row-mt", "1", 0);
  } else {
    av_dict_set(&videoOptions, "preset", "veryfast", 0);
    av_dict_set(&videoOptions, "crf", "18", 0);
  }
  r = avcodec_open2(s.video, videoCodec, &videoOptions);
  av_dict_free(&videoOptions);
  if (r < 0) {
    error = avError("the video encoder would not open", r);
    return false;
  }

  s.audio = avcodec_alloc_context3(audioCodec);
  // Opus codes at 48000 frames a second; the mix is resampled to whatever the encoder takes.
  int rate = settings.sampleRate;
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
  s.videoStream->time_base = s.video->time_base;
  s.videoStream->avg_frame_rate = s.video->framerate;
  s.audioStream->time_base = s.audio->time_base;

  s.sws = sws_getContext(width, height, AV_PIX_FMT_RGB565LE, width, height, AV_PIX_FMT_YUV420P,
                         SWS_POINT, nullptr, nullptr, nullptr);
  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  r = swr_alloc_set_opts2(&s.swr, &s.audio->ch_layout, s.audio->sample_fmt, rate, &stereo,
                          AV_SAMPLE_FMT_S16, settings.sampleRate, 0, nullptr);
  if (s.sws == nullptr || r < 0 || swr_init(s.swr) < 0) {
    error = "the picture or sound converter cannot be made";
    return false;
  }
  s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, 2, 4096);
  s.picture = av_frame_alloc();
  s.sound = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.fifo == nullptr || s.picture == nullptr || s.sound == nullptr || s.packet == nullptr) {
    error = "out of memory for the clip";
    return false;
  }
  s.picture->format = s.video->pix_fmt;
  s.picture->width = width;
  s.picture->height = height;
  if (av_frame_get_buffer(s.picture, 0) < 0) {
    error = "out of memory for the clip";
    return false;
  }
  s.scaled.resize(size_t(width) * size_t(height));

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
  return true;
}

bool ClipEncoder::addPicture(const uint16_t* pixels, std::string& error) {
  State& s = *s_;
  const int32_t n = s.settings.scale;
  const int32_t w = s.settings.width;
  const size_t outWidth = size_t(w) * size_t(n);
  // Nearest neighbour by whole steps: each pixel repeated across, each row repeated down.
  for (int32_t y = 0; y < s.settings.height; ++y) {
    uint16_t* row = &s.scaled[size_t(y) * size_t(n) * outWidth];
    const uint16_t* in = pixels + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) std::fill_n(row + size_t(x) * size_t(n), n, in[x]);
    for (int32_t k = 1; k < n; ++k) std::copy_n(row, outWidth, row + size_t(k) * outWidth);
  }
  if (av_frame_make_writable(s.picture) < 0) {
    error = "out of memory for the clip";
    return false;
  }
  const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(s.scaled.data())};
  const int strides[1] = {int(outWidth * sizeof(uint16_t))};
  sws_scale(s.sws, planes, strides, 0, s.settings.height * n, s.picture->data, s.picture->linesize);
  s.picture->pts = s.pictures++;
  return s.encode(s.video, s.videoStream, s.picture, error);
}

bool ClipEncoder::addSound(const int16_t* samples, size_t frames, std::string& error) {
  State& s = *s_;
  if (frames == 0) return true;
  const int out = swr_get_out_samples(s.swr, int(frames));
  uint8_t** converted = nullptr;
  if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, out, s.audio->sample_fmt, 0) < 0) {
    error = "out of memory for the sound track";
    return false;
  }
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
  const int got = swr_convert(s.swr, converted, out, in, int(frames));
  bool ok = got >= 0 && av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), got) == got;
  av_freep(&converted[0]);
  av_freep(&converted);
  if (!ok) {
    error = "the sound track could not be converted";
    return false;
  }
  return s.drainSound(false, error);
}

bool ClipEncoder::finish(std::string& error) {
  State& s = *s_;
  // What the resampler still holds, then the last short frame, then the encoders' ends.
  const int out = swr_get_out_samples(s.swr, 0);
  if (out > 0) {
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, out, s.audio->sample_fmt, 0) >= 0) {
      const int got = swr_convert(s.swr, converted, out, nullptr, 0);
      if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), got);
      av_freep(&converted[0]);
      av_freep(&converted);
    }
  }
  if (!s.drainSound(true, error) || !s.encode(s.video, s.videoStream, nullptr, error) ||
      !s.encode(s.audio, s.audioStream, nullptr, error))
    return false;
  const int r = av_write_trailer(s.format);
  if (r < 0) {
    error = avError("the clip's end cannot be written", r);
    return false;
  }
  const int c = avio_closep(&s.format->pb);
  s.ioOpen = false;
  if (c < 0) {
    error = avError("the clip could not be written out", c);
    return false;
  }
  return true;
}
