#!/usr/bin/env python3
"""Checks the demo's city capture: a 1280x720 picture in which the camera's bloom has left
soft halos (the right-hand strip, with a lamp and a house but no text, holds hundreds of
blended shades; without bloom it holds only the flat colours of its meshes, about ten), and
in which the head-up texts are drawn: the green name over the wolf and the red damage numbers
over the bear.

Usage: city_capture_check.py CITY.png   (exit status 0 when every check holds)"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("only 8-bit RGB or RGBA, not interlaced")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    pixels = [tuple(r[x * channels:x * channels + 3]) for r in rows for x in range(width)]
    return width, height, pixels


def main():
    width, height, pixels = read_png(sys.argv[1])
    failures = []
    if (width, height) != (1280, 720):
        failures.append(f"size {width}x{height}, expected 1280x720")
    strip = set(pixels[y * width + x] for y in range(60, 600) for x in range(1000, width))
    shades = len(strip)
    # Measured on the demo's city: 7 shades there with the bloom off, 775 with it on.
    if shades < 200:
        failures.append(f"only {shades} distinct colours right of x=1000: no bloom halos")
    # The scene's own greens and reds are darker or yellower than the labels'.
    name_green = sum(1 for r, g, b in pixels if g > 200 and g - r > 60 and g - b > 60)
    damage_red = sum(1 for r, g, b in pixels if r > 220 and g < 110 and b < 100)
    if name_green < 40:
        failures.append(f"{name_green} pixels of the creature name's green: no name drawn")
    if damage_red < 40:
        failures.append(f"{damage_red} pixels of the damage numbers' red: no damage drawn")
    for f in failures:
        print("city capture: " + f)
    if not failures:
        print(f"city capture: {shades} shades, name {name_green} px, damage {damage_red} px")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
