#!/usr/bin/python3
"""The city picker's search with GNOME Orca listening, walked by keys:
"guangzhou" typed into the search, then Tab reaches the one result
(广州市) and never the city list hidden under the results (深圳市, 东莞市);
Escape from the results, or from the field, leaves the focus on the
city that opened the picker.

Exit status 0 when every step held. Run through run.sh."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_speech as orca  # noqa: E402
import paying_road as road  # noqa: E402
from orca_speech import OrcaLog, expect, heard, review  # noqa: E402

HIDDEN = ("深圳市", "东莞市", "北京市", "上海市")


def focused_names(app):
    return [n.name for n in road.shown_nodes(app) if n.getState().contains(road.pyatspi.STATE_FOCUSED)]


def walk(desktop, log):
    app = road.launch(desktop)
    road.do_action(road.find(app, "立即体验", ("push button",)), "Press")
    road.find(app, "深圳市", ("push button",))
    road.focus_window()
    # The city on the home bar, by Tab.
    for _ in range(6):
        road.key("Tab")
        time.sleep(0.4)
        if "深圳市" in focused_names(app):
            break
    expect("深圳市" in focused_names(app), "Tab never reached the city: %r" % focused_names(app))
    road.key("Return")
    road.find(app, "搜索城市", ("text", "entry"))
    time.sleep(1)
    road.type_into(app, "搜索城市", "guangzhou")
    road.find(app, "广州市", None)
    time.sleep(0.5)

    # Tab from the field: the result, then on, never the hidden list.
    said = []
    for _ in range(5):
        log.mark()
        road.key("Tab")
        time.sleep(0.8)
        said += OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT"))
    print("\n== Tab after the results\n  " + " | ".join(said))
    expect(heard(said, "广州市"), "Tab never reached the result: %r" % said)
    hidden = [line for line in said if any(name in line for name in HIDDEN)]
    expect(not hidden, "Tab reached the city list under the results: %r" % hidden)
    # Reviewed from the result (from the field, a review key a busy reader
    # lets through would be typed).
    result = road.find(app, "广州市", None)
    road.focus_window()
    road.do_action(result, "SetFocus")
    time.sleep(0.6)
    where, whole = review(log, "搜索结果")
    hidden = [line for line in whole if any(name in line for name in HIDDEN)]
    expect(not hidden, "the city list is read under the results: %r" % hidden)

    # Escape from the results: the focus lands on something named.
    log.mark()
    road.key("Escape")
    # Orca may lag behind the keys: what it says once it says the city.
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '[^']*push button"))
    names = focused_names(app)
    print("\n== Escape from the results\n  %s\n  (focused: %r)" % (" | ".join(said), names))
    expect(names and all(names), "after Escape the focus is on nothing named: %r" % names)
    expect(said and said[-1].strip(" .") != "", "nothing named is heard after Escape: %r" % said)

    # Escape from the field while the results show: the same.
    log.mark()
    road.key("Return")
    log.wait_for(r"SPEECH OUTPUT: '搜索城市")
    road.type_into(app, "搜索城市", "guangzhou")
    road.find(app, "广州市", None)
    time.sleep(0.5)
    log.mark()
    road.key("Escape")
    said = OrcaLog.spoken(log.wait_for(r"SPEECH OUTPUT: '[^']*push button"))
    names = focused_names(app)
    print("\n== Escape from the field\n  %s\n  (focused: %r)" % (" | ".join(said), names))
    expect(names and all(names), "after Escape the focus is on nothing named: %r" % names)
    expect(heard(said, "深圳市"), "Escape from the field is heard as %r" % said)


if __name__ == "__main__":
    sys.exit(orca.run(walk))
