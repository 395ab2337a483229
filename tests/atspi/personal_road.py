#!/usr/bin/python3
"""Steps the personal centre's Orca roads share: the app opened on 个人,
the login, keys sent to the focused control with what Orca says to them,
and the verification codes the shop prints on its console (the app's log).
Not a road of its own."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paying_road as road  # noqa: E402
from orca_speech import expect, focus_on, keys_said  # noqa: E402


def open_me(desktop):
    """The app on its 个人 tab."""
    app = road.launch(desktop)
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    road.press(app, "个人")
    road.find(app, "个人资料", ("push button",))
    time.sleep(0.5)
    return app


def log_in(app, user=road.DEMO_USER, password=road.DEMO_PASSWORD):
    road.type_into(app, "请输入手机号码", user)
    road.type_into(app, "请输入登录密码", password)
    road.press(app, "登录")
    expect(road.gone(app, "请输入登录密码"), "the login screen stayed")
    expect(road.gone(app, "登录成功", timeout=10), "the welcome tip stayed")


def focus(app, name, roles=("push button",), prefix=False):
    return focus_on(app, name, roles, prefix)


def said(log, keys, pattern, title, timeout=15):
    """Presses `keys` (one or more, in turn) at the focused control: what
    Orca says up to a line matching `pattern`."""
    return keys_said(log, keys, r"SPEECH OUTPUT: '[^\n]*" + pattern, title, timeout, gap=0.15)


def code_for(desktop, number, timeout=10):
    """The verification code the shop printed for `number`."""
    deadline = time.monotonic() + timeout
    pattern = re.compile(r"verification code for %s: (\d{6})" % re.escape(number))
    while time.monotonic() < deadline:
        desktop.log.flush()
        with open(desktop.log.name, encoding="utf-8", errors="replace") as f:
            codes = pattern.findall(f.read())
        if codes:
            return codes[-1]
        time.sleep(0.2)
    raise road.Failure("the shop printed no code for %s" % number)


def type_text(text):
    import subprocess
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, stdin=subprocess.DEVNULL)
    time.sleep(0.3)
