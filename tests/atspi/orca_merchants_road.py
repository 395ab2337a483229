#!/usr/bin/python3
"""The merchants tab's drop-downs (分类, 全城, 排序) as GNOME Orca says them,
walked by keys: Return on a title opens its panel (the focus on a row of
its list, heard), Orca's review then reads the menu and none of the store
rows under it, and Shift+Tab back to the title hears it expanded; Escape
closes it (the title heard collapsed, the focus back on it) and the review
reads the stores again, not the closed menu. A sort order is picked with Down and Return.

Exit status 0 when every step held. Run through run.sh."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

# A store of the list, and a row of each panel's first list.
STORES = (road.STORE,)
ROWS = {"分类": "全部", "全城": "全城", "排序": "评分最高"}


def said_after(log, keys, pattern, settle=1.0):
    """What Orca says after `keys`, once `pattern` is said (and `settle`
    seconds more)."""
    log.mark()
    road.key(*keys)
    log.wait_for(pattern)
    time.sleep(settle)
    return OrcaLog.spoken(log.wait_for(pattern))


def walk(desktop, log):
    app = road.launch(desktop)
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    road.press(app, "商家")
    road.find(app, road.STORE, ("push button",))
    time.sleep(1)

    for title, row in ROWS.items():
        button = road.find(app, title, ("push button",))
        road.focus_window()
        road.do_action(button, "SetFocus")
        time.sleep(0.4)

        said = said_after(log, ["Return"], r"SPEECH OUTPUT: '%s" % row)
        print("\n== Return on %s\n  %s" % (title, " | ".join(said)))
        expect(heard(said, row + " push button"), "opening %s does not say its row %s: %r" % (title, row, said))
        where, whole = review(log, "%s open" % title)
        under = [line for line in whole if any(store in line for store in STORES)]
        expect(not under, "store rows heard under the %s menu: %r" % (title, under))
        expect(heard(whole, row), "the open %s menu is not read: %r" % (title, whole))

        # Back on the title while the menu is open: heard expanded.
        said = said_after(log, ["shift+Tab"] * (3 - list(ROWS).index(title)), r"SPEECH OUTPUT: '%s" % title)
        expect(heard(said, title + " expanded"), "the open %s is not heard expanded: %r" % (title, said))
        said = said_after(log, ["Escape"], r"SPEECH OUTPUT: '[^']*%s" % title)
        print("\n== Escape\n  %s" % " | ".join(said))
        expect(heard(said, "collapsed"), "closing %s is not heard as collapsed: %r" % (title, said))
        time.sleep(0.5)
        where, whole = review(log, "%s closed" % title)
        expect(heard(whole, road.STORE), "the stores are not read after %s closed: %r" % (title, whole))
        # The list's pull-down header lies above its top, under the bar.
        expect(not heard(whole, "下拉刷新"), "the hidden pull-down header is read: %r" % whole)
        left = [line for line in whole if line.startswith(row) and title != row]
        expect(not left, "the closed %s menu is still read: %r" % (title, left))

    # A sort order picked by keys: the title takes its name, the focus comes back to it.
    button = road.find(app, "排序", ("push button",))
    road.focus_window()
    road.do_action(button, "SetFocus")
    time.sleep(0.4)
    said_after(log, ["Return"], r"SPEECH OUTPUT: '评分最高")
    said = said_after(log, ["Down"], r"SPEECH OUTPUT: '离我最近")
    said = said_after(log, ["Return"], r"SPEECH OUTPUT: '离我最近[^']*(button|collapsed)")
    print("\n== Return on 离我最近\n  %s" % " | ".join(said))
    expect(heard(said, "collapsed"), "the pick is not heard with the title collapsed: %r" % said)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
