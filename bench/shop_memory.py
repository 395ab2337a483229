#!/usr/bin/env python3
"""The demo shop server's resident memory under request patterns that could pin it.

Each case starts a fresh server on loopback, sends its requests and prints
the server's resident memory at the start, its peak (VmHWM) and at the end,
and the rise of the peak over the start. The goal: no case rises more than
150 MB.

    python3 bench/shop_memory.py build/tools/shop-server/heyuefang-shop-server [CASE...]

Cases (all when none is named):
    long-run      REQUESTS small requests (a GET of the home page, a POST of
                  a 16 KB form, a miss) on one kept-alive connection, with
                  LARGE posts of BODY_MB spread through the run
    send-verify   2,000 codes asked with an unknown type for distinct 60 KB names
    code-checks   ten wrong code checks with a 30 MB user_name, ten with one
                  of BODY_MB
    part-headers  posts of multipart bodies that are mostly part headers
    logins        many logins of one member, each leaving a session token
    in-flight     40 posts of BODY_MB sent at once, each on its own connection

Environment: REQUESTS and LARGE (long-run, default 200000 and 8), POSTS
(part-headers, default 15), LOGINS (logins, default 200000), BODY_MB (the
large posts of long-run and in-flight, default 15: just under the server's
16 MB body limit).
"""
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

API = "/plugins/appapi/index.php"
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
MB = 1024 * 1024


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


class Server:
    def __init__(self, binary):
        self.port = free_port()
        self.state = tempfile.TemporaryDirectory()
        self.proc = subprocess.Popen([binary, "--port", str(self.port), "--state", self.state.name],
                                     stdout=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.1)

    def rss(self):
        return status_mb(self.proc.pid, "VmRSS")

    def peak(self):
        return status_mb(self.proc.pid, "VmHWM")

    def connect(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=600)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.state.cleanup()


def body_mb():
    return int(os.environ.get("BODY_MB", 15))


def post(conn, path, body, headers=FORM):
    """The answer's status, or None when the server closed the connection."""
    try:
        conn.request("POST", path, body, headers)
        response = conn.getresponse()
        response.read()
        return response.status
    except (ConnectionError, http.client.HTTPException):
        conn.close()
        return None


def long_run(server):
    requests = int(os.environ.get("REQUESTS", 200_000))
    large = int(os.environ.get("LARGE", 8))
    conn = server.connect()
    form = b"user_name=13800138000&password=00000000000000000000000000000000&note=" + b"x" * 16384
    big = b"comment=" + b"y" * (body_mb() * MB - 8)
    every = max(1, requests // large) if large else 0
    for i in range(1, requests + 1):
        kind = i % 3
        if kind == 0:
            conn.request("GET", API + "?app=home&act=index&city_id=440300")
        elif kind == 1:
            conn.request("POST", API + "?app=member&act=dologin", form, FORM)
        else:
            conn.request("GET", f"/images/none-{i}.png")
        conn.getresponse().read()
        if every and i % every == 0:
            post(conn, API + "?app=member&act=add_comment", big)
    return f"{requests} requests, {large} posts of {body_mb()} MB"


def send_verify(server):
    conn = server.connect()
    answers = {}
    for i in range(2000):
        name = f"{i:06d}".encode() + b"n" * (60 * 1024 - 6)
        status = post(conn, API + "?app=home&act=send_verify", b"type=5&user_name=" + name)
        answers[status] = answers.get(status, 0) + 1
        if status is None:
            conn = server.connect()
    return f"2000 names of 60 KB, type 5: answers {answers}"


def code_checks(server):
    """Ten wrong checks with a 30 MB name, and ten with one of BODY_MB."""
    conn = server.connect()
    answers = {}
    for size in (30 * MB, body_mb() * MB - 64):
        name = b"1" * size
        for _ in range(10):
            status = post(conn, API + "?app=home&act=check_verify_code",
                          b"type=4&verify_code=000000&user_name=" + name)
            answers[status] = answers.get(status, 0) + 1
            if status is None:
                conn = server.connect()
    return f"10 checks with a 30 MB name, 10 with one of {body_mb()} MB: answers {answers}"


def part_headers(server):
    """POSTS posts of 30 MB of part headers in one part, as many of BODY_MB,
    and 200 of 99 parts each with 7.9 KB of headers, which are taken."""
    posts = int(os.environ.get("POSTS", 15))
    line = b"X-Note: x\r\n"

    def multipart(parts, header_bytes):
        body = b"".join(b"--BOUNDARY\r\nContent-Disposition: form-data; name=\"note%d\"\r\n" % i
                        + line * (header_bytes // len(line)) + b"\r\nvalue\r\n" for i in range(parts))
        return body + b"--BOUNDARY--\r\n"

    headers = {"Content-Type": "multipart/form-data; boundary=BOUNDARY"}
    conn = server.connect()
    answers = {}
    for body, count in ((multipart(1, 30 * MB), posts), (multipart(1, body_mb() * MB - 1024), posts),
                        (multipart(99, 7900), 200)):
        for _ in range(count):
            status = post(conn, API + "?app=member&act=portrait&token=", body, headers)
            answers[status] = answers.get(status, 0) + 1
            if status is None:
                conn = server.connect()
    return (f"{posts} posts of 30 MB of part headers, {posts} of {body_mb()} MB, 200 of 99 parts of 7.9 KB:"
            f" answers {answers}")


def logins(server):
    count = int(os.environ.get("LOGINS", 200_000))
    conn = server.connect()
    form = "user_name=13800138000&password=e10adc3949ba59abbe56e057f20f883e&isfrom=5"
    for _ in range(count):
        conn.request("GET", API + "?app=member&act=dologin&" + form)
        conn.getresponse().read()
    return f"{count} logins"


def in_flight(server):
    body = b"comment=" + b"z" * (body_mb() * MB - 8)
    answers = {}
    lock = threading.Lock()

    def send():
        status = post(server.connect(), API + "?app=member&act=add_comment", body)
        with lock:
            answers[status] = answers.get(status, 0) + 1

    threads = [threading.Thread(target=send) for _ in range(40)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return f"40 posts of {body_mb()} MB at once: answers {answers}"


CASES = {
    "long-run": long_run,
    "send-verify": send_verify,
    "code-checks": code_checks,
    "part-headers": part_headers,
    "logins": logins,
    "in-flight": in_flight,
}


def main():
    binary = sys.argv[1]
    names = sys.argv[2:] or list(CASES)
    rows = []
    for name in names:
        server = Server(binary)
        try:
            start = server.rss()
            began = time.time()
            what = CASES[name](server)
            seconds = time.time() - began
            time.sleep(0.5)
            end, peak = server.rss(), server.peak()
        finally:
            server.stop()
        print(f"{name}: {what}; {seconds:.0f} s", flush=True)
        print(f"    start {start:.0f} MB, peak {peak:.0f} MB, end {end:.0f} MB: rise {peak - start:.0f} MB",
              flush=True)
        rows.append((name, start, peak, end))
    print(f"\n{'case':<14}{'start':>8}{'peak':>8}{'end':>8}{'rise':>8}  (MB; goal: rise <= 150)")
    for name, start, peak, end in rows:
        print(f"{name:<14}{start:>8.0f}{peak:>8.0f}{end:>8.0f}{peak - start:>8.0f}")


if __name__ == "__main__":
    main()
