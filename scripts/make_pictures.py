#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Assembles the program's pictures into res/pictures/ and writes res/CREDITS.md.

Run from anywhere: scripts/make_pictures.py (or ./dev.sh pictures, which installs the tools);
with --icons it draws only the desktop's icons in res/icons/. The output is committed, so
building the program needs none of the tools used here.

Needs these Debian packages:
    tango-icon-theme   the source icons (public domain), /usr/share/icons/Tango
    librsvg2-bin       rsvg-convert, renders our own drawings and Tango's scalable icons
    python3-pil        cutting, compositing and writing the PNG strips
    fonts-dejavu-core  the lettering of the About picture and the import badges

Pictures that Tango lacks (key, padlock, bank, money, card, cart, phone, the "new" sparkle
and the program's own emblem) are drawn here as SVG, once on a 16-pixel grid and once on a
32-pixel grid, so that both strip sizes get crisp one-pixel outlines.

Every strip and the About picture come twice: "name.png" for screens of ordinary density and
"name@2x.png", twice as wide and high, for screens with two device pixels to the pixel. The
large copy is drawn at its own size, never enlarged from the small one: a 16-pixel picture
takes Tango's 32x32 drawing or our 32-pixel grid, a 32-pixel one Tango's scalable drawing or
our 32-pixel grid rendered at 64, and lettering is set at twice the point size.
"""

import io
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "res", "pictures")
CREDITS = os.path.join(ROOT, "res", "CREDITS.md")
TANGO = "/usr/share/icons/Tango"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# Tango palette.
BUTTER = ("#fce94f", "#edd400", "#c4a000")
CHAMELEON = ("#8ae234", "#73d216", "#4e9a06")
SKY = ("#729fcf", "#3465a4", "#204a87")
CHOCOLATE = ("#e9b96e", "#c17d11", "#8f5902")
ALUMINIUM = ("#eeeeec", "#d3d7cf", "#babdb6", "#888a85", "#555753", "#2e3436")


# ---------------------------------------------------------------------------------------------
# Our own drawings. Each function returns SVG source for a square picture of `size` pixels
# (16 or 32). Outlines are drawn by stroking every shape twice as wide as the outline and
# filling the shapes again on top, so overlapping shapes share one outer contour.


def svg(size, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 {size} {size}"><defs>{defs}</defs>{body}</svg>'
    )


def vgrad(name, top, bottom, y1=None, y2=None):
    """A top-to-bottom gradient over the filled shape, or between rows y1 and y2 when given."""
    if y1 is None:
        span = 'x1="0" y1="0" x2="0" y2="1"'
    else:
        span = f'x1="0" y1="{y1}" x2="0" y2="{y2}" gradientUnits="userSpaceOnUse"'
    return (
        f'<linearGradient id="{name}" {span}>'
        f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
        "</linearGradient>"
    )


def outlined(shapes, fill, outline, width=1):
    """Shapes (SVG element strings without paint) with a shared outline of `width` pixels."""
    under = "".join(
        s.replace("/>", f' fill="{outline}" stroke="{outline}" stroke-width="{2 * width}" '
                  'stroke-linejoin="round"/>')
        for s in shapes
    )
    over = "".join(s.replace("/>", f' fill="{fill}"/>') for s in shapes)
    return under + over


def ring(cx, cy, r, hole_cx, hole_cy, hole_r):
    return (
        f'<path fill-rule="evenodd" d="M{cx - r},{cy} a{r},{r} 0 1,0 {2 * r},0 '
        f"a{r},{r} 0 1,0 {-2 * r},0 Z M{hole_cx - hole_r},{hole_cy} "
        f"a{hole_r},{hole_r} 0 1,0 {2 * hole_r},0 a{hole_r},{hole_r} 0 1,0 {-2 * hole_r},0 Z"
        '"/>'
    )


def art_key(size):
    """A brass key lying flat: round bow with a hole on the left, two bits below the blade."""
    if size == 16:
        shapes = [
            ring(4.5, 8, 3.5, 3.5, 8, 1.2),
            '<rect x="7" y="7" width="8" height="2"/>',
            '<rect x="11" y="9" width="1" height="2"/>',
            '<rect x="13" y="9" width="2" height="2"/>',
        ]
        shine = '<path d="M2.6,6 a2.6,2.6 0 0 1 3.6,-0.6" fill="none" stroke="#fffbd0" />'
    else:
        shapes = [
            ring(9.5, 16, 7, 7.5, 16, 2.4),
            '<rect x="16" y="14" width="14" height="4"/>',
            '<rect x="22" y="18" width="2" height="4"/>',
            '<rect x="26" y="18" width="4" height="5"/>',
        ]
        shine = (
            '<path d="M4.3,13 a6,6 0 0 1 8.4,-2.6" fill="none" stroke="#fffbd0" '
            'stroke-width="1.2"/><rect x="16" y="14.5" width="13.5" height="1" fill="#fffbd0" '
            'opacity="0.7"/>'
        )
    defs = vgrad("brass", BUTTER[0], BUTTER[2])
    return svg(size, outlined(shapes, "url(#brass)", CHOCOLATE[2]) + shine, defs)


def art_padlock(size):
    """A closed padlock: steel shackle over a brass body with a keyhole."""
    if size == 16:
        shackle = "M5,8 V5.5 a3,3 0 0 1 6,0 V8"
        steel = f'<path d="{shackle}" fill="none" stroke="{ALUMINIUM[4]}" stroke-width="3.2"/>' \
                f'<path d="{shackle}" fill="none" stroke="{ALUMINIUM[1]}" stroke-width="1.2"/>'
        body = ['<rect x="2.5" y="7.5" width="11" height="7.5" rx="1"/>']
        hole = (f'<circle cx="8" cy="10.5" r="1.3" fill="{CHOCOLATE[2]}"/>'
                f'<rect x="7.5" y="11" width="1" height="2.5" fill="{CHOCOLATE[2]}"/>')
        shine = '<rect x="3.5" y="8.5" width="9" height="1" fill="#fffbd0" opacity="0.8"/>'
        body_svg = "".join(
            b.replace("/>", f' fill="url(#brass)" stroke="{CHOCOLATE[2]}"/>') for b in body)
    else:
        shackle = "M10,15 V10.5 a6,6 0 0 1 12,0 V15"
        steel = f'<path d="{shackle}" fill="none" stroke="{ALUMINIUM[4]}" stroke-width="5"/>' \
                f'<path d="{shackle}" fill="none" stroke="url(#steel)" stroke-width="3"/>'
        body_svg = (f'<rect x="5.5" y="14.5" width="21" height="15" rx="2" fill="url(#brass)" '
                    f'stroke="{CHOCOLATE[2]}"/>')
        hole = (f'<circle cx="16" cy="20.5" r="2.5" fill="{CHOCOLATE[2]}"/>'
                f'<path d="M15,21 h2 l0.6,4.5 h-3.2 Z" fill="{CHOCOLATE[2]}"/>')
        shine = ('<rect x="6.5" y="15.5" width="19" height="13" rx="1" fill="none" '
                 'stroke="#fffbd0" opacity="0.7"/>')
    defs = vgrad("brass", BUTTER[0], BUTTER[2]) + (
        '<linearGradient id="steel" x1="0" y1="0" x2="1" y2="0">'
        f'<stop offset="0" stop-color="{ALUMINIUM[3]}"/>'
        f'<stop offset="0.3" stop-color="{ALUMINIUM[0]}"/>'
        f'<stop offset="1" stop-color="{ALUMINIUM[2]}"/></linearGradient>')
    return svg(size, steel + body_svg + shine + hole, defs)


def art_card(size):
    """A bank card: blue plastic, gold chip, embossed number."""
    defs = vgrad("plastic", SKY[0], SKY[1])
    if size == 16:
        body = (f'<rect x="0.5" y="2.5" width="15" height="11" rx="1.5" fill="url(#plastic)" '
                f'stroke="{SKY[2]}"/>'
                f'<rect x="2.5" y="5.5" width="3" height="2.5" fill="{BUTTER[1]}" '
                f'stroke="{BUTTER[2]}" stroke-width="0.6"/>'
                '<path d="M2,10.5 H14" stroke="#ffffff" stroke-dasharray="2,1" opacity="0.9"/>'
                '<rect x="1.5" y="3.5" width="13" height="1" fill="#ffffff" opacity="0.35"/>')
    else:
        body = (f'<rect x="1.5" y="6.5" width="29" height="20" rx="2.5" fill="url(#plastic)" '
                f'stroke="{SKY[2]}"/>'
                f'<rect x="5.5" y="11.5" width="6" height="4.5" rx="1" fill="{BUTTER[1]}" '
                f'stroke="{BUTTER[2]}"/>'
                '<path d="M5,20.5 H27" stroke="#ffffff" stroke-width="1.6" '
                'stroke-dasharray="4,1.5" opacity="0.9"/>'
                '<path d="M5,24 H15" stroke="#ffffff" stroke-width="1" opacity="0.6"/>'
                '<rect x="2.5" y="7.5" width="27" height="18" rx="1.5" fill="none" '
                'stroke="#ffffff" opacity="0.3"/>')
    return svg(size, body, defs)


def art_money(size):
    """A banknote with a gold coin in front of it."""
    defs = vgrad("note", CHAMELEON[0], CHAMELEON[1]) + vgrad("gold", BUTTER[0], BUTTER[2])
    if size == 16:
        body = (f'<rect x="0.5" y="2.5" width="15" height="8" rx="0.5" fill="url(#note)" '
                f'stroke="{CHAMELEON[2]}"/>'
                '<rect x="1.5" y="3.5" width="13" height="6" fill="none" stroke="#ffffff" '
                'opacity="0.5"/>'
                f'<circle cx="6" cy="6.5" r="1.8" fill="{CHAMELEON[2]}" opacity="0.6"/>'
                f'<circle cx="11.5" cy="11.5" r="3.8" fill="url(#gold)" stroke="{CHOCOLATE[2]}"/>'
                '<circle cx="11.5" cy="11.5" r="2.2" fill="none" stroke="#fffbd0" '
                'opacity="0.8"/>')
    else:
        body = (f'<rect x="1.5" y="6.5" width="27" height="15" rx="1" fill="url(#note)" '
                f'stroke="{CHAMELEON[2]}"/>'
                '<rect x="3.5" y="8.5" width="23" height="11" fill="none" stroke="#ffffff" '
                'opacity="0.5"/>'
                f'<circle cx="11" cy="14" r="3.5" fill="{CHAMELEON[2]}" opacity="0.55"/>'
                f'<circle cx="23" cy="23" r="7.5" fill="url(#gold)" stroke="{CHOCOLATE[2]}"/>'
                '<circle cx="23" cy="23" r="5" fill="none" stroke="#fffbd0" opacity="0.8"/>'
                f'<circle cx="23" cy="23" r="5.8" fill="none" stroke="{BUTTER[2]}" '
                'opacity="0.6"/>')
    return svg(size, body, defs)


def art_cart(size):
    """A shopping cart seen from the side."""
    dark, basket = ALUMINIUM[4], ALUMINIUM[0]
    if size == 16:
        body = (f'<path d="M4,4.5 H15 L13.5,10.5 H5.5 Z" fill="{basket}" stroke="{dark}" '
                'stroke-linejoin="round"/>'
                f'<path d="M7.5,5 V10 M10.5,5 V10 M4.8,7.5 H14.2" stroke="{ALUMINIUM[3]}"/>'
                f'<path d="M0.5,1.5 H2.5 L5,11.5 L4.5,12.5 H14" fill="none" stroke="{dark}" '
                'stroke-linejoin="round" stroke-linecap="round"/>'
                f'<circle cx="6" cy="14" r="1.5" fill="{ALUMINIUM[5]}"/>'
                f'<circle cx="12.5" cy="14" r="1.5" fill="{ALUMINIUM[5]}"/>')
    else:
        body = (f'<path d="M7.5,8.5 H30.5 L27.5,20.5 H10.5 Z" fill="{basket}" stroke="{dark}" '
                'stroke-linejoin="round"/>'
                f'<path d="M13.5,9 V20 M19.5,9 V20 M25.5,9 V20 M8.8,14.5 H29"'
                f' stroke="{ALUMINIUM[3]}"/>'
                f'<path d="M1.5,3.5 H5 L10,22 L9,24.5 H27" fill="none" stroke="{dark}" '
                'stroke-width="2" stroke-linejoin="round" stroke-linecap="round"/>'
                f'<circle cx="11.5" cy="27.5" r="2.5" fill="{ALUMINIUM[5]}"/>'
                f'<circle cx="24.5" cy="27.5" r="2.5" fill="{ALUMINIUM[5]}"/>'
                f'<circle cx="11" cy="27" r="0.8" fill="{ALUMINIUM[2]}"/>'
                f'<circle cx="24" cy="27" r="0.8" fill="{ALUMINIUM[2]}"/>')
    return svg(size, body)


def art_bank(size):
    """A bank: a classical front with a pediment, columns and steps."""
    defs = vgrad("stone", ALUMINIUM[0], ALUMINIUM[2])
    dark = ALUMINIUM[4]
    if size == 16:
        cols = "".join(
            f'<rect x="{x}.5" y="6.5" width="1" height="6" fill="{ALUMINIUM[0]}" '
            f'stroke="{ALUMINIUM[3]}"/>' for x in (3, 6, 9, 12))
        body = (f'<path d="M8,0.5 L15.5,4.5 V5.5 H0.5 V4.5 Z" fill="url(#stone)" '
                f'stroke="{dark}" stroke-linejoin="round"/>' + cols +
                f'<rect x="0.5" y="12.5" width="15" height="3" fill="url(#stone)" '
                f'stroke="{dark}"/>'
                f'<rect x="2" y="5.5" width="12" height="1" fill="{ALUMINIUM[3]}"/>')
    else:
        cols = "".join(
            f'<rect x="{x}.5" y="12.5" width="3" height="12" fill="url(#col)" '
            f'stroke="{ALUMINIUM[3]}"/>' for x in (5, 11, 17, 23))
        body = (f'<path d="M16,2.5 L30.5,9.5 V11.5 H1.5 V9.5 Z" fill="url(#stone)" '
                f'stroke="{dark}" stroke-linejoin="round"/>'
                f'<circle cx="16" cy="7.5" r="1.5" fill="{BUTTER[1]}" stroke="{BUTTER[2]}" '
                'stroke-width="0.8"/>' + cols +
                f'<rect x="3.5" y="11.5" width="25" height="1" fill="{ALUMINIUM[3]}"/>'
                f'<rect x="2.5" y="24.5" width="27" height="2" fill="url(#stone)" stroke="{dark}"/>'
                f'<rect x="0.5" y="26.5" width="31" height="3" fill="url(#stone)" '
                f'stroke="{dark}"/>')
        defs += ('<linearGradient id="col" x1="0" y1="0" x2="1" y2="0">'
                 f'<stop offset="0" stop-color="{ALUMINIUM[2]}"/>'
                 f'<stop offset="0.4" stop-color="#ffffff"/>'
                 f'<stop offset="1" stop-color="{ALUMINIUM[2]}"/></linearGradient>')
    return svg(size, body, defs)


def art_phone(size):
    """A mobile phone: dark case, lit screen, keypad."""
    defs = vgrad("screen", SKY[0], SKY[2])
    case = ALUMINIUM[5]
    if size == 16:
        keys = "".join(
            f'<rect x="{x}" y="{y}" width="1" height="1" fill="{ALUMINIUM[1]}"/>'
            for y in (10, 12) for x in (6, 8, 10))
        body = (f'<rect x="4.5" y="0.5" width="8" height="15" rx="1.5" fill="{ALUMINIUM[4]}" '
                f'stroke="{case}"/>'
                '<rect x="6" y="2" width="5" height="6" fill="url(#screen)"/>' + keys)
    else:
        keys = "".join(
            f'<rect x="{x}" y="{y}" width="3" height="2" rx="0.5" fill="{ALUMINIUM[1]}"/>'
            for y in (20, 23, 26) for x in (11, 15, 19))
        body = (f'<rect x="8.5" y="1.5" width="16" height="28" rx="3" fill="{ALUMINIUM[4]}" '
                f'stroke="{case}"/>'
                '<rect x="9.5" y="2.5" width="14" height="26" rx="2" fill="none" '
                'stroke="#ffffff" opacity="0.25"/>'
                '<rect x="11" y="5" width="11" height="12" fill="url(#screen)" '
                f'stroke="{case}" stroke-width="0.5"/>'
                '<path d="M11.5,5.5 H21.5 L11.5,12 Z" fill="#ffffff" opacity="0.25"/>' + keys)
    return svg(size, body, defs)


def art_sparkle(size):
    """Tango's mark for "new": a soft yellow glow, drawn over the top-right corner."""
    r = 4 if size == 16 else 6.5
    cx, cy = size - r, r
    defs = ('<radialGradient id="glow">'
            '<stop offset="0" stop-color="#ffffff"/>'
            f'<stop offset="0.45" stop-color="{BUTTER[0]}"/>'
            f'<stop offset="1" stop-color="{BUTTER[0]}" stop-opacity="0"/></radialGradient>')
    return svg(size, f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#glow)"/>', defs)


def art_quillock(size):
    """The program's emblem: a brass padlock with a quill standing beside its keyhole."""
    defs = (
        vgrad("body", BUTTER[0], BUTTER[2], 56, 120)
        + '<linearGradient id="steel" x1="24" y1="0" x2="76" y2="0" '
        'gradientUnits="userSpaceOnUse">'
        f'<stop offset="0" stop-color="{ALUMINIUM[3]}"/>'
        f'<stop offset="0.3" stop-color="{ALUMINIUM[0]}"/>'
        f'<stop offset="1" stop-color="{ALUMINIUM[2]}"/></linearGradient>'
        '<linearGradient id="vane" x1="0" y1="0" x2="1" y2="0">'
        f'<stop offset="0" stop-color="{ALUMINIUM[1]}"/>'
        '<stop offset="0.5" stop-color="#ffffff"/>'
        f'<stop offset="1" stop-color="{ALUMINIUM[0]}"/></linearGradient>'
        '<radialGradient id="hole" cx="50" cy="80" r="14" gradientUnits="userSpaceOnUse">'
        f'<stop offset="0" stop-color="{ALUMINIUM[5]}"/>'
        '<stop offset="1" stop-color="#000000"/></radialGradient>'
    )
    shackle = "M28,62 V42 a22,22 0 0 1 44,0 V62"
    lock = (
        f'<path d="{shackle}" fill="none" stroke="{ALUMINIUM[5]}" stroke-width="17"/>'
        f'<path d="{shackle}" fill="none" stroke="url(#steel)" stroke-width="12"/>'
        f'<rect x="6" y="56" width="88" height="66" rx="9" fill="url(#body)" '
        f'stroke="{CHOCOLATE[2]}" stroke-width="4"/>'
        '<rect x="11" y="61" width="78" height="56" rx="5" fill="none" stroke="#fffbd0" '
        'stroke-width="2.5" opacity="0.75"/>'
        '<circle cx="50" cy="80" r="10" fill="url(#hole)"/>'
        '<path d="M45,84 h10 l3,22 h-16 Z" fill="url(#hole)"/>'
    )
    # The quill, drawn along its own vertical axis (tip at the top) and then leaned.
    quill = (
        '<g transform="translate(110 5) rotate(22)">'
        '<path d="M0,0 C17,14 21,50 8,80 L0,88 L-6,80 C-15,50 -11,16 0,0 Z" '
        f'fill="url(#vane)" stroke="{ALUMINIUM[4]}" stroke-width="3" stroke-linejoin="round"/>'
        f'<path d="M0,26 l11,-9 M0,44 l13,-9 M0,62 l10,-8 M0,34 l-9,-8 M0,54 l-10,-8" '
        f'stroke="{ALUMINIUM[2]}" stroke-width="2" stroke-linecap="round"/>'
        f'<path d="M0,6 V100" stroke="{ALUMINIUM[3]}" stroke-width="3" '
        'stroke-linecap="round"/>'
        f'<path d="M-3.5,96 L0,116 L3.5,96 Z" fill="{ALUMINIUM[5]}" '
        f'stroke="{ALUMINIUM[5]}" stroke-width="1.5" stroke-linejoin="round"/>'
        '</g>'
    )
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 128 128"><defs>{defs}</defs>{lock}{quill}</svg>'
    )


def art_document(size):
    """The icon of a password file: a sheet with a folded corner, the emblem on it."""
    defs = (
        '<linearGradient id="sheet" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#ffffff"/>'
        f'<stop offset="1" stop-color="{ALUMINIUM[1]}"/></linearGradient>'
    )
    sheet = (
        f'<path d="M18,4 H84 L112,32 V124 H18 Z" fill="url(#sheet)" stroke="{ALUMINIUM[3]}" '
        'stroke-width="4" stroke-linejoin="round"/>'
        f'<path d="M84,4 V32 H112" fill="{ALUMINIUM[1]}" stroke="{ALUMINIUM[3]}" '
        'stroke-width="4" stroke-linejoin="round"/>'
        + "".join(f'<path d="M30,{y} H74" stroke="{ALUMINIUM[2]}" '
                  'stroke-width="4" stroke-linecap="round"/>' for y in (16, 28))
    )
    # The emblem keeps its own drawing, nested at 84 of the sheet's 128 units.
    emblem = art_quillock(128).replace("<svg ", '<svg x="24" y="38" width="84" height="84" ', 1)
    emblem = emblem.replace('width="128" height="128" ', "", 1)
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 128 128"><defs>{defs}</defs>{sheet}{emblem}</svg>'
    )


