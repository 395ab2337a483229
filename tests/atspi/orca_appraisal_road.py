#!/usr/bin/python3
"""The appraisal form with GNOME Orca listening, walked by keys: 去评价 on
a paid order, Return on 4星 heard with the mark it chose, the stars read
with their state in the review, a text typed, 提交评价 by Return; then
"评论成功" is heard and the focus lands on the order's row, heard as
appraised, not on the 去评价 button that is gone.

Exit status 0 when every step held. Run through run.sh."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import member_steps as steps  # noqa: E402
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

# The demo member's first paid order that awaits its appraisal.
ORDER = "订单 湘里人家 2016031363210903"


def walk(desktop, log):
    app = road.launch(desktop)
    steps.log_in(app)
    steps.order_list(app, ORDER)

    # The row, then Right to its 去评价, Return: the form.
    steps.focus_on(app, ORDER, ("push button",), prefix=True)
    said = steps.keys_said(log, ["Right"], r"SPEECH OUTPUT: '去评价")
    expect(heard(said, "去评价"), "Right on the row is heard as %r" % said)
    road.focus_window()
    road.key("Return")
    road.find(app, "4星", ("radio button",))
    time.sleep(0.5)

    steps.focus_on(app, "4星", ("radio button",))
    said = steps.keys_said(log, ["Return"], r"SPEECH OUTPUT: '[^']*已选4星")
    expect(heard(said, "已选4星"), "Return on 4星 is heard as %r" % said)
    where, whole = review(log, "评价 (4星 chosen)")
    expect(heard(where, "4星 radio button") and heard(where, "selected") and not heard(where, "not selected"),
           "where-am-I on 4星 says %r" % where)
    stars = " ".join(line for line in whole if "星" in line)
    expect("not selected 3星 selected 4星 not selected 5星" in stars,
           "the review does not say which star is chosen: %r" % stars)

    steps.focus_on(app, "评价内容", ("text", "paragraph", "entry"))
    subprocess.run(["xdotool", "type", "--delay", "30", "味道很好"], check=True, stdin=subprocess.DEVNULL)
    time.sleep(0.3)
    steps.focus_on(app, "提交评价", ("push button",))
    steps.keys_said(log, ["Return"], r"SPEECH OUTPUT: '" + ORDER + r"[^']*已评价", timeout=20)
    time.sleep(1.5)
    said = OrcaLog.spoken(log._text())
    print("  and after: " + " | ".join(said))
    tip = [i for i, line in enumerate(said) if "评论成功" in line]
    row = [i for i, line in enumerate(said) if line.startswith(ORDER) and "已评价" in line]
    expect(tip, "评论成功 is never heard: %r" % said)
    expect(row, "the appraised order's row is not heard: %r" % said)
    if tip and row:
        expect(tip[0] < row[0], "the row is heard before the tip: %r" % said)
        expect(not any("去评价" in line for line in said[tip[0]:]),
               "the gone 去评价 is heard after the tip: %r" % said)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
