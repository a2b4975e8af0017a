#!/usr/bin/python3
"""Draws the program icon at the sizes of the desktop's icon theme.

    icon_sizes.py FOLDER

Writes FOLDER/veloris-NxN.png for N = 16, 24, 48, 64, 128 and 256: the globe over the open book of
the 32 x 32 program icon (emblem.py), from the same shapes scaled to the size, in full colour with
smooth edges. The 32 x 32 size is the program icon itself and is not written here.

No randomness at all: the output is the same byte for byte on every run.
"""
import os
import sys

import numpy as np

from emblem import Layer, book, globe, hexc, write_rgba_png

SIZES = (16, 24, 48, 64, 128, 256)


def icon_rgba(size):
    s = size / 32
    # at least 256 samples across, so the large sizes are as smooth as the small ones
    L = Layer(size, max(4, 256 // size))
    globe(L, 16 * s, 12.2 * s, 10.2 * s, 1.05 * s, 1.0 * s,
          (hexc("#1d4e89"), hexc("#3476be"), hexc("#7ab0e6"), hexc("#e6f0fa"), hexc("#e6f0fa")),
          step=45.0, tilt=20.0, turn=0.0)
    book(L, 16 * s, 18.6 * s, 14.2 * s, 8.6 * s,
         cover_c=hexc("#8c1f28"), page_c=hexc("#fffbf0"), shade_c=hexc("#d8c8a6"),
         edge_c=hexc("#d6aa3c"), line_c=hexc("#8f8470"),
         ink_lines=[(0.36, 0.13), (0.66, 0.13)],
         outline_c=hexc("#14244a"), ow=1.0 * s)
    rgb, a = L.result()
    out = np.zeros((size, size, 4), np.uint8)
    safe = np.maximum(a, 1e-6)[..., None]
    out[..., :3] = np.round(np.clip(rgb / safe, 0, 1) * 255).astype(np.uint8)
    out[..., 3] = np.round(np.clip(a, 0, 1) * 255).astype(np.uint8)
    out[a <= 0] = 0
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        write_rgba_png(os.path.join(folder, f"veloris-{size}x{size}.png"), icon_rgba(size))


if __name__ == "__main__":
    main()
