#!/usr/bin/env python3
"""Draws the program icon, a drop of sea water with a breaking wave, and writes it as
resources/nerlo.png (one 32x32 image in the 16 standard Windows colours, for the web page) and
resources/nerlo.svg (the same shapes drawn smoothly, from which the build renders the icons of every
size: the Windows programs' nerlo.ico, the Qt window icon and the desktop icons).

The picture is computed from a few shapes, so running the script again gives the same bytes.
Usage: scripts/make-icon.py [output-directory]   (default: resources/ beside this script)
"""
import math
import pathlib
import struct
import sys
import zlib

SIZE = 32

# The 16 colours of the standard Windows palette, in palette order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY, TEAL, BLUE, AQUA, WHITE = 4, 6, 12, 14, 15
TRANSPARENT = None

# The drop: a circle with a pointed top whose sides are tangents from the apex to the circle.
CENTRE_X, CENTRE_Y, RADIUS = 16.0, 20.0, 10.5
APEX_Y = 1.0


def inside_drop(x, y):
    dx, dy = x - CENTRE_X, y - CENTRE_Y
    if dx * dx + dy * dy <= RADIUS * RADIUS:
        return True
    apex_distance = CENTRE_Y - APEX_Y
    half_angle = math.asin(RADIUS / apex_distance)
    tangent_y = APEX_Y + apex_distance * math.cos(half_angle) ** 2
    if not APEX_Y <= y <= tangent_y:
        return False
    return abs(dx) <= (y - APEX_Y) * math.tan(half_angle)


def wave_crest(x):
    return 15.5 + 2.0 * math.sin(2.0 * math.pi * (x - 3.0) / 15.0)


def swell(x):
    return 23.5 + 1.2 * math.sin(2.0 * math.pi * (x + 4.0) / 11.0)


def water_colour(x, y):
    crest = wave_crest(x)
    if abs(y - crest) < 1.0:
        return WHITE
    if y < crest:
        highlight = ((x - 13.5) / 1.2) ** 2 + ((y - 9.5) / 2.6) ** 2 <= 1.0
        return WHITE if highlight else AQUA
    if abs(y - swell(x)) < 0.6:
        return AQUA
    return BLUE if y < 27.0 else TEAL


def draw():
    """Palette indices, top row first; TRANSPARENT outside the drop."""
    def centre_inside(col, row):
        return 0 <= col < SIZE and 0 <= row < SIZE and inside_drop(col + 0.5, row + 0.5)

    pixels = []
    for row in range(SIZE):
        line = []
        for col in range(SIZE):
            if not centre_inside(col, row):
                line.append(TRANSPARENT)
            elif not all(centre_inside(col + dc, row + dr) for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                line.append(NAVY)
            else:
                line.append(water_colour(col + 0.5, row + 0.5))
        pixels.append(line)
    return pixels


def png_bytes(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(
        b"\x00" + b"".join(bytes((0, 0, 0, 0)) if p is TRANSPARENT else bytes(PALETTE[p] + (255,)) for p in row)
        for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def svg_text():
    """The shapes of draw() as a scalable picture on the same 32-unit grid."""
    def colour(index):
        return "#%02x%02x%02x" % PALETTE[index]

    def curve(function, start, end, step=0.5):
        return " ".join("%.2f,%.2f" % (x, function(x)) for x in
                        [start + step * i for i in range(int((end - start) / step) + 1)])

    apex_distance = CENTRE_Y - APEX_Y
    half_angle = math.asin(RADIUS / apex_distance)
    tangent_y = APEX_Y + apex_distance * math.cos(half_angle) ** 2
    tangent_dx = (tangent_y - APEX_Y) * math.tan(half_angle)
    drop = ("M %.3f,%.3f L %.3f,%.3f A %.3f,%.3f 0 1,1 %.3f,%.3f Z" %
            (CENTRE_X, APEX_Y, CENTRE_X + tangent_dx, tangent_y, RADIUS, RADIUS, CENTRE_X - tangent_dx, tangent_y))
    below_crest = "M 0,32 L " + curve(wave_crest, 0, 32) + " L 32,32 Z"
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>Nerlo</title>
  <defs><clipPath id="drop"><path d="{drop}"/></clipPath></defs>
  <g clip-path="url(#drop)">
    <rect width="32" height="32" fill="{colour(AQUA)}"/>
    <path d="{below_crest}" fill="{colour(BLUE)}"/>
    <rect y="27" width="32" height="5" fill="{colour(TEAL)}"/>
    <polyline points="{curve(swell, 0, 32)}" fill="none" stroke="{colour(AQUA)}" stroke-width="1.2"/>
    <polyline points="{curve(wave_crest, 0, 32)}" fill="none" stroke="{colour(WHITE)}" stroke-width="2"/>
    <ellipse cx="13.5" cy="9.5" rx="1.2" ry="2.6" fill="{colour(WHITE)}"/>
  </g>
  <path d="{drop}" fill="none" stroke="{colour(NAVY)}" stroke-width="1" stroke-linejoin="round"/>
</svg>
"""


def main():
    out_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "resources"
    pixels = draw()
    (out_dir / "nerlo.png").write_bytes(png_bytes(pixels))
    (out_dir / "nerlo.svg").write_text(svg_text(), encoding="utf-8")


if __name__ == "__main__":
    main()
