#!/usr/bin/python3
"""A store page with GNOME Orca listening, walked by keys: the heart (a
guest is asked to log in first; the member's heart is then heard checked),
the call sheet, which says the store's number as it arrives and nothing of
the page under it, the introduction's album (pressed by keys, reviewed in
place of the description), and the store's appraisal list, whose rows are read with
their stars ("4星").

Exit status 0 when every step held. Run through run.sh."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

NUMBER = "0755-85766408"


def keyed(app, name, keys, pattern, roles=("push button", "check box"), settle=0.8):
    """Focuses `name`, presses `keys`: what Orca says until `pattern`."""
    button = road.find(app, name, roles)
    road.focus_window()
    road.do_action(button, "SetFocus")
    time.sleep(0.4)
    orca_log.mark()
    road.key(*keys)
    orca_log.wait_for(pattern)
    time.sleep(settle)
    said = OrcaLog.spoken(orca_log.wait_for(pattern))
    print("\n== %s on %s\n  %s" % ("+".join(keys), name, " | ".join(said)))
    return said


def walk(desktop, log):
    global orca_log
    orca_log = log
    app = road.launch(desktop)
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    road.press(app, road.STORE)
    road.find(app, "买单", ("push button",))
    time.sleep(1)

    # The heart: a guest is asked to log in; the member's tap is heard.
    keyed(app, "收藏", ["Return"], r"SPEECH OUTPUT: '[^']*请您先登录")
    road.press(app, "确定")
    road.type_into(app, "请输入手机号码", road.DEMO_USER)
    road.type_into(app, "请输入登录密码", road.DEMO_PASSWORD)
    road.press(app, "登录")
    expect(road.gone(app, "请输入登录密码"), "the login screen stayed")
    expect(road.gone(app, "登录成功", timeout=10), "the welcome tip stayed")
    said = keyed(app, "收藏", ["Return"], r"SPEECH OUTPUT: '[^']*(收藏成功|取消收藏|checked)", settle=1.5)
    expect(heard(said, "收藏成功") or heard(said, "checked"), "the heart is not heard: %r" % said)

    # The call sheet says its number as it arrives, and nothing under it.
    said = keyed(app, "电话", ["Return"], r"SPEECH OUTPUT: '[^']*%s" % NUMBER)
    expect(heard(said, NUMBER), "the call sheet arrives without its number: %r" % said)
    where, whole = review(log, "拨打电话")
    under = [line for line in where + whole if any(w in line for w in ("商家介绍", "优惠说明", "买单"))]
    expect(not under, "heard under the call sheet: %r" % under)
    expect(heard(whole, NUMBER), "the review of the call sheet misses its number: %r" % whole)
    log.mark()
    road.key("Escape")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '电话"))
    print("\n== Escape\n  " + " | ".join(said))

    # The introduction: 商户相册 pressed by keys, the review is of the album.
    keyed(app, "商家介绍", ["Return"], r"SPEECH OUTPUT: '商户介绍", settle=1.0)
    where, whole = review(log, "商户介绍")
    text = max(whole, key=len)
    log.mark()
    road.key("Tab")
    log.wait_for(r"SPEECH OUTPUT: '商户相册")
    log.mark()
    road.key("Return")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '[^']*push button", timeout=15))
    print("\n== Return on 商户相册\n  " + " | ".join(said))
    time.sleep(1)
    where, whole = review(log, "商户相册")
    expect(text not in whole, "the album's review still reads the introduction: %r" % whole)
    expect(len(whole) > 2, "the album is not read: %r" % whole)
    road.key("Escape")
    road.find(app, "查看全部", ("push button",))
    time.sleep(1)

    # The appraisal list: rows with their stars.
    keyed(app, "查看全部", ["Return"], r"SPEECH OUTPUT: '", settle=1.5)
    road.find(app, "评价", None, prefix=True, timeout=10)
    time.sleep(1)
    where, whole = review(log, "评价列表")
    stars = [line for line in whole if "星" in line]
    expect(stars, "no stars read in the appraisal list: %r" % whole)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
