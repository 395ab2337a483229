#!/usr/bin/python3
"""客服电话 with GNOME Orca listening, walked by keys: the overlay says its
number as it comes, the review reads nothing it covers, and once Escape has
taken it away the review reads the me tab again.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
import personal_road as me  # noqa: E402
from orca_speech import expect, heard, review  # noqa: E402

NUMBER = "400-861-8618"


def walk(desktop, log):
    app = me.open_me(desktop)
    me.focus(app, "客服电话")
    # The alert with its number and the focus on 取消, in whichever order
    # a busy Orca says them.
    lines = me.said(log, "Return", NUMBER, "Return on 客服电话")
    expect(heard(lines, NUMBER), "the number is not heard on arrival: %r" % lines)

    where, whole = review(log, "客服电话 (the overlay)")
    under = [line for line in where + whole if any(words in line for words in ("个人资料", "设置", "我的评价", "关于我们"))]
    expect(not under, "heard under the overlay: %r" % under)
    expect(heard(whole, NUMBER), "the review does not read the number: %r" % whole)

    me.said(log, "Escape", "客服电话", "Escape")
    expect(road.gone(app, "拨打"), "the overlay stayed after Escape")
    where, whole = review(log, "个人 (after the overlay)")
    expect(heard(whole, "个人资料") or heard(whole, "客服电话"), "the me tab is not read again: %r" % whole)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
