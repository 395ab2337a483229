#!/usr/bin/env python3
"""Draws the demo shop's pictures into data/images/.

Store logos and store fronts follow the stores of data/demo-stores.json,
album scenes the "album_scenes" of data/demo-merchants.json; the other
pictures are fixed. Each picture is written as SVG and turned into PNG by
ImageMagick's `convert`. Run again after adding stores:

    python3 tools/shop-server/scripts/make_demo_images.py
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
IMAGES = os.path.join(DATA, "images")
FONT = "Noto Sans CJK SC"
CONVERT = os.environ.get("CONVERT", "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert")

# Category colours, by "cate_id".
COLOURS = {
    "1": "#f64140", "2": "#8e5cf0", "3": "#1fa99f", "4": "#3d7eff",
    "5": "#ff8c1a", "6": "#2bb673", "7": "#e84393", "8": "#0098dd",
}


def shade(colour, amount):
    """Lighter (amount > 0) or darker (amount < 0) by a fraction."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    if amount >= 0:
        r, g, b = (int(c + (255 - c) * amount) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + amount)) for c in (r, g, b))
    return "#%02x%02x%02x" % (r, g, b)


# Pictograms in a 100 x 100 box, drawn in one colour.
def pictogram(kind, c):
    s = 'stroke="%s" stroke-width="6" stroke-linecap="round" fill="none"' % c
    if kind == "1":  # bowl, chopsticks, steam
        return ('<path d="M14 48 L86 48 Q86 84 50 84 Q14 84 14 48 Z" fill="%s"/>' % c
                + '<rect x="36" y="84" width="28" height="6" rx="3" fill="%s"/>' % c
                + '<line x1="60" y1="42" x2="88" y2="14" %s/><line x1="68" y1="44" x2="94" y2="22" %s/>' % (s, s)
                + '<path d="M34 38 Q28 30 34 22 Q40 14 34 8" %s/><path d="M50 38 Q44 30 50 22" %s/>' % (s, s))
    if kind == "2":  # music note
        return ('<ellipse cx="32" cy="76" rx="15" ry="11" fill="%s"/><ellipse cx="74" cy="66" rx="15" ry="11" fill="%s"/>' % (c, c)
                + '<rect x="41" y="16" width="7" height="60" fill="%s"/><rect x="83" y="8" width="7" height="58" fill="%s"/>' % (c, c)
                + '<polygon points="41,16 90,8 90,24 41,32" fill="%s"/>' % c)
    if kind == "3":  # house with a heart
        return ('<polygon points="50,10 92,46 82,46 82,90 18,90 18,46 8,46" fill="%s"/>' % c
                + '<path d="M50 78 L34 62 Q28 54 35 48 Q43 43 50 52 Q57 43 65 48 Q72 54 66 62 Z" fill="#ffffff"/>')
    if kind == "4":  # bed
        return ('<rect x="8" y="30" width="8" height="58" rx="3" fill="%s"/>' % c
                + '<rect x="8" y="62" width="84" height="16" rx="4" fill="%s"/>' % c
                + '<rect x="84" y="62" width="8" height="26" rx="3" fill="%s"/>' % c
                + '<rect x="20" y="46" width="22" height="14" rx="6" fill="%s"/>' % c
                + '<path d="M46 60 L46 48 Q46 42 54 42 L80 42 Q92 42 92 56 L92 60 Z" fill="%s"/>' % c)
    if kind == "5":  # shopping bag
        return ('<path d="M36 34 L36 26 Q36 12 50 12 Q64 12 64 26 L64 34" %s/>' % s
                + '<path d="M18 30 L82 30 L88 90 L12 90 Z" fill="%s"/>' % c
                + '<circle cx="36" cy="44" r="4" fill="#ffffff"/><circle cx="64" cy="44" r="4" fill="#ffffff"/>')
    if kind == "6":  # phone and bolt
        return ('<rect x="24" y="6" width="52" height="88" rx="9" fill="%s"/>' % c
                + '<rect x="31" y="16" width="38" height="62" rx="2" fill="#ffffff"/>'
                + '<polygon points="55,22 38,52 49,52 44,72 62,42 51,42" fill="%s"/>' % c
                + '<circle cx="50" cy="86" r="4" fill="#ffffff"/>')
    if kind == "7":  # ticket
        return ('<path d="M8 26 L92 26 L92 42 Q84 50 92 58 L92 74 L8 74 L8 58 Q16 50 8 42 Z" fill="%s"/>' % c
                + '<line x1="66" y1="32" x2="66" y2="68" stroke="#ffffff" stroke-width="3" stroke-dasharray="5,4"/>'
                + '<polygon points="36,36 40,46 51,46 42,53 46,64 36,57 26,64 30,53 21,46 32,46" fill="#ffffff"/>')
    if kind == "8":  # mountains and sun
        return ('<circle cx="72" cy="26" r="12" fill="%s"/>' % c
                + '<polygon points="4,88 36,34 54,62 64,50 96,88" fill="%s"/>' % c
                + '<polygon points="36,34 44,48 38,46 32,52 28,48" fill="#ffffff"/>')
    raise ValueError(kind)


