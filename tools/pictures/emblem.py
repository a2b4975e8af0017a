#!/usr/bin/python3
"""Draws the textbook's emblem: a globe over an open book, in a laurel wreath.

    emblem.py EMBLEM.png ICON.png ICON.ico

EMBLEM.png  160 x 160, full colour, transparent background (title page);
ICON.png    32 x 32, a 16-colour palette (one entry transparent) (program icon);
ICON.ico    the same 32 x 32 picture as a 4-bit Windows icon.

No randomness at all: the output is the same byte for byte on every run.
"""
import struct
import sys
import zlib

import numpy as np

F32 = np.float32


def smooth(a, b, x):
    t = np.clip((x - a) / (b - a), 0, 1)
    return t * t * (3 - 2 * t)


class Layer:
    """A premultiplied RGBA picture drawn at `ss` samples per output pixel."""

    def __init__(self, size, ss):
        self.size, self.ss = size, ss
        n = size * ss
        c = ((np.arange(n) + 0.5) / ss).astype(F32)
        self.X = c[None, :]
        self.Y = c[:, None]
        self.rgb = np.zeros((n, n, 3), F32)
        self.a = np.zeros((n, n), F32)
        self.label = np.zeros((n, n), np.uint8)      # which part covers a sample

    def paint(self, mask, colour, alpha=1.0, label=0):
        m = np.broadcast_to(np.asarray(mask, F32), self.a.shape) * F32(alpha)
        if label:
            self.label[m > 0.5] = label
        c = np.asarray(colour, F32)
        if c.ndim == 1:
            c = c[None, None, :]
        self.rgb += (np.broadcast_to(c, self.rgb.shape) - self.rgb) * m[..., None]
        self.a += (1 - self.a) * m

    def result(self):
        s, n = self.ss, self.size
        rgb = self.rgb.reshape(n, s, n, s, 3).mean((1, 3))
        a = self.a.reshape(n, s, n, s).mean((1, 3))
        return rgb, a

    def labels(self):
        """The part that covers most of each output pixel."""
        s, n = self.ss, self.size
        blocks = self.label.reshape(n, s, n, s)
        counts = np.stack([(blocks == k).sum((1, 3)) for k in range(8)], -1)
        counts[..., 0] = 0
        return np.argmax(counts, -1)


def hexc(h):
    return np.array([int(h[i:i + 2], 16) / 255 for i in (1, 3, 5)], F32)


# --------------------------------------------------------------------------- the parts

def globe(L, cx, cy, r, line, outline, colours, step=30.0, tilt=22.0, turn=-18.0):
    """An orthographic globe with a graticule, lit from the upper left."""
    X, Y = L.X, L.Y
    nx = (X - cx) / r
    ny = (Y - cy) / r
    rr = nx * nx + ny * ny
    inside = rr < 1
    nz = np.sqrt(np.clip(1 - rr, 0, 1))
    # body coordinates: tip the north pole towards us, turn about the axis
    t = np.radians(tilt)
    y1 = -ny * np.cos(t) + nz * np.sin(t)
    z1 = ny * np.sin(t) + nz * np.cos(t)
    lat = np.degrees(np.arcsin(np.clip(y1, -1, 1)))
    lon = np.degrees(np.arctan2(nx, z1)) + turn
    # shading
    lx, ly, lz = -0.45, -0.55, 0.70
    ln = np.sqrt(lx * lx + ly * ly + lz * lz)
    lam = np.clip((nx * lx + ny * ly + nz * lz) / ln, 0, 1)
    deep, mid, light, grid, shine = colours
    body = deep + (mid - deep) * smooth(0.0, 0.6, lam)[..., None] + (light - mid) * smooth(0.6, 1.0, lam)[..., None]
    hl = np.clip((nx * lx + ny * ly + (nz + 1) * lz) / np.sqrt(2 + 2 * lz / ln) / ln, 0, 1) ** 40
    body = body + (shine - body) * (0.8 * hl)[..., None]
    # outline ring first, then the sphere
    if outline > 0:
        L.paint(((X - cx) ** 2 + (Y - cy) ** 2) < (r + outline) ** 2, deep * 0.45, label=1)
    L.paint(inside, body, label=2)

    def lines(f, width):
        gy, gx = np.gradient(f, 1.0 / L.ss)
        g = np.sqrt(gx * gx + gy * gy) + 1e-6
        d = np.abs(f - np.round(f)) / g
        return smooth(width / 2 + 0.5 / L.ss, width / 2 - 0.5 / L.ss, d)

    mlat = lines(lat / step, line)
    mlon = lines(lon / step, line) * (np.abs(lat) < 90 - step / 2 - 1)
    # lines fade a little towards the rim, as if printed on the ball
    rim = 0.55 + 0.45 * smooth(0.0, 0.5, nz)
    L.paint(inside * np.maximum(mlat, mlon) * rim, grid)


