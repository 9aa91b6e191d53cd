// Opening the home router: UPnP IGD through libminiupnpc, NAT-PMP through libnatpmp.
#include "netplay/port_mapping.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#define ENABLE_STRNATPMPERR 1  // the library has it; its header declares it only on request
#include <natpmp.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kDescription = "Vantorel";
constexpr int kUpnpConflict = 718;       // ConflictInMappingEntry
constexpr int kUpnpOnlyPermanent = 725;  // OnlyPermanentLeasesSupported
constexpr uint32_t kRetryRenewSeconds = 5;

// What a method opened, to renew and to remove.
class Mapped {
 public:
  // Run() holds the mapping through a pointer to this base, so its destructor has to be virtual.
  // Destroying the object frees library resources only; the router keeps the mapping unless Remove
  // is called first.
  virtual ~Mapped() = default;
  // Asks again for the lease; false with the reason when the router did not grant it.
  virtual bool Renew(std::string& why) = 0;
  virtual void Remove() = 0;
  // Run() renews after half of this. With 0 it sends no renewals and only waits for the stop.
  uint32_t grantedSeconds = 0;  // 0: for as long as the router keeps it
  PortMappingStatus status;
};

// Accepts dotted IPv4 only: an empty string, a host name or an IPv6 address gives false.
bool usableLan(const char* text) {
  in_addr a{};
  return inet_pton(AF_INET, text, &a) == 1;
}

// Checks the router's public address into status; false (with why) when it is no address.
bool takeAddress(const std::string& text, PortMappingStatus& status, std::string& why) {
  in_addr a{};
  const PublicAddress kind = ClassifyPublicAddress(text, a);
  if (kind == PublicAddress::Invalid) {
    why = "the router's public address is not one";
    return false;
  }
  // The text is written again from the parsed bytes, so the status holds the address in one plain
  // form whatever the router sent.
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  status.address = buf;
  // A private address is still a success: the mapping is made all the same, and the flag lets the
  // texts warn about it.
  status.privateAddress = kind == PublicAddress::Private;
  return true;
}

// Keeps what discovery found (control URL, service type, this machine's LAN address) so that
// renewing and removing talk to the same router without searching again.
class UpnpMapped : public Mapped {
 public:
  UPNPUrls urls{};
  IGDdatas data{};
  // True once the library has filled urls, which the destructor then has to free.
  bool haveUrls = false;
  char lan[64] = {};
  // Kept as text because the library takes them so. A lease of "0" asks for a mapping without an
  // end.
  std::string externalPort, internalPort, lease;
  ~UpnpMapped() override {
    if (haveUrls) FreeUPNPUrls(&urls);
  }
  // Used for the first request and for each renewal: asking again with the same ports and client
  // restarts the lease. externalPort may by then be a port the router picked, so the renewal
  // follows that one.
  int add() {
    return UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, externalPort.c_str(),
                               internalPort.c_str(), lan, kDescription, "UDP", nullptr,
                               lease.c_str());
  }
  bool Renew(std::string& why) override {
    const int r = add();
    if (r == UPNPCOMMAND_SUCCESS) return true;
    why = std::string("UPnP: ") + strupnperror(r);
    return false;
  }
  // The router finds the mapping by external port and protocol. The result is dropped, as the
  // caller is finished with the mapping either way.
  void Remove() override {
    UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, externalPort.c_str(), "UDP",
                           nullptr);
  }
};

