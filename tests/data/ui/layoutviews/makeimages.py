#!/usr/bin/env python3
# Writes the bitmap of the "layoutviews" fixture skin into images/ (the PNG file is kept in the
# tree; run this again after changing a colour here). Standard library only.
#
#   grain.png  20x10: the left half red (0xC02020), the right half blue (0x2040C0), so that a
#              test tells where a tile starts by the colour at a point.
import os
import struct
import zlib

RED, BLUE = (0xC0, 0x20, 0x20, 0xFF), (0x20, 0x40, 0xC0, 0xFF)


def png(path, width, height, pixels):
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in pixels)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


rows = [[RED if x < 10 else BLUE for x in range(20)] for _ in range(10)]
png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", "grain.png"), 20, 10, rows)
