#!/usr/bin/env python3
"""Writes the library's pictures into resources/: image0.bmp and param.bmp (16 x 16) and
panel.ico (32 x 32), all 4 bits per pixel on the 16-colour Windows palette.

The files are committed, so the build never runs this. Run it after changing a drawing:
    python3 tools/make_pictures.py [--preview DIR]
--preview also writes each picture enlarged eight times as a PNG into DIR, to look at.
"""
import os
import struct
import sys
import zlib

# The 16 colours in the order that Windows and VGA give them; a picture's pixel is an index here.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# One letter per colour in the drawings below.
INK = {
    'K': 0, 'm': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, 's': 7,
    'd': 8, 'r': 9, 'l': 10, 'y': 11, 'b': 12, 'f': 13, 'a': 14, 'w': 15,
}

# '.' is the background: silver in the bitmaps (the face of a tool button), transparent in the icon.

# A knob turned towards two o'clock, beside a lit LED.
IMAGE0 = """
...........gggg.
..........gwwllg
..........gwlllg
..........gllllg
..........gllllg
...KKKKK...gggg.
.KKssssdKK......
.KsdddddwK......
KssddddwddK.....
KsddddwdddK.....
KsdddwddddK.....
KdddddddddK.....
KdddddddddK.....
.KdddddddK......
.KKdddddKK......
...KKKKK........
"""

# The same knob with a gear: the tool's settings.
PARAM = """
...KKKKK........
.KKssssdKK......
.KsdddddwK......
KssddddwddK.....
KsddddwdddK.....
KsdddwddddK.....
Kdddddddd.......
Kdddddd...nnn...
.Kddddd.n.nbn.n.
.KKddd...bbnnn..
...KKK.nbnn.nnnn
.......nbn...nnn
.......nnnn.nnnn
.........nnnnn..
........n.nnn.n.
..........nnn...
"""

# A small instrument panel: a knob, a level bar, an LED and a seven-segment digit showing 5.
PANEL = """
................................
.wwwwwwwwwwwwwwwwwwwwwwwwwwwwww.
wsssssssssssssssssssssssssssssdK
wsssssssssssssssssssssssssssssdK
wssssssssssssssssssssssggggsssdK
wssssssKKKKKssssssssssgwwllgssdK
wssssKKsssddKKssssssssgwlllgssdK
wsssKssssdddddKsssssssgllllgssdK
wsssKsssddddwdKsssssssgllllgssdK
wssKsssddddwdddKsssssssggggsssdK
wssKssddddwddddKssssssssssssssdK
wssKsddddwdddddKssssssssssssssdK
wssKdddddddddddKssKKKKKKKKKKKsdK
wssKdddddddddddKssKKKKKKKKKKKsdK
wsssKdddddddddKsssKKKrrrrrKKKsdK
wsssKdddddddddKsssKKKrrrrrKKKsdK
wssssKKdddddKKssssKKrrKKKKKKKsdK
wssssssKKKKKssssssKKrrKKKKKKKsdK
wsssssssssssssssssKKrrKKKKKKKsdK
wsssssssssssssssssKKKrrrrrKKKsdK
wssKKKKKKKKKKKKKssKKKrrrrrKKKsdK
wssKllKllKyyKmmKssKKKKKKKrrKKsdK
wssKllKllKyyKmmKssKKKKKKKrrKKsdK
wssKllKllKyyKmmKssKKKKKKKrrKKsdK
wssKKKKKKKKKKKKKssKKKrrrrrKKKsdK
wsssssssssssssssssKKKrrrrrKKKsdK
wsssssssssssssssssKKKKKKKKKKKsdK
wsssssssssssssssssKKKKKKKKKKKsdK
wsssssssssssssssssssssssssssssdK
wddddddddddddddddddddddddddddddK
.KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.
................................
"""


def rows_of(drawing, size):
    rows = drawing.strip('\n').split('\n')
    if len(rows) != size or any(len(r) != size for r in rows):
        bad = [i for i, r in enumerate(rows) if len(r) != size]
        raise SystemExit(f'drawing is not {size} x {size}: {len(rows)} rows, bad rows {bad}')
    return rows


def pixels(drawing, size, background):
    return [[background if c == '.' else INK[c] for c in row] for row in rows_of(drawing, size)]


def palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)


def packed_rows(px):
    """4-bit rows, bottom row first, each padded to 4 bytes, as a DIB holds them."""
    out = b''
    for row in reversed(px):
        line = bytes((row[i] << 4) | row[i + 1] for i in range(0, len(row), 2))
        out += line + b'\0' * (-len(line) % 4)
    return out


def info_header(width, height, image_size):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, image_size, 0, 0, 16, 0)


def bmp(px):
    size = len(px)
    bits = packed_rows(px)
    offset = 14 + 40 + 16 * 4
    head = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    return head + info_header(size, size, len(bits)) + palette_bytes() + bits


def ico(drawing, size):
    rows = rows_of(drawing, size)
    # Transparent pixels are black in the colour plane, so that the AND mask alone shows them.
    px = [[0 if c == '.' else INK[c] for c in row] for row in rows]
    mask = b''
    for row in reversed(rows):
        bits = 0
        for c in row:
            bits = (bits << 1) | (c == '.')
        line = bits.to_bytes(size // 8, 'big')
        mask += line + b'\0' * (-len(line) % 4)
    colour = packed_rows(px)
    # An icon's header counts the colour plane and the mask together, hence twice the height.
    image = info_header(size, 2 * size, len(colour) + len(mask)) + palette_bytes() + colour + mask
    head = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return head + entry + image


def png(px, scale, transparent=None):
    """An enlarged RGBA view; pixels equal to `transparent` become a checkerboard."""
    size = len(px)
    raw = b''
    for y in range(size * scale):
        raw += b'\0'
        for x in range(size * scale):
            v = px[y // scale][x // scale]
            if v is transparent:
                shade = 230 if ((x // 4) + (y // 4)) % 2 else 200
                raw += bytes((shade, shade, 255, 255))
            else:
                raw += bytes(PALETTE[v]) + b'\xff'

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    ihdr = struct.pack('>IIBBBBB', size * scale, size * scale, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def main(argv):
    preview = None
    if argv[:1] == ['--preview'] and len(argv) == 2:
        preview = argv[1]
    elif argv:
        raise SystemExit(__doc__)
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    silver = INK['s']
    files = {
        'image0.bmp': bmp(pixels(IMAGE0, 16, silver)),
        'param.bmp': bmp(pixels(PARAM, 16, silver)),
        'panel.ico': ico(PANEL, 32),
    }
    for name, data in files.items():
        with open(os.path.join(here, name), 'wb') as f:
            f.write(data)
    if preview:
        os.makedirs(preview, exist_ok=True)
        views = {
            'image0.png': pixels(IMAGE0, 16, silver),
            'param.png': pixels(PARAM, 16, silver),
            'panel.png': pixels(PANEL, 32, None),
        }
        for name, px in views.items():
            with open(os.path.join(preview, name), 'wb') as f:
                f.write(png(px, 16 if len(px) == 16 else 8, transparent=None))


if __name__ == '__main__':
    main(sys.argv[1:])
