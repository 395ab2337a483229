#!/usr/bin/python3
"""What GNOME Orca says of the app, read from its debug log: Orca in the
road's private session with its own settings, no synthesiser and a debug
log, where each utterance stands as a "SPEECH OUTPUT" line. A road module
walks the app with `road` (paying_road's helpers) and checks what Orca said
with `expect`; `run(walk)` starts the desktop, the shop and Orca around it.
(Not named orca.py: reader.py, beside it, imports Orca's own package.)"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import paying_road as road  # noqa: E402
from harness import Failure  # noqa: E402

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("  FAIL: " + message)


class OrcaLog:
    """Orca's debug log, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def _text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                return f.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        """What comes after now is what the next act makes Orca say."""
        try:
            self.offset = os.path.getsize(self.path)
        except FileNotFoundError:
            self.offset = 0

    def wait_for(self, pattern, timeout=15):
        """The log since the mark, once `pattern` is in it."""
        deadline = time.monotonic() + timeout
        while True:
            text = self._text()
            if re.search(pattern, text):
                return text
            if time.monotonic() >= deadline:
                raise Failure("Orca's log never showed %r" % pattern)
            time.sleep(0.1)

    @staticmethod
    def spoken(text):
        # "SPEECH OUTPUT: 'words'" and the voice after it, if any.
        return re.findall(r"SPEECH OUTPUT: '(.*?)' ?(?:\{.*\}|None)?$", text, re.MULTILINE)


def start_orca(desktop, log_path):
    prefs = os.path.join(desktop.home, "orca")
    os.makedirs(prefs, exist_ok=True)
    env = dict(os.environ)
    # Its own settings and data, none of the user's, and no settings daemon.
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(desktop.home, name.lower())
    env["GSETTINGS_BACKEND"] = "memory"
    here = os.path.dirname(os.path.abspath(__file__))
    desktop.orca = desktop._spawn(["/usr/bin/python3", "-B", os.path.join(here, "reader.py"),
                                   "--prefs", prefs, "--log", log_path], env=env)


def review(log, title):
    """Where-am-I, then the whole window: what Orca says of each, and the
    whole of it."""
    road.focus_window()
    log.mark()
    road.key("KP_Enter")
    where = OrcaLog.spoken(log.wait_for(r"Handler is Perform the \w+ Where Am I[^\n]*\n(.|\n)*?TOTAL PROCESSING"))
    # Two presses close together: the second asks for the whole window.
    log.mark()
    road.key("KP_Add")
    time.sleep(0.12)
    road.key("KP_Add")
    # Key releases are logged in between; the review's lines come after
    # its zones are clustered, and its handler's processing time after them.
    text = log.wait_for(r"Speak entire window using flat review(.|\n)*?Zones clustered into"
                        r"(.|\n)*?SPEECH OUTPUT(.|\n)*?TOTAL PROCESSING")
    text = text[text.index("Zones clustered into", text.index("Speak entire window")):]
    whole = OrcaLog.spoken(text[:text.index("TOTAL PROCESSING")])
    print("\n== %s" % title)
    print("  where am I: %s" % " | ".join(where))
    print("  whole window: %s" % " | ".join(whole))
    return where, whole


def focus_on(app, name, roles=None, prefix=False):
    """Gives the node the focus over AT-SPI, as a reader's user moving to
    it by keys would."""
    node = road.find(app, name, roles, prefix=prefix)
    road.focus_window()
    road.do_action(node, "SetFocus")
    time.sleep(0.4)
    return node


def keys_said(log, keys, until, title=None, timeout=15, gap=0.25):
    """Presses `keys` (one or more) in turn at the focused control: what
    Orca said, once `until` (a pattern) is in its log."""
    keys = list(keys) if isinstance(keys, (list, tuple)) else [keys]
    road.focus_window()
    log.mark()
    for key in keys:
        road.key(key)
        time.sleep(gap)
    said = OrcaLog.spoken(log.wait_for(until, timeout=timeout))
    print("\n== %s\n  %s" % (title or " ".join(keys), " | ".join(said)))
    return said


def heard(lines, words):
    return any(words in line for line in lines)


def run(walk):
    """Runs `walk(desktop, log)` with Orca listening; the exit status."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--log", default=None)
    parser.add_argument("--orca-log", default=None)
    args = parser.parse_args()
    out = open(args.log, "wb") if args.log else open(os.devnull, "wb")
    desktop = harness.Desktop(args.build, out)
    orca_log = args.orca_log or os.path.join(desktop.home, "orca-debug.log")
    started = time.monotonic()
    try:
        os.environ.pop("DISPLAY", None)
        desktop.start_accessibility_bus()
        import pyatspi
        road.pyatspi = pyatspi
        desktop.start_shop()
        desktop.start_x()
        log = OrcaLog(orca_log)
        start_orca(desktop, orca_log)
        log.wait_for(r"ORCA: Startup complete", timeout=30)
        # Started once more by launch(), with its X server.
        desktop.stop_app_and_x = lambda: None
        desktop.start_x = lambda: None
        walk(desktop, log)
    except Failure as failure:
        failures.append(str(failure))
        print("FAIL: %s" % failure)
    finally:
        desktop.stop()
    print("\n(%.0f seconds)" % (time.monotonic() - started))
    if failures:
        print("%d step(s) failed; Orca's log: %s" % (len(failures), orca_log))
        return 1
    print("every step held")
    return 0

