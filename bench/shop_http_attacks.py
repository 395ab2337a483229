#!/usr/bin/env python3
"""What hostile clients on the same machine can do to the demo shop server's HTTP layer.

Each case starts a fresh server on loopback, attacks it and prints its figure.

    python3 bench/shop_http_attacks.py build/tools/shop-server/heyuefang-shop-server [CASE...]

Cases (all when none is named), with what each must show:
    half-heads      1,030 connections that sent half a head, the server's file
                    limit 1,024: a normal request is answered within 30 s
    slow-bodies     3 bodies declared at 16 MB, 3 bytes sent every 10 s: a 200 KB
                    portrait still uploads
    unfinished      2,000 requests of 125 KB, each short of its last byte: the
                    server's memory rises by less than 150 MB, and falls back
                    once they close
    pipelining      one socket sending 6.4 MB of picture requests and reading
                    nothing: memory rises by less than 150 MB
    chunk-drip      a chunked body of 1-byte chunks, PREFIX_MB of them at once,
                    then one every 50 ms: normal requests meanwhile are answered
                    within 1 s (median)
    smuggling       each head that two servers could frame two ways: 400, and the
                    connection closed; a head over 64 KB: 431 or 413; a chunk size
                    past 2^63: 400 or 413
    slow-head       850 connections each sending a head one byte every 15 s: 8
    slow-body       normal requests meanwhile are all answered, and the drippers
    slow-chunks     closed (slow-body: a body likewise; slow-chunks: a chunked
                    body, one 1-byte chunk every 15 s)
    unread-upload   200 connections asking a 7.6 MB portrait and reading nothing:
                    the server grows by a bounded buffer per reader, and gives it
                    back once they close

Environment: WAIT (s a request is waited for, default 60), PREFIX_MB (chunk-drip,
default 24), DRIP_S (chunk-drip, default 20), DRIPPERS (slow-*, default 850).
"""
import json
import select
import os
import random
import resource
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

API = "/plugins/appapi/index.php"
MB = 1024 * 1024
MAX_BODY = 16 * MB


def status_mb(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_s():
    return float(os.environ.get("WAIT", 60))


class Server:
    def __init__(self, binary, files=None):
        self.port = free_port()
        self.state = tempfile.TemporaryDirectory()

        def limit_files():
            if files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))

        self.proc = subprocess.Popen([binary, "--port", str(self.port), "--state", self.state.name],
                                     stdout=subprocess.DEVNULL, preexec_fn=limit_files)
        for _ in range(200):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.1)
        self.get(API + "?app=home")  # seeded and warm

    def rss(self):
        return status_mb(self.proc.pid, "VmRSS")

    def peak(self):
        return status_mb(self.proc.pid, "VmHWM")

    def connect(self, timeout=None):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=wait_s())
        s.settimeout(timeout if timeout is not None else wait_s())
        return s

    def request(self, raw, timeout=None):
        """(status, body, seconds) of one request on a new connection; status 0 when none came."""
        began = time.time()
        try:
            with self.connect(timeout) as s:
                s.sendall(raw)
                status, body = read_answer(s)
        except OSError:
            status, body = 0, b""
        return status, body, time.time() - began

    def get(self, path, timeout=None):
        return self.request(b"GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" % path.encode(),
                            timeout)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.state.cleanup()


