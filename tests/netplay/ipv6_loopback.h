// Whether this machine has an IPv6 loopback (::1) for the tests that use it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline bool HasIpv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}
