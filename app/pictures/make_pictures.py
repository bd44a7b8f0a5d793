#!/usr/bin/env python3
"""Turns the text pixel maps of this folder into the program's pictures.

  make_pictures.py PALETTE bmp MAP OUT.bmp        a 16-colour bitmap
  make_pictures.py PALETTE ico OUT.ico MAP...     a 16-colour icon, one image per map
  make_pictures.py PALETTE png MAP OUT.png [SCALE] a preview (needs nothing else)

A map is one line per pixel row, one palette letter per pixel; lines that
begin with "#" and empty lines are skipped. In an icon "." is transparent.
"""
import struct
import sys
import zlib


def read_palette(path):
    letters, colours = [], []
    for line in open(path, encoding="ascii"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        letter, r, g, b = line.split()[:4]
        letters.append(letter)
        colours.append((int(r, 16), int(g, 16), int(b, 16)))
    if len(letters) != 16:
        sys.exit(f"{path}: {len(letters)} colours, want 16")
    return {letter: i for i, letter in enumerate(letters)}, colours


def read_map(path, index, transparent_ok):
    rows = [line.rstrip("\n") for line in open(path, encoding="ascii")]
    rows = [row for row in rows if row and not row.startswith("#")]
    width = len(rows[0])
    for n, row in enumerate(rows):
        if len(row) != width:
            sys.exit(f"{path}: row {n + 1} is {len(row)} wide, want {width}")
        for ch in row:
            if ch not in index and not (transparent_ok and ch == "."):
                sys.exit(f"{path}: unknown colour letter {ch!r} in row {n + 1}")
    return rows


def palette_bytes(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)


def pixel_rows_4bpp(rows, index):
    """Rows bottom-up, two pixels a byte, each row padded to 4 bytes."""
    out = b""
    for row in reversed(rows):
        values = [index.get(ch, 0) for ch in row]
        if len(values) % 2:
            values.append(0)
        data = bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))
        out += data + b"\0" * (-len(data) % 4)
    return out


def mask_rows(rows):
    """The icon's AND mask: 1 where transparent, rows bottom-up, padded to 4 bytes."""
    out = b""
    for row in reversed(rows):
        bits = [1 if ch == "." else 0 for ch in row]
        bits += [0] * (-len(bits) % 8)
        data = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
        out += data + b"\0" * (-len(data) % 4)
    return out


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0, 16, 0)


def write_bmp(palette, map_path, out_path):
    index, colours = palette
    rows = read_map(map_path, index, False)
    pixels = pixel_rows_4bpp(rows, index)
    header = info_header(len(rows[0]), len(rows), len(pixels)) + palette_bytes(colours)
    offset = 14 + len(header)
    with open(out_path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + pixels)


def write_ico(palette, out_path, map_paths):
    index, colours = palette
    images = []
    for path in map_paths:
        rows = read_map(path, index, True)
        w, h = len(rows[0]), len(rows)
        xor, mask = pixel_rows_4bpp(rows, index), mask_rows(rows)
        images.append((w, h, info_header(w, h * 2, len(xor) + len(mask)) + palette_bytes(colours) + xor + mask))
    offset = 6 + 16 * len(images)
    directory = b""
    for w, h, data in images:
        directory += struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(out_path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + directory + b"".join(d for _, _, d in images))


def write_png(palette, map_path, out_path, scale):
    index, colours = palette
    rows = read_map(map_path, index, True)
    raw = b""
    for row in rows:
        line = b""
        for ch in row:
            rgba = (255, 0, 255, 0) if ch == "." else colours[index[ch]] + (255,)
            line += bytes(rgba) * scale
        raw += (b"\0" + line) * scale

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    ihdr = struct.pack(">IIBBBBB", len(rows[0]) * scale, len(rows) * scale, 8, 6, 0, 0, 0)
    with open(out_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) +
                chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    palette = read_palette(argv[1])
    kind = argv[2]
    if kind == "bmp":
        write_bmp(palette, argv[3], argv[4])
    elif kind == "ico":
        write_ico(palette, argv[3], argv[4:])
    elif kind == "png":
        write_png(palette, argv[3], argv[4], int(argv[5]) if len(argv) > 5 else 8)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