std::unique_ptr<Mapped> openUpnp(const PortMappingOptions& o, std::string& why) {
  // Every kind of router is searched for at once, and answers are heard until half the bound
  // passes without one (after the first, the library waits that long again for more).
  static const char* const kinds[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                      "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
                                      "urn:schemas-upnp-org:service:WANIPConnection:1",
                                      "urn:schemas-upnp-org:service:WANPPPConnection:1", nullptr};
  int error = 0;
  // With the default discoverMs of 2000 each wait is 1000 ms; very small settings are raised to
  // 100 ms. The 2 is the multicast TTL, and the final 1 makes the library search for all the kinds
  // instead of stopping at the first that answers.
  UPNPDev* devices = upnpDiscoverDevices(kinds, int(std::max<uint32_t>(o.discoverMs / 2, 100)),
                                         nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error, 1);
  if (devices == nullptr) {
    why = "no UPnP router answered";
    return nullptr;
  }
  auto m = std::make_unique<UpnpMapped>();
  // lan starts zeroed and the library is told one byte less than its size, so the last byte stays
  // a terminator.
  const int found = UPNP_GetValidIGD(devices, &m->urls, &m->data, m->lan, sizeof m->lan - 1);
  freeUPNPDevlist(devices);
  // Set before any of the returns below, so that the destructor frees the URLs on every failure
  // path.
  m->haveUrls = found != 0;
  // 2: a router that says it is not connected, or whose address is a reserved one; the address
  // it gives is checked below all the same.
  if (found != 1 && found != 2) {
    why = found == 0 ? "no UPnP router answered" : "the UPnP device that answered is no router";
    return nullptr;
  }
  if (m->urls.controlURL == nullptr || !usableLan(m->lan)) {
    why = "the UPnP router's answer was not understood";
    return nullptr;
  }
  char external[64] = {};
  if (UPNP_GetExternalIPAddress(m->urls.controlURL, m->data.first.servicetype, external) !=
          UPNPCOMMAND_SUCCESS ||
      !takeAddress(external, m->status, why)) {
    // takeAddress gives its own reason for a bad address. An empty why means that the call to the
    // router itself failed.
    if (why.empty()) why = "the UPnP router did not tell its public address";
    return nullptr;
  }
  m->externalPort = m->internalPort = std::to_string(o.port);
  m->lease = std::to_string(o.leaseSeconds);
  int r = m->add();
  // Such a router refuses any lease with an end, so the same port is asked for again with lease
  // "0". The mapping then lasts until Remove.
  if (r == kUpnpOnlyPermanent) {
    m->lease = "0";
    r = m->add();
  }
  // Tested after the permanent retry, so a conflict reported by either attempt comes here.
  if (r == kUpnpConflict) {
    // The port is another machine's on this router: any free one will do.
    char reserved[64] = {};
    r = UPNP_AddAnyPortMapping(m->urls.controlURL, m->data.first.servicetype,
                               m->externalPort.c_str(), m->internalPort.c_str(), m->lan,
                               kDescription, "UDP", nullptr, m->lease.c_str(), reserved);
    uint16_t port = 0;
    if (r == UPNPCOMMAND_SUCCESS) {
      if (!ParseRouterPort(reserved, port)) {
        why = "the UPnP router gave a port that is not one";
        return nullptr;
      }
      // The router's choice replaces the port asked for, because the check below, add() and
      // Remove() all name the mapping by externalPort.
      m->externalPort = std::to_string(port);
    }
  }
  if (r != UPNPCOMMAND_SUCCESS) {
    why = std::string("the UPnP router refused: ") + strupnperror(r);
    return nullptr;
  }
  // The router's own account of the mapping: it must point at this machine's port.
  char client[64] = {}, inPort[64] = {}, desc[128] = {}, enabled[64] = {}, duration[64] = {};
  uint16_t port = 0;
  if (UPNP_GetSpecificPortMappingEntry(m->urls.controlURL, m->data.first.servicetype,
                                       m->externalPort.c_str(), "UDP", nullptr, client, inPort,
                                       desc, enabled, duration) != UPNPCOMMAND_SUCCESS ||
      std::strcmp(client, m->lan) != 0 || m->internalPort != inPort) {
    // Run() removes only a mapping it was handed, and this one is not returned, so it has to be
    // removed here.
    m->Remove();
    why = "the UPnP router did not forward the port to this machine";
    return nullptr;
  }
  ParseRouterPort(m->externalPort.c_str(), port);
  m->status.method = MappingMethod::Upnp;
  m->status.port = port;
  // A lease of 600 is renewed after 300 seconds; a permanent one is marked 0 and not renewed.
  m->grantedSeconds = m->lease == "0" ? 0 : o.leaseSeconds;
  return m;
}

