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

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import paying_road as road  # noqa: E402
from harness import Failure  # noqa: E402

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("  FAIL: " + message)


class OrcaLog:
    """Orca's debug log, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def _text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                return f.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        """What comes after now is what the next act makes Orca say."""
        try:
            self.offset = os.path.getsize(self.path)
        except FileNotFoundError:
            self.offset = 0

    def wait_for(self, pattern, timeout=15):
        """The log since the mark, once `pattern` is in it."""
        deadline = time.monotonic() + timeout
        while True:
            text = self._text()
            if re.search(pattern, text):
                return text
            if time.monotonic() >= deadline:
                raise Failure("Orca's log never showed %r" % pattern)
            time.sleep(0.1)

    @staticmethod
    def spoken(text):
        # "SPEECH OUTPUT: 'words'" and the voice after it, if any.
        return re.findall(r"SPEECH OUTPUT: '(.*?)' ?(?:\{.*\}|None)?$", text, re.MULTILINE)


def start_orca(desktop, log_path):
    prefs = os.path.join(desktop.home, "orca")
    os.makedirs(prefs, exist_ok=True)
    env = dict(os.environ)
    # Its own settings and data, none of the user's, and no settings daemon.
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(desktop.home, name.lower())
    env["GSETTINGS_BACKEND"] = "memory"
    here = os.path.dirname(os.path.abspath(__file__))
    desktop.orca = desktop._spawn(["/usr/bin/python3", "-B", os.path.join(here, "reader.py"),
                                   "--prefs", prefs, "--log", log_path], env=env)


def review(log, title):
    """Where-am-I, then the whole window: what Orca says of each, and the
    whole of it."""
    road.focus_window()
    log.mark()
    road.key("KP_Enter")
    where = OrcaLog.spoken(log.wait_for(r"Handler is Perform the \w+ Where Am I[^\n]*\n(.|\n)*?TOTAL PROCESSING"))
    # Two presses close together: the second asks for the whole window.
    log.mark()
    road.key("KP_Add")
    time.sleep(0.12)
    road.key("KP_Add")
    # Key releases are logged in between; the review's lines come after
    # its zones are clustered, and its handler's processing time after them.
    text = log.wait_for(r"Speak entire window using flat review(.|\n)*?Zones clustered into"
                        r"(.|\n)*?SPEECH OUTPUT(.|\n)*?TOTAL PROCESSING")
    text = text[text.index("Zones clustered into", text.index("Speak entire window")):]
    whole = OrcaLog.spoken(text[:text.index("TOTAL PROCESSING")])
    print("\n== %s" % title)
    print("  where am I: %s" % " | ".join(where))
    print("  whole window: %s" % " | ".join(whole))
    return where, whole


def heard(lines, words):
    return any(words in line for line in lines)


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--log", default=None)
    parser.add_argument("--orca-log", default=None)
    args = parser.parse_args()
    out = open(args.log, "wb") if args.log else open(os.devnull, "wb")
    desktop = harness.Desktop(args.build, out)
    orca_log = args.orca_log or os.path.join(desktop.home, "orca-debug.log")
    started = time.monotonic()
    try:
        os.environ.pop("DISPLAY", None)
        desktop.start_accessibility_bus()
        import pyatspi
        road.pyatspi = pyatspi
        desktop.start_shop()
        desktop.start_x()
        log = OrcaLog(orca_log)
        start_orca(desktop, orca_log)
        log.wait_for(r"ORCA: Startup complete", timeout=30)
        # Started once more by launch(), with its X server.
        desktop.stop_app_and_x = lambda: None
        desktop.start_x = lambda: None
        walk(desktop, log)
    except Failure as failure:
        failures.append(str(failure))
        print("FAIL: %s" % failure)
    finally:
        desktop.stop()
    print("\n(%.0f seconds)" % (time.monotonic() - started))
    if failures:
        print("%d step(s) failed; Orca's log: %s" % (len(failures), orca_log))
        return 1
    print("every step held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
