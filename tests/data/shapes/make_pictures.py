#!/usr/bin/env python3
"""Writes the picture fixtures of the shape tests with encoders other than Qt's.

interlaced.png  12 x 10, palette, Adam7 interlaced, a text chunk and the image
                data split over two chunks, encoded here by hand with zlib.
broken.png      a well-framed PNG whose image data is not a zlib stream.
progressive.jpg 16 x 12 in four coloured quarters, by libjpeg's cjpeg
                (quality 60, progressive, optimised Huffman tables).
"""
import struct
import subprocess
import zlib

# Quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]


def quarter(x, y, w, h):
    return (1 if x >= w // 2 else 0) + (2 if y >= h // 2 else 0)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def adam7_scanlines(w, h):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        xs = range(x0, w, dx)
        if not xs:
            continue
        for y in range(y0, h, dy):
            raw += b"\x00" + bytes(quarter(x, y, w, h) for x in xs)
    return raw


def png(w, h, data, interlace):
    header = struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
            + chunk(b"tEXt", b"Comment\x00made by hand") + data + chunk(b"IEND", b""))


def main():
    w, h = 12, 10
    packed = zlib.compress(adam7_scanlines(w, h), 9)
    half = len(packed) // 2
    with open("interlaced.png", "wb") as f:
        f.write(png(w, h, chunk(b"IDAT", packed[:half]) + chunk(b"IDAT", packed[half:]), 1))
    with open("broken.png", "wb") as f:
        f.write(png(w, h, chunk(b"IDAT", b"not a zlib stream at all"), 0))

    w, h = 16, 12
    ppm = b"P6 %d %d 255\n" % (w, h) + bytes(c for y in range(h) for x in range(w) for c in PALETTE[quarter(x, y, w, h)])
    jpeg = subprocess.run(["cjpeg", "-quality", "60", "-progressive", "-optimize"], input=ppm, capture_output=True, check=True)
    with open("progressive.jpg", "wb") as f:
        f.write(jpeg.stdout)


if __name__ == "__main__":
    main()