// One NAT-PMP request's answer of the kind expected, before the deadline; false with why.
bool natpmpAnswer(natpmp_t& n, uint16_t type, Clock::time_point until, natpmpresp_t& answer,
                  std::string& why) {
  for (;;) {
    // Measured afresh on every pass, so dropped packets and retries cannot stretch the wait past
    // the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
    if (left.count() <= 0) {
      why = "no NAT-PMP router answered";
      return false;
    }
    timeval wait{};
    getnatpmprequesttimeout(&n, &wait);
    const int64_t retryUs = int64_t(wait.tv_sec) * 1000000 + wait.tv_usec;
    // Sleeps until the library's next resend is due or the deadline comes, whichever is first: a
    // resend due in 250 ms with 100 ms left waits 100 ms. An overdue resend gives 0. left is
    // positive here, so the clamp's bounds are in order.
    const int64_t us = std::clamp<int64_t>(retryUs, 0, left.count());
    wait.tv_sec = time_t(us / 1000000);
    wait.tv_usec = suseconds_t(us % 1000000);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(n.s, &readable);
    // The library reads an answer without looking at its length: one of another size is
    // dropped here, and the wait goes on for the real one.
    if (select(n.s + 1, &readable, nullptr, nullptr, &wait) == 1) {
      uint8_t head[32];
      // MSG_PEEK leaves the datagram queued for the library to read, and MSG_TRUNC makes the
      // result its real length even when it is longer than head.
      const ssize_t size = recv(n.s, head, sizeof head, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC);
      const ssize_t expected = type == NATPMP_RESPTYPE_PUBLICADDRESS ? 12 : 16;
      if (size >= 0 && size != expected) {
        // This read takes the odd datagram off the queue; otherwise the next select would wake at
        // once for the same one.
        recv(n.s, head, sizeof head, MSG_DONTWAIT);
        continue;
      }
    }
    // Called after a timeout as well, since this is where the library sends the request again when
    // its retry is due. It then reports NATPMP_TRYAGAIN, and the loop goes back to the deadline
    // check.
    const int r = readnatpmpresponseorretry(&n, &answer);
    if (r == NATPMP_TRYAGAIN) continue;
    if (r < 0) {
      why = std::string("the NAT-PMP router refused: ") + strnatpmperr(r);
      return false;
    }
    if (answer.type != type || answer.resultcode != 0) {
      why = "the NAT-PMP router's answer was not understood";
      return false;
    }
    return true;
  }
}

class NatPmpMapped : public Mapped {
 public:
  natpmp_t n{};
  // Set only after initnatpmp succeeded, so the destructor closes only what was opened.
  bool opened = false;
  uint16_t port = 0;
  uint32_t askSeconds = 0;
  // Bounds the wait for the answer to one mapping request, the removal included.
  uint32_t waitMs = 0;
  ~NatPmpMapped() override {
    if (opened) closenatpmp(&n);
  }
  // Asks for the mapping (lifetime 0 removes it); the router's answer checked.
  bool map(uint32_t lifetime, std::string& why) {
    if (sendnewportmappingrequest(&n, NATPMP_PROTOCOL_UDP, port, lifetime == 0 ? 0 : port,
                                  lifetime) < 0) {
      why = "the NAT-PMP request could not be sent";
      return false;
    }
    natpmpresp_t a{};
    if (!natpmpAnswer(n, NATPMP_RESPTYPE_UDPPORTMAPPING,
                      Clock::now() + std::chrono::milliseconds(waitMs), a, why))
      return false;
    // A removal leaves no mapping to compare, so an answer of the right kind with result 0 is
    // enough.
    if (lifetime == 0) return true;
    if (a.pnu.newportmapping.privateport != port || a.pnu.newportmapping.mappedpublicport == 0 ||
        a.pnu.newportmapping.lifetime == 0) {
      why = "the NAT-PMP router's mapping is not this port's";
      return false;
    }
    // The router may grant another public port than the one asked for, also on a renewal; run()
    // then publishes the new one.
    status.port = a.pnu.newportmapping.mappedpublicport;
    // The shorter time counts: 120 granted for 600 asked is renewed after 60 seconds, while 7200
    // granted is still treated as 600.
    grantedSeconds = std::min(a.pnu.newportmapping.lifetime, askSeconds);
    return true;
  }
  bool Renew(std::string& why) override { return map(askSeconds, why); }
  void Remove() override {
    std::string why;
    map(0, why);
  }
};