ART = {
    "key": art_key,
    "padlock": art_padlock,
    "card": art_card,
    "money": art_money,
    "cart": art_cart,
    "bank": art_bank,
    "phone": art_phone,
    "sparkle": art_sparkle,
    "quillock": art_quillock,
}

ART_TITLES = {
    "key": "key",
    "padlock": "padlock",
    "card": "bank card",
    "money": "banknote and coin",
    "cart": "shopping cart",
    "bank": "bank",
    "phone": "mobile phone",
    "quillock": "Quillock emblem (padlock and quill)",
}


# ---------------------------------------------------------------------------------------------
# Sources.


def render_svg(source, width, height=None):
    height = height or width
    png = subprocess.run(
        ["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png"],
        input=source.encode() if isinstance(source, str) else source,
        capture_output=True, check=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


def tango_path(name, size):
    path = os.path.join(TANGO, f"{size}x{size}", name + ".png")
    if not os.path.isfile(path):
        sys.exit(f"missing Tango icon {path}")
    return path


def load(source, size):
    """A square picture of `size` pixels for a source such as "tango:places/folder",
    "art:key", or a composite "base+overlay" where the overlay sits in the lower-right
    quarter (or fills the picture when it is art:sparkle)."""
    if "+" in source:
        base_source, over_source = source.split("+", 1)
        base = load(base_source, size)
        if over_source == "art:sparkle":
            base.alpha_composite(load(over_source, size))
        else:
            small = size // 2
            base.alpha_composite(load(over_source, small), (size - small, size - small))
        return base
    if source.startswith("badge:"):
        base_source, text, colour = source[len("badge:"):].split(",")
        return badge(load(base_source.replace("|", ":"), size), text, colour)
    kind, name = source.split(":", 1)
    if kind == "art":
        return render_svg(ART[name](16 if size <= 16 else 32), size)
    if kind == "tango":
        if size in (16, 32):
            return Image.open(tango_path(name, size)).convert("RGBA")
        return render_svg(open(os.path.join(TANGO, "scalable", name + ".svg"), "rb").read(), size)
    raise ValueError(source)


def badge(image, text, colour):
    """Letters on a coloured tab across the bottom of a 32-pixel picture (or of a 64-pixel
    one, where everything is twice as large)."""
    k = image.width // 32
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT_BOLD, 9 * k)
    w = draw.textlength(text, font=font)
    x0, y0 = 16 * k - (w + 6 * k) / 2, 20 * k
    draw.rounded_rectangle((x0, y0, x0 + w + 6 * k, y0 + 10 * k), 2 * k, fill=colour,
                           outline="#2e3436", width=k)
    draw.text((x0 + 3 * k, y0 + 0.5 * k), text, font=font, fill="#ffffff")
    return image


