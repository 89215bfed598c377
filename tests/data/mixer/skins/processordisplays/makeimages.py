#!/usr/bin/env python3
# Writes the bitmaps of the "processordisplays" fixture skin into images/ (the PNG files are kept
# in the tree; run this again after changing a colour here). Standard library only.
#   comp-handle.png        9x9   the compressor's drag handles: an orange square, dark rim
#   comp-info.png          90x22 the compressor's info box: a dark grey plate, light rim
#   inputfilter-handle.png 9x9   the input filter's handles: a cyan disc on transparent pixels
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
