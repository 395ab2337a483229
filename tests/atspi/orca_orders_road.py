#!/usr/bin/python3
"""The order list with GNOME Orca listening, walked by keys: each order
heard as one element with its state and amount, Down to the next, Return
into an open order's detail, 取消订单 and the alert's 确定 by keys; then
"订单已取消" is heard, and the focus lands on the row now in the order's
place, heard with its new state (not another order out of nowhere).

Exit status 0 when every step held. Run through run.sh."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import member_steps as steps  # noqa: E402
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

FIRST = "订单 粤香茶餐厅 2016031163070901"
SECOND = "订单 潮汕牛肉火锅 2016031263140902"


def walk(desktop, log):
    app = road.launch(desktop)
    steps.log_in(app)
    steps.order_list(app, FIRST)

    log.mark()
    steps.focus_on(app, FIRST, ("push button",), prefix=True)
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '订单 粤香茶餐厅"))
    print("\n== the first order\n  " + " | ".join(said))
    expect(heard(said, FIRST + " 待付款 98.80元"), "the first order is heard as %r" % said)

    said = steps.keys_said(log, ["Down"], r"SPEECH OUTPUT: '订单 潮汕牛肉火锅")
    expect(heard(said, SECOND + " 待付款 196.00元"), "Down is heard as %r" % said)
    where, whole = review(log, "买单记录")
    expect(heard(where, SECOND + " 待付款 196.00元"), "where-am-I on the second order says %r" % where)

    # Back up and into the first order's detail.
    steps.keys_said(log, ["Up"], r"SPEECH OUTPUT: '订单 粤香茶餐厅")
    road.focus_window()
    road.key("Return")
    road.find(app, "取消订单", ("push button",))
    steps.focus_on(app, "取消订单", ("push button",))
    said = steps.keys_said(log, ["Return"], r"SPEECH OUTPUT: '[^']*确定要取消这个订单吗")
    steps.focus_on(app, "确定", ("push button",))
    steps.keys_said(log, ["Return"], r"SPEECH OUTPUT: '订单 粤香茶餐厅[^']*已取消", timeout=20)
    # Whatever comes after, once the list has settled.
    time.sleep(1.5)
    said = OrcaLog.spoken(log._text())
    print("  and after: " + " | ".join(said))
    tip = [i for i, line in enumerate(said) if "订单已取消" in line]
    row = [i for i, line in enumerate(said) if re.search(FIRST + r" 已取消 98\.80元", line)]
    expect(tip, "订单已取消 is never heard: %r" % said)
    expect(row, "the cancelled order's row is not heard with its state: %r" % said)
    if tip and row:
        expect(tip[0] < row[0], "the row is heard before the tip: %r" % said)
        others = [line for line in said[tip[0]:] if line.startswith("订单 ") and not line.startswith(FIRST)]
        expect(not others, "another order is heard after the cancel: %r" % others)
    where, whole = review(log, "买单记录 after the cancel")
    expect(heard(where, FIRST + " 已取消"), "where-am-I after the cancel says %r" % where)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