def placed(kind, colour, x, y, size):
    return '<g transform="translate(%g,%g) scale(%g)">%s</g>' % (x, y, size / 100.0, pictogram(kind, colour))


def unstroked(body):
    """ImageMagick outlines shapes that name no stroke; only strokes asked for are drawn."""
    return re.sub(r"<(circle|ellipse|rect|path|polygon|text)\b(?![^>]*\bstroke=)", r'<\1 stroke="none"', body)


def svg(width, height, body, background=None):
    body = unstroked(body)
    bg = '<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (width, height, background) if background else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>'
            % (width, height, width, height, bg, body))


def text(x, y, size, content, colour="#ffffff", weight="bold", anchor="middle"):
    return ('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" fill="%s" text-anchor="%s">%s</text>'
            % (x, y, FONT, size, weight, colour, anchor, escape(content)))


def bubbles(width, height, colour, seed):
    """A few soft circles for depth."""
    out = ""
    for i in range(4):
        k = (seed * 7 + i * 13) % 17
        cx = (k * 37 + i * 111) % width
        cy = (k * 23 + i * 59) % height
        r = height * (0.25 + 0.1 * (i % 3))
        out += '<circle cx="%d" cy="%d" r="%d" fill="%s" fill-opacity="0.35"/>' % (cx, cy, r, shade(colour, 0.25 if i % 2 else -0.15))
    return out


def store_logo(store, index):
    colour = shade(COLOURS[store["cate_id"]], (index % 3 - 1) * 0.12)
    name = store["store_name"]
    size = 34 if len(name) <= 6 else 28
    body = (bubbles(400, 250, colour, index)
            + '<circle cx="200" cy="96" r="62" fill="#ffffff"/>'
            + placed(store["cate_id"], colour, 162, 58, 76)
            + text(200, 212, size, name))
    return svg(400, 250, body, colour)


def category_icon(cate_id):
    return svg(120, 120, placed(cate_id, COLOURS[cate_id], 14, 14, 92))