def read_answer(s):
    """The status and body of the first answer on `s`; (0, b"") when none."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            return 0, b""
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    status = int(head.split(b" ", 2)[1])
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        body += chunk
    return status, body[:length]


def raise_own_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def send_all(sockets, payloads, seconds):
    """Sends each payload on its non-blocking socket for up to `seconds`; the bytes sent."""
    left = {s: memoryview(p) for s, p in zip(sockets, payloads)}
    sent = 0
    ends = time.time() + seconds
    while left and time.time() < ends:
        progress = False
        for s in list(left):
            try:
                n = s.send(left[s][:65536])
            except BlockingIOError:
                continue
            except OSError:
                del left[s]
                continue
            sent += n
            progress = True
            left[s] = left[s][n:]
            if not left[s]:
                del left[s]
        if not progress:
            time.sleep(0.05)
    return sent


def png(width, height):
    """A PNG of random pixels, stored without compression: about width*height*3 bytes."""
    rows = b"".join(b"\0" + random.randbytes(width * 3) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))


def login(server):
    form = "user_name=13800138000&password=e10adc3949ba59abbe56e057f20f883e&isfrom=5"
    _, body, _ = server.get(API + "?app=member&act=dologin&" + form)

    def find(value):
        if isinstance(value, dict):
            if isinstance(value.get("token"), str):
                return value["token"]
            for inner in value.values():
                if (found := find(inner)):
                    return found
        return None

    return find(json.loads(body))


def half_heads(server):
    raise_own_file_limit()
    held = []
    for _ in range(1030):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        s.sendall(b"GET " + API.encode() + b"?app=home HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: hal")
        held.append(s)
    time.sleep(1)
    status, _, seconds = server.get(API + "?app=home")
    for s in held:
        s.close()
    if status == 0:
        return f"no answer in {seconds:.0f} s", "1,030 half-sent heads"
    return f"{status} after {seconds:.1f} s", "1,030 half-sent heads"


def slow_bodies(server):
    token = login(server)
    stop = threading.Event()
    drippers = []
    for _ in range(3):
        s = server.connect()
        s.sendall(b"POST " + API.encode() + b"?app=feedback&act=add HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\nc=" % MAX_BODY)
        drippers.append(s)

    def drip():
        while not stop.wait(10):
            for s in drippers:
                try:
                    s.send(b"xyz")
                except OSError:
                    pass

    threading.Thread(target=drip, daemon=True).start()
    time.sleep(1)
    picture = png(260, 260)
    boundary = b"----portrait"
    body = (b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"portrait\"; filename=\"me.png\"\r\n"
            b"Content-Type: image/png\r\n\r\n" + picture + b"\r\n--" + boundary + b"--\r\n")
    path = API + "?app=member&act=portrait&token=" + urllib.parse.quote(token or "")
    answers = []
    for pause in (0, 12):
        time.sleep(pause)
        status, reply, seconds = server.request(
            b"POST " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            b"Content-Type: multipart/form-data; boundary=" + boundary + b"\r\nContent-Length: %d\r\n\r\n" % len(body)
            + body)
        msg = ""
        try:
            msg = json.loads(reply).get("msg", "")
        except ValueError:
            pass
        answers.append(f"{status} {msg}".strip() + f" ({seconds:.1f} s)")
    stop.set()
    for s in drippers:
        s.close()
    return "; then ".join(answers), f"{len(picture) // 1024} KB portrait, 3 bodies dripping"


def unfinished(server):
    raise_own_file_limit()
    length = 125 * 1024
    head = (b"POST " + API.encode() + b"?app=feedback&act=add HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" % length)
    payload = head + b"c=" + b"x" * (length - 3)
    start = server.rss()
    sockets = []
    for _ in range(2000):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        s.setblocking(False)
        sockets.append(s)
    sent = send_all(sockets, [payload] * len(sockets), 30)
    time.sleep(2)
    held, peak = server.rss(), server.peak()
    for s in sockets:
        s.close()
    time.sleep(3)
    after = server.rss()
    return (f"+{peak - start:.0f} MB (held +{held - start:.0f} MB), +{after - start:.0f} MB after they close",
            f"{sent / MB:.0f} MB sent")


def pipelining(server):
    one = b"GET /images/banner_newstore.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    payload = one * (int(6.4 * MB) // len(one))
    start = server.rss()
    s = server.connect()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.setblocking(False)
    sent = send_all([s], [payload], 20)
    time.sleep(2)
    rise = server.peak() - start
    s.close()
    return f"+{rise:.0f} MB", f"{sent / MB:.1f} MB of requests taken"


def chunk_drip(server):
    prefix_mb = float(os.environ.get("PREFIX_MB", 24))
    drip_s = float(os.environ.get("DRIP_S", 20))
    s = server.connect()
    s.sendall(b"POST " + API.encode() + b"?app=feedback&act=add HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              b"Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n")
    stop = threading.Event()

    def drip():
        s.sendall(b"1\r\nx\r\n" * int(prefix_mb * MB / 6))
        while not stop.wait(0.05):
            try:
                s.send(b"1\r\nx\r\n")
            except OSError:
                return

    threading.Thread(target=drip, daemon=True).start()
    latencies = []
    ends = time.time() + drip_s
    while time.time() < ends:
        status, _, seconds = server.get(API + "?app=home", timeout=30)
        latencies.append(seconds if status == 200 else 30.0)
        time.sleep(0.25)
    stop.set()
    s.close()
    return (f"median {statistics.median(latencies):.2f} s, worst {max(latencies):.2f} s",
            f"{len(latencies)} requests while {prefix_mb:g} MB of chunks then one each 50 ms arrived")


def smuggle_shapes():
    post = b"POST " + API.encode() + b"?app=feedback&act=add HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    hidden = b"GET /hidden HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    chunked_then_hidden = b"0\r\n\r\n" + hidden
    n = len(chunked_then_hidden)
    header_lines = b"".join(b"X-Pad-%04d: %s\r\n" % (i, b"p" * 90) for i in range(1024))
    return [
        ("two different Content-Length",
         post + b"Content-Length: 9\r\nContent-Length: 0\r\n\r\nc=1234567" + hidden),
        ("Content-Length with Transfer-Encoding",
         post + b"Content-Length: %d\r\nTransfer-Encoding: chunked\r\n\r\n" % n + chunked_then_hidden),
        ('"Transfer-Encoding :"',
         post + b"Transfer-Encoding : chunked\r\nContent-Length: %d\r\n\r\n" % n + chunked_then_hidden),
        ("CR in a header name",
         post + b"Transfer-Encoding\r: chunked\r\nContent-Length: %d\r\n\r\n" % n + chunked_then_hidden),
        ("NUL in a value",
         post + b"Transfer-Encoding: chunked\0\r\nContent-Length: %d\r\n\r\n" % n + chunked_then_hidden),
        ('"+9" as a length', post + b"Content-Length: +9\r\n\r\nc=1234567" + hidden),
        ("a head of 100 KB", b"GET " + API.encode() + b"?app=home HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         + header_lines + b"\r\n"),
        ("a chunk size past 2^64", post + b"Transfer-Encoding: chunked\r\n\r\n1\r\nc\r\n10000000000000001\r\nx"),
        ("a chunk size past 2^63", post + b"Transfer-Encoding: chunked\r\n\r\n1\r\nc\r\n8000000000000000\r\nx"),
        ("chunk sizes summing past 2^63",
         post + b"Transfer-Encoding: chunked\r\n\r\n1\r\nc\r\n7fffffffffffffff\r\nx"),
        ("two different Host", b"GET " + API.encode() + b"?app=home HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         b"Host: shop.example\r\nConnection: close\r\n\r\n"),
        ("a Host with a space", b"GET " + API.encode() + b"?app=home HTTP/1.1\r\nHost: 127.0.0.1 shop.example\r\n"
         b"Connection: close\r\n\r\n"),
        ("chunk lines ended by a bare LF",
         post + b"Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n3\nc=1\n0\n\n"),
    ]


def answers_in(data):
    """The statuses of the answers framed one after another in `data`."""
    statuses = []
    while data.startswith(b"HTTP/1.1 ") and b"\r\n\r\n" in data:
        head, _, data = data.partition(b"\r\n\r\n")
        statuses.append(head.split(b" ", 2)[1].decode())
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        data = data[length:]
    return statuses


def smuggling(server):
    rows = []
    for name, raw in smuggle_shapes():
        began = time.time()
        data, closed = b"", False
        try:
            with server.connect(timeout=25) as s:
                s.sendall(raw)
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        closed = True
                        break
                    data += chunk
                    if len(answers_in(data)) >= 2:
                        break
        except socket.timeout:
            pass
        except OSError:
            closed = True
        seconds = time.time() - began
        answers = answers_in(data)
        first = answers[0] if answers else "no answer"
        more = ", and the hidden request answered " + answers[1] if len(answers) > 1 else ""
        end = "closed" if closed else "left open"
        rows.append((name, f"{first}{more}, {end} after {seconds:.1f} s"))
    width = max(len(name) for name, _ in rows)
    return "\n" + "\n".join(f"      {name:<{width}}  {figure}" for name, figure in rows), ""


def drip(server, kind):
    """Connections that each send the start of a request, then one more piece
    every 15 s; normal requests made meanwhile, and how long the drippers last."""
    raise_own_file_limit()
    post = b"POST " + API.encode() + b"?app=feedback&act=add HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    starts = {
        "head": (b"GET " + API.encode() + b"?app=home HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: ", b"a"),
        "body": (post + b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\nc=",
                 b"x"),
        "chunks": (post + b"Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n",
                   b"1\r\nx\r\n"),
    }
    start, piece = starts[kind]
    count = int(os.environ.get("DRIPPERS", 850))
    began = time.time()
    open_since = {}
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        s.sendall(start)
        s.setblocking(False)
        open_since[s] = time.time()
    lasted = []
    stop = threading.Event()
    lock = threading.Lock()

    def watch():
        # A dripper is over once the server closes it (or answers it).
        while not stop.is_set():
            with lock:
                sockets = list(open_since)
            if not sockets:
                stop.wait(0.2)
                continue
            for i in range(0, len(sockets), 500):
                readable, _, _ = select.select(sockets[i:i + 500], [], [], 0.1)
                for s in readable:
                    with lock:
                        lasted.append(time.time() - open_since.pop(s))
                    s.close()

    def send_pieces():
        while not stop.wait(15):
            with lock:
                sockets = list(open_since)
            for s in sockets:
                try:
                    s.send(piece)
                except OSError:
                    pass

    threads = [threading.Thread(target=watch, daemon=True), threading.Thread(target=send_pieces, daemon=True)]
    for t in threads:
        t.start()
    time.sleep(2)
    answers = []

    def normal():
        status, _, seconds = server.get(API + "?app=home")
        with lock:
            answers.append((status, seconds))

    normals = [threading.Thread(target=normal) for _ in range(8)]
    for t in normals:
        t.start()
        time.sleep(0.25)
    for t in normals:
        t.join()
    # The drippers are given as long as the server's deadlines, and more.
    while time.time() < began + 30:
        with lock:
            if not open_since:
                break
        time.sleep(0.5)
    stop.set()
    for t in threads:
        t.join()
    with lock:
        left = len(open_since)
        for s in open_since:
            s.close()
    answered = sorted(seconds for status, seconds in answers if status == 200)
    figure = f"{len(answered)} of 8 normal requests answered"
    if answered:
        figure += f" (slowest {answered[-1]:.1f} s)"
    if lasted:
        figure += f"; {len(lasted)} of {count} drippers closed, the last after {max(lasted):.1f} s"
    else:
        figure += f"; none of {count} drippers closed"
    return figure, f"{count} connections, one more {'byte' if kind != 'chunks' else 'chunk'} every 15 s, " \
                   f"{time.time() - began:.0f} s"


def unread_upload(server):
    raise_own_file_limit()
    token = login(server)
    picture = png(1600, 1600)
    boundary = b"----portrait"
    body = (b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"portrait\"; filename=\"me.png\"\r\n"
            b"Content-Type: image/png\r\n\r\n" + picture + b"\r\n--" + boundary + b"--\r\n")
    path = API + "?app=member&act=portrait&token=" + urllib.parse.quote(token or "")
    status, reply, _ = server.request(
        b"POST " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        b"Content-Type: multipart/form-data; boundary=" + boundary + b"\r\nContent-Length: %d\r\n\r\n" % len(body)
        + body)
    url = json.loads(reply)["data"]["portrait"]
    picture_path = urllib.parse.urlsplit(url).path
    status, whole, _ = server.get(picture_path)  # once read whole, so that only the readers count
    if status != 200 or len(whole) != len(picture):
        return f"the portrait came back {status}, {len(whole)} bytes", ""
    time.sleep(1)
    start = server.rss()
    readers = []
    for _ in range(200):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.connect(("127.0.0.1", server.port))
        s.sendall(b"GET " + picture_path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        readers.append(s)
    time.sleep(5)
    held = server.rss()
    for s in readers:
        s.close()
    time.sleep(3)
    after = server.rss()
    return (f"+{held - start:.0f} MB ({(held - start) / 200 * 1024:.0f} KB a reader), "
            f"+{after - start:.0f} MB after they close",
            f"{len(picture) / MB:.1f} MB portrait, 200 readers")


CASES = {
    "half-heads": (half_heads, 1024),
    "slow-bodies": (slow_bodies, None),
    "unfinished": (unfinished, None),
    "pipelining": (pipelining, None),
    "chunk-drip": (chunk_drip, None),
    "smuggling": (smuggling, None),
    "slow-head": (lambda server: drip(server, "head"), None),
    "slow-body": (lambda server: drip(server, "body"), None),
    "slow-chunks": (lambda server: drip(server, "chunks"), None),
    "unread-upload": (unread_upload, None),
}


def main():
    binary = sys.argv[1]
    names = sys.argv[2:] or list(CASES)
    for name in names:
        case, files = CASES[name]
        server = Server(binary, files)
        try:
            figure, what = case(server)
        finally:
            server.stop()
        print(f"{name}: {figure}" + (f"  [{what}]" if what else ""), flush=True)


if __name__ == "__main__":
    main()