std::unique_ptr<Mapped> openNatPmp(const PortMappingOptions& o, std::string& why) {
  auto m = std::make_unique<NatPmpMapped>();
  // With gateway 0 the library looks up the default gateway itself; otherwise the given address is
  // forced.
  if (initnatpmp(&m->n, o.gateway != 0 ? 1 : 0, o.gateway) < 0) {
    why = "no gateway for NAT-PMP";
    return nullptr;
  }
  m->opened = true;
  m->port = o.port;
  // At least 1, because a lifetime of 0 is the request to remove a mapping.
  m->askSeconds = std::max<uint32_t>(o.leaseSeconds, 1);
  m->waitMs = o.discoverMs;
  natpmpresp_t a{};
  if (sendpublicaddressrequest(&m->n) < 0) {
    why = "the NAT-PMP request could not be sent";
    return nullptr;
  }
  char text[INET_ADDRSTRLEN] = {};
  if (!natpmpAnswer(m->n, NATPMP_RESPTYPE_PUBLICADDRESS,
                    Clock::now() + std::chrono::milliseconds(o.discoverMs), a, why))
    return nullptr;
  inet_ntop(AF_INET, &a.pnu.publicaddress.addr, text, sizeof text);
  // The address is checked first, so no mapping is requested from a router whose address is
  // invalid.
  if (!takeAddress(text, m->status, why) || !m->map(m->askSeconds, why)) return nullptr;
  m->status.method = MappingMethod::NatPmp;
  return m;
}

}  // namespace

// Shared by PortMapping and its detached thread. The mutex guards status, changes, stop and done;
// options is written before the thread starts and only read afterwards, so it needs no lock.
struct PortMappingWorker {
  PortMappingOptions options;
  mutable std::mutex mutex;
  std::condition_variable wake;  // stop asked
  std::condition_variable ended;
  PortMappingStatus status;
  uint32_t changes = 0;
  bool stop = false;
  bool done = false;

  void set(const PortMappingStatus& s) {
    std::lock_guard<std::mutex> lock(mutex);
    // Every field is compared, so a renewal that brings the same port and address does not raise
    // the count, while a different reason for failing does.
    if (status == s) return;
    status = s;
    ++changes;
  }
  // Waits up to seconds for a stop; true when one was asked.
  bool stopWithin(uint32_t seconds) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested before sleeping, so a stop asked for while the thread was busy with
    // the router is seen at once.
    return wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return stop; });
  }
  bool stopped() {
    std::lock_guard<std::mutex> lock(mutex);
    return stop;
  }

  void run() {
    PortMappingStatus s;
    s.state = PortMappingStatus::State::Opening;
    s.port = options.port;
    set(s);
    std::string upnpWhy, natpmpWhy;
    std::unique_ptr<Mapped> mapped;
    if (options.upnp) mapped = openUpnp(options, upnpWhy);
    // NAT-PMP is tried only when UPnP is off or failed, and is skipped if Close was called during
    // the UPnP search.
    if (mapped == nullptr && options.natpmp && !stopped()) mapped = openNatPmp(options, natpmpWhy);
    if (mapped == nullptr) {
      s.state = PortMappingStatus::State::Failed;
      s.why = upnpWhy;
      if (!natpmpWhy.empty()) s.why += (s.why.empty() ? "" : ", ") + natpmpWhy;
      set(s);
    } else {
      mapped->status.state = PortMappingStatus::State::Open;
      set(mapped->status);
      // Renewed at half the lease; a renewal refused is tried again soon, and the mapping is
      // given up once the lease has run out.
      auto expires = Clock::now() + std::chrono::seconds(mapped->grantedSeconds);
      // At least one second: a lease of 1 halves to 0, which would make the loop ask without
      // pause.
      uint32_t next = std::max<uint32_t>(mapped->grantedSeconds / 2, 1);
      while (!(mapped->grantedSeconds == 0 ? stopWithin(24 * 3600) : stopWithin(next))) {
        // A mapping without an end has nothing to renew; the loop wakes once a day only to wait
        // again.
        if (mapped->grantedSeconds == 0) continue;
        std::string why;
        if (mapped->Renew(why)) {
          expires = Clock::now() + std::chrono::seconds(mapped->grantedSeconds);
          next = std::max<uint32_t>(mapped->grantedSeconds / 2, 1);
          set(mapped->status);
        } else if (Clock::now() >= expires) {
          // The failure goes into a copy. mapped->status stays Open, so a later renewal that
          // succeeds publishes the open state again.
          PortMappingStatus lost = mapped->status;
          lost.state = PortMappingStatus::State::Failed;
          lost.why = why;
          set(lost);
          next = kRetryRenewSeconds;
        } else {
          // The lease still runs, so the status stays Open. With 600 seconds granted, the first
          // refusal comes at about 300, and retries follow every 5 seconds or so until the lease
          // ends.
          next = kRetryRenewSeconds;
        }
      }
      // Done before done is set, so that Close's wait covers the removal too.
      mapped->Remove();
    }
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  }
};

