#!/usr/bin/env python3
# Writes the bitmap of the "layoutviews" fixture skin into images/ (the PNG file is kept in the
# tree; run this again after changing a colour here). Standard library only.
#
#   grain.png  20x10: the left half red (0xC02020), the right half blue (0x2040C0), so that a
#              test tells where a tile starts by the colour at a point.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skins"))
from pngwriter import png  # noqa: E402

RED, BLUE = (0xC0, 0x20, 0x20, 0xFF), (0x20, 0x40, 0xC0, 0xFF)

rows = [[RED if x < 10 else BLUE for x in range(20)] for _ in range(10)]
png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", "grain.png"), 20, 10, rows)