def drawn_rows(image):
    """The first and the end row that hold more than a faint trace of the drawing."""
    box = image.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    return (box[1], box[3]) if box else None


def fit_32x30(source, k=1):
    """A picture for the 32 x 30 strip (k = 1) or its 64 x 60 twin (k = 2): the 32-pixel icon
    without its empty top and bottom rows when its drawing fits in 30 rows, otherwise the icon
    rendered at 30 x 30. The choice and the rows kept are made on the 32-pixel icon, so that the
    twin shows the same picture in the same place."""
    image = load(source, 32)
    rows = drawn_rows(image)
    if rows and rows[1] - rows[0] <= 30:
        top = min(max(0, (rows[0] + rows[1]) // 2 - 15), 2)
        if k == 1:
            return image.crop((0, top, 32, top + 30))
        large = load(source, 32 * k)
        # A scalable drawing may reach a row further than its hand-drawn 32-pixel copy.
        large_rows = drawn_rows(large)
        top = top * k
        if large_rows:
            top = max(min(top, large_rows[0]), large_rows[1] - 30 * k, 0)
        top = min(top, 2 * k)
        return large.crop((0, top, 32 * k, top + 30 * k))
    cell = Image.new("RGBA", (32 * k, 30 * k))
    if source.startswith("tango:") and "+" not in source:
        small = load(source, 30 * k)
    else:
        small = load(source, 32 * k).resize((30 * k, 30 * k), Image.LANCZOS)
    cell.alpha_composite(small, (k, 0))
    return cell


def strip(images):
    width = sum(i.width for i in images)
    out = Image.new("RGBA", (width, images[0].height))
    x = 0
    for image in images:
        out.alpha_composite(image, (x, 0))
        x += image.width
    return out


# ---------------------------------------------------------------------------------------------
# What goes where. Each list gives (source, what it shows) in strip order.

RECORD_ICONS = [
    ("tango:apps/internet-web-browser", "web site"),
    ("tango:apps/internet-mail", "e-mail"),
    ("tango:devices/computer", "computer"),
    ("tango:places/network-server", "server"),
    ("tango:places/network-workgroup", "network"),
    ("tango:actions/go-home", "home"),
    ("tango:apps/system-users", "people"),
    ("tango:mimetypes/x-office-address-book", "address book"),
    ("tango:apps/office-calendar", "calendar"),
    ("art:bank", "bank"),
    ("art:card", "bank card"),
    ("art:key", "key (new items)"),
    ("art:padlock", "padlock"),
    ("art:money", "money"),
    ("art:cart", "shopping"),
    ("tango:mimetypes/application-certificate", "certificate"),
    ("tango:apps/internet-group-chat", "chat"),
    ("tango:apps/internet-news-reader", "news"),
    ("art:phone", "phone"),
    ("tango:devices/network-wireless", "wireless network"),
    ("tango:devices/network-wired", "wired network"),
    ("tango:status/network-wireless-encrypted", "secured wireless"),
    ("tango:apps/preferences-desktop-remote-desktop", "remote desktop"),
    ("tango:apps/utilities-terminal", "terminal"),
    ("tango:devices/video-display", "display"),
    ("tango:devices/input-keyboard", "keyboard"),
    ("tango:devices/input-mouse", "mouse"),
    ("tango:devices/printer", "printer"),
    ("tango:devices/drive-harddisk", "hard disk"),
    ("tango:devices/media-optical", "disc"),
    ("tango:devices/media-floppy", "floppy disk"),
    ("tango:devices/media-flash", "memory card"),
    ("tango:devices/multimedia-player", "music player"),
    ("tango:devices/camera-photo", "camera"),
    ("tango:places/folder", "folder (new categories)"),
    ("tango:places/folder-remote", "network folder"),
    ("tango:mimetypes/x-office-document", "document"),
    ("tango:mimetypes/x-office-spreadsheet", "spreadsheet"),
    ("tango:mimetypes/x-office-presentation", "presentation"),
    ("tango:mimetypes/text-x-generic", "text"),
    ("tango:mimetypes/text-html", "web page"),
    ("tango:mimetypes/package-x-generic", "software package"),
    ("tango:apps/system-software-update", "software update"),
    ("tango:apps/system-installer", "installer"),
    ("tango:categories/applications-development", "development"),
    ("tango:categories/applications-games", "games"),
    ("tango:devices/input-gaming", "game controller"),
    ("tango:mimetypes/audio-x-generic", "music"),
    ("tango:mimetypes/video-x-generic", "video"),
    ("tango:devices/camera-video", "video camera"),
    ("tango:mimetypes/image-x-generic", "pictures"),
    ("tango:categories/applications-graphics", "graphics"),
    ("tango:categories/applications-multimedia", "multimedia"),
    ("tango:categories/applications-office", "office"),
    ("tango:categories/preferences-system", "settings"),
    ("tango:categories/applications-system", "system"),
    ("tango:categories/applications-accessories", "accessories"),
    ("tango:apps/accessories-calculator", "calculator"),
    ("tango:apps/accessories-text-editor", "notes"),
    ("tango:apps/help-browser", "help"),
    ("tango:status/dialog-information", "information"),
    ("tango:status/dialog-warning", "warning"),
    ("tango:emblems/emblem-important", "important"),
    ("tango:emblems/emblem-favorite", "favourite"),
    ("tango:status/mail-attachment", "attachment"),
    ("tango:devices/audio-input-microphone", "microphone"),
    ("tango:status/audio-volume-high", "sound"),
    ("tango:devices/battery", "battery"),
    ("tango:status/weather-clear", "sun"),
    ("tango:status/weather-few-clouds", "weather"),
    ("tango:status/weather-snow", "snow"),
    ("tango:apps/preferences-desktop-locale", "languages and travel"),
    ("tango:places/user-desktop", "desktop"),
    ("tango:places/user-trash", "trash"),
    ("tango:emotes/face-smile", "smile"),
    ("tango:emotes/face-glasses", "cool"),
    ("tango:emotes/face-angel", "angel"),
    ("tango:emotes/face-devilish", "devil"),
    ("tango:emotes/face-monkey", "monkey"),
    ("tango:mimetypes/font-x-generic", "font"),
    ("tango:actions/system-search", "search"),
    ("tango:actions/system-lock-screen", "locked screen"),
]

TOOLBAR = [
    ("tango:actions/document-new", "New"),
    ("tango:actions/document-open", "Open"),
    ("tango:actions/document-save", "Save"),
    ("tango:actions/folder-new", "New Category"),
    ("art:key+art:sparkle", "New Item"),
    ("tango:apps/accessories-text-editor", "Modify"),
    ("tango:actions/edit-delete", "Delete"),
    ("tango:actions/go-up", "Move up"),
    ("tango:actions/go-down", "Move down"),
    ("tango:actions/edit-copy", "Create Copy"),
    ("tango:actions/list-add", "Expand All"),
    ("tango:actions/list-remove", "Collapse All"),
    ("tango:actions/document-properties", "Edit Custom Fields"),
    ("tango:categories/applications-graphics", "Color Settings"),
    ("tango:categories/preferences-system", "Preferences"),
    ("tango:apps/help-browser", "Help"),
    ("tango:status/dialog-information", "About"),
]

CAPTION = [
    ("art:key", "file name"),
    ("tango:actions/document-open", "open"),
    ("tango:actions/document-save", "save"),
    ("tango:actions/edit-find", "find"),
    ("tango:actions/system-search", "search"),
    ("tango:places/folder", "folder"),
    ("art:padlock", "locked"),
    ("tango:actions/go-previous", "back"),
    ("tango:actions/go-up", "up"),
    ("tango:actions/go-down", "down"),
    ("tango:actions/view-refresh", "refresh"),
    ("tango:actions/process-stop", "stop"),
    ("tango:actions/edit-clear", "clear"),
    ("tango:actions/go-next", "Go (green arrow)"),
    ("tango:apps/help-browser", "help"),
    ("tango:status/dialog-information", "information"),
]

SHORTCUTS = [
    ("tango:actions/document-new", "New File"),
    ("tango:mimetypes/x-office-document-template+art:sparkle", "New Template"),
    ("tango:mimetypes/x-office-document-template+tango:actions/go-next", "Load From Template"),
    ("tango:actions/document-open", "Open File"),
    ("tango:actions/document-save", "Save File"),
    ("tango:actions/document-save-as", "Save As Template"),
    ("tango:mimetypes/x-office-document-template+tango:apps/accessories-text-editor",
     "Edit Template"),
    ("tango:mimetypes/x-office-spreadsheet", "Export To Excel"),
    ("art:quillock", "Import Quillock Files"),
    ("badge:tango|mimetypes/text-x-generic,CSV,#4e9a06", "Import Comma Separated Files"),
    ("badge:tango|mimetypes/text-x-generic,TAB,#3465a4", "Import Tab Delimited Files"),
    ("tango:actions/document-properties", "Edit Custom Fields"),
    ("tango:categories/applications-graphics", "Color Settings"),
    ("art:padlock", "Change Password"),
    ("tango:apps/help-browser", "Change Hint Q & A"),
    ("art:key+tango:emblems/emblem-system", "Password Generator"),
    ("tango:apps/preferences-desktop-font", "Font"),
    ("tango:categories/preferences-system", "Application Preferences"),
    ("tango:apps/preferences-desktop-theme", "Office XP style"),
    ("tango:apps/preferences-system-windows", "Office 2003 style"),
]

VALUE_TOGGLE = [
    ("tango:actions/system-search", "magnifying glass (values hidden)"),
    ("art:padlock", "padlock (values shown)"),
]

LINK_GLOBE = [("tango:apps/internet-web-browser", "globe")]


def about_picture(k=1):
    """The About box: the emblem, the name and a line on what the program is for; k = 2 draws
    it twice as large."""
    w, h = 320 * k, 160 * k
    image = Image.new("RGBA", (w, h))
    draw = ImageDraw.Draw(image)
    top, bottom = (0x34, 0x65, 0xA4), (0x20, 0x4A, 0x87)
    for y in range(h):
        t = y / (h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    draw.rectangle((0, 0, w - 1, h - 1), outline=(0x17, 0x35, 0x62), width=k)
    image.alpha_composite(render_svg(art_quillock(128), 112 * k), (14 * k, 22 * k))
    draw.text((136 * k, 38 * k), "Quillock", font=ImageFont.truetype(FONT_BOLD, 30 * k),
              fill="#ffffff")
    draw.text((138 * k, 80 * k), "Password Manager", font=ImageFont.truetype(FONT, 15 * k),
              fill="#eeeeec")
    draw.text((138 * k, 128 * k), "Click to close", font=ImageFont.truetype(FONT, 10 * k),
              fill="#babdb6")
    return image


def credits(sections):
    lines = [
        "# Picture credits",
        "",
        "The pictures in `res/pictures/` are assembled by `scripts/make_pictures.py`.",
        "",
        "- Icons named `Tango: ...` come from the Debian package `tango-icon-theme` "
        "(the Tango Icon Library, `/usr/share/icons/Tango`), released into the public domain "
        "by its authors (see `/usr/share/doc/tango-icon-theme/copyright`). The 16-pixel "
        "strips use Tango's hand-drawn 16x16 images, the 32-pixel strips its 32x32 images; "
        "an icon whose 32x32 drawing is taller than 30 rows is rendered from its scalable "
        "SVG at 30x30 for the 32x30 strip.",
        "- Every strip and the About picture have a twin `name@2x.png`, twice as wide and high, "
        "for screens of double density. It is drawn at its own size: the twins of the 16-pixel "
        "strips take Tango's 32x32 images, those of the 32-pixel strips Tango's scalable SVG "
        "rendered at 64 (60 for the 64x60 twin of the 32x30 strip), and our drawings and the "
        "lettering are rendered at twice the size.",
        "- Pictures named `drawn: ...` are our own drawings, made as SVG in the script; "
        "they are part of Quillock and under its licence.",
        "- The lettering of the About picture and of the CSV/TAB tabs is set in DejaVu Sans "
        "(Debian package `fonts-dejavu-core`, Bitstream Vera / DejaVu font licence).",
        "",
        "A picture made of two sources shows the second one small in the lower-right corner "
        "(or, for `drawn: sparkle`, as the \"new\" glow in the upper-right corner).",
        "",
    ]
    for title, entries in sections:
        lines += [f"## {title}", "", "| Index | Shows | Source |", "|---|---|---|"]
        for index, (source, shows) in enumerate(entries):
            lines.append(f"| {index} | {shows} | {describe(source)} |")
        lines.append("")
    lines += [
        "## about.png, quillock-48.png, quillock-128.png",
        "",
        "Drawn: the Quillock emblem (padlock and quill); the About picture sets it on a "
        "blue ground with the program's name.",
        "",
        "## res/icons (the desktop's icons)",
        "",
        "Drawn: `apps/quillock` is the Quillock emblem, `mimetypes/application-x-quillock` "
        "(password and template files) the emblem on a sheet with a folded corner; each as "
        "scalable SVG and as PNG at 16 to 256 pixels.",
        "",
    ]
    return "\n".join(lines)


def describe(source):
    pieces = []
    for part in source.split("+"):
        if part.startswith("badge:"):
            base, text, _ = part[len("badge:"):].split(",")
            pieces.append(f"{describe(base.replace('|', ':'))} with a \"{text}\" tab")
        elif part.startswith("art:"):
            pieces.append(f"drawn: {ART_TITLES.get(part[4:], part[4:])}")
        else:
            pieces.append(f"Tango: `{part[6:]}`")
    return " + ".join(pieces)


ICONS = os.path.join(ROOT, "res", "icons", "hicolor")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def draw_icons():
    """The desktop's icons of the program and of its document type, in the layout of the
    hicolor icon theme: a scalable SVG and a PNG for every usual size."""
    for context, name, drawing in (("apps", "quillock", art_quillock(128)),
                                   ("mimetypes", "application-x-quillock", art_document(128))):
        folder = os.path.join(ICONS, "scalable", context)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".svg"), "w") as f:
            f.write(drawing + "\n")
        for size in ICON_SIZES:
            folder = os.path.join(ICONS, f"{size}x{size}", context)
            os.makedirs(folder, exist_ok=True)
            render_svg(drawing, size).save(os.path.join(folder, name + ".png"), optimize=True)
        print(f"{context}/{name}: scalable and {', '.join(map(str, ICON_SIZES))} pixels")


def main():
    draw_icons()
    if sys.argv[1:] == ["--icons"]:
        return
    os.makedirs(OUT, exist_ok=True)

    def save(image, name):
        image.save(os.path.join(OUT, name), optimize=True)
        print(f"{name}: {image.width}x{image.height}")

    def save_both(draw, name):
        """The picture drawn at k = 1 as name.png and at k = 2 as name@2x.png."""
        small, large = draw(1), draw(2)
        if large.size != (2 * small.width, 2 * small.height):
            sys.exit(f"{name}: the @2x picture is {large.size}, not twice {small.size}")
        save(small, name + ".png")
        save(large, name + "@2x.png")

    save_both(lambda k: strip([load(s, 16 * k) for s, _ in RECORD_ICONS]), "record-icons-16")
    save_both(lambda k: strip([fit_32x30(s, k) for s, _ in RECORD_ICONS]), "record-icons-32")
    save_both(lambda k: strip([load(s, 16 * k) for s, _ in TOOLBAR]), "toolbar-16")
    save_both(lambda k: strip([load(s, 16 * k) for s, _ in CAPTION]), "caption-16")
    save_both(lambda k: strip([load(s, 32 * k) for s, _ in SHORTCUTS]), "shortcut-32")
    save_both(lambda k: strip([load(s, 16 * k) for s, _ in VALUE_TOGGLE]), "value-toggle-16")
    save_both(lambda k: strip([load(s, 16 * k) for s, _ in LINK_GLOBE]), "link-globe-16")
    save_both(about_picture, "about")
    save(render_svg(art_quillock(128), 48), "quillock-48.png")
    save(render_svg(art_quillock(128), 128), "quillock-128.png")

    with open(CREDITS, "w") as f:
        f.write(credits([
            ("record-icons-16.png and record-icons-32.png (record icons)", RECORD_ICONS),
            ("toolbar-16.png (toolbar buttons)", TOOLBAR),
            ("caption-16.png (caption bar)", CAPTION),
            ("shortcut-32.png (shortcut bar)", SHORTCUTS),
            ("value-toggle-16.png (show or hide values)", VALUE_TOGGLE),
            ("link-globe-16.png (web address marker)", LINK_GLOBE),
        ]))


if __name__ == "__main__":
    main()
