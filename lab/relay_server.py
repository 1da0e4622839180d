#!/usr/bin/env python3
"""Stand-in for the relay server, for tests: speaks the relay control protocol
with one client and relays outside connections through tunnels.

  relay_server.py [--address A] [--control-port 3333] [--public-port P]

The control connection listens on A:control-port; commands go to the newest
control client. Every connection to A:public-port gets a tunnel port of its own: the
server listens there, sends the client a session request (01 01 01 + port),
takes the client's connection and copies bytes between the two until either
side ends, then closes both.

Commands, one a line on standard input:
  notice TEXT     address notice 01 01 00 + TEXT (UTF-8 in, GBK on the wire)
  session TEXT    session request 01 01 01 + TEXT, with nothing listening
  raw HEX         these bytes as they are
  cut             closes the server's end of every tunnel connection
  drop            closes the control connection
Events, one a line on standard output, with a monotonic time in seconds:
  T listening | T control open | T heartbeat | T control bytes HEX |
  T control closed | T tunnel PORT open | T tunnel PORT closed | T sent KIND
"""
import argparse
import socket
import sys
import threading
import time

HEARTBEAT = b"\x01\x01\x01"

lock = threading.Lock()
control = None        # the current control socket; guarded by lock
tunnel_sockets = []   # the server's ends of open tunnels; guarded by lock


def log(text):
    with lock:
        sys.stdout.write("%.3f %s\n" % (time.monotonic(), text))
        sys.stdout.flush()


def listener(address, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port))
    s.listen(64)
    return s


def close_quietly(s):
    try:
        s.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    s.close()


def send_control(data, kind):
    with lock:
        current = control
    if current is None:
        log("no control connection for " + kind)
        return
    try:
        current.sendall(data)
        log("sent " + kind)
    except OSError as e:
        log("send failed %s %s" % (kind, e))


def read_control(s):
    pending = b""
    while True:
        try:
            data = s.recv(8192)
        except OSError:
            data = b""
        if not data:
            log("control closed")
            return
        # Heartbeats that arrive together are still counted one by one.
        pending += data
        while pending.startswith(HEARTBEAT):
            log("heartbeat")
            pending = pending[3:]
        if pending and not HEARTBEAT.startswith(pending):
            log("control bytes " + pending.hex())
            pending = b""


def accept_control(server):
    global control
    while True:
        s, _ = server.accept()
        # The old connection stays open: closing it is the client's business.
        with lock:
            control = s
        log("control open")
        threading.Thread(target=read_control, args=(s,), daemon=True).start()


def copy(source, target, done):
    while True:
        try:
            data = source.recv(65536)
        except OSError:
            data = b""
        if not data:
            break
        try:
            target.sendall(data)
        except OSError:
            break
    done()


def serve_outside(outside, address):
    tunnel = listener(address, 0)
    port = tunnel.getsockname()[1]
    tunnel.settimeout(30)
    send_control(HEARTBEAT + str(port).encode(), "session %d" % port)
    try:
        remote, _ = tunnel.accept()
    except OSError:
        log("tunnel %d never joined" % port)
        close_quietly(outside)
        return
    finally:
        tunnel.close()
    with lock:
        tunnel_sockets.append(remote)
    log("tunnel %d open" % port)
    ended = threading.Lock()
    state = {"closed": False}

    def done():
        with ended:
            if state["closed"]:
                return
            state["closed"] = True
        with lock:
            if remote in tunnel_sockets:
                tunnel_sockets.remove(remote)
        close_quietly(remote)
        close_quietly(outside)
        log("tunnel %d closed" % port)

    threading.Thread(target=copy, args=(outside, remote, done), daemon=True).start()
    threading.Thread(target=copy, args=(remote, outside, done), daemon=True).start()


def accept_outside(server, address):
    while True:
        s, _ = server.accept()
        threading.Thread(target=serve_outside, args=(s, address), daemon=True).start()


def run_commands():
    global control
    for line in sys.stdin:
        verb, _, rest = line.rstrip("\r\n").partition(" ")
        if verb == "notice":
            send_control(b"\x01\x01\x00" + rest.encode("gbk"), "notice")
        elif verb == "session":
            send_control(HEARTBEAT + rest.encode("gbk"), "session " + rest)
        elif verb == "raw":
            send_control(bytes.fromhex(rest), "raw " + rest)
        elif verb == "cut":
            with lock:
                ends = list(tunnel_sockets)
            for s in ends:
                # shutdown alone: the copy threads see the end and close.
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            log("cut %d" % len(ends))
        elif verb == "drop":
            with lock:
                old, control = control, None
            if old is not None:
                close_quietly(old)
            log("dropped")
        elif verb:
            log("unknown command " + verb)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--control-port", type=int, default=3333)
    parser.add_argument("--public-port", type=int, default=40001)
    args = parser.parse_args()
    control_server = listener(args.address, args.control_port)
    outside_server = listener(args.address, args.public_port)
    threading.Thread(target=accept_control, args=(control_server,), daemon=True).start()
    threading.Thread(target=accept_outside, args=(outside_server, args.address), daemon=True).start()
    log("listening")
    run_commands()


if __name__ == "__main__":
    main()
