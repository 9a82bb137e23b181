#!/usr/bin/env python3
"""Draws the shared icon list (positions 0-84) as SVG files icon00.svg ... icon84.svg and writes icons.qrc.

Our own pictures: simple flat glyphs on a 32 x 32 grid. Positions are fixed (all views quote them);
the pictures may change. Run it from anywhere; it writes next to itself:  python3 make_icons.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE, TEAL, GREEN, RED, ORANGE, GREY, DARK, YELLOW, PURPLE = (
    "#2a6fb0", "#1f8a8a", "#3a9a3a", "#c8322c", "#e08a1e", "#8a8a8a", "#404040", "#e6b800", "#7a4fb0")


# ---- building blocks (each returns SVG markup) ----
def page(c=BLUE, fill="#ffffff"):
    return (f'<path d="M7 3h12l6 6v20H7z" fill="{fill}" stroke="{c}" stroke-width="2" stroke-linejoin="round"/>'
            f'<path d="M19 3v6h6" fill="none" stroke="{c}" stroke-width="2" stroke-linejoin="round"/>')


def lines(c=GREY, x=11, y=14, n=3, w=10):
    return "".join(f'<path d="M{x} {y + 4 * i}h{w}" stroke="{c}" stroke-width="2"/>' for i in range(n))


def folder(c=ORANGE):
    return (f'<path d="M3 8h9l3 3h14v16H3z" fill="{c}" stroke="{DARK}" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M3 13h26" stroke="#ffffff" stroke-width="1" opacity="0.6"/>')


def calendar(c=BLUE):
    return (f'<rect x="4" y="6" width="24" height="22" rx="2" fill="#ffffff" stroke="{c}" stroke-width="2"/>'
            f'<rect x="4" y="6" width="24" height="6" fill="{c}"/>'
            f'<path d="M10 3v6M22 3v6" stroke="{DARK}" stroke-width="2"/>'
            + "".join(f'<rect x="{8 + 6 * i}" y="{15 + 5 * j}" width="4" height="3" fill="{c}"/>'
                      for i in range(3) for j in range(2)))


def sticky(c=YELLOW):
    return (f'<path d="M5 5h22v15l-7 7H5z" fill="{c}" stroke="{DARK}" stroke-width="1.5" stroke-linejoin="round"/>'
            f'<path d="M27 20h-7v7" fill="none" stroke="{DARK}" stroke-width="1.5"/>' + lines(DARK, 9, 11, 2, 12))


def box(checked, c=BLUE):
    s = f'<rect x="5" y="5" width="22" height="22" rx="3" fill="#ffffff" stroke="{c}" stroke-width="2.5"/>'
    if checked:
        s += f'<path d="M10 16l4 4 8-9" fill="none" stroke="{c}" stroke-width="3" stroke-linecap="round"/>'
    return s


def circle(c, r=12):
    return f'<circle cx="16" cy="16" r="{r}" fill="{c}"/>'


def text(t, c="#ffffff", size=18, y=22):
    return (f'<text x="16" y="{y}" font-family="DejaVu Sans" font-weight="bold" font-size="{size}" '
            f'text-anchor="middle" fill="{c}">{t}</text>')


def arrow(d, c=BLUE):
    """Triangle arrows: l, r, ll (first), rr (last), u, d."""
    shapes = {
        "r": "M11 7l10 9-10 9z", "l": "M21 7l-10 9 10 9z",
        "u": "M7 21l9-10 9 10z", "d": "M7 11l9 10 9-10z",
        "ll": "M20 7l-10 9 10 9zM8 7h3v18H8z", "rr": "M12 7l10 9-10 9zM21 7h3v18h-3z",
    }
    return f'<path d="{shapes[d]}" fill="{c}"/>'


def curved(clockwise, c=BLUE):
    if clockwise:
        return (f'<path d="M8 18a8 8 0 1 1 8 8" fill="none" stroke="{c}" stroke-width="3"/>'
                f'<path d="M3 14l5 6 5-6z" fill="{c}"/>')
    return (f'<path d="M24 18a8 8 0 1 0-8 8" fill="none" stroke="{c}" stroke-width="3"/>'
            f'<path d="M29 14l-5 6-5-6z" fill="{c}"/>')


def sync(c=TEAL):
    return (f'<path d="M7 14a9 9 0 0 1 16-5" fill="none" stroke="{c}" stroke-width="3"/>'
            f'<path d="M25 3v9h-9z" fill="{c}"/>'
            f'<path d="M25 18a9 9 0 0 1-16 5" fill="none" stroke="{c}" stroke-width="3"/>'
            f'<path d="M7 29v-9h9z" fill="{c}"/>')


def magnifier(c=DARK):
    return (f'<circle cx="13" cy="13" r="8" fill="#ffffff" stroke="{c}" stroke-width="3"/>'
            f'<path d="M19 19l8 8" stroke="{c}" stroke-width="4" stroke-linecap="round"/>')


def person(c=BLUE, x=16, s=1.0):
    return (f'<circle cx="{x}" cy="{10 * s + 1}" r="{5 * s}" fill="{c}"/>'
            f'<path d="M{x - 10 * s} {28}c0-8 {20 * s}-8 {20 * s} 0z" fill="{c}"/>')


def group(c=TEAL):
    return person(GREY, 9, 0.8) + person(GREY, 23, 0.8) + person(c)


def trash(c=RED):
    return (f'<path d="M8 10h16l-2 18H10z" fill="{c}"/><path d="M5 8h22" stroke="{c}" stroke-width="3"/>'
            f'<path d="M13 5h6" stroke="{c}" stroke-width="3"/>'
            f'<path d="M13 13v12M19 13v12" stroke="#ffffff" stroke-width="1.5"/>')


def plus(c=GREEN, cx=16, cy=16, r=6):
    return f'<path d="M{cx - r} {cy}h{2 * r}M{cx} {cy - r}v{2 * r}" stroke="{c}" stroke-width="3"/>'


def minus(c=RED, cx=16, cy=16, r=6):
    return f'<path d="M{cx - r} {cy}h{2 * r}" stroke="{c}" stroke-width="3"/>'


def badge(inner, c):
    return f'<circle cx="24" cy="24" r="7" fill="{c}" stroke="#ffffff" stroke-width="1.5"/>' + inner


def chain(c=BLUE):
    return (f'<rect x="3" y="11" width="15" height="10" rx="5" fill="none" stroke="{c}" stroke-width="3"/>'
            f'<rect x="14" y="11" width="15" height="10" rx="5" fill="none" stroke="{c}" stroke-width="3"/>')


def clip(c=DARK):
    return (f'<path d="M20 9v13a4 4 0 0 1-8 0V7a3 3 0 0 1 6 0v14" fill="none" stroke="{c}" stroke-width="2.5" '
            f'stroke-linecap="round"/>')


def envelope(c=BLUE):
    return (f'<rect x="3" y="8" width="26" height="17" rx="2" fill="#ffffff" stroke="{c}" stroke-width="2"/>'
            f'<path d="M3 9l13 9 13-9" fill="none" stroke="{c}" stroke-width="2"/>')


def pencil(c=ORANGE):
    return (f'<path d="M6 26l2-7 13-13 5 5-13 13z" fill="{c}" stroke="{DARK}" stroke-width="1.5"/>'
            f'<path d="M6 26l2-7 5 5z" fill="{DARK}"/>')


def printer(c=DARK):
    return (f'<rect x="9" y="4" width="14" height="8" fill="#ffffff" stroke="{c}" stroke-width="2"/>'
            f'<rect x="4" y="12" width="24" height="11" rx="2" fill="{c}"/>'
            f'<rect x="9" y="19" width="14" height="9" fill="#ffffff" stroke="{c}" stroke-width="2"/>')


def floppy(c=BLUE):
    return (f'<path d="M5 5h18l4 4v18H5z" fill="{c}"/><rect x="10" y="5" width="11" height="8" fill="#ffffff"/>'
            f'<rect x="9" y="18" width="14" height="9" fill="#ffffff"/>')


def gear(c=GREY):
    teeth = "".join(f'<rect x="14" y="2" width="4" height="7" fill="{c}" transform="rotate({a} 16 16)"/>'
                    for a in range(0, 360, 45))
    return teeth + f'<circle cx="16" cy="16" r="9" fill="{c}"/><circle cx="16" cy="16" r="4" fill="#ffffff"/>'


def lock(c=DARK, open_=False):
    shackle = "M10 15v-5a6 6 0 0 1 12 0" + ("" if open_ else "v5")
    return (f'<path d="{shackle}" fill="none" stroke="{c}" stroke-width="3"/>'
            f'<rect x="7" y="15" width="18" height="13" rx="2" fill="{c}"/>')


def home(c=BLUE):
    return (f'<path d="M4 16L16 5l12 11" fill="none" stroke="{c}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M8 15v13h6v-8h4v8h6V15" fill="{c}"/>')


def globe(c=TEAL):
    return (f'<circle cx="16" cy="16" r="12" fill="#ffffff" stroke="{c}" stroke-width="2"/>'
            f'<ellipse cx="16" cy="16" rx="5" ry="12" fill="none" stroke="{c}" stroke-width="2"/>'
            f'<path d="M4 16h24M6 10h20M6 22h20" stroke="{c}" stroke-width="1.5"/>')


def star(c=YELLOW):
    return f'<path d="M16 3l4 9 9 1-7 6 2 10-8-5-8 5 2-10-7-6 9-1z" fill="{c}" stroke="{DARK}" stroke-width="1"/>'


def eye(c=DARK, crossed=False):
    s = (f'<path d="M3 16c6-10 20-10 26 0-6 10-20 10-26 0z" fill="#ffffff" stroke="{c}" stroke-width="2"/>'
         f'<circle cx="16" cy="16" r="4" fill="{c}"/>')
    if crossed:
        s += f'<path d="M5 27L27 5" stroke="{RED}" stroke-width="3"/>'
    return s


def bars(c=DARK):
    return "".join(f'<path d="M6 {9 + 7 * i}h20" stroke="{c}" stroke-width="3" stroke-linecap="round"/>'
                   for i in range(3))


def dots(c=DARK):
    return "".join(f'<circle cx="{8 + 8 * i}" cy="16" r="2.5" fill="{c}"/>' for i in range(3))


def funnel(c=BLUE):
    return f'<path d="M4 5h24l-9 11v10l-6 3V16z" fill="{c}"/>'


def server(c=DARK):
    return "".join(f'<rect x="5" y="{4 + 9 * i}" width="22" height="7" rx="1.5" fill="{c}"/>'
                   f'<circle cx="22" cy="{7.5 + 9 * i}" r="1.5" fill="{GREEN}"/>' for i in range(3))


def camera(c=DARK):
    return (f'<path d="M4 10h6l2-3h8l2 3h6v16H4z" fill="{c}"/>'
            f'<circle cx="16" cy="17" r="5" fill="#ffffff"/><circle cx="16" cy="17" r="3" fill="{c}"/>')


def picture(c=GREEN):
    return (f'<rect x="4" y="6" width="24" height="20" fill="#ffffff" stroke="{DARK}" stroke-width="2"/>'
            f'<path d="M6 24l7-9 5 6 3-3 5 6z" fill="{c}"/><circle cx="22" cy="11" r="2.5" fill="{YELLOW}"/>')


def phone(c=GREEN):
    return (f'<path d="M9 4l4 6-3 3c1 4 5 8 9 9l3-3 6 4-3 5C14 29 3 18 4 7z" fill="{c}"/>')


def clock(c=BLUE):
    return (f'<circle cx="16" cy="16" r="12" fill="#ffffff" stroke="{c}" stroke-width="2.5"/>'
            f'<path d="M16 8v8l6 4" fill="none" stroke="{c}" stroke-width="2.5"/>')


def sort(c=DARK, by_date=False):
    s = f'<path d="M9 5v20M4 20l5 6 5-6" fill="none" stroke="{c}" stroke-width="2.5"/>'
    if by_date:
        return s + f'<rect x="16" y="7" width="12" height="12" fill="#ffffff" stroke="{BLUE}" stroke-width="2"/>' \
                   f'<rect x="16" y="7" width="12" height="4" fill="{BLUE}"/>'
    return s + lines(c, 16, 8, 4, 11)


def flag(c=RED):
    return f'<path d="M7 4v25" stroke="{DARK}" stroke-width="2.5"/><path d="M8 5h17l-4 6 4 6H8z" fill="{c}"/>'


def briefcase(c=ORANGE):
    return (f'<rect x="4" y="10" width="24" height="16" rx="2" fill="{c}"/>'
            f'<path d="M12 10V6h8v4" fill="none" stroke="{DARK}" stroke-width="2"/>'
            f'<path d="M4 17h24" stroke="{DARK}" stroke-width="1.5"/>')


def fit(width, c=BLUE):
    inner = '<path d="M6 16h20M6 16l4-4M6 16l4 4M26 16l-4-4M26 16l-4 4"' if width else \
        '<path d="M16 6v20M16 6l-4 4M16 6l4 4M16 26l-4-4M16 26l4-4"'
    return f'<rect x="4" y="4" width="24" height="24" fill="none" stroke="{GREY}" stroke-width="2"/>' \
           + inner + f' fill="none" stroke="{c}" stroke-width="2.5"/>'


def zoom(sign):
    g = magnifier()
    return g + (plus(BLUE, 13, 13, 4) if sign > 0 else minus(BLUE, 13, 13, 4))


# ---- the list: position -> (name, markup) ----
ICONS = {
    0: ("start", home()),
    1: ("check all", box(True)),
    2: ("meeting", calendar()),
    3: ("document", page() + lines()),
    4: ("note", sticky()),
    5: ("unread", envelope(ORANGE) + badge("", RED)),
    6: ("web documents", globe()),
    7: ("search", magnifier()),
    8: ("fit page", fit(False)),
    9: ("settings", gear()),
    10: ("information", circle(BLUE) + text("i")),
    11: ("check none", box(False)),
    12: ("remove from category", folder() + badge(minus("#ffffff", 24, 24, 4), RED)),
    13: ("personal document", page(PURPLE) + person(PURPLE, 16, 0.55)),
    14: ("indexing", page(GREY) + magnifier(BLUE)),
    15: ("linked documents", clip()),
    16: ("help", circle(TEAL) + text("?")),
    17: ("lock", lock()),
    18: ("warning", f'<path d="M16 3l14 25H2z" fill="{ORANGE}"/>' + text("!", "#ffffff", 18, 26)),
    19: ("error", circle(RED) + '<path d="M11 11l10 10M21 11l-10 10" stroke="#ffffff" stroke-width="3.5"/>'),
    20: ("log out", '<path d="M14 5H5v22h9" fill="none" stroke="%s" stroke-width="2.5"/>' % DARK + arrow("r", RED)),
    21: ("category", folder()),
    22: ("save to file system", floppy()),
    23: ("agenda item", page(TEAL) + text("§", TEAL, 14, 24)),
    24: ("back", arrow("l")),
    25: ("menu", bars()),
    26: ("instance", server()),
    27: ("mark", box(True, GREEN) + pencil()),
    28: ("link with object", chain()),
    29: ("add", circle(GREEN) + plus("#ffffff")),
    30: ("close", '<path d="M7 7l18 18M25 7L7 25" stroke="%s" stroke-width="4"/>' % DARK),
    31: ("postbox / mail", envelope()),
    32: ("directory", '<rect x="3" y="6" width="26" height="20" rx="2" fill="#ffffff" stroke="%s" stroke-width="2"/>'
                      % BLUE + person(BLUE, 11, 0.55) + lines(GREY, 17, 13, 3, 8)),
    33: ("print", printer()),
    34: ("refresh", curved(True, GREEN)),
    35: ("favourite", star()),
    36: ("show password", eye()),
    37: ("hide password", eye(crossed=True)),
    38: ("delete", trash()),
    39: ("time", clock()),
    40: ("list menu", dots()),
    41: ("zoom in", zoom(1)),
    42: ("zoom out", zoom(-1)),
    43: ("first page", arrow("ll")),
    44: ("last page", arrow("rr")),
    45: ("previous page", arrow("l")),
    46: ("next page", arrow("r")),
    47: ("rotate right / open", curved(True)),
    48: ("rotate left", curved(False)),
    49: ("up", arrow("u")),
    50: ("down", arrow("d")),
    51: ("default order", sort()),
    52: ("expand", arrow("d", GREY)),
    53: ("collapse", arrow("u", GREY)),
    54: ("share", '<circle cx="9" cy="16" r="4" fill="%s"/><circle cx="23" cy="8" r="4" fill="%s"/>'
                  '<circle cx="23" cy="24" r="4" fill="%s"/><path d="M9 16L23 8M9 16l14 8" stroke="%s" '
                  'stroke-width="2"/>' % (BLUE, BLUE, BLUE, BLUE)),
    55: ("order by date", sort(by_date=True)),
    56: ("annotation", page() + pencil()),
    57: ("highlight", '<rect x="3" y="12" width="26" height="9" fill="%s" opacity="0.7"/>' % YELLOW + lines(DARK, 5, 16, 1, 22)),
    58: ("freehand", '<path d="M4 22c4-10 8 6 12-4s8 6 12-6" fill="none" stroke="%s" stroke-width="3"/>' % RED),
    59: ("text annotation", text("T", DARK, 24, 25)),
    60: ("undo", curved(False, GREY)),
    61: ("done", '<path d="M6 17l7 7 13-15" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % GREEN),
    62: ("cancel", '<path d="M8 8l16 16M24 8L8 24" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % RED),
    63: ("versions", page(GREY) + page()),
    64: ("new version", page() + badge(plus("#ffffff", 24, 24, 4), GREEN)),
    65: ("delete document", page() + badge(minus("#ffffff", 24, 24, 4), RED)),
    66: ("download", arrow("d", TEAL) + '<path d="M6 28h20" stroke="%s" stroke-width="3"/>' % DARK),
    67: ("synchronising", sync()),
    68: ("filter meetings", funnel()),
    69: ("upload", arrow("u", TEAL) + '<path d="M6 28h20" stroke="%s" stroke-width="3"/>' % DARK),
    70: ("rename", pencil()),
    71: ("fit page (viewer)", fit(False, TEAL)),
    72: ("fit width", fit(True, TEAL)),
    73: ("versions marker", page(GREY) + '<circle cx="22" cy="22" r="6" fill="%s"/>' % BLUE),
    74: ("notes and versions", sticky() + '<circle cx="23" cy="23" r="6" fill="%s"/>' % BLUE),
    75: ("camera", camera()),
    76: ("unlock", lock(GREEN, open_=True)),
    77: ("gallery", picture()),
    78: ("protected web folder", folder(TEAL) +
         '<rect x="17" y="18" width="10" height="8" rx="1" fill="%s"/>'
         '<path d="M19 18v-3a3 3 0 0 1 6 0v3" fill="none" stroke="%s" stroke-width="2"/>' % (DARK, DARK)),
    79: ("web folder", folder(TEAL)),
    80: ("phone", phone()),
    81: ("committee", group()),
    82: ("function", briefcase()),
    83: ("party", flag()),
    84: ("person", person()),
}


def main():
    assert sorted(ICONS) == list(range(85)), "positions 0-84 must all be drawn"
    for n, (name, body) in ICONS.items():
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
               f'<title>{name}</title>{body}</svg>\n')
        with open(os.path.join(HERE, f"icon{n:02d}.svg"), "w", encoding="utf-8") as f:
            f.write(svg)
    with open(os.path.join(HERE, "icons.qrc"), "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/icons">\n')
        for n in range(85):
            f.write(f'  <file>icon{n:02d}.svg</file>\n')
        f.write('  <file>tavolind.svg</file>\n</qresource>\n</RCC>\n')
    with open(os.path.join(HERE, "tavolind.svg"), "w", encoding="utf-8") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">'
                '<title>Tavolind</title>'
                f'<rect x="1" y="1" width="30" height="30" rx="6" fill="{TEAL}"/>'
                '<path d="M6 9h20M16 9v17" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>'
                f'<path d="M20 18h7v8h-7z" fill="{YELLOW}"/></svg>\n')


if __name__ == "__main__":
    main()
