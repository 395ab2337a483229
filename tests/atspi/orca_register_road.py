#!/usr/bin/python3
"""Registration with GNOME Orca listening, walked by keys to the code step:
the login's 注册 opens the form, heard by its first field; the agreement
page is reviewed where Page_Down, Home and End leave it; the eleventh
digit sends a code and the focus stays on the number; Tab goes on to the
code field; the agreement is one control, the switch, with no tick box
beside it; the code the shop printed registers the number.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
import personal_road as me  # noqa: E402
from orca_speech import expect, heard, review  # noqa: E402

NUMBER = "13512345678"


def walk(desktop, log):
    app = me.open_me(desktop)
    me.focus(app, "个人资料")
    me.said(log, "Return", "请输入手机号码", "Return on 个人资料 (a guest)")
    me.focus(app, "注册")
    lines = me.said(log, "Return", "请输入手机号码", "Return on 注册")
    expect(heard(lines, "请输入手机号码"), "the form is not heard by its first field: %r" % lines)

    # The agreement, a long text: read where Page_Down and End leave it.
    me.focus(app, "用户注册协议")
    lines = me.said(log, "Return", "用户注册协议 label", "Return on 用户注册协议")
    road.find(app, "用户注册协议", ("label",))
    lines = me.said(log, "Next", ".", "Page_Down on the agreement")
    where, whole = review(log, "用户注册协议 (a page down)")
    expect(not heard(whole, "欢迎您注册成为禾悦坊用户"), "the review reads the top after Page_Down: %r" % whole)
    me.said(log, "Home", ".", "Home on the agreement")
    where, whole = review(log, "用户注册协议 (at its top)")
    expect(heard(whole, "欢迎您注册成为禾悦坊用户"), "the review does not read the top after Home: %r" % whole)
    me.said(log, "End", ".", "End on the agreement")
    where, whole = review(log, "用户注册协议 (at its end)")
    expect(heard(whole, "2016年3月1日"), "the review does not read the end after End: %r" % whole)
    expect(not heard(whole, "欢迎您注册成为禾悦坊用户"), "the review reads the top after End: %r" % whole)
    me.said(log, "Escape", "用户注册协议", "Escape")
    me.focus(app, "请输入手机号码", ("text",))

    # The eleventh digit sends the code; the number keeps the focus.
    me.type_text(NUMBER)
    code = me.code_for(desktop, NUMBER)
    road.find(app, "请输入手机号码", ("text",))
    lines = me.said(log, "Tab", "请输入验证码", "Tab after the number")
    expect(heard(lines, "请输入验证码"), "Tab does not go on to the code field: %r" % lines)
    me.type_text(code)
    me.said(log, "Tab", "请设置登录密码", "Tab to the password")
    me.type_text("abc123")

    # The agreement: the switch alone, said checked; no tick box.
    where, whole = review(log, "注册")
    expect(not heard(whole, "勾选"), "the tick box is read: %r" % whole)
    expect(heard(whole, "同意用户注册协议"), "the switch is not read: %r" % whole)

    me.focus(app, "注册", ("push button",))
    lines = me.said(log, "Return", "注册成功", "Return on 注册", timeout=20)
    expect(heard(lines, "注册成功"), "注册成功 is not heard: %r" % lines)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