def page_top(x, spine, half, drop, rise):
    d = np.clip(np.abs(x - spine) / half, 0, 1)
    return drop - rise * np.sin(d * np.pi / 2) + 0.35 * rise * d * d


def book(L, cx, top, half, depth, cover_c, page_c, shade_c, edge_c, line_c, ink_lines, outline_c, ow,
         curve=0.42):
    """An open book seen from the front and a little above."""
    X, Y = L.X, L.Y
    rise = depth * curve
    yt = top + rise + page_top(X, cx, half, 0, rise)      # upper edge of the pages
    yb = yt + depth                                       # lower edge of the pages
    d = np.abs(X - cx) / half
    inside_x = d <= 1
    # the cover, a little larger than the pages, under them
    cover = (np.abs(X - cx) <= half + 2.2 * ow) & (Y >= yt + 0.55 * depth) & (Y <= yb + 3.4 * ow + 0.8 * (1 - d))
    if outline_c is not None:
        grow = ow
        L.paint((np.abs(X - cx) <= half + 2.2 * ow + grow) & (Y >= yt - grow) &
                (Y <= yb + 3.4 * ow + 0.8 * (1 - d) + grow), outline_c, label=5)
    L.paint(cover, cover_c, label=5)
    # the edges of the leaves between pages and cover
    L.paint(inside_x & (Y >= yb - 0.2) & (Y <= yb + 1.6 * ow), edge_c, label=5)
    # pages, darker into the gutter
    gutter = smooth(0.0, 0.30, d)
    pc = shade_c + (page_c - shade_c) * gutter[..., None]
    L.paint(inside_x & (Y >= yt) & (Y < yb), pc, label=4)
    # the leaves under the top one show as thin lines at the outer edges
    if ow < 1.1 * L.size / 160 and L.size >= 64:
        for k in (1, 2):
            L.paint(inside_x & (d > 1 - 0.02 * k - 0.005) & (d < 1 - 0.02 * k + 0.004) &
                    (Y >= yt + 1.5) & (Y < yb), shade_c)
    # the spine line
    L.paint((np.abs(X - cx) < 0.55 * ow) & (Y >= yt) & (Y < yb), shade_c * 0.75)
    # lines of text, following the curve of the page
    for k, (a, b) in enumerate(ink_lines):
        yk = yt + depth * a
        width = depth * b
        m = (np.abs(Y - yk) < width / 2) & (d > 0.14) & (d < 0.86)
        L.paint(m, line_c)


