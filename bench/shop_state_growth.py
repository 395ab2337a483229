#!/usr/bin/env python3
"""What clients can make the demo shop keep, and what it keeps of them.

Each case starts a fresh server with a state folder of its own, under umask
022, and prints its figures:

    python3 bench/shop_state_growth.py build/tools/shop-server/heyuefang-shop-server [CASE...]

Cases (all when none is named):
    keyed-reads   READS reads of a city's store page, plain and each with a
                  request_key of its own: the time of each, and the state's
                  files before and after
    portraits     100 portrait uploads of 1 MB by one member: the files left
                  in uploads/
    code-flood    a guest asking registration codes for up to 20,000 numbers:
                  how many are sent before the first refusal, then whether a
                  member's binding code and a guest's new-password code go
    modes         the modes of the state folder and its files

Environment: READS (keyed-reads, default 2000).
"""
import hashlib
import http.client
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

API = "/plugins/appapi/index.php"
FORM = "application/x-www-form-urlencoded"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Shop:
    def __init__(self, program, folder):
        self.folder = folder
        self.port = free_port()
        self.process = subprocess.Popen([program, "--port", str(self.port), "--state", folder],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(400):
            try:
                self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
                self.get({"app": "home", "act": "get_hot_key"})
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the server did not answer")

    def get(self, query):
        self.connection.request("GET", API + "?" + urllib.parse.urlencode(query))
        return self.connection.getresponse().read()

    def post(self, query, body, content_type=FORM):
        self.connection.request("POST", API + "?" + urllib.parse.urlencode(query), body, {"Content-Type": content_type})
        return self.connection.getresponse().read()

    def login(self, user, password):
        reply = self.get({"app": "member", "act": "dologin", "user_name": user,
                          "password": hashlib.md5(password.encode()).hexdigest()})
        return json.loads(reply)["data"]["token"]

    def state_mb(self):
        return sum(os.path.getsize(os.path.join(self.folder, f)) for f in os.listdir(self.folder)
                   if f.startswith("shop.db")) / 1e6

    def stop(self):
        self.process.terminate()
        self.process.wait()


def png(size):
    """A PNG of about `size` bytes of noise, stored without compression."""
    width = 512
    height = max(1, size // (width * 3))
    raw = b"".join(b"\0" + os.urandom(width * 3) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 0)) + chunk(b"IEND", b""))


def keyed_reads(shop):
    reads = int(os.environ.get("READS", "2000"))
    before = shop.state_mb()
    for label, keyed in (("plain", False), ("keyed", True)):
        start = time.perf_counter()
        for i in range(reads):
            query = {"app": "home", "act": "", "city_id": "2765"}
            if keyed:
                query["request_key"] = "read-%d" % i
            shop.get(query)
        print("  %s read: %.2f ms" % (label, (time.perf_counter() - start) * 1000 / reads))
    print("  state files: %.1f MB before, %.1f MB after" % (before, shop.state_mb()))


def portraits(shop):
    token = shop.login("13800138000", "123456")
    picture = png(1000 * 1000)
    boundary = "benchBoundary"
    body = (("--%s\r\nContent-Disposition: form-data; name=\"portrait\"; filename=\"p.png\"\r\n"
             "Content-Type: image/png\r\n\r\n" % boundary).encode() + picture
            + ("\r\n--%s--\r\n" % boundary).encode())
    for _ in range(100):
        reply = json.loads(shop.post({"app": "member", "act": "portrait", "token": token}, body,
                                     "multipart/form-data; boundary=" + boundary))
        assert reply["status"] == 1, reply
    uploads = os.path.join(shop.folder, "uploads")
    files = os.listdir(uploads)
    size = sum(os.path.getsize(os.path.join(uploads, f)) for f in files) / 1e6
    print("  100 uploads of %.1f MB: %d files, %.1f MB" % (len(picture) / 1e6, len(files), size))


def code_flood(shop):
    def send(fields):
        return json.loads(shop.post({"app": "home", "act": "send_verify"}, urllib.parse.urlencode(fields)))

    start = time.perf_counter()
    sent = 0
    while sent < 20000 and send({"user_name": "136%08d" % sent, "secret": "x"})["status"] == 1:
        sent += 1
    print("  a guest's flood: %d codes in %.1f s before the first refusal" % (sent, time.perf_counter() - start))
    token = shop.login("13800138000", "123456")
    print("  then a member's binding code:", send({"user_name": "13611112222", "type": "3", "token": token})["msg"])
    print("  then a guest's new-password code:", send({"user_name": "13700137000", "type": "2"})["msg"])


def modes(shop):
    shop.get({"app": "feedback", "act": "add_feedback", "content": "bench"})
    for name in ("", "uploads", "shop.db", "shop.db-wal", "shop.db-shm", "shop.lock"):
        path = os.path.join(shop.folder, name)
        mode = oct(os.stat(path).st_mode & 0o777) if os.path.exists(path) else "-"
        print("  %-12s %s" % (name or "(folder)", mode))


CASES = {"keyed-reads": keyed_reads, "portraits": portraits, "code-flood": code_flood, "modes": modes}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    names = sys.argv[2:] or list(CASES)
    os.umask(0o022)
    for name in names:
        print(name)
        with tempfile.TemporaryDirectory() as folder:
            shop = Shop(program, os.path.join(folder, "state"))
            try:
                CASES[name](shop)
            finally:
                shop.stop()


if __name__ == "__main__":
    main()
