#!/usr/bin/python3
"""A store page that could not load, with GNOME Orca listening: the shop is
paused (SIGSTOP) and a store opened by keys; once its load is given up,
"加载失败，请检查网络后重试" is heard as the focus lands on 点击重新加载, Tab
reaches nothing under the retry and the review reads nothing of the page
under it. The shop resumed, Return on the retry loads the store and the
focus goes to the page's first control, not to 客服.

Exit status 0 when every step held. Run through run.sh."""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

FAILED = "加载失败，请检查网络后重试"
RETRY = "点击重新加载"
UNDER = ("商家介绍", "查看全部", "到这去", "优惠说明")


def walk(desktop, log):
    app = road.launch(desktop)
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    store = road.find(app, road.STORE, ("push button",))
    time.sleep(1)

    os.kill(desktop.shop.pid, signal.SIGSTOP)
    try:
        road.focus_window()
        road.do_action(store, "SetFocus")
        time.sleep(0.4)
        log.mark()
        road.key("Return")
        # A GET is given up 30 s after it went out.
        said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '%s" % RETRY, timeout=45))
        print("\n== the load given up\n  " + " | ".join(said))
        at = max(i for i, line in enumerate(said) if line.startswith(RETRY))
        expect(any(FAILED in line for line in said[max(0, at - 3):at + 1]),
               "the retry is not heard with its line: %r" % said)
        where, whole = review(log, "加载失败")
        expect(heard(whole, FAILED), "the review misses the line: %r" % whole)
        under = [line for line in where + whole if any(w in line for w in UNDER)]
        expect(not under, "heard under the retry: %r" % under)
        said = []
        for _ in range(4):
            log.mark()
            road.key("Tab")
            time.sleep(0.6)
            said += OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT"))
        print("\n== Tab\n  " + " | ".join(said))
        under = [line for line in said if any(w in line for w in UNDER)]
        expect(not under, "Tab reached under the retry: %r" % under)
    finally:
        os.kill(desktop.shop.pid, signal.SIGCONT)

    retry = road.find(app, RETRY, ("push button",))
    road.focus_window()
    road.do_action(retry, "SetFocus")
    time.sleep(0.4)
    log.mark()
    road.key("Return")
    road.find(app, "商家介绍", ("push button",), timeout=20)
    time.sleep(2)
    said = OrcaLog.spoken(log._text())
    print("\n== Return on the retry, the shop back\n  " + " | ".join(said))
    focused = [n.name for n in road.shown_nodes(app) if n.getState().contains(road.pyatspi.STATE_FOCUSED)]
    print("  (focused: %r)" % focused)
    expect(focused and "客服" not in focused, "after the reload the focus is on %r" % focused)
    expect(said and not heard(said, "客服"), "after the reload Orca says %r" % said)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
