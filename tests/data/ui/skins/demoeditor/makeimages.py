#!/usr/bin/env python3
# Writes the tool bar switch strips of the demo editor's test skin into images/ (the PNG files are
# kept in the tree; run this again after changing a colour here). Standard library only.
#
# Each strip holds four frames of 30 x 30 one below the other (off, off pressed, on, on pressed),
# one solid colour per frame with a rim that tells the first, an inner and the last switch of a
# tool group apart: the left strip has a light left rim, the right strip a light right rim, the
# middle strip a light top and bottom rim.
#
# The popup toolbox's frame ("bmToolPopupFrame") is one 30 x 30 picture: a 3-pixel amber rim
# around a dark middle, whose 10-pixel corners stay and whose edges and middle are tiled.
#
# The edit history's branch diagram draws an action as a blob of 22 x 18 (solid, one colour for
# executed and one for undone actions, a darker rim) and an action the filter skipped as a dot of
# 8 x 8; the window cases find the diagram's rows by the blobs' middle colours.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngwriter import png  # noqa: E402

OFF, OFF_PRESSED, ON, ON_PRESSED = 0x505050, 0x707050, 0x3070D0, 0x2050A0
FRAME_RIM, FRAME_MIDDLE = 0xD0A030, 0x303030
EXECUTED_BLOB, UNDONE_BLOB, BLOB_RIM = 0x2E8B57, 0xB0B0B0, 0x404040


def rgba(colour):
    return ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255, 255)


def lighter(colour):
    return sum(min(255, ((colour >> s) & 255) + 80) << s for s in (16, 8, 0))


def strip(name, rim, size=30):
    rows = []
    for colour in (OFF, OFF_PRESSED, ON, ON_PRESSED):
        for y in range(size):
            rows.append([rgba(lighter(colour) if rim(x, y, size) else colour) for x in range(size)])
    png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", name), size, size * 4, rows)


def frame(name, size=30, rim=3):
    rows = [[rgba(FRAME_RIM if min(x, y, size - 1 - x, size - 1 - y) < rim else FRAME_MIDDLE)
             for x in range(size)] for y in range(size)]
    png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", name), size, size, rows)


strip("tool-left.png", lambda x, y, s: x < 3)
strip("tool-middle.png", lambda x, y, s: y < 2 or y >= s - 2)
strip("tool-right.png", lambda x, y, s: x >= s - 3)
frame("tool-popup-frame.png")


def blob(name, colour, width, height):
    rows = [[rgba(BLOB_RIM if min(x, y, width - 1 - x, height - 1 - y) < 1 else colour) for x in range(width)]
            for y in range(height)]
    png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", name), width, height, rows)


blob("executed-action-blob.png", EXECUTED_BLOB, 22, 18)
blob("undone-action-blob.png", UNDONE_BLOB, 22, 18)
blob("executed-skipped-blob.png", EXECUTED_BLOB, 8, 8)
blob("undone-skipped-blob.png", UNDONE_BLOB, 8, 8)
