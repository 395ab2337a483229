#!/usr/bin/env python3
"""The demo shop server's memory over a long run of requests on loopback.

Starts the server, sends REQUESTS small requests (a GET of the home page, a
POST of a 16 KB form, a miss) over one kept-alive connection, and LARGE
posts of 60 MB spread through the run; prints the server's resident memory
as it goes.

    python3 bench/shop_memory.py build/tools/shop-server/heyuefang-shop-server [REQUESTS] [LARGE]
"""
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    server = sys.argv[1]
    requests = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    large = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    port = free_port()
    state = tempfile.TemporaryDirectory()
    proc = subprocess.Popen([server, "--port", str(port), "--state", state.name], stdout=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.1)
        conn = http.client.HTTPConnection("127.0.0.1", port)
        form = b"user_name=13800138000&password=00000000000000000000000000000000&note=" + b"x" * 16384
        big = b"comment=" + b"y" * (60 * 1024 * 1024)
        headers = {"Content-Type": "application/x-www-form-urlencoded"}
        start = time.time()
        print(f"start: {rss_mb(proc.pid):.0f} MB")
        every = max(1, requests // large) if large else 0
        step = max(1, requests // 8)
        for i in range(1, requests + 1):
            kind = i % 3
            if kind == 0:
                conn.request("GET", "/plugins/appapi/index.php?app=home&act=index&city_id=440300")
            elif kind == 1:
                conn.request("POST", "/plugins/appapi/index.php?app=member&act=dologin", form, headers)
            else:
                conn.request("GET", f"/images/none-{i}.png")
            conn.getresponse().read()
            if every and i % every == 0:
                conn.request("POST", "/plugins/appapi/index.php?app=member&act=add_comment", big, headers)
                conn.getresponse().read()
            if i % step == 0:
                print(f"{i:>8} requests: {rss_mb(proc.pid):.0f} MB ({time.time() - start:.0f} s)", flush=True)
        print(f"end: {rss_mb(proc.pid):.0f} MB")
    finally:
        proc.terminate()
        proc.wait()
        state.cleanup()


if __name__ == "__main__":
    main()
