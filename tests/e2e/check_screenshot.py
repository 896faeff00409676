#!/usr/bin/env python3
"""Checks a screenshot of the game against what its scene puts on screen.

Reads the PNG with the standard library only (zlib + struct) and tests pixel
colours inside regions given as fractions of the picture, so the checks hold at
any window size:

  check_screenshot.py menu FILE     the picture is not blank
  check_screenshot.py battle FILE   not blank, a monster's outline in the
                                    corridor, the question panel under the
                                    header and the keyboard at the bottom
"""
import struct
import sys
import zlib
from collections import Counter


def read_png(path):
    """Returns (width, height, rows of (r, g, b) tuples) of an 8-bit RGB/RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(f"{path} has no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    raw = zlib.decompress(idat)
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return width, height, rows


class Picture:
    def __init__(self, path):
        self.width, self.height, self.rows = read_png(path)

    def region(self, x0, y0, x1, y1):
        """Pixels in a rectangle given as fractions, measured from the top left."""
        for y in range(int(y0 * self.height), int(y1 * self.height)):
            row = self.rows[y]
            for x in range(int(x0 * self.width), int(x1 * self.width)):
                yield row[x]

    def count(self, region, test):
        return sum(1 for p in region if test(p))


def near(colour, tolerance):
    return lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, colour))


def greenish(p):
    r, g, b = p
    return g > r + 40 and g > b + 40


def light(p):
    return min(p) >= 170


def dark_cool(p):
    r, g, b = p
    return max(p) < 110 and b > r + 5 and b > g + 5


failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def check_not_blank(picture):
    colours = Counter(picture.region(0, 0, 1, 1))
    total = picture.width * picture.height
    _, most = colours.most_common(1)[0]
    expect(len(colours) >= 64, f"only {len(colours)} distinct colours: the picture looks blank")
    expect(most < total * 0.8, f"one colour covers {100 * most // total}% of the picture")


def check_battle(picture):
    # The battle scene's interface: header over the top 7%, the question list in
    # the band from 8% to 20% from the top, the keyboard over the bottom 30%;
    # the corridor and its monsters show between header and keyboard.
    corridor = (0.0, 0.25, 1.0, 0.70)
    outline = picture.count(picture.region(*corridor), greenish)
    expect(outline >= 150, f"no monster outline in the corridor ({outline} outline pixels)")

    band = (0.0, 0.07, 1.0, 0.21)
    border = picture.count(picture.region(*band), greenish)
    accent = picture.count(picture.region(*band), near((242, 191, 76), 40))
    text = picture.count(picture.region(*band), light)
    expect(border >= 150, f"no question panel border under the header ({border} pixels)")
    expect(accent >= 40, f"no active-question marker in the question panel ({accent} pixels)")
    expect(text >= 40, f"no question text in the question panel ({text} pixels)")

    # The keys: dark, cool-coloured buttons with light digits on them.
    keys = picture.count(picture.region(0.0, 0.71, 1.0, 1.0), dark_cool)
    digits = picture.count(picture.region(0.0, 0.71, 1.0, 1.0), light)
    area = picture.width * picture.height * 0.29
    expect(keys >= area * 0.3, f"the keyboard is missing ({keys} key-coloured pixels)")
    expect(digits >= 100, f"the keys have no digits ({digits} light pixels)")


def main(argv):
    if len(argv) != 3 or argv[1] not in ("menu", "battle"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    kind, path = argv[1], argv[2]
    try:
        picture = Picture(path)
    except (OSError, ValueError, zlib.error) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    check_not_blank(picture)
    if kind == "battle":
        check_battle(picture)
    for failure in failures:
        print(f"{path}: {failure}", file=sys.stderr)
    if not failures:
        print(f"{path}: {kind} screenshot {picture.width}x{picture.height} looks right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
