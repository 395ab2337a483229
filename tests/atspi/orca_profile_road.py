#!/usr/bin/python3
"""The profile with GNOME Orca listening, walked by keys: 个人资料 opens the
login (heard by its field), then 我的资料 (heard by its title, its values in
the review); 编辑 opens the editor, whose rows say their values; the birthday
wheels and the province wheel are turned by key, each row heard as it comes;
提交 saves, and the values are read back from the reloaded profile.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
import personal_road as me  # noqa: E402
from orca_speech import expect, heard, review  # noqa: E402


def walk(desktop, log):
    app = me.open_me(desktop)

    # A guest's 个人资料: the login, heard by its first field.
    me.focus(app, "个人资料")
    lines = me.said(log, "Return", "请输入手机号码", "Return on 个人资料 (a guest)")
    expect(heard(lines, "请输入手机号码"), "the login is not heard: %r" % lines)
    me.log_in(app)

    # 我的资料: its title takes the focus; the review reads its values.
    me.focus(app, "个人资料")
    lines = me.said(log, "Return", "我的资料", "Return on 个人资料")
    expect(heard(lines, "我的资料"), "我的资料 is not heard on arrival: %r" % lines)
    where, whole = review(log, "我的资料")
    expect(heard(where, "我的资料"), "where-am-I does not say 我的资料: %r" % where)
    expect(heard(whole, "禾小悦") and heard(whole, "1991-06-18"), "the review does not read 我的资料: %r" % whole)

    # The editor: each row says its value.
    me.focus(app, "编辑")
    me.said(log, "Return", "头像", "Return on 编辑")
    for value in ("用户名 禾小悦", "性别 女", "生日 1991-06-18"):
        lines = me.said(log, "Tab", value, "Tab to " + value)
        expect(heard(lines, value), "the row does not say its value: %r" % lines)

    # The birthday: the sheet's 完成, then the year wheel turned by key.
    me.said(log, "Return", "完成", "Return on 生日")
    lines = me.said(log, "Tab", "1991年", "Tab to the year wheel")
    expect(heard(lines, "年") and heard(lines, "1991年"), "the year wheel is heard as %r" % lines)
    lines = me.said(log, "Down", "1992年", "Down on the year wheel")
    expect(heard(lines, "1992年"), "Down is heard as %r" % lines)
    lines = me.said(log, "Next", "1997年", "Page_Down on the year wheel")
    lines = me.said(log, "Prior", "1992年", "Page_Up on the year wheel")
    expect(heard(lines, "1992年"), "Page_Up is heard as %r" % lines)
    # The day wheel: End is June's last day.
    me.said(log, ["Tab", "Tab"], "18日", "Tab to the day wheel")
    lines = me.said(log, "End", "30日", "End on the day wheel")
    expect(heard(lines, "30日"), "End is heard as %r" % lines)
    # Back to 完成, which takes the date; the row says it.
    lines = me.said(log, ["shift+Tab", "shift+Tab", "shift+Tab"], "完成", "Shift+Tab to 完成")
    lines = me.said(log, "Return", "1992-06-30", "Return on 完成")
    expect(heard(lines, "生日 1992-06-30"), "the birthday row does not say the new date: %r" % lines)

    # The province: its wheel turned by key, the choice heard on its button.
    me.said(log, ["Tab", "Tab", "Tab", "Tab"], "省份 广东省", "Tab to 省份")
    me.said(log, "Return", "确定", "Return on 省份")
    lines = me.said(log, "Tab", "广东省", "Tab to the province wheel")
    expect(heard(lines, "广东省"), "the province wheel is heard as %r" % lines)
    lines = me.said(log, "Down", "广西壮族自治区", "Down on the province wheel")
    expect(heard(lines, "广西壮族自治区"), "Down is heard as %r" % lines)
    me.said(log, "shift+Tab", "确定", "Shift+Tab to 确定")
    lines = me.said(log, "Return", "省份 广西壮族自治区", "Return on 确定")
    # The city and the district: the first of each.
    me.said(log, "Tab", "城市", "Tab to 城市")
    me.said(log, "Return", "确定", "Return on 城市")
    lines = me.said(log, "Return", "城市 [^ ']", "Return on 确定 (the first city)")
    me.said(log, "Tab", "区域", "Tab to 区域")
    me.said(log, "Return", "确定", "Return on 区域")
    lines = me.said(log, "Return", "区域 [^ ']", "Return on 确定 (the first district)")

    # 提交: the profile is saved and the me tab comes back.
    me.said(log, ["Tab", "Tab", "Tab"], "提交", "Tab to 提交")
    road.key("Return")
    expect(road.gone(app, "编辑资料", timeout=15), "the editor stayed after 提交")
    road.find(app, "个人资料", ("push button",))

    # Read back from the shop: 我的资料 of the reloaded profile.
    me.focus(app, "个人资料")
    me.said(log, "Return", "我的资料", "Return on 个人资料 after saving")
    road.find(app, "1992-06-30", ("label",))
    where, whole = review(log, "我的资料 (saved)")
    expect(heard(whole, "1992-06-30"), "the saved birthday is not read back: %r" % whole)
    expect(heard(whole, "广西壮族自治区"), "the saved province is not read back: %r" % whole)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
