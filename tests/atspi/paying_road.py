#!/usr/bin/python3
"""Walks the road to a paid order over AT-SPI, as a screen reader's user
would: controls found by name and pressed through their action, fields
focused and typed on the keyboard, every figure read from name, description
and text. Then opens a banner page and presses the page's 进店看看.

Prints what a reader hears on each screen. Exit status 0 when every step
held. Run through run.sh, which gives it a session bus."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Failure  # noqa: E402

DEMO_USER = "13800138000"
DEMO_PASSWORD = "123456"
STORE = "粤香茶餐厅"

pyatspi = None
failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("  FAIL: " + message)


# -- reading the tree -------------------------------------------------------

def interfaces(node):
    try:
        return pyatspi.listInterfaces(node)
    except Exception:
        return []


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def text_of(node):
    if "Text" not in interfaces(node):
        return ""
    text = node.queryText()
    return text.getText(0, text.characterCount)


def heard(node):
    """What a reader speaks: the name, then description and text that add to it."""
    parts = [node.name or ""]
    for extra in (node.description or "", text_of(node)):
        if extra and extra not in " ".join(parts):
            parts.append(extra)
    return " ".join(p for p in parts if p)


def walk(node, depth=0, in_page=False):
    """Shown nodes, depth first, as a reader meets them. Within a web page
    a reader also reads what is scrolled out of view, which the engine
    marks as not showing."""
    if node is None or depth > 60 or not (in_page or showing(node)):
        return
    yield node
    try:
        count = node.childCount
        in_page = in_page or node.getRoleName() == "document web"
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, in_page)


def app_node(timeout=30, process=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise Failure("the app ended at start-up (status %s)" % process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            node = desktop.getChildAtIndex(i)
            if node is not None and node.name == "heyuefang":
                return node
        time.sleep(0.3)
    raise Failure("the app did not appear on the accessibility bus")


def frames(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def find(app, name, roles=None, prefix=False, timeout=15, last=False):
    """The first shown node named `name` (the last: the one on top)."""
    deadline = time.monotonic() + timeout
    while True:
        found = None
        for frame in frames(app):
            for node in walk(frame):
                name_ok = node.name.startswith(name) if prefix else node.name == name
                if name_ok and (roles is None or node.getRoleName() in roles):
                    found = node
                    if not last:
                        return node
        if found:
            return found
        if time.monotonic() >= deadline:
            raise Failure("nothing named %r%s" % (name, " ..." if prefix else ""))
        time.sleep(0.2)


def gone(app, name, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not any(node.name == name for frame in frames(app) for node in walk(frame)):
            return True
        time.sleep(0.2)
    return False


def do_action(node, wanted):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(names):
        if name.lower() == wanted.lower():
            action.doAction(i)
            return
    raise Failure("%r offers no %s action (only %s)" % (node.name, wanted, names))


def press(app, name, roles=("push button", "check box", "radio button", "page tab"), prefix=False, last=False):
    node = find(app, name, roles, prefix, last=last)
    do_action(node, "Press")
    time.sleep(0.4)
    return node


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True, stdin=subprocess.DEVNULL)


def focus_window():
    # No window manager gives the app the keyboard: give it by hand.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "禾悦坊"], capture_output=True,
                           text=True, stdin=subprocess.DEVNULL).stdout.split()
    for window in found:
        subprocess.run(["xdotool", "windowfocus", window], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def type_into(app, name, text):
    field = find(app, name, ("text", "password text", "entry"))
    focus_window()
    do_action(field, "SetFocus")
    time.sleep(0.3)
    expect(field.getState().contains(pyatspi.STATE_FOCUSED), "%s took no focus" % name)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True, stdin=subprocess.DEVNULL)
    time.sleep(0.3)


def screen(app, title, strict=True):
    """Prints what a reader hears on the screen now: every shown node that
    says something, in order. Checks that no label is heard twice and that
    named controls have an area inside the window."""
    print("\n== %s" % title)
    window = frames(app)[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    labels = {}
    controls = set()
    for frame in frames(app):
        for node in walk(frame):
            said = heard(node)
            role = node.getRoleName()
            if not said or role in ("filler", "panel", "frame", "scroll pane", "viewport"):
                continue
            print("  %s: %s" % (role, said))
            if role == "label":
                labels.setdefault(said, 0)
                labels[said] += 1
            elif role in ("push button", "check box", "radio button", "text", "password text"):
                controls.add(node.name)
            if "Action" in interfaces(node) and role in ("push button", "check box", "radio button"):
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                inside = (box.x + box.width > window.x and box.x < window.x + window.width
                          and box.y + box.height > window.y and box.y < window.y + window.height)
                if inside:
                    expect(box.width > 0 and box.height > 0, "%s %r has no area" % (role, said))
    # A figure's caption heard alone beside the figure that says it, or a
    # figure heard twice. (A sheet's title may repeat a word of the screen
    # under it.)
    for said, count in labels.items() if strict else ():
        expect(count == 1 or not any(c.isdigit() for c in said), "%r heard %d times" % (said, count))
        for other in labels:
            expect(not other.startswith(said + " "), "%r heard again in %r" % (said, other))
        # A control's caption heard beside the control that says it.
        expect(said not in controls, "%r heard as a label and as a control" % said)


def shown_nodes(app):
    return [node for frame in frames(app) for node in walk(frame)]


def events_from(node, types, seconds):
    """The events of `types` that `node` sends within `seconds`."""
    from gi.repository import GLib
    caught = []

    def listener(event):
        try:
            if event.source == node:
                caught.append(event.type)
        except Exception:
            pass

    for t in types:
        pyatspi.Registry.registerEventListener(listener, t)
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.05)
    for t in types:
        pyatspi.Registry.deregisterEventListener(listener, t)
    return caught


def focus_events(act, until, timeout=15, settle=0.7):
    """The focus, caret and selection events a reader gets while `act` runs:
    (event, detail, name, role), the name None for an object gone by the
    time it is asked. Listens until `until(event)` holds for one of them,
    then `settle` seconds more."""
    from gi.repository import GLib
    caught = []

    def listener(event):
        try:
            name, role = event.source.name, event.source.getRoleName()
        except Exception:
            name = role = None
        kind = {"focus": "focus", "object:state-changed:focused": "focused",
                "object:text-caret-moved": "caret", "object:text-selection-changed": "selection"}[
                    event.type.rstrip(":")]
        caught.append((kind, event.detail1 if kind == "focused" else 1, name, role))

    # A caret said to move in a field before it is said to take the focus
    # makes a reader take the field as focused already: it then says nothing.
    types = ("focus:", "object:state-changed:focused", "object:text-caret-moved", "object:text-selection-changed")
    for t in types:
        pyatspi.Registry.registerEventListener(listener, t)
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass
    del caught[:]
    act()
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        if any(until(e) for e in caught):
            end = min(end, time.monotonic() + settle)
        time.sleep(0.05)
    for t in types:
        pyatspi.Registry.deregisterEventListener(listener, t)
    return caught


def gained(events):
    """What a reader is told of up to the last focus, in order: what takes
    the focus, and carets that move."""
    last = max([i for i, e in enumerate(events) if e[0] == "focus"], default=-1)
    return [(kind, name, role) for kind, detail, name, role in events[:last + 1] if detail]


def focus_on(roles):
    return lambda e: e[0] == "focus" and e[3] in roles


def press_key_on(app, name, until, roles=("push button",)):
    """Gives `name` the focus, then presses it with Enter: the focus events
    of the press."""
    node = find(app, name, roles)
    focus_window()
    do_action(node, "SetFocus")
    time.sleep(0.3)
    expect(node.getState().contains(pyatspi.STATE_FOCUSED), "%s took no focus" % name)
    return focus_events(lambda: key("Return"), until)


def figure(app, caption):
    """The figure heard with `caption`: the rest of what the node says."""
    node = find(app, caption, ("label",), prefix=True)
    said = heard(node)
    return said[len(caption):].strip()


# -- the road ----------------------------------------------------------------

def launch(desktop):
    """Starts X and the app; once more when the app does not come up (the
    X server of a busy machine may go away under it)."""
    for attempt in range(2):
        desktop.start_x()
        desktop.start_app()
        try:
            return app_node(process=desktop.app)
        except Failure as failure:
            if attempt:
                raise
            print("start-up failed (%s); once more" % failure)
            desktop.stop_app_and_x()


def road(desktop):
    app = launch(desktop)
    expect(all(not f.name or any("\u4e00" <= c <= "\u9fff" for c in f.name) for f in frames(app)),
           "a frame with a name that is not Chinese: %r" % [f.name for f in frames(app)])

    start = find(app, "立即体验", ("push button",))
    screen(app, "引导页")
    # The pictures are heard by what they say.
    for said in ("城市好店 一键买单", "折扣优惠 DOD奖励"):
        expect(any(n.name == said and n.getRoleName() == "image" for n in shown_nodes(app)),
               "no picture heard as %r" % said)
    page = start.parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    box = start.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # Where the last picture paints its pill.
    expect((box.x - page.x, box.y - page.y, box.width, box.height) == (87, 500, 201, 54),
           "立即体验 is heard at %r of its page" % ((box.x - page.x, box.y - page.y, box.width, box.height),))
    do_action(start, "Press")

    press(app, STORE)
    screen(app, "商家详情")
    press(app, "买单")
    press(app, "确定")
    type_into(app, "请输入手机号码", DEMO_USER)
    type_into(app, "请输入登录密码", DEMO_PASSWORD)
    press(app, "登录")
    expect(gone(app, "请输入登录密码"), "the login screen stayed")
    time.sleep(3)  # the welcome tip goes

    # A screen that focuses its field on arrival is heard as after Tab: the
    # field alone takes the focus, by its name; nothing before it.
    fields = ("text", "entry")
    arrival = press_key_on(app, "买单", focus_on(fields))
    field = find(app, "消费总额", fields)
    expect(field.getState().contains(pyatspi.STATE_FOCUSED), "消费总额 is not focused on arrival")
    tab = gained(focus_events(lambda: key("Tab"), focus_on(("check box", "push button"))))
    expect(len(tab) == 2 and [k for k, n, r in tab] == ["focused", "focus"] and tab[0][1] == tab[1][1] != "消费总额",
           "Tab is heard as %r" % (tab,))

    def like_tab(events, name, role):
        return gained(events) == [(k, name, role) for k, n, r in tab]

    expect(like_tab(arrival, "消费总额", field.getRoleName()), "arrival at the bill is heard as %r" % (arrival,))
    type_into(app, "消费总额", "100.01")
    screen(app, "买单")
    expect(figure(app, "实付金额") == "85.01", "实付金额 on the bill is %r" % figure(app, "实付金额"))
    expect(figure(app, "已优惠") == "15.00", "已优惠 on the bill is %r" % figure(app, "已优惠"))
    # The DOD line once: the button names what it opens, the figure says the amount.
    dod = [heard(n) for n in shown_nodes(app) if "可获得DOD" in heard(n)]
    expect(len(dod) == 1, "可获得DOD heard as %r" % dod)
    expect(any(n.name == "我的DOD" and n.getRoleName() == "push button" for n in shown_nodes(app)),
           "no button 我的DOD")
    arrival = press_key_on(app, "确认买单", focus_on(fields))
    find(app, "提交订单")
    coupon = [n for n in shown_nodes(app) if n.getState().contains(pyatspi.STATE_FOCUSED)]
    expect(len(coupon) == 1 and coupon[0].getRoleName() in fields and coupon[0].name,
           "focused on the confirmation: %r" % [(n.name, n.getRoleName()) for n in coupon])
    if coupon:
        expect(like_tab(arrival, coupon[0].name, coupon[0].getRoleName()),
               "arrival at the confirmation is heard as %r" % (arrival,))
    # Back again: the control that opened it, and nothing of the screen left.
    back = focus_events(lambda: key("Escape"), focus_on(("push button",)))
    expect(like_tab(back, "确认买单", "push button"), "back on the bill is heard as %r" % (back,))
    press(app, "确认买单")
    find(app, "提交订单")
    screen(app, "确认订单")
    expect(figure(app, "实付金额") == "85.01", "实付金额 on the confirmation is %r" % figure(app, "实付金额"))
    press(app, "提交订单")

    find(app, "确认支付")
    time.sleep(1)
    screen(app, "订单支付")
    expect(figure(app, "支付金额") == "85.01", "支付金额 on the payment is %r" % figure(app, "支付金额"))
    expect(figure(app, "实付金额") == "85.01", "实付金额 on the payment is %r" % figure(app, "实付金额"))
    expect(figure(app, "商家名称") == STORE, "商家名称 on the payment is %r" % figure(app, "商家名称"))
    # The time left: one sentence that follows the count without announcing it.
    count = find(app, "请在", ("label",), prefix=True)
    first = count.name
    expect(first.endswith("内完成支付") and "分" in first, "the countdown is heard as %r" % first)
    pieces = [n.name for n in shown_nodes(app) if n.name in ("请在", "内完成支付")]
    expect(not pieces, "the countdown's pieces heard apart: %r" % pieces)
    told = events_from(count, ("object:property-change:accessible-name", "object:text-changed",
                               "object:property-change:accessible-value"), 2.5)
    expect(count.name != first, "the countdown stood at %r" % first)
    expect(not told, "the countdown announced itself: %r" % told)
    press(app, "银行卡支付")
    press(app, "确认支付")
    time.sleep(0.5)
    screen(app, "支付单", strict=False)
    # Under the sheet, the payment screen is out of the reader's way.
    under = [n.name for n in shown_nodes(app) if n.getRoleName() == "radio button" or n.name.startswith("实付金额")]
    expect(not under, "heard under the sheet: %r" % under)
    press(app, "确认支付", last=True)

    find(app, "查看订单")
    screen(app, "支付成功")
    expect(figure(app, "实付金额") == "85.01元", "实付金额 on success is %r" % figure(app, "实付金额"))
    time.sleep(3)
    press(app, "返回")

    # A banner page and the store it offers.
    press(app, "热门活动1")
    button = find(app, "进店看看", ("push button", "link"), prefix=True, timeout=60)
    print("\n== 网页 (%s)" % button.name)
    for frame in frames(app):
        for node in walk(frame):
            if node.getRoleName() in ("push button", "link", "heading", "static", "paragraph", "label") and heard(node):
                print("  %s: %s" % (node.getRoleName(), heard(node)))
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    print("  (进店看看 offers: %s)" % ", ".join(names))
    if any(n.lower() in ("press", "click", "jump") for n in names):
        do_action(button, next(n for n in names if n.lower() in ("press", "click", "jump")))
    else:
        focus_window()
        do_action(button, names[0])  # focus, then Enter presses it
        time.sleep(0.5)
        expect(button.getState().contains(pyatspi.STATE_FOCUSED), "进店看看 took no focus")
        key("Return")
    store_name = button.name.split("：", 1)[-1]
    find(app, "买单", ("push button",), timeout=20)
    screen(app, "进店看看 -> 商家详情")
    expect(find(app, store_name, None, timeout=5) is not None, "the store %r did not open" % store_name)
    expect(all(not f.name or any("\u4e00" <= c <= "\u9fff" for c in f.name) for f in frames(app)),
           "a frame with a name that is not Chinese: %r" % [f.name for f in frames(app)])


def dump(node, out, depth=0):
    """The whole tree, shown or not, for the log when a step fails."""
    if node is None or depth > 60:
        return
    try:
        out.write(("%s%s %r %s %s\n" % ("  " * depth, node.getRoleName(), heard(node),
                                          "shown" if showing(node) else "hidden",
                                          interfaces(node))).encode())
        for i in range(node.childCount):
            dump(node.getChildAtIndex(i), out, depth + 1)
    except Exception as error:
        out.write(("%s(%s)\n" % ("  " * depth, error)).encode())


def main():
    global pyatspi
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--log", default=None)
    args = parser.parse_args()
    log = open(args.log, "wb") if args.log else open(os.devnull, "wb")
    desktop = harness.Desktop(args.build, log)
    try:
        # Nothing of the caller's desktop: the bus and the app use ours alone.
        os.environ.pop("DISPLAY", None)
        desktop.start_accessibility_bus()
        import pyatspi as module  # after the bus is up
        pyatspi = module
        desktop.start_shop()
        road(desktop)
    except Failure as failure:
        failures.append(str(failure))
        print("FAIL: %s" % failure)
        try:
            log.write(b"\n-- the app's accessibility tree\n")
            dump(app_node(timeout=1), log)
        except Failure:
            pass
    finally:
        desktop.stop()
    if failures:
        print("\n%d step(s) failed" % len(failures))
        return 1
    print("\nevery step held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
