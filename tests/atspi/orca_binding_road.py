#!/usr/bin/python3
"""Binding an e-mail address with GNOME Orca listening, walked by keys: the
editor's 邮箱 row opens the binding, heard by its field; after 获取验证码
the focus is on the code field; the code the shop printed is typed and
提交 binds: "绑定成功" is heard, and the focus is back on the 邮箱 row,
which says the address.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
import personal_road as me  # noqa: E402
from orca_speech import expect, heard  # noqa: E402

ADDRESS = "he.yue@example.com"


def walk(desktop, log):
    app = me.open_me(desktop)
    me.focus(app, "个人资料")
    me.said(log, "Return", "请输入手机号码", "Return on 个人资料 (a guest)")
    me.log_in(app)
    me.focus(app, "个人资料")
    me.said(log, "Return", "我的资料", "Return on 个人资料")
    me.focus(app, "编辑")
    me.said(log, "Return", "头像", "Return on 编辑")

    me.said(log, ["Tab"] * 5, "邮箱 push", "Tab to 邮箱")
    lines = me.said(log, "Return", "邮箱号", "Return on 邮箱")
    expect(heard(lines, "邮箱号"), "the binding is not heard by its field: %r" % lines)
    me.type_text(ADDRESS)
    me.said(log, ["Tab", "Tab"], "获取验证码", "Tab to 获取验证码")
    lines = me.said(log, "Return", "验证码", "Return on 获取验证码", timeout=20)
    node = road.find(app, "验证码", ("text",))
    expect(node.getState().contains(road.pyatspi.STATE_FOCUSED),
           "the code field does not have the focus after 获取验证码")
    me.type_text(me.code_for(desktop, ADDRESS))

    lines = me.said(log, "Tab", "提交", "Tab to 提交")
    lines = me.said(log, "Return", "邮箱 " + ADDRESS.replace(".", r"\."), "Return on 提交", timeout=20)
    expect(heard(lines, "绑定成功"), "绑定成功 is not heard: %r" % lines)
    expect(lines.count("绑定成功") <= 1, "绑定成功 is heard more than once: %r" % lines)
    expect(heard(lines, "邮箱 " + ADDRESS), "the focus is not back on the 邮箱 row: %r" % lines)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
