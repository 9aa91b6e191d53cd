#!/usr/bin/env python3
"""A STUN server for the test internet of netns-homes.sh: it answers binding requests on two
addresses and two ports, from the address and port a request's CHANGE-REQUEST asks for, so that a
router's UPnP daemon can learn its public address and that nothing filters what comes to it.
Usage: netns-stun.py ADDRESS ALT_ADDRESS PORT (ALT port: PORT + 1). Runs until it is ended."""
import select
import socket
import struct
import sys

MAGIC = 0x2112A442


def answer(request, sender):
    if len(request) < 20:
        return None, 0
    kind, length, magic = struct.unpack("!HHI", request[:8])
    if kind != 0x0001 or 20 + length > len(request):
        return None, 0
    tid = request[8:20]
    change = 0
    at = 20
    while at + 4 <= 20 + length:
        atype, alen = struct.unpack("!HH", request[at:at + 4])
        if atype == 0x0003 and alen == 4:
            change = struct.unpack("!I", request[at + 4:at + 8])[0]
        at += 4 + ((alen + 3) & ~3)
    ip = socket.inet_aton(sender[0])
    port = sender[1]
    mapped = struct.pack("!BBH", 0, 1, port) + ip
    xip = bytes(a ^ b for a, b in zip(ip, struct.pack("!I", MAGIC)))
    xored = struct.pack("!BBH", 0, 1, port ^ (MAGIC >> 16)) + xip
    attrs = struct.pack("!HH", 0x0001, 8) + mapped + struct.pack("!HH", 0x0020, 8) + xored
    return struct.pack("!HHI", 0x0101, len(attrs), magic) + tid + attrs, change


def main():
    addresses = (sys.argv[1], sys.argv[2])
    port = int(sys.argv[3])
    socks = {}
    for a in range(2):
        for p in range(2):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((addresses[a], port + p))
            socks[(a, p)] = s
    while True:
        ready, _, _ = select.select(list(socks.values()), [], [])
        for s in ready:
            data, sender = s.recvfrom(2048)
            a, p = next(k for k, v in socks.items() if v is s)
            reply, change = answer(data, sender)
            if reply is None:
                continue
            if change & 0x04:
                a = 1 - a
            if change & 0x02:
                p = 1 - p
            socks[(a, p)].sendto(reply, sender)


if __name__ == "__main__":
    main()
