#!/usr/bin/env python3
# Writes the bitmaps of the "processordisplays" fixture skin into images/ (the PNG files are kept
# in the tree; run this again after changing a colour here). Standard library only.
#   comp-handle.png        9x9   the compressor's drag handles: an orange square, dark rim
#   comp-info.png          90x22 the compressor's info box: a dark grey plate, light rim
#   inputfilter-handle.png 9x9   the input filter's handles: a cyan disc on transparent pixels
#   eq-background.png      200x110 the EQ curve's plate: dark, with a faint grid of decades
#   eq-overlay.png         200x110 drawn over the EQ's filled area: a light rim, the rest clear
#   eq-dot1..3.png         5x5   the EQ handles: normal (white), dragged (yellow), bypassed (grey)
#   eq-num1..4.png         3x5   the EQ band numbers: the digits 1 to 4 in light grey
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "ui", "skins"))
from pngwriter import png  # noqa: E402


def rgba(colour, alpha=255):
    return ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255, alpha)


def plate(width, height, fill, rim):
    return [[rgba(rim if x in (0, width - 1) or y in (0, height - 1) else fill) for x in range(width)]
            for y in range(height)]


def disc(size, colour):
    c = (size - 1) / 2.0
    return [[rgba(colour, 255 if (x - c) ** 2 + (y - c) ** 2 <= c * c + 0.5 else 0) for x in range(size)]
            for y in range(size)]


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")
os.makedirs(here, exist_ok=True)
png(os.path.join(here, "comp-handle.png"), 9, 9, plate(9, 9, 0xF08020, 0x402000))
png(os.path.join(here, "comp-info.png"), 90, 22, plate(90, 22, 0x303438, 0xA0A8B0))
png(os.path.join(here, "inputfilter-handle.png"), 9, 9, disc(9, 0x20D0E0))


def eq_plate(width, height):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            grid = x in (22, 73, 124, 175) or y in (5, height // 2 - 3, height - 11)
            row.append(rgba(0x343A40 if grid else 0x14181C))
        rows.append(row)
    return rows


def eq_rim(width, height):
    return [[rgba(0xB0B8C0, 255 if x in (0, width - 1) or y in (0, height - 1) else 0) for x in range(width)]
            for y in range(height)]


DIGITS = {1: ["010", "110", "010", "010", "111"], 2: ["111", "001", "111", "100", "111"],
          3: ["111", "001", "011", "001", "111"], 4: ["101", "101", "111", "001", "001"]}

png(os.path.join(here, "eq-background.png"), 200, 110, eq_plate(200, 110))
png(os.path.join(here, "eq-overlay.png"), 200, 110, eq_rim(200, 110))
for number, colour in ((1, 0xFFFFFF), (2, 0xF0E040), (3, 0x808080)):
    png(os.path.join(here, "eq-dot%d.png" % number), 5, 5, plate(5, 5, colour, 0x202020))
for digit, rows in DIGITS.items():
    png(os.path.join(here, "eq-num%d.png" % digit), 3, 5,
        [[rgba(0xD0D0D0, 255 if c == "1" else 0) for c in row] for row in rows])
