#!/usr/bin/env python3
# Writes the film strips of the "controls" fixture skin into images/ (the PNG files are kept in
# the tree; run this again after changing a colour here). Standard library only.
#
# Each strip holds its frames one below the other, one solid colour per frame with a lighter
# two-pixel rim, so that a test can tell the frame shown by the colour at a switch's centre:
#   switches-push.png      2 frames 60x24: normal, pressed
#   switches-onoff.png     4 frames 60x24: off, off pressed, on, on pressed
#   switches-rollover.png  6 frames 60x24: off, off pressed, off hover, on, on pressed, on hover
#   switches-shaped.png    4 frames 40x40 as onoff, a disc of radius 16 on transparent pixels
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngwriter import png  # noqa: E402

OFF, OFF_PRESSED, OFF_HOVER = 0x404040, 0x806040, 0x4060C0
ON, ON_PRESSED, ON_HOVER = 0x20A040, 0x107030, 0x60D080
PUSH, PUSH_PRESSED = 0x5A5A5A, 0xC08020


def rgba(colour, alpha=255):
    return ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255, alpha)


def lighter(colour):
    return sum(min(255, ((colour >> s) & 255) + 60) << s for s in (16, 8, 0))


def strip(name, colours, width=60, height=24, disc=False):
    rows = []
    for colour in colours:
        for y in range(height):
            row = []
            for x in range(width):
                if disc:
                    dx, dy = x - width / 2 + 0.5, y - height / 2 + 0.5
                    inside = dx * dx + dy * dy <= 16 * 16
                    rim = inside and dx * dx + dy * dy > 14 * 14
                    row.append(rgba(lighter(colour) if rim else colour) if inside else (0, 0, 0, 0))
                else:
                    rim = x < 2 or y < 2 or x >= width - 2 or y >= height - 2
                    row.append(rgba(lighter(colour) if rim else colour))
            rows.append(row)
    png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", name), width,
        height * len(colours), rows)


strip("switches-push.png", [PUSH, PUSH_PRESSED])
strip("switches-onoff.png", [OFF, OFF_PRESSED, ON, ON_PRESSED])
strip("switches-rollover.png", [OFF, OFF_PRESSED, OFF_HOVER, ON, ON_PRESSED, ON_HOVER])
strip("switches-shaped.png", [OFF, OFF_PRESSED, ON, ON_PRESSED], 40, 40, disc=True)