def banner(colour, kind, title, subtitle, seed):
    body = (bubbles(750, 375, colour, seed)
            + text(60, 170, min(64, 400 // len(title)), title, anchor="start")
            + text(62, 236, 30, subtitle, colour="#fff5e6", weight="normal", anchor="start")
            + '<rect x="60" y="270" width="170" height="52" rx="26" fill="#ffffff"/>'
            + text(145, 305, 24, "立即查看", colour=colour)
            + '<circle cx="590" cy="190" r="120" fill="#ffffff" fill-opacity="0.9"/>'
            + placed(kind, colour, 510, 110, 160))
    return svg(750, 375, body, colour)


def recommend(colour, kind, title, subtitle, seed):
    body = (bubbles(400, 300, colour, seed)
            + '<circle cx="200" cy="112" r="72" fill="#ffffff" fill-opacity="0.92"/>'
            + placed(kind, colour, 150, 62, 100)
            + text(200, 236, 36, title)
            + text(200, 276, 22, subtitle, colour="#fff5e6", weight="normal"))
    return svg(400, 300, body, colour)


# Appraisal photos: small flat still lifes, 320 x 320.
def photo(kind):
    table = '<rect x="0" y="0" width="320" height="320" fill="#e9d8c4"/><rect x="0" y="230" width="320" height="90" fill="#c9a27e"/>'
    if kind == "dimsum":
        body = (table + '<ellipse cx="160" cy="200" rx="130" ry="70" fill="#b5834f"/>'
                + '<ellipse cx="160" cy="188" rx="116" ry="58" fill="#e6c08a"/>'
                + "".join('<ellipse cx="%d" cy="%d" rx="38" ry="28" fill="#fffaf0"/><path d="M%d %d q10 -14 20 0" stroke="#e8dcc8" stroke-width="3" fill="none"/>'
                          % (x, y, x - 10, y - 4) for x, y in ((110, 175), (200, 170), (150, 212), (230, 210))))
    elif kind == "milktea":
        body = (table + '<path d="M110 90 L210 90 L198 260 L122 260 Z" fill="#ffffff" fill-opacity="0.8"/>'
                + '<path d="M114 130 L206 130 L198 260 L122 260 Z" fill="#c8976a"/>'
                + '<path d="M210 130 Q250 140 240 180 Q232 210 204 208" stroke="#ffffff" stroke-width="10" fill="none"/>'
                + '<ellipse cx="160" cy="262" rx="70" ry="12" fill="#a67c52" fill-opacity="0.5"/>')
    elif kind == "roast":
        body = (table + '<ellipse cx="160" cy="200" rx="130" ry="72" fill="#ffffff"/>'
                + '<ellipse cx="160" cy="196" rx="104" ry="52" fill="#f3f3f3"/>'
                + "".join('<polygon points="%d,162 %d,152 %d,214 %d,224" fill="#b4541f"/><polygon points="%d,162 %d,152 %d,160 %d,170" fill="#d9803e"/>'
                          % (x, x + 34, x + 46, x + 12, x, x + 34, x + 36, x + 2) for x in (72, 118, 164, 210))
                + '<ellipse cx="250" cy="140" rx="18" ry="10" fill="#5aa845"/>')
    elif kind == "interior":
        body = ('<rect x="0" y="0" width="320" height="320" fill="#f7efe3"/>'
                + '<rect x="30" y="40" width="120" height="110" fill="#bfe3f0"/><rect x="30" y="92" width="120" height="6" fill="#ffffff"/>'
                + '<rect x="86" y="40" width="6" height="110" fill="#ffffff"/>'
                + '<line x1="240" y1="0" x2="240" y2="60" stroke="#555555" stroke-width="3"/>'
                + '<path d="M210 60 L270 60 L256 90 L224 90 Z" fill="#f6b73c"/>'
                + '<rect x="60" y="210" width="200" height="14" fill="#8b5a2b"/><rect x="80" y="224" width="12" height="80" fill="#8b5a2b"/>'
                + '<rect x="228" y="224" width="12" height="80" fill="#8b5a2b"/><rect x="0" y="300" width="320" height="20" fill="#d9c4a5"/>')
    elif kind == "dishes":
        body = (table + '<ellipse cx="160" cy="190" rx="128" ry="76" fill="#ffffff"/>'
                + '<ellipse cx="160" cy="186" rx="96" ry="52" fill="#d9382a"/>'
                + "".join('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (x, y, r, c) for x, y, r, c in
                          ((120, 176, 14, "#f2f2f2"), (170, 196, 12, "#3f9b3a"), (200, 170, 10, "#3f9b3a"),
                           (140, 206, 9, "#ffd166"), (214, 200, 13, "#f2f2f2"))))
    elif kind == "hotpot":
        body = (table + '<ellipse cx="160" cy="200" rx="136" ry="70" fill="#666b70"/>'
                + '<ellipse cx="160" cy="192" rx="118" ry="56" fill="#c0392b"/>'
                + '<path d="M160 136 Q278 136 278 192 Q278 248 160 248 Q184 192 160 136 Z" fill="#f1d9a7"/>'
                + '<path d="M160 136 Q184 192 160 248" stroke="#666b70" stroke-width="8" fill="none"/>'
                + "".join('<rect x="%d" y="%d" width="26" height="14" rx="4" fill="#e8a0a0"/>' % (x, y) for x, y in ((90, 180), (120, 205), (200, 190)))
                + '<path d="M110 120 q-12 -16 0 -32 q12 -16 0 -32 M210 120 q12 -16 0 -32 q-12 -16 0 -32" stroke="#ffffff" stroke-width="5" fill="none"/>')
    elif kind == "coffee":
        body = (table + '<ellipse cx="160" cy="230" rx="120" ry="40" fill="#ffffff"/>'
                + '<path d="M84 130 L236 130 Q236 240 160 240 Q84 240 84 130 Z" fill="#ffffff"/>'
                + '<ellipse cx="160" cy="132" rx="72" ry="18" fill="#8a5a3c"/>'
                + '<path d="M160 146 L146 132 Q142 124 150 122 Q156 122 160 128 Q164 122 170 122 Q178 124 174 132 Z" fill="#f5e6d3"/>'
                + '<path d="M236 150 Q276 156 266 190 Q258 210 228 204" stroke="#ffffff" stroke-width="12" fill="none"/>')
    elif kind == "room":
        body = ('<rect x="0" y="0" width="320" height="320" fill="#eef3f8"/>'
                + '<rect x="190" y="40" width="100" height="90" fill="#9fd3f0"/><rect x="190" y="82" width="100" height="5" fill="#ffffff"/>'
                + '<rect x="20" y="120" width="14" height="150" fill="#7a5230"/>'
                + '<rect x="20" y="200" width="270" height="50" rx="8" fill="#ffffff"/><rect x="20" y="236" width="270" height="22" fill="#3d7eff"/>'
                + '<rect x="44" y="174" width="70" height="30" rx="12" fill="#ffffff"/><rect x="124" y="174" width="70" height="30" rx="12" fill="#ffffff"/>'
                + '<rect x="0" y="270" width="320" height="50" fill="#c9b79c"/>')
    else:
        raise ValueError(kind)
    return svg(320, 320, body)


# Album pictures, 480 x 360: a store's front with its name on the sign, and
# scenes of a category in the category's colour.
def storefront(store, index):
    colour = shade(COLOURS[store["cate_id"]], (index % 3 - 1) * 0.1)
    name = store["store_name"]
    size = 40 if len(name) <= 5 else 30
    body = ('<rect x="0" y="0" width="480" height="250" fill="#dfe9f2"/>'
            + '<rect x="0" y="250" width="480" height="110" fill="#b8b2a8"/>'
            + '<rect x="40" y="40" width="400" height="230" fill="#f4efe6"/>'
            + '<rect x="30" y="40" width="420" height="70" rx="6" fill="%s"/>' % colour
            + text(240, 88, size, name)
            + '<rect x="70" y="130" width="150" height="140" fill="#9fc9e4"/><rect x="260" y="130" width="150" height="140" fill="#9fc9e4"/>'
            + '<rect x="143" y="130" width="4" height="140" fill="#ffffff"/><rect x="333" y="130" width="4" height="140" fill="#ffffff"/>'
            + placed(store["cate_id"], colour, 100, 160, 80)
            + '<rect x="30" y="268" width="420" height="10" fill="%s"/>' % shade(colour, -0.3)
            + "".join('<circle cx="%d" cy="318" r="14" fill="#5aa845"/><rect x="%d" y="318" width="6" height="24" fill="#7a5230"/>'
                      % (x, x - 3) for x in (20, 460)))
    return svg(480, 360, body)


def scene(kind, cate_id, seed):
    c = COLOURS[cate_id]
    light, dark = shade(c, 0.8), shade(c, -0.35)
    floor = '<rect x="0" y="270" width="480" height="90" fill="%s"/>' % shade(c, 0.55)
    wall = '<rect x="0" y="0" width="480" height="270" fill="%s"/>' % light
    if kind == "counter":
        body = (wall + floor + '<rect x="90" y="170" width="300" height="110" rx="8" fill="%s"/>' % c
                + '<rect x="80" y="160" width="320" height="16" rx="6" fill="%s"/>' % dark
                + '<rect x="180" y="40" width="120" height="70" rx="8" fill="#ffffff"/>'
                + placed(cate_id, c, 215, 48, 52)
                + '<rect x="300" y="128" width="50" height="34" rx="4" fill="#444444"/>')
    elif kind == "feature":
        body = (bubbles(480, 360, c, seed) + '<circle cx="240" cy="170" r="120" fill="#ffffff" fill-opacity="0.9"/>'
                + placed(cate_id, c, 160, 90, 160))
        return svg(480, 360, body, shade(c, 0.3))
    elif kind == "lounge":
        body = (wall + floor + '<rect x="60" y="190" width="220" height="70" rx="20" fill="%s"/>' % c
                + '<rect x="60" y="160" width="220" height="50" rx="16" fill="%s"/>' % shade(c, 0.2)
                + '<rect x="320" y="220" width="100" height="12" fill="#8b5a2b"/><rect x="364" y="232" width="12" height="50" fill="#8b5a2b"/>'
                + '<circle cx="400" cy="110" r="30" fill="#5aa845"/><rect x="396" y="140" width="8" height="80" fill="#7a5230"/>'
                + '<rect x="90" y="40" width="160" height="90" fill="#ffffff"/>' + placed(cate_id, c, 145, 55, 60))
    elif kind == "night":
        body = ('<rect x="0" y="0" width="480" height="360" fill="#1c2540"/>'
                + "".join('<circle cx="%d" cy="%d" r="2" fill="#ffffff"/>' % ((seed * 53 + i * 97) % 480, (seed * 31 + i * 41) % 90) for i in range(12))
                + '<rect x="60" y="110" width="360" height="200" fill="#2e3a5c"/>'
                + '<rect x="50" y="90" width="380" height="50" rx="6" fill="%s"/>' % c
                + '<rect x="100" y="170" width="120" height="140" fill="#ffd98a"/><rect x="260" y="170" width="120" height="140" fill="#ffd98a"/>'
                + placed(cate_id, c, 120, 195, 80) + '<rect x="0" y="310" width="480" height="50" fill="#3b3b3b"/>')
    elif kind == "window":
        body = (wall + '<rect x="60" y="40" width="360" height="250" fill="#ffffff"/>'
                + '<rect x="75" y="55" width="330" height="220" fill="%s"/>' % shade(c, 0.45)
                + '<polygon points="75,275 185,150 270,230 330,170 405,275" fill="%s"/>' % shade(c, -0.1)
                + '<circle cx="340" cy="100" r="26" fill="#ffd166"/>' + floor)
    elif kind == "shelf":
        body = (wall + floor + "".join(
            '<rect x="50" y="%d" width="380" height="8" fill="#8b5a2b"/>' % y for y in (100, 170, 240))
                + "".join('<rect x="%d" y="%d" width="34" height="%d" rx="4" fill="%s"/>'
                          % (70 + i * 50, y - h, h, shade(c, (i % 3 - 1) * 0.25)) for y in (100, 170, 240) for i, h in enumerate((40, 52, 46, 58, 40, 50, 44))))
    elif kind == "team":
        body = (wall + floor + "".join(
            '<circle cx="%d" cy="150" r="32" fill="#f2c9a0"/><path d="M%d 290 L%d 210 Q%d 186 %d 186 Q%d 186 %d 210 L%d 290 Z" fill="%s"/>'
            % (x, x - 50, x - 50, x - 50, x, x + 50, x + 50, x + 50, c if i % 2 else dark) for i, x in enumerate((120, 240, 360)))
                + '<rect x="150" y="40" width="180" height="50" rx="10" fill="#ffffff"/>' + placed(cate_id, c, 220, 45, 40))
    else:  # hall
        body = (wall + floor + "".join('<rect x="%d" y="60" width="90" height="150" fill="#bfe3f0"/><rect x="%d" y="60" width="4" height="150" fill="#ffffff"/>'
                                       % (x, x + 43) for x in (40, 350))
                + '<line x1="240" y1="0" x2="240" y2="50" stroke="#555555" stroke-width="3"/>'
                + '<path d="M210 50 L270 50 L256 80 L224 80 Z" fill="#f6b73c"/>'
                + placed(cate_id, c, 180, 130, 120))
    return svg(480, 360, body)


def avatar(colour, hair, seed):
    """A member's portrait: head and shoulders on a soft background."""
    body = (bubbles(200, 200, shade(colour, 0.55), seed)
            + '<path d="M30 200 Q30 140 100 136 Q170 140 170 200 Z" fill="%s"/>' % colour
            + '<circle cx="100" cy="88" r="42" fill="#f6d2b8"/>'
            + '<path d="M56 86 Q58 38 100 38 Q142 38 144 86 Q128 60 100 62 Q72 60 56 86 Z" fill="%s"/>' % hair
            + '<circle cx="84" cy="92" r="4" fill="#4a3428"/><circle cx="116" cy="92" r="4" fill="#4a3428"/>'
            + '<path d="M88 110 Q100 120 112 110" stroke="#c0604a" stroke-width="4" fill="none" stroke-linecap="round"/>')
    return svg(200, 200, body, shade(colour, 0.75))


def render(svg_text, out, transparent=False):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        source = f.name
    try:
        args = [CONVERT, "-background", "none" if transparent else "white", source, "-strip", "+dither"]
        args += ["-colors", "96" if transparent else "64", "PNG8:" + out]
        subprocess.run(args, check=True)
    finally:
        os.unlink(source)


def main():
    with open(os.path.join(DATA, "demo-stores.json"), encoding="utf-8") as f:
        data = json.load(f)
    with open(os.path.join(DATA, "demo-merchants.json"), encoding="utf-8") as f:
        merchants = json.load(f)
    os.makedirs(IMAGES, exist_ok=True)
    jobs = []
    for i, store in enumerate(data["stores"]):
        jobs.append((store["store_logo"], store_logo(store, i), False))
    for cate in data["store_categories"]:
        jobs.append((cate["pic"], category_icon(cate["cate_id"]), True))
    jobs += [
        ("banner_food.png", banner("#f64140", "1", "周末美食节", "合作餐厅全场8折起", 1), False),
        ("banner_newstore.png", banner("#ff8c1a", "5", "新店开业 到店有礼", "开业首周买单享额外DOD奖励", 2), False),
        ("banner_scan.png", banner("#3d7eff", "6", "扫码买单 更快更省", "折扣自动计算 无需排队", 3), False),
        ("recommend_food.png", recommend("#f64140", "1", "老字号美食", "早茶 烧腊 云吞面", 4), False),
        ("recommend_hotel.png", recommend("#3d7eff", "4", "周末酒店特惠", "门市价8.5折起", 5), False),
        ("recommend_travel.png", recommend("#0098dd", "8", "山海户外游", "线路报价9折起", 6), False),
    ]
    with open(os.path.join(DATA, "demo-member.json"), encoding="utf-8") as f:
        members = json.load(f)
    looks = [("#f64140", "#3a2a22"), ("#3d7eff", "#1f1a17"), ("#2bb673", "#5a3b26")]
    for i, member in enumerate(members["member_profiles"]):
        if member.get("portrait"):
            colour, hair = looks[i % len(looks)]
            jobs.append((member["portrait"], avatar(colour, hair, 20 + i), False))
    for kind in ("dimsum", "milktea", "roast", "interior", "dishes", "hotpot", "coffee", "room"):
        jobs.append(("photo_%s.png" % kind, photo(kind), False))
    for i, store in enumerate(data["stores"]):
        jobs.append(("front_%s.png" % store["store_id"], storefront(store, i), False))
    for i, row in enumerate(merchants["album_scenes"]):
        if row["img"].startswith("album_"):
            kind = row["img"][:-4].split("_", 2)[2]
            jobs.append((row["img"], scene(kind, row["cate_id"], i), False))
    for name, picture, transparent in jobs:
        render(picture, os.path.join(IMAGES, name), transparent)
    print("%d pictures in %s" % (len(jobs), os.path.normpath(IMAGES)))


if __name__ == "__main__":
    sys.exit(main())