def laurel(L, cx, cy, R, base, tip, side, n, leaf_len, leaf_w, colours, stem_w):
    """One branch along a circle from angle base (at the bottom, 90 degrees) up to
    angle tip; side=-1 on the left, +1 on the right.  Angles grow clockwise on the
    left branch and counter-clockwise on the right one."""
    X, Y = L.X, L.Y
    dark, mid, light = colours
    # stem
    ang = np.arctan2(Y - cy, (X - cx) * side)
    rad = np.sqrt((X - cx) ** 2 + (Y - cy) ** 2)
    lo, hi = np.radians(tip), np.radians(base)
    on_arc = (ang >= lo) & (ang <= hi)
    L.paint(on_arc & (np.abs(rad - R) < stem_w / 2), dark, label=3)
    for i in range(n):
        t = i / (n - 1)
        th = hi + (lo - hi) * (0.06 + 0.90 * t)
        scale = 1.0 - 0.40 * t
        px = cx + side * R * np.cos(th)
        py = cy + R * np.sin(th)
        # tangent along the branch, towards its tip (decreasing angle)
        tx, ty = side * np.sin(th), -np.cos(th)
        for out in (-1, 1):
            a = np.radians(38) * out
            # leaf direction: the tangent turned out of / into the ring
            nx, ny = side * np.cos(th), np.sin(th)        # outward normal
            lxd = tx * np.cos(abs(a)) + out * nx * np.sin(abs(a))
            lyd = ty * np.cos(abs(a)) + out * ny * np.sin(abs(a))
            ll = leaf_len * scale
            lw = leaf_w * scale
            ox = px + lxd * ll * 0.55
            oy = py + lyd * ll * 0.55
            u = (X - ox) * lxd + (Y - oy) * lyd               # along the leaf
            v = -(X - ox) * lyd + (Y - oy) * lxd              # across
            # a pointed leaf: width falls off towards both ends
            half_w = lw / 2 * np.sqrt(np.clip(1 - (u / (ll / 2)) ** 2, 0, 1)) * (1 - 0.25 * u / (ll / 2))
            leaf = np.abs(v) < half_w
            shade = np.clip(0.5 - 0.9 * v / (lw / 2) * out * side * 0.5 - 0.35 * u / ll, 0, 1)
            col = mid + (light - mid) * smooth(0.5, 1.0, shade)[..., None] + (dark - mid) * smooth(0.5, 0.0, shade)[..., None]
            L.paint(leaf, col, label=3)
            # midrib
            L.paint(leaf & (np.abs(v) < lw * 0.07) & (np.abs(u) < ll * 0.42), dark, label=3)
    # a berry at the tip
    th = lo
    bx, by = cx + side * R * np.cos(th), cy + R * np.sin(th)
    L.paint((X - bx) ** 2 + (Y - by) ** 2 < (leaf_w * 0.42) ** 2, mid, label=3)


# --------------------------------------------------------------------------- the two pictures

def emblem():
    L = Layer(160, 4)
    gold = (hexc("#7d5a14"), hexc("#c99a2e"), hexc("#f4d98a"))
    laurel(L, 80, 78, 70, 97, -44, -1, 8, 18, 7.6, gold, 1.7)
    laurel(L, 80, 78, 70, 97, -44, 1, 8, 18, 7.6, gold, 1.7)
    # the left and right branches end in a bow at the bottom
    X, Y = L.X, L.Y
    L.paint(((X - 80) ** 2 / 7.0 ** 2 + (Y - 147) ** 2 / 4.4 ** 2) < 1, hexc("#8a1d25"))
    L.paint(((X - 80) ** 2 / 3.2 ** 2 + (Y - 147) ** 2 / 3.0 ** 2) < 1, hexc("#b0323a"))
    globe(L, 80, 58, 38, 1.5, 1.6,
          (hexc("#123d78"), hexc("#2f6fb8"), hexc("#7cb2e8"), hexc("#eef4fb"), hexc("#ffffff")))
    book(L, 80, 92, 52, 25,
         cover_c=hexc("#7e1c24"), page_c=hexc("#fffaf0"), shade_c=hexc("#d6c6a4"),
         edge_c=hexc("#d9b255"), line_c=hexc("#b9ab8d"),
         ink_lines=[(0.22, 0.075), (0.40, 0.075), (0.58, 0.075), (0.76, 0.075)],
         outline_c=hexc("#3a1a12"), ow=1.0, curve=0.55)
    rgb, a = L.result()
    out = np.zeros((160, 160, 4), np.uint8)
    safe = np.maximum(a, 1e-6)[..., None]
    lin = np.clip(rgb / safe, 0, 1)
    out[..., :3] = np.round(lin * 255).astype(np.uint8)
    out[..., 3] = np.round(np.clip(a, 0, 1) * 255).astype(np.uint8)
    out[a <= 0] = 0
    return out


PALETTE = [
    "#000000",  # 0 transparent
    "#14244a",  # 1 outline navy
    "#1d4e89",  # 2 deep blue
    "#3476be",  # 3 blue
    "#7ab0e6",  # 4 light blue
    "#e6f0fa",  # 5 graticule
    "#fffbf0",  # 6 page
    "#d8c8a6",  # 7 page in shadow
    "#8f8470",  # 8 text lines
    "#8c1f28",  # 9 cover
    "#4e1016",  # 10 cover, dark
    "#d6aa3c",  # 11 gold
    "#97701e",  # 12 gold, dark
    "#f5dc8c",  # 13 gold, light
    "#5a6478",  # 14 grey
    "#2a1e19",  # 15 near black
]


