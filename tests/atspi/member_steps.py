#!/usr/bin/python3
"""Steps the member's Orca roads share: logging in from 个人, keys sent
while Orca's log is marked, and reading what Orca said of them."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard  # noqa: E402

TAB = ("page tab",)


def log_in(app, log=None):
    """From the guide to 个人 as the demo member: 全部订单 opens the login
    for a guest. Ends on whatever the login leaves on top. With Orca's
    log, the tab is chosen by Return and the switch must be heard."""
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    if log is None:
        road.press(app, "个人", TAB)
    else:
        road.find(app, "首页", TAB)
        time.sleep(0.5)
        focus_on(app, "个人", TAB)
        said = keys_said(log, ["Return"], r"SPEECH OUTPUT: '[^']*已选中")
        expect(heard(said, "已选中"), "Return on 个人 is heard as %r" % said)
        road.find(app, "全部订单")
    road.press(app, "全部订单")
    road.type_into(app, "请输入手机号码", road.DEMO_USER)
    road.type_into(app, "请输入登录密码", road.DEMO_PASSWORD)
    road.press(app, "登录")
    expect(road.gone(app, "请输入登录密码"), "the login screen stayed")
    road.gone(app, "登录成功", timeout=10)


def focus_on(app, name, roles=None, prefix=False):
    """Gives the node the focus as a reader's user would have by keys."""
    node = road.find(app, name, roles, prefix=prefix)
    road.focus_window()
    road.do_action(node, "SetFocus")
    time.sleep(0.4)
    return node


def keys_said(log, keys, until, timeout=15):
    """Presses `keys` one after another and returns what Orca said, once
    `until` (a pattern) is in its log."""
    road.focus_window()
    log.mark()
    for k in keys:
        road.key(k)
        time.sleep(0.25)
    said = OrcaLog.spoken(log.wait_for(until, timeout=timeout))
    print("\n== %s\n  %s" % (" ".join(keys), " | ".join(said)))
    return said
