#!/usr/bin/python3
"""系统消息 with GNOME Orca listening, walked by keys alone: the 个人 tab
chosen by Return and heard as selected, then in 系统消息 Down from the
first message row by row, each message heard as one element with its
time; End to the last loaded one, which brings the next page in, End again
to the very last; Home and Page_Down back through them.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import member_steps as steps  # noqa: E402
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

# The demo shop's system messages, newest first: the first page holds ten.
FIRST = "禾悦坊新版本上线：个人中心支持编辑资料、绑定手机和邮箱，欢迎体验。 2016-12-05 10:00"
SECOND = "12月12日全城狂欢，合作商家扫码买单最高立减20元，名额有限，先到先得。 2016-12-03 09:30"
TENTH = "东莞市即将开通，届时可在城市列表中选择东莞市浏览商家。 2016-11-15 09:20"
LAST = "欢迎加入禾悦坊！扫码买单享折扣，消费还能赚DOD。 2016-10-28 08:00"


def walk(desktop, log):
    app = road.launch(desktop)
    steps.log_in(app, log)
    road.press(app, "设置")
    road.press(app, "系统消息")
    steps.focus_on(app, FIRST, ("list item",))

    said = steps.keys_said(log, ["Down"], r"SPEECH OUTPUT: '12月12日")
    expect(heard(said, SECOND), "Down is heard as %r, not the second message whole" % said)

    # Down row by row to the first page's last message, each heard.
    said = steps.keys_said(log, ["Down"] * 8, r"SPEECH OUTPUT: '东莞市即将开通")
    for words in ("广州市天河区新增8家合作商家", "为保障账户安全", "温馨提示：订单提交后"):
        expect(heard(said, words), "Down never said %s: %r" % (words, said))
    expect(heard(said, TENTH), "the tenth message is not heard whole: %r" % said)

    # End: the last loaded message; the next page comes in, and End again
    # reaches the very last.
    road.focus_window()
    log.mark()
    road.key("End")
    # The next page, asked for after half a second, if the walk down had
    # not brought it in already.
    time.sleep(2.5)
    road.key("End")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '欢迎加入禾悦坊"))
    print("\n== End, End\n  " + " | ".join(said))
    expect(heard(said, LAST), "End is heard as %r, not the last message" % said)
    where, whole = review(log, "系统消息 at its end")
    expect(heard(where, "欢迎加入禾悦坊"), "where-am-I at the end says %r" % where)
    expect(heard(whole, "欢迎加入禾悦坊"), "the review at the end does not read the last message: %r" % whole)

    said = steps.keys_said(log, ["Home"], r"SPEECH OUTPUT: '禾悦坊新版本上线")
    expect(heard(said, FIRST), "Home is heard as %r" % said)
    said = steps.keys_said(log, ["Page_Down"], r"SPEECH OUTPUT: '[^']*20\d\d-\d\d-\d\d \d\d:\d\d")
    expect(said and not heard(said, FIRST), "Page_Down stayed on the first message: %r" % said)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
