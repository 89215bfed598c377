#!/usr/bin/env python3
# Writes the bitmap of the "editorwindow" fixture skin into images/ (the PNG file is kept in the
# tree; run this again after changing a colour here). Standard library only.
#
#   headerbackground.png  16x16 of one green (0x208040), so that a test finds the header strip's
#                         background by its colour.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "skins"))
from pngwriter import png  # noqa: E402

GREEN = (0x20, 0x80, 0x40, 0xFF)

rows = [[GREEN for _ in range(16)] for _ in range(16)]
png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", "headerbackground.png"), 16, 16, rows)
