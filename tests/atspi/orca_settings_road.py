#!/usr/bin/python3
"""Settings with GNOME Orca listening, walked by keys: the rows say their
values (清除缓存 with its size, 当前版本 with the version); clearing the
cache through its alert says the new size on the row; 系统消息 opens with
the focus on something named; 关于我们 is heard as it opens.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
import personal_road as me  # noqa: E402
from orca_speech import expect, heard  # noqa: E402


def walk(desktop, log):
    app = me.open_me(desktop)
    me.focus(app, "设置")
    me.said(log, "Return", "请输入手机号码", "Return on 设置 (a guest)")
    me.log_in(app)

    # The settings: its first row takes the focus; each row says its value.
    me.focus(app, "设置")
    lines = me.said(log, "Return", "系统消息", "Return on 设置")
    expect(heard(lines, "系统消息"), "the settings are not heard on arrival: %r" % lines)
    lines = me.said(log, "Tab", r"清除缓存 [0-9.]+M", "Tab to 清除缓存")
    lines = me.said(log, "Tab", "当前版本 V", "Tab to 当前版本")
    expect(any("当前版本 V0.1" in line for line in lines), "当前版本 says no version: %r" % lines)

    # Clearing: the alert, 好的, and the row with the size after it.
    me.said(log, "shift+Tab", "清除缓存", "Shift+Tab to 清除缓存")
    lines = me.said(log, "Return", "取消", "Return on 清除缓存")
    expect(heard(lines, "你确定要清除缓存吗"), "the alert's question is not heard: %r" % lines)
    me.said(log, "Tab", "好的", "Tab to 好的")
    # What is left (pictures shown meanwhile, say) is read again: the row
    # says its size once the alert goes.
    lines = me.said(log, "Return", r"清除缓存 [0-9.]+M", "Return on 好的")
    expect(heard(lines, "清除缓存 "), "the size after clearing is not heard: %r" % lines)

    # 系统消息: something named takes the focus.
    me.said(log, "shift+Tab", "系统消息", "Shift+Tab to 系统消息")
    lines = me.said(log, "Return", "系统消息", "Return on 系统消息")
    expect(heard(lines, "系统消息"), "系统消息 is not heard on arrival: %r" % lines)
    # Back twice to 个人; 关于我们 is heard as it opens.
    me.said(log, "Escape", "系统消息", "Escape to the settings")
    me.said(log, "Escape", "设置", "Escape to 个人")
    me.focus(app, "关于我们")
    lines = me.said(log, "Return", "关于禾悦坊", "Return on 关于我们")
    expect(heard(lines, "关于禾悦坊"), "关于我们 is not heard on arrival: %r" % lines)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
