#!/usr/bin/python3
"""The road to a paid order with GNOME Orca listening, as its user walks it:
the must-log-in alert, the login, the bill, the confirmation, the payment
screen with its sheet, and the success page. On each paying screen Orca's
where-am-I (KP_Enter) and "speak entire window" (flat review, KP_Add
twice) are pressed, and what Orca says is read back from its debug log
("SPEECH OUTPUT" lines; it has no synthesiser). Unlike paying_road.py,
which asks the tree afresh, this hears what a reader that holds what it was
told says.

Exit status 0 when every step held. Run through run.sh."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402


def walk(desktop, log):
    app = road.launch(desktop)
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    road.press(app, road.STORE)
    road.find(app, "买单", ("push button",))
    time.sleep(1)

    # A guest's 买单: the must-log-in alert; its 确定 opens the login.
    road.press(app, "买单")
    road.find(app, "确定", ("push button",))
    road.press(app, "确定")
    road.type_into(app, "请输入手机号码", road.DEMO_USER)
    road.type_into(app, "请输入登录密码", road.DEMO_PASSWORD)
    road.press(app, "登录")
    expect(road.gone(app, "请输入登录密码"), "the login screen stayed")
    # The welcome tip goes; then the store is read whole again.
    expect(road.gone(app, "登录成功", timeout=10), "the welcome tip stayed")
    where, whole = review(log, "商家详情 (after the alert and the login)")
    expect(heard(whole, "商家介绍") and heard(whole, "粤香茶餐厅 8.5折"),
           "the store is not read whole after the alert: %r" % whole)

    # Return on 买单: the bill, heard by its field as after Tab.
    button = road.find(app, "买单", ("push button",))
    road.focus_window()
    road.do_action(button, "SetFocus")
    time.sleep(0.3)
    log.mark()
    road.key("Return")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '消费总额"))
    print("\n== Return on 买单\n  " + " | ".join(said))
    expect(heard(said, "消费总额 text"), "Return on 买单 is heard as %r" % said)
    subprocess.run(["xdotool", "type", "--delay", "30", "100"], check=True, stdin=subprocess.DEVNULL)
    time.sleep(0.5)
    log.mark()
    road.key("Tab")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '输入不参与优惠金额"))
    print("\n== Tab on the bill\n  " + " | ".join(said))
    expect(heard(said, "check box"), "Tab on the bill is heard as %r" % said)
    where, whole = review(log, "买单")
    expect(heard(whole, "实付金额 85.00"), "实付金额 85.00 is not read on the bill: %r" % whole)

    # Return on 确认买单: the confirmation, heard by its coupon field.
    button = road.find(app, "确认买单", ("push button",))
    road.focus_window()
    road.do_action(button, "SetFocus")
    time.sleep(0.3)
    log.mark()
    road.key("Return")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '[^']*text\.'"))
    print("\n== Return on 确认买单\n  " + " | ".join(said))
    road.find(app, "提交订单")
    where, whole = review(log, "确认订单")
    expect(heard(whole, "实付金额 85.00"), "实付金额 85.00 is not read on the confirmation: %r" % whole)

    road.press(app, "提交订单")
    road.find(app, "确认支付")
    time.sleep(1)
    where, whole = review(log, "订单支付")
    expect(heard(whole, "支付金额 85.00"), "支付金额 85.00 is not read on the payment screen: %r" % whole)

    road.press(app, "银行卡支付")
    road.press(app, "确认支付")
    road.find(app, "确认支付", ("push button",), last=True)
    time.sleep(0.5)
    where, whole = review(log, "支付单 (the sheet)")
    under = [line for line in where + whole
             if any(words in line for words in ("支付金额", "实付金额", "商家名称", "订单编号", "微信支付", "请在"))]
    expect(not under, "heard under the sheet: %r" % under)
    road.press(app, "确认支付", last=True)

    road.find(app, "查看订单")
    time.sleep(0.5)
    where, whole = review(log, "支付成功 (after the sheet)")
    expect(heard(whole, "实付金额 85.00"), "实付金额 85.00 is not read on the success page: %r" % whole)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