PortMapping::PortMapping() = default;

PortMapping::~PortMapping() {
  Close();
}

void PortMapping::Open(const PortMappingOptions& options) {
  // A second Open does nothing until Close, even when the first attempt has failed.
  if (w_ != nullptr) return;
  w_ = std::make_shared<PortMappingWorker>();
  w_->options = options;
  // The thread holds the worker too: when Close stops waiting for it, it ends on its own.
  std::thread([w = w_] { w->run(); }).detach();
}

PortMappingStatus PortMapping::status() const {
  // Before Open and after Close there is no worker, and a default status (Off) is returned.
  if (w_ == nullptr) return {};
  std::lock_guard<std::mutex> lock(w_->mutex);
  return w_->status;
}

uint32_t PortMapping::changes() const {
  if (w_ == nullptr) return 0;
  std::lock_guard<std::mutex> lock(w_->mutex);
  return w_->changes;
}

void PortMapping::Close(uint32_t waitMs) {
  if (w_ == nullptr) return;
  {
    std::unique_lock<std::mutex> lock(w_->mutex);
    // Set under the mutex, so the thread cannot miss it between testing stop and going to sleep.
    w_->stop = true;
    w_->wake.notify_all();
    // The wait releases the mutex, which the thread needs to see the stop and to set done. After
    // waitMs Close returns whether or not the router has answered.
    w_->ended.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return w_->done; });
  }
  // Drops only this side's share. A thread still running keeps the worker alive through its own
  // pointer.
  w_.reset();
}

PublicAddress ClassifyPublicAddress(const std::string& text, in_addr& address) {
  address = {};
  if (text.empty() || text.size() > 15 || inet_pton(AF_INET, text.c_str(), &address) != 1)
    return PublicAddress::Invalid;
  // Host byte order puts the first number of the address in the top bits, which the range tests
  // below rely on.
  const uint32_t a = ntohl(address.s_addr);
  auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  // This network, loopback, multicast, the reserved block and broadcast reach no one.
  if (in(0x00000000, 8) || in(0x7F000000, 8) || a >= 0xE0000000) return PublicAddress::Invalid;
  // In order: 10/8, 172.16/12, 192.168/16, the carriers' shared 100.64/10 and link-local
  // 169.254/16.
  if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10) ||
      in(0xA9FE0000, 16))
    return PublicAddress::Private;
  return PublicAddress::Usable;
}

bool ParseRouterPort(const char* text, uint16_t& port) {
  const size_t n = std::strlen(text);
  // Digits are checked here because strtol would also take leading spaces and a sign. Five digits
  // at most keep the value under 100000, so it cannot overflow; "70000" passes here and fails the
  // range test. port is left untouched on failure.
  if (n == 0 || n > 5 || !std::all_of(text, text + n, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long v = std::strtol(text, nullptr, 10);
  if (v < 1 || v > 65535) return false;
  port = uint16_t(v);
  return true;
}

std::string PortMappingText(const PortMappingStatus& s) {
  switch (s.state) {
    case PortMappingStatus::State::Off:
      return "";
    case PortMappingStatus::State::Opening:
      return "opening the router's port " + std::to_string(s.port);
    case PortMappingStatus::State::Open:
      // Open is published only by a mapping whose method was set, so anything but Upnp here is
      // NAT-PMP.
      return "opened port " + s.address + ":" + std::to_string(s.port) + " by " +
             (s.method == MappingMethod::Upnp ? "UPnP" : "NAT-PMP") +
             (s.privateAddress ? " (but that address is private: another router stands before "
                                 "this one)"
                               : "");
    case PortMappingStatus::State::Failed:
      return "the router's port was not opened: " + s.why;
  }
  return "";
}

std::vector<std::string> PortMappingLines(const PortMappingStatus& s) {
  switch (s.state) {
    case PortMappingStatus::State::Off:
      return {};
    case PortMappingStatus::State::Opening:
      return {"OPENING THE ROUTER"};
    case PortMappingStatus::State::Open:
      // Behind a second router the address would be of no use to a player outside, so the warning
      // takes its place.
      if (s.privateAddress) return {"ROUTER OPENED BEHIND", "ANOTHER ROUTER"};
      return {"THE ROUTER OPENED", s.address + ":" + std::to_string(s.port)};
    case PortMappingStatus::State::Failed:
      return {"ROUTER NOT OPENED"};
  }
  return {};
}
