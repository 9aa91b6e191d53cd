// Online messages: a kind byte, then fixed little-endian fields.
#include "netplay/packets.h"

#include "netplay/rollback.h"
#include "replay/replay_file.h"
#include "shell/le_bytes.h"

namespace {

// Joystick directions run 0 to 8; buttons are six bits; bindings ten.
bool sideInRange(const SideInput& s) {
  // keys travels as 16 bits and the buttons as 8, so a packet can carry more than these limits
  // allow. Such an input is refused whole rather than masked down.
  return s.keys < (1u << 10) && s.joy_direction <= 8 && s.joy_buttons < (1u << 6);
}

// A path a message may carry: printable, short enough, not empty.
bool pathInRange(const std::string& p) {
  if (p.empty() || p.size() > kMaxPathInPacket) return false;
  // The loop reads unsigned bytes so that those from 0x80 up, as in UTF-8 names, pass. As a signed
  // char they would be negative and fail the test against 0x20.
  for (unsigned char c : p)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

template <size_t N>
void putBytes(ByteWriter& o, const std::array<uint8_t, N>& bytes) {
  for (uint8_t b : bytes) o.u8(b);
}
// The length is not sent: N comes from the array's type, so both ends must agree on it. False when
// the packet ends early, with the array then partly filled.
template <size_t N>
bool getBytes(ByteReader& in, std::array<uint8_t, N>& bytes) {
  for (uint8_t& b : bytes)
    if (!in.u8(b)) return false;
  return true;
}

constexpr size_t kManifestHead = 1 + 2 + 2 + 1;  // kind, total, first, count
// What one file adds to a Manifest: a length byte, the path and the 64-bit hash. This must stay in
// step with the Manifest case of EncodeMessage, because ManifestMessages splits its runs by it.
size_t fileBytes(const ManifestFile& f) {
  return 1 + f.path.size() + 8;
}

}  // namespace

// Writes the fields in the order DecodeMessage reads them, so the two switches must change
// together. Nothing is range-checked here: counts and enums are simply cut to their field's width,
// and the caller must keep them within what the decoder accepts.
std::vector<uint8_t> EncodeMessage(const Message& m) {
  ByteWriter o;
  o.u8(uint8_t(m.kind));
  switch (m.kind) {
    case MessageKind::Hello:
      o.u16(m.version);
      o.u64(m.fingerprint);
      putBytes(o, m.nonce);
      o.u8(m.keyed ? 1 : 0);
      o.u8(m.delay);
      break;
    case MessageKind::Welcome:
      o.u16(m.version);
      o.u8(uint8_t(m.refused));
      o.u8(m.keyRequired ? 1 : 0);
      putBytes(o, m.nonce);
      o.u32(m.seed);
      o.u64(m.date);
      o.u8(m.delay);
      break;
    case MessageKind::Proof:
      putBytes(o, m.proof);
      break;
    case MessageKind::Pick:
      o.u8(m.character);
      o.u8(m.round);
      o.u8(m.other);
      break;
    case MessageKind::Inputs:
      o.u32(m.firstFrame);
      o.u32(m.ack);
      // The sign survives the unsigned byte: -3 goes out as 253, and the decoder's cast to int8_t
      // makes it -3 again.
      o.u8(uint8_t(int8_t(m.advantage)));
      o.u8(uint8_t(m.inputs.size()));
      for (const SideInput& s : m.inputs) {
        o.u16(s.keys);
        o.u8(s.joy_direction);
        o.u8(s.joy_buttons);
      }
      break;
    case MessageKind::Check:
      o.u32(m.frame);
      o.u32(m.crc);
      break;
    case MessageKind::Ping:
    case MessageKind::Pong:
      o.u32(m.frame);
      break;
    case MessageKind::Bye:
      o.u8(uint8_t(m.bye));
      o.u32(m.frame);
      break;
    case MessageKind::Manifest:
      o.u16(m.total);
      o.u16(m.first);
      o.u8(uint8_t(m.files.size()));
      for (const ManifestFile& f : m.files) {
        o.text(f.path);
        o.u64(f.hash);
      }
      break;
    case MessageKind::Difference:
      o.u8(uint8_t(m.difference));
      o.u16(m.index);
      o.u16(m.named);
      o.u32(m.differing);
      o.text(m.path);
      break;
    case MessageKind::Watch:
      o.u16(m.version);
      o.u64(m.fingerprint);
      break;
    case MessageKind::WatchStart:
      o.u16(m.version);
      o.u64(m.fingerprint);
      o.u8(m.round);
      o.u8(m.character);
      o.u8(m.other);
      o.u8(m.humans);
      for (int32_t v : m.random.table) o.u32(uint32_t(v));
      o.u8(uint8_t(m.random.front));
      o.u8(uint8_t(m.random.rear));
      o.u64(m.date);
      PutComputerChoices(o, m.computer[0]);
      PutComputerChoices(o, m.computer[1]);
      break;
    case MessageKind::WatchInputs:
      o.u32(m.firstFrame);
      o.u8(uint8_t(m.frames.size()));
      for (const FrameInput& f : m.frames) {
        PutSideInput(o, f.sides[0]);
        PutSideInput(o, f.sides[1]);
      }
      break;
    case MessageKind::WatchEnd:
      o.u32(m.frame);
      break;
  }
  // out is a member of a local, which a plain return would copy; the move avoids that.
  return std::move(o.out);
}

// The files keep the order given, which must be ascending by path, since DecodeMessage refuses a
// run that is not.
std::vector<Message> ManifestMessages(const ContentManifest& manifest) {
  ContentManifest sent;
  // Filtering comes before numbering, so total and first count only the files that are really
  // sent. A skipped path leaves no gap and uses up none of the limit.
  for (const ManifestFile& f : manifest)
    if (sent.size() < kMaxManifestFiles && pathInRange(f.path)) sent.push_back(f);
  std::vector<Message> out;
  Message run;
  run.kind = MessageKind::Manifest;
  run.total = uint16_t(sent.size());
  size_t bytes = kManifestHead;
  for (size_t i = 0; i < sent.size(); ++i) {
    // Whichever limit comes first closes the run. Forty files with 3-byte paths take 6 + 40 * 12 =
    // 486 bytes and stop at the count; with 200-byte paths two files take 6 + 2 * 209 = 424 and a
    // third would pass 512.
    if (run.files.size() == kMaxFilesInPacket || bytes + fileBytes(sent[i]) > kMaxPacketBytes) {
      out.push_back(run);
      run.files.clear();
      bytes = kManifestHead;
    }
    if (run.files.empty()) run.first = uint16_t(i);
    run.files.push_back(sent[i]);
    bytes += fileBytes(sent[i]);
  }
  // Sends the last, partly filled run. When there are no files, out is still empty here, and the
  // one run pushed has total, first and count all 0, the only empty form the decoder takes.
  if (!run.files.empty() || out.empty()) out.push_back(run);
  return out;
}

// m is reset first and filled while reading, so after a false return it may hold part of a message
// and must not be used.
bool DecodeMessage(const uint8_t* data, size_t size, Message& m) {
  m = {};
  if (data == nullptr || size == 0 || size > kMaxPacketBytes) return false;
  ByteReader in(data, size);
  uint8_t kind = 0, a = 0, b = 0;
  in.u8(kind);
  switch (MessageKind(kind)) {
    case MessageKind::Hello:
      m.kind = MessageKind::Hello;
      if (!in.u16(m.version) || !in.u64(m.fingerprint) || !getBytes(in, m.nonce) || !in.u8(a) ||
          a > 1 || !in.u8(m.delay))
        return false;
      // 255 lies above the longest delay, so it needs its own exception to get through.
      if (m.delay > kMaxInputDelay && m.delay != kDelayToChoose) return false;
      m.keyed = a == 1;
      break;
    case MessageKind::Welcome:
      m.kind = MessageKind::Welcome;
      if (!in.u16(m.version) || !in.u8(a) || !in.u8(b) || !getBytes(in, m.nonce) ||
          !in.u32(m.seed) || !in.u64(m.date) || !in.u8(m.delay))
        return false;
      // The bound is the last RefuseReason, so a reason added after it needs this test moved too,
      // or its packets are dropped.
      if (a > uint8_t(RefuseReason::KeyUnexpected) || b > 1) return false;
      if (m.delay > kMaxInputDelay && m.delay != kDelayToChoose) return false;
      m.refused = RefuseReason(a);
      m.keyRequired = b == 1;
      break;
    case MessageKind::Proof:
      m.kind = MessageKind::Proof;
      if (!getBytes(in, m.proof)) return false;
      break;
    case MessageKind::Pick:
      m.kind = MessageKind::Pick;
      if (!in.u8(m.character) || !in.u8(m.round) || !in.u8(m.other)) return false;
      if ((m.character > 8 && m.character != 255) || (m.other > 8 && m.other != 255)) return false;
      break;
    case MessageKind::Inputs: {
      m.kind = MessageKind::Inputs;
      uint8_t count = 0, advantage = 0;
      if (!in.u32(m.firstFrame) || !in.u32(m.ack) || !in.u8(advantage) || !in.u8(count))
        return false;
      m.advantage = int8_t(advantage);
      // A signed byte reaches from -128 to 127, so the narrower range of 64 either way has to be
      // tested apart.
      if (m.advantage < -kMaxFrameAdvantage || m.advantage > kMaxFrameAdvantage) return false;
      if (count == 0 || count > kMaxInputsInPacket) return false;
      // Keeps firstFrame + count within a signed 32-bit number. Subtracting on the right avoids
      // the wrap that adding to a firstFrame near the 32-bit top would cause.
      if (m.firstFrame > 0x7FFFFFFFu - count) return false;
      for (uint8_t i = 0; i < count; ++i) {
        SideInput s;
        if (!in.u16(s.keys) || !in.u8(s.joy_direction) || !in.u8(s.joy_buttons)) return false;
        if (!sideInRange(s)) return false;
        m.inputs.push_back(s);
      }
      break;
    }
    case MessageKind::Check:
      m.kind = MessageKind::Check;
      if (!in.u32(m.frame) || !in.u32(m.crc)) return false;
      break;
    case MessageKind::Ping:
    case MessageKind::Pong:
      m.kind = MessageKind(kind);
      if (!in.u32(m.frame)) return false;
      break;
    case MessageKind::Bye:
      m.kind = MessageKind::Bye;
      if (!in.u8(a) || a > uint8_t(ByeReason::Closed) || !in.u32(m.frame)) return false;
      m.bye = ByeReason(a);
      break;
    case MessageKind::Manifest: {
      m.kind = MessageKind::Manifest;
      uint8_t count = 0;
      if (!in.u16(m.total) || !in.u16(m.first) || !in.u8(count)) return false;
      if (m.total > kMaxManifestFiles || count > kMaxFilesInPacket) return false;
      // The sum is done in int, so a first of 65535 cannot wrap past the test. With a total of 50,
      // first 40 and count 10 pass, and count 11 fails.
      if (count == 0 ? (m.total != 0 || m.first != 0) : m.first + count > m.total) return false;
      for (uint8_t i = 0; i < count; ++i) {
        ManifestFile f;
        if (!in.text(f.path) || !in.u64(f.hash) || !pathInRange(f.path)) return false;
        // Strictly ascending paths rule out duplicates too, but only within this packet; the order
        // from one run to the next is not checked here.
        if (i > 0 && f.path <= m.files.back().path) return false;
        m.files.push_back(std::move(f));
      }
      break;
    }
    case MessageKind::Difference:
      m.kind = MessageKind::Difference;
      if (!in.u8(a) || a > uint8_t(DifferenceKind::JoinerLacks) || !in.u16(m.index) ||
          !in.u16(m.named) || !in.u32(m.differing) || !in.text(m.path))
        return false;
      m.difference = DifferenceKind(a);
      // Two full lists with no path in common differ in 4096 * 2 files, the most there can be.
      if (m.named > kMaxNamedDifferences || m.differing > kMaxManifestFiles * 2 ||
          m.named > m.differing)
        return false;
      // With nothing named, the other fields must hold their defaults. Otherwise index counts from
      // 0, so it must stay below named, and the path must be one a Manifest could carry.
      if (m.named == 0 ? (m.index != 0 || !m.path.empty() || a != 0)
                       : (m.index >= m.named || !pathInRange(m.path)))
        return false;
      break;
    case MessageKind::Watch:
      m.kind = MessageKind::Watch;
      if (!in.u16(m.version) || !in.u64(m.fingerprint)) return false;
      break;
    case MessageKind::WatchStart: {
      m.kind = MessageKind::WatchStart;
      uint8_t front = 0, rear = 0;
      if (!in.u16(m.version) || !in.u64(m.fingerprint) || !in.u8(m.round) ||
          !in.u8(m.character) || !in.u8(m.other) || !in.u8(m.humans))
        return false;
      for (int32_t& t : m.random.table) {
        uint32_t v = 0;
        if (!in.u32(v)) return false;
        t = int32_t(v);
      }
      if (!in.u8(front) || !in.u8(rear) || !in.u64(m.date) ||
          !GetComputerChoices(in, m.computer[0]) || !GetComputerChoices(in, m.computer[1]))
        return false;
      // Unlike in a Pick, 255 is no valid fighter here.
      if (m.character > 8 || m.other > 8 || m.humans > 3 || front > 30 || rear > 30) return false;
      m.random.front = front;
      m.random.rear = rear;
      break;
    }
    case MessageKind::WatchInputs: {
      m.kind = MessageKind::WatchInputs;
      uint8_t count = 0;
      if (!in.u32(m.firstFrame) || !in.u8(count)) return false;
      // count is known to be 1 to 48 by the time it is subtracted, so the limit cannot wrap: a
      // packet of 48 frames may start at 9,999,952 at the latest.
      if (count == 0 || count > kMaxWatchFrames || m.firstFrame > kMaxWatchedFrame - count)
        return false;
      for (uint8_t i = 0; i < count; ++i) {
        FrameInput f;
        if (!GetSideInput(in, f.sides[0]) || !GetSideInput(in, f.sides[1]) ||
            !sideInRange(f.sides[0]) || !sideInRange(f.sides[1]))
          return false;
        m.frames.push_back(f);
      }
      break;
    }
    case MessageKind::WatchEnd:
      m.kind = MessageKind::WatchEnd;
      if (!in.u32(m.frame) || m.frame > kMaxWatchedFrame) return false;
      break;
    // The kind is cast from a raw byte, so values outside the enum, such as 0 or 16, end up here.
    default:
      return false;
  }
  // Bytes left over mean the packet is not exactly one message, so it is refused even though each
  // field read well.
  return in.left() == 0;
}

bool DecodeOtherVersionHello(const uint8_t* data, size_t size, Message& m) {
  m = {};
  // Three bytes are the kind and the 16-bit version, all that is read here; what follows may have
  // any layout.
  if (data == nullptr || size < 3 || size > kMaxPacketBytes) return false;
  ByteReader in(data, size);
  uint8_t kind = 0;
  in.u8(kind);
  if (MessageKind(kind) != MessageKind::Hello || !in.u16(m.version)) return false;
  m.kind = MessageKind::Hello;
  // A Hello of this version gives false, so one that DecodeMessage refused as malformed is not
  // taken for another version's.
  return m.version != kProtocolVersion;
}
