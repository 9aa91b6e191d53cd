// The match's stream for its spectators.
#include "netplay/watch_stream.h"

#include <algorithm>

template <typename Send>
void WatchStream::sendFrames(const std::vector<FrameInput>& known, uint32_t from, uint32_t to,
                             Send send) {
  Message run;
  run.kind = MessageKind::WatchInputs;
  while (from < to) {
    const uint32_t n = std::min<uint32_t>(to - from, kMaxWatchFrames);
    run.firstFrame = from;
    run.frames.assign(known.begin() + from, known.begin() + from + n);
    send(run);
    from += n;
  }
}

void WatchStream::Begin(const Message& start) {
  *this = {};
  active_ = true;
  fresh_ = true;
  start_ = start;
}

void WatchStream::Update(EnetLink& link, const std::vector<FrameInput>& known, bool all) {
  if (!active_) return;
  const uint32_t have = uint32_t(std::min<size_t>(known.size(), kMaxWatchedFrame));
  // Those watching from an earlier battle are sent this one's start; those who came late, the
  // battle so far first.
  if (fresh_) link.SendToWatchers(start_);
  for (const uint32_t w : link.TakeNewWatchers()) {
    link.SendToWatcher(w, start_);
    sendFrames(known, 0, streamed_, [&](const Message& m) { link.SendToWatcher(w, m); });
  }
  if (have >= streamed_ + (all ? 1 : kWatchRunFrames)) {
    if (link.watchers() > 0)
      sendFrames(known, streamed_, have, [&](const Message& m) { link.SendToWatchers(m); });
    streamed_ = have;
  }
  // The lobby's watchers: only while it says anyone watches, again from the start for a new one.
  // (A battle's start goes to those already watching as they are.)
  if (link.TakeLobbyRestart() || (fresh_ && link.lobbyWatched())) {
    lobbyOn_ = link.SendToLobby(start_);
    lobbySent_ = 0;
  }
  fresh_ = false;
  if (!link.lobbyWatched()) lobbyOn_ = false;
  if (lobbyOn_ && have >= lobbySent_ + (all ? 1 : kWatchRunFrames)) {
    sendFrames(known, lobbySent_, have, [&](const Message& m) {
      if (lobbyOn_) lobbyOn_ = link.SendToLobby(m);
    });
    if (lobbyOn_) lobbySent_ = have;
  }
}

void WatchStream::End(EnetLink& link, const std::vector<FrameInput>& known, uint32_t frames) {
  if (!active_) return;
  Update(link, known, true);
  Message end;
  end.kind = MessageKind::WatchEnd;
  end.frame = std::min(frames, kMaxWatchedFrame);
  link.SendToWatchers(end);
  if (lobbyOn_) link.SendToLobby(end);
  active_ = false;
}