def icon():
    L = Layer(32, 8)
    globe(L, 16, 12.2, 10.2, 1.05, 1.0,
          (hexc("#1d4e89"), hexc("#3476be"), hexc("#7ab0e6"), hexc("#e6f0fa"), hexc("#e6f0fa")),
          step=45.0, tilt=20.0, turn=0.0)
    book(L, 16, 18.6, 14.2, 8.6,
         cover_c=hexc("#8c1f28"), page_c=hexc("#fffbf0"), shade_c=hexc("#d8c8a6"),
         edge_c=hexc("#d6aa3c"), line_c=hexc("#8f8470"),
         ink_lines=[(0.36, 0.13), (0.66, 0.13)],
         outline_c=hexc("#14244a"), ow=1.0)
    rgb, a = L.result()
    pal = np.array([hexc(h) for h in PALETTE], F32)
    safe = np.maximum(a, 1e-6)[..., None]
    col = np.clip(rgb / safe, 0, 1)
    # nearest palette colour among those of the part that covers the pixel,
    # so that a blend of blue and white never turns into the colour of paper
    wgt = np.array([0.30, 0.59, 0.11], F32)
    d = (((col[:, :, None, :] - pal[None, None, :, :]) ** 2) * wgt).sum(-1)
    lab = L.labels()
    allowed = {1: [1, 2], 2: [2, 3, 4, 5], 3: [11, 12, 13], 4: [6, 7, 8], 5: [1, 9, 10, 11, 12]}
    ok = np.zeros(d.shape, bool)
    for k, entries in allowed.items():
        for e in entries:
            ok[..., e] |= lab == k
    ok[..., 1:] |= (lab == 0)[..., None]
    d = np.where(ok, d, np.inf)
    d[..., 0] = np.inf
    idx = np.argmin(d, -1).astype(np.uint8)
    idx[a < 0.5] = 0
    return idx, pal


# --------------------------------------------------------------------------- files

def chunk(t, data):
    return struct.pack(">I", len(data)) + t + data + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)


def write_rgba_png(path, px):
    h, w, _ = px.shape
    raw = b"".join(b"\x00" + px[y].tobytes() for y in range(h))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"sRGB", b"\x00") + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def pal_bytes(pal):
    return np.clip(np.round(pal * 255), 0, 255).astype(np.uint8)


def write_palette_png(path, idx, pal):
    h, w = idx.shape
    packed = (idx[:, 0::2] << 4) | idx[:, 1::2]
    raw = b"".join(b"\x00" + packed[y].astype(np.uint8).tobytes() for y in range(h))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 4, 3, 0, 0, 0))
    png += chunk(b"sRGB", b"\x00")
    png += chunk(b"PLTE", pal_bytes(pal).tobytes())
    png += chunk(b"tRNS", b"\x00")                 # entry 0 is transparent
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_ico(path, idx, pal):
    """A single 32 x 32, 4 bits per pixel image, with its transparency mask."""
    h, w = idx.shape
    colours = pal_bytes(pal)
    table = b"".join(bytes((int(b), int(g), int(r), 0)) for r, g, b in colours)
    rows = idx[::-1]                                   # bottom-up
    xor = ((rows[:, 0::2] << 4) | rows[:, 1::2]).astype(np.uint8).tobytes()
    andbits = np.packbits((rows == 0).astype(np.uint8), axis=1)   # 1 = see through
    pad = (-andbits.shape[1]) % 4
    andmask = np.pad(andbits, ((0, 0), (0, pad))).tobytes()
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(andmask), 0, 0, 16, 0)
    image = header + table + xor + andmask
    ico = struct.pack("<HHH", 0, 1, 1)
    ico += struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(ico + image)


def main():
    emblem_png, icon_png, icon_ico = sys.argv[1:4]
    write_rgba_png(emblem_png, emblem())
    idx, pal = icon()
    write_palette_png(icon_png, idx, pal)
    write_ico(icon_ico, idx, pal)


if __name__ == "__main__":
    main()
