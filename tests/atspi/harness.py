"""Starts the app as a desktop would for a screen reader and reads it over
AT-SPI: a private X server, the accessibility bus, the bundled shop server
and the app. Run inside dbus-run-session (see run.sh)."""

import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time


class Failure(Exception):
    pass


class Desktop:
    def __init__(self, build, log):
        self.build = os.path.abspath(build)
        self.log = log
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="heyuefang-atspi-")
        self.display = None
        self.api_base = None

    # -- start and stop -------------------------------------------------

    def _spawn(self, args, env=None, stdout=None):
        process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                                   stdout=stdout if stdout is not None else self.log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append(process)
        return process

    def start_x(self):
        # A display number no other X server holds, from a range of our own.
        numbers = list(range(140, 400))
        random.shuffle(numbers)
        for number in numbers[:20]:
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            # -noreset: by default the server resets when its last client
            # (the probe below) leaves, and refuses connections meanwhile.
            process = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                                        "-noreset"],
                                       stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and process.poll() is None:
                if os.path.exists("/tmp/.X11-unix/X%d" % number):
                    break
                time.sleep(0.1)
            # The socket may come before the server answers on it.
            probe = None
            while time.monotonic() < deadline and process.poll() is None:
                probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=":%d" % number),
                                       stdin=subprocess.DEVNULL, capture_output=True)
                if probe.returncode == 0:
                    break
                time.sleep(0.1)
            if process.poll() is None and probe is not None and probe.returncode == 0:
                self.processes.append(process)
                self.x_server = process
                self.display = ":%d" % number
                os.environ["DISPLAY"] = self.display
                return
            if process.poll() is None:
                process.kill()
            process.wait()
        raise Failure("no X server would start")

    def start_accessibility_bus(self):
        # The launcher puts the bus's socket in the runtime folder, one per
        # user unless given: a road run beside this one would take it over.
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # The launcher owns org.a11y.Bus on the session bus once it is ready.
        for _ in range(100):
            out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                  "string:org.a11y.Bus"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
            if "boolean true" in out.stdout:
                return
            time.sleep(0.1)
        raise Failure("the accessibility bus did not start")

    def start_shop(self):
        server = os.path.join(self.build, "tools", "shop-server", "heyuefang-shop-server")
        # A shop of its own, fresh from the demo data, whatever else runs.
        process = self._spawn([server, "--port", "0", "--state", os.path.join(self.home, "shop")],
                              stdout=subprocess.PIPE)
        # Kept for roads that pause the shop (SIGSTOP) and resume it.
        self.shop = process
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            line = process.stdout.readline().decode(errors="replace")
            if not line:
                break
            self.log.write(line.encode())
            match = re.search(r"shop server on (http://\S+)", line)
            if match:
                self.api_base = match.group(1)
                break
        if not self.api_base:
            raise Failure("the shop server did not start")
        # Its console goes on to the log, so that it never blocks on a full pipe.
        threading.Thread(target=self._drain, args=(process.stdout,), daemon=True).start()

    def _drain(self, pipe):
        for line in iter(pipe.readline, b""):
            self.log.write(line)

    def start_app(self):
        env = dict(os.environ)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "HEYUEFANG_TRACE": "0",
        })
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.app = self._spawn([os.path.join(self.build, "heyuefang"), "--api-base", self.api_base,
                                "--home", self.home], env=env)

    def stop_app_and_x(self):
        """Stops the app and its X server, to start both again."""
        for process in (getattr(self, "app", None), getattr(self, "x_server", None)):
            if process is not None:
                self._end(process)
                self.processes.remove(process)
        self.app = self.x_server = None

    def _end(self, process):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()
        shutil.rmtree(self.home, ignore_errors=True)
