#!/usr/bin/env python3
"""UDP probes for the home-network test, each bounded in time.
  udp_probe.py echo ADDRESS PORT SECONDS     answers each datagram with "ADDRESS:PORT" of its
                                             sender, from PORT (and, when asked "other", from
                                             PORT + 1), for SECONDS
  udp_probe.py ask LOCAL_PORT WORD DEST:PORT...  sends WORD from LOCAL_PORT to each DEST in turn
                                             and prints each answer (or "none") on a line
  udp_probe.py listen PORT SECONDS           prints each datagram heard on PORT
  udp_probe.py send DEST:PORT WORD           sends one datagram"""
import select
import socket
import sys
import time


def endpoint(text):
    host, port = text.rsplit(":", 1)
    return host, int(port)


def main():
    what = sys.argv[1]
    if what == "echo":
        address, port, seconds = sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
        main_sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        main_sock.bind((address, port))
        other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        other.bind((address, port + 1))
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            ready, _, _ = select.select([main_sock], [], [], max(0.0, until - time.monotonic()))
            if not ready:
                continue
            data, sender = main_sock.recvfrom(2048)
            reply = f"{sender[0]}:{sender[1]}".encode()
            (other if data == b"other" else main_sock).sendto(reply, sender)
    elif what == "ask":
        local, word = int(sys.argv[2]), sys.argv[3].encode()
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("0.0.0.0", local))
        for dest in sys.argv[4:]:
            s.sendto(word, endpoint(dest))
            ready, _, _ = select.select([s], [], [], 1.0)
            print(s.recvfrom(2048)[0].decode(errors="replace") if ready else "none", flush=True)
    elif what == "listen":
        port, seconds = int(sys.argv[2]), float(sys.argv[3])
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("0.0.0.0", port))
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            ready, _, _ = select.select([s], [], [], max(0.0, until - time.monotonic()))
            if ready:
                print(s.recvfrom(2048)[0].decode(errors="replace"), flush=True)
    elif what == "send":
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.sendto(sys.argv[3].encode(), endpoint(sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
