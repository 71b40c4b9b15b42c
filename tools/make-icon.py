#!/usr/bin/env python3
"""Draws the application icon and writes it as res/app.ico.

The picture is a small settings window: a navy title bar over a white pane
with three check boxes, two of them ticked. The format is the classic
32 x 32, 16-colour icon image with an all-opaque mask (744 bytes of image).
Run it again after changing the picture; the build uses the committed file.
"""
import pathlib
import struct

# The standard 16-colour palette, as (red, green, blue), in index order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, NAVY, SILVER, GREY, WHITE = 0, 2, 4, 7, 8, 15
SIZE = 32


def draw():
    px = [[SILVER] * SIZE for _ in range(SIZE)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    fill(1, 2, 30, 29, BLACK)          # window frame
    fill(2, 3, 29, 8, NAVY)            # title bar
    fill(24, 4, 28, 7, SILVER)         # close box
    fill(2, 9, 29, 28, WHITE)          # client area
    for row, ticked in enumerate((True, False, True)):
        top = 11 + row * 6
        fill(4, top, 8, top + 4, BLACK)      # 5 x 5 box with a white inside
        fill(5, top + 1, 7, top + 3, WHITE)
        if ticked:                           # a tick that overshoots the box
            for x, y in ((5, 2), (6, 3), (7, 2), (8, 1), (9, 0), (10, -1)):
                px[top + y][x] = DARK_GREEN
        fill(12, top + 2, 26 - row * 3, top + 2, GREY)   # caption text
    return px


def icon_image(px):
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, 640, 0, 0, 0, 0)
    colours = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    rows = []
    for y in reversed(range(SIZE)):     # bottom row first
        rows.append(bytes((px[y][x] << 4) | px[y][x + 1] for x in range(0, SIZE, 2)))
    mask = bytes(SIZE * SIZE // 8)      # every pixel opaque
    image = header + colours + b''.join(rows) + mask
    assert len(image) == 744
    return image


def main():
    image = icon_image(draw())
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    out = pathlib.Path(__file__).resolve().parent.parent / 'res' / 'app.ico'
    out.write_bytes(directory + entry + image)


if __name__ == '__main__':
    main()
