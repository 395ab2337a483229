#!/usr/bin/python3
"""Steps the member's Orca roads share: logging in from 个人, and the
member's order list (focus_on and keys_said of orca_speech, here too)."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paying_road as road  # noqa: E402
from orca_speech import expect, focus_on, heard, keys_said  # noqa: E402, F401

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


def order_list(app, row):
    """The member's order list, with `row` (a row name's beginning) shown:
    the login may leave 个人 on top, whose 全部订单 opens it again."""
    try:
        road.find(app, row, prefix=True, timeout=4)
    except road.Failure:
        road.press(app, "全部订单")
    road.find(app, row, prefix=True)
    time.sleep(0.5)
