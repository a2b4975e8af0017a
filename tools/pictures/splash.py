#!/usr/bin/python3
"""Paints the splash background: a colonnaded court building at golden hour.

Writes an 8-bit RGB PNG without lettering; make_pictures.sh sets the title on it
and turns it into the JPEG.  Everything comes from fixed seeds, so two runs give
the same bytes.

    splash.py OUT.png [--preview]
"""
import struct
import sys
import zlib

import numpy as np

W, H = 1280, 960            # design size; the geometry below is in these pixels
HZ = 600.0                  # eye level (horizon)
CX = 640.0                  # axis of the building
F32 = np.float32

# Light, in linear RGB.  The sun is low, ahead of the facade and to the left.
SUN = np.array([1.12, 0.62, 0.27], F32)
AMB = np.array([0.105, 0.135, 0.215], F32)
STONE = np.array([0.72, 0.62, 0.47], F32)
SUN_DIR = np.array([-0.55, 0.835], F32)   # (x, towards the viewer) of a horizontal normal


# --------------------------------------------------------------------------- noise

class Lattices:
    """Random lattices drawn one after another from one seeded generator."""

    def __init__(self, seed, size=512):
        self.rng = np.random.default_rng(seed)
        self.size = size

    def next(self):
        g = self.rng.random((self.size, self.size), dtype=np.float32)
        off = self.rng.random(2) * self.size
        ang = self.rng.random() * np.pi
        return g, off, ang


def vnoise(g, u, v):
    """Smooth value noise of lattice g at lattice coordinates (u, v)."""
    n = g.shape[0]
    iu = np.floor(u)
    iv = np.floor(v)
    fu = (u - iu).astype(F32)
    fv = (v - iv).astype(F32)
    fu = fu * fu * (3 - 2 * fu)
    fv = fv * fv * (3 - 2 * fv)
    iu = iu.astype(np.int64) % n
    iv = iv.astype(np.int64) % n
    iu1 = (iu + 1) % n
    iv1 = (iv + 1) % n
    a = g[iv, iu]
    b = g[iv, iu1]
    c = g[iv1, iu]
    d = g[iv1, iu1]
    return a + (b - a) * fu + (c - a) * fv + (a - b - c + d) * fu * fv


def fbm(lat, u, v, octaves, gain=0.5, lac=2.03, rotate=True):
    """Fractal sum of value noise, roughly in 0..1."""
    u = np.asarray(u, np.float64)
    v = np.asarray(v, np.float64)
    total = 0.0
    amp = 1.0
    norm = 0.0
    for _ in range(octaves):
        g, off, ang = lat.next()
        if rotate:
            c, s = np.cos(ang) * 0.25, np.sin(ang) * 0.25   # small turn per octave
            uu = u * np.cos(s) - v * np.sin(s) + off[0] + c
            vv = u * np.sin(s) + v * np.cos(s) + off[1]
        else:
            uu, vv = u + off[0], v + off[1]
        total = total + amp * vnoise(g, uu, vv)
        norm += amp
        amp *= gain
        u = u * lac
        v = v * lac
    return (total / norm).astype(F32)


def smooth(a, b, x):
    t = np.clip((x - a) / (b - a), 0, 1)
    return t * t * (3 - 2 * t)


def box_blur(a, r, axis):
    if r < 1:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(F32)


def blur(a, sigma):
    """Three box passes per axis, close to a Gaussian."""
    r = max(1, int(round(np.sqrt(12 * sigma * sigma / 3 + 1) / 2 - 0.5)))
    for _ in range(3):
        a = box_blur(a, r, 0)
        a = box_blur(a, r, 1)
    return a


def shifted(a, dx, dy):
    """a sampled at (x + dx, y + dy), edges repeated."""
    h, w = a.shape
    ys = np.clip(np.arange(h) + dy, 0, h - 1)
    xs = np.clip(np.arange(w) + dx, 0, w - 1)
    return a[ys][:, xs]


def hash2(a, b):
    """A repeatable pseudo-random value in 0..1 for integer cells (a, b)."""
    a = np.asarray(a, np.int64) & 0xFFFF
    b = np.asarray(b, np.int64) & 0xFFFF
    h = (a * 374761393 + b * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h = h ^ (h >> 16)
    return (h & 0xFFFF).astype(F32) / 65535.0


# --------------------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, s):
        self.s = s
        self.w, self.h = W * s, H * s
        self.xs = ((np.arange(self.w) + 0.5) / s).astype(F32)
        self.ys = ((np.arange(self.h) + 0.5) / s).astype(F32)
        self.img = np.zeros((self.h, self.w, 3), F32)
        self.tex = {}

    def box(self, x0, y0, x1, y1):
        s = self.s
        i0 = max(0, int(np.floor(y0 * s)))
        i1 = min(self.h, int(np.ceil(y1 * s)))
        j0 = max(0, int(np.floor(x0 * s)))
        j1 = min(self.w, int(np.ceil(x1 * s)))
        return slice(i0, i1), slice(j0, j1)

    def draw(self, bbox, mask, colour, alpha=1.0):
        """Covers with colour(X, Y, T) where mask(X, Y, T) > 0 (mask may be soft)."""
        sy, sx = self.box(*bbox)
        if sy.start >= sy.stop or sx.start >= sx.stop:
            return
        X = self.xs[sx][None, :]
        Y = self.ys[sy][:, None]
        T = {k: v[sy, sx] for k, v in self.tex.items()}
        shape = (sy.stop - sy.start, sx.stop - sx.start)
        m = mask(X, Y, T)
        m = np.broadcast_to(np.asarray(m, F32), shape) * F32(alpha)
        c = np.asarray(colour(X, Y, T), F32)
        if c.ndim == 1:
            c = c[None, None, :]
        sub = self.img[sy, sx]
        sub += (np.broadcast_to(c, shape + (3,)) - sub) * m[..., None]


def lit(f, tex=1.0, alb=STONE, amb=1.0):
    """Colour of a surface of albedo alb*tex that gets sun factor f."""
    f = np.asarray(f, F32)
    tex = np.asarray(tex, F32)
    light = SUN * f[..., None] + AMB * np.asarray(amb, F32)[..., None]
    return alb * tex[..., None] * light


def const(v):
    return lambda X, Y, T: v


def rect(x0, y0, x1, y1):
    return lambda X, Y, T: (X >= x0) & (X < x1) & (Y >= y0) & (Y < y1)


def fill(cv, x0, y0, x1, y1, f, amb=1.0, alb=STONE, texkey="stone"):
    cv.draw((x0, y0, x1, y1), rect(x0, y0, x1, y1),
            lambda X, Y, T: lit(np.full(np.broadcast(X, Y).shape, f, F32), T[texkey], alb, amb))


# --------------------------------------------------------------------------- sky

def sky(s):
    h, w = H, W
    X = np.arange(w, dtype=F32)[None, :] + 0.5
    Y = np.arange(h, dtype=F32)[:, None] + 0.5
    t = np.clip(Y / HZ, 0, 1.2)
    stops = [(0.00, (0.060, 0.090, 0.200)),
             (0.40, (0.200, 0.230, 0.370)),
             (0.72, (0.560, 0.440, 0.440)),
             (0.92, (0.950, 0.620, 0.400)),
             (1.20, (1.150, 0.760, 0.460))]
    col = np.zeros((h, 1, 3), F32)
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        k = np.clip((t - t0) / (t1 - t0), 0, 1)[..., None]
        sel = ((t >= t0) & (t <= t1))[..., None]
        col = np.where(sel, np.array(c0, F32) * (1 - k) + np.array(c1, F32) * k, col)
    col = np.broadcast_to(col, (h, w, 3)).copy()
    # warmer towards the sun on the left
    glow = np.exp(-((X + 150) / 650) ** 2 - ((Y - HZ) / 420) ** 2)[..., None]
    col += glow * np.array([0.55, 0.30, 0.12], F32)

    lat = Lattices(11)
    warp_u = fbm(lat, X / 300, Y / 160, 4)
    warp_v = fbm(lat, X / 300, Y / 160, 4)
    u = X / 430 + 0.55 * warp_u
    v = Y / 150 + 0.30 * warp_v
    d = fbm(lat, u, v, 7, gain=0.50)
    thick = fbm(lat, X / 900, Y / 500, 3)
    thr = 0.50 + 0.10 * smooth(0.25, 1.0, t) - 0.14 * (thick - 0.5)
    a = smooth(thr, thr + 0.20, d)
    # sun comes from the lower left: edges facing it are bright
    ds = shifted(d, -14, 7)
    light = np.clip(0.45 + 7.0 * (d - ds), 0, 1)
    dens = np.clip((d - thr) / 0.25, 0, 1)
    shadow_c = np.array([0.16, 0.15, 0.24], F32)
    lit_c = np.array([1.25, 0.70, 0.43], F32)
    ccol = shadow_c + (lit_c - shadow_c) * light[..., None]
    ccol *= (1 - 0.45 * dens * (1 - light))[..., None]
    ccol *= (0.40 + 0.80 * smooth(0.0, 1.0, t))[..., None]        # brighter low down
    edge = (a * (1 - a) * 4 * light)[..., None]
    ccol += edge * np.array([0.50, 0.26, 0.12], F32)
    a = a[..., None] * 0.97
    col = col * (1 - a) + ccol * a
    # a band of warm haze at the horizon
    haze = np.exp(-((Y - HZ + 10) / 70) ** 2)[..., None]
    col = col * (1 - 0.35 * haze) + np.array([1.1, 0.72, 0.45], F32) * 0.35 * haze
    if s > 1:
        col = np.repeat(np.repeat(col, s, 0), s, 1)
    return col.astype(F32)


# --------------------------------------------------------------------------- building

def textures(cv):
    X = cv.xs[None, :]
    Y = cv.ys[:, None]
    lat = Lattices(23)
    grain = fbm(lat, X / 3.0, Y / 3.0, 3)
    blotch = fbm(lat, X / 60, Y / 60, 5)
    streak = fbm(lat, X / 5.0, Y / 140, 4)
    stone = 1 + 0.10 * (grain - 0.5) + 0.22 * (blotch - 0.5) - 0.16 * smooth(0.52, 0.78, streak)
    cv.tex["stone"] = stone.astype(F32)
    cv.tex["pave"] = (1 + 0.10 * (grain - 0.5) + 0.30 * (blotch - 0.5)).astype(F32)
    cv.tex["blotch"] = blotch
    leaf = fbm(lat, X / 36, Y / 30, 7, gain=0.58)
    cv.tex["leaf"] = leaf
    far = fbm(lat, X / 5, Y / 4, 4, gain=0.6)
    cv.tex["leaf2"] = far
    k = cv.s
    cv.tex["leaflit"] = np.clip(0.5 + 9.0 * (leaf - shifted(leaf, -5 * k, -3 * k)) + 0.6 * (far - 0.5), 0, 1)


def column_shade(X, cx, r, flutes=True):
    nx = np.clip((X - cx) / r, -0.999, 0.999)
    th = np.arcsin(nx)
    if flutes:
        th = th + 0.16 * np.sin(22 * th)
    lam = np.clip(SUN_DIR[0] * np.sin(th) + SUN_DIR[1] * np.cos(th), 0, 1)
    ao = 0.45 + 0.55 * np.cos(th)
    if flutes:
        groove = 0.5 + 0.5 * np.cos(22 * np.arcsin(nx))
        lam = lam * (0.80 + 0.20 * groove)
        ao = ao * (0.82 + 0.18 * groove)
    return lam, ao


def wing(cv, x0, x1, centres, shadow_from=None):
    top, base = 392.0, 738.0

    def wall(X, Y, T):
        f = np.full(np.broadcast(X, Y).shape, 0.80, F32)
        f = np.where((Y > 418) & (Y < 430), 0.05, f)               # cornice shadow
        f = f * (1 - 0.12 * smooth(430, 738, Y))                   # a touch darker low down
        if shadow_from is not None:
            f = np.where(X < shadow_from, 0.02, f)
        return lit(f, T["stone"])

    cv.draw((x0, top, x1, base), rect(x0, top, x1, base), wall)
    # parapet and cornice
    fill(cv, x0, 392, x1, 404, 0.86)
    fill(cv, x0 - 3, 404, x1 + 3, 412, 0.95)
    fill(cv, x0 - 3, 412, x1 + 3, 418, 0.0, amb=0.7)
    for xd in np.arange(x0, x1, 9.0):                                # dentils
        fill(cv, xd, 414, xd + 5, 418, 0.15, amb=0.9)
    # string course
    fill(cv, x0, 616, x1, 626, 0.92)
    fill(cv, x0, 626, x1, 630, 0.0, amb=0.7)
    # rusticated ground floor
    for yj in np.arange(645, 735, 15.0):
        fill(cv, x0, yj, x1, yj + 1.6, 0.0, amb=0.55)
        fill(cv, x0, yj + 1.6, x1, yj + 2.6, 1.0, amb=1.1)
    # pilasters
    for i in range(len(centres) - 1):
        px = (centres[i] + centres[i + 1]) / 2
        fill(cv, px - 9, 430, px + 9, 616, 0.86)
        fill(cv, px - 9, 430, px - 7, 616, 1.0, amb=1.1)
        fill(cv, px + 9, 430, px + 14, 616, 0.0, amb=0.8)         # its shadow on the wall
        fill(cv, px - 11, 430, px + 11, 438, 0.9)
    for wx in centres:
        window(cv, wx, 462, 566, 40, hood=True)
        window(cv, wx, 656, 716, 36, hood=False)


def window(cv, wx, y0, y1, wd, hood):
    x0, x1 = wx - wd / 2, wx + wd / 2
    # surround
    fill(cv, x0 - 6, y0 - 6, x1 + 6, y1 + 2, 0.92)
    fill(cv, x1 + 6, y0 - 4, x1 + 9, y1 + 4, 0.0, amb=0.8)

    def glass(X, Y, T):
        t = np.clip((Y - y0) / (y1 - y0), 0, 1)
        refl = np.array([0.05, 0.06, 0.10], F32) * (1 - t[..., None]) + np.array([0.30, 0.20, 0.15], F32) * t[..., None]
        streak = 0.5 + 0.5 * np.sin((X - wx) * 0.35 + Y * 0.12)
        shade = 1.0 + 0.8 * smooth(0.6, 1.0, streak) * (1 - t)
        return refl * shade[..., None] * (0.8 + 0.4 * T["blotch"][..., None])

    cv.draw((x0, y0, x1, y1), rect(x0, y0, x1, y1), glass)
    # a shadow inside the reveal, top and left
    cv.draw((x0, y0, x1, y1), lambda X, Y, T: ((Y < y0 + 5) | (X < x0 + 3)) & (X >= x0) & (Y >= y0),
            const(np.array([0.02, 0.02, 0.03], F32)), 0.7)
    # glazing bars
    bars = const(lit(np.float32(0.75), 1.0, np.array([0.72, 0.70, 0.64], F32)))
    cv.draw((x0, y0, x1, y1), lambda X, Y, T: np.abs(X - wx) < 1.3, bars)
    for k in (1, 2):
        yb = y0 + (y1 - y0) * k / 3
        cv.draw((x0, yb - 1.2, x1, yb + 1.2), rect(x0, yb - 1.2, x1, yb + 1.2), bars)
    # sill
    fill(cv, x0 - 8, y1, x1 + 8, y1 + 5, 1.0, amb=1.1)
    fill(cv, x0 - 8, y1 + 5, x1 + 8, y1 + 8, 0.0, amb=0.6)
    if hood:
        fill(cv, x0 - 10, y0 - 18, x1 + 10, y0 - 10, 1.0)
        fill(cv, x0 - 10, y0 - 10, x1 + 10, y0 - 6, 0.0, amb=0.6)


def building(cv):
    cols = [360.0 + 80.0 * i for i in range(8)]
    # ------------------------------------------------ wings
    wing(cv, 30, 318, [96.0, 182.0, 268.0])
    wing(cv, 962, 1250, [1012.0, 1098.0, 1184.0])
    # the portico throws its shadow on the near edge of the right wing
    sy, sx = cv.box(962, 392, 1004, 738)
    cv.img[sy, sx] *= np.array([0.30, 0.36, 0.55], F32)
    # ------------------------------------------------ back wall of the portico
    def back(X, Y, T):
        shp = np.broadcast(X, Y).shape
        f = np.full(shp, 0.72, F32)
        for c in cols:                                   # column shadows, thrown to the right
            sc = c + 30 + (Y - 470) * 0.05
            f = f * smooth(20.0, 25.0, np.abs(X - sc))
        f = f * smooth(462, 476, Y + 6 * np.sin(X * 0.05))  # entablature shadow
        f = f * (1 - smooth(655, 705, Y) * 0.55)
        block = ((np.mod(Y - 400, 22) < 1.0) |
                 (np.mod(X - 318 + 30 * (np.floor((Y - 400) / 22) % 2), 60) < 1.0))
        tex = T["stone"] * np.where(block, 0.84, 1.0)
        return lit(f, tex, amb=0.75)

    cv.draw((318, 378, 962, 705), rect(318, 378, 962, 705), back)
    # door and windows on the back wall
    def door(X, Y, T):
        shp = np.broadcast(X, Y).shape
        panel = ((np.mod(X - 600, 21) < 2) | (np.mod(Y - 528, 44) < 2))
        base = np.array([0.045, 0.030, 0.018], F32) * (1 + 0.5 * T["blotch"][..., None])
        hi = np.where(panel, 1.9, 1.0)[..., None]
        f = np.full(shp, 0.0, F32)
        return base * hi + lit(f, 1.0, np.array([0.1, 0.08, 0.06], F32))

    fill(cv, 588, 500, 692, 705, 0.70, amb=0.8)
    fill(cv, 582, 494, 698, 504, 0.9)
    cv.draw((600, 520, 680, 705), rect(600, 520, 680, 705), door)
    cv.draw((600, 520, 680, 705), lambda X, Y, T: (Y < 526) | (X < 604),
            const(np.array([0.01, 0.01, 0.012], F32)), 0.8)
    for wx in (400.0, 480.0, 800.0, 880.0):
        window(cv, wx, 540, 640, 30, hood=False)
    # darken the back wall as a whole: it stands deep in the portico
    sy, sx = cv.box(318, 378, 962, 705)
    cv.img[sy, sx] *= np.array([0.80, 0.80, 0.86], F32)

    # ------------------------------------------------ stylobate
    fill(cv, 300, 690, 980, 706, 0.82)
    fill(cv, 300, 688, 980, 691, 1.0, amb=1.3)
    # ------------------------------------------------ columns
    for c in cols:
        column(cv, c)

    # ------------------------------------------------ entablature
    x0, x1 = 310.0, 970.0
    fill(cv, x0, 350, x1, 378, 0.84)
    for yb in (358.0, 367.0, 378.0):
        fill(cv, x0, yb - 1.5, x1, yb, 0.05, amb=0.75)
    fill(cv, x0, 350, x1, 352, 1.0, amb=1.2)
    fill(cv, x0 - 2, 322, x1 + 2, 350, 0.82)       # frieze
    fill(cv, x0 - 2, 322, x1 + 2, 329, 0.12, amb=0.9)  # shadow of the cornice
    fill(cv, 300, 316, 980, 322, 0.1, amb=0.8)    # bed moulding
    for xd in np.arange(301.0, 980.0, 10.0):
        fill(cv, xd, 316, xd + 6, 322, 0.7)
    fill(cv, 296, 311, 984, 316, 0.0, amb=0.55)   # soffit of the corona
    fill(cv, 296, 300, 984, 311, 1.0, amb=1.05)   # corona
    fill(cv, 294, 296, 986, 300, 0.9, amb=1.2)

    # ------------------------------------------------ pediment
    apex = 220.0
    def tri(xl, xr, yb, ya):
        half = (xr - xl) / 2
        return lambda X, Y, T: (Y < yb) & (Y >= ya + np.abs(X - CX) / half * (yb - ya))

    slope = (296 - apex) / (984 - CX)
    def raking(X, Y, T):
        d = Y - (apex + np.abs(X - CX) * slope)       # depth below the raking edge
        f = np.where(d < 4, 1.0, np.where(d < 12, 0.95, np.where(d < 16, 0.0, 0.9)))
        f = np.where(X > CX, f * 0.92, f)
        return lit(f, T["stone"], amb=np.where(d < 4, 1.2, 1.0))

    cv.draw((292, apex - 2, 988, 297), tri(292, 988, 297, apex - 2), raking)

    def tympanum(X, Y, T):
        d = Y - (apex + 18 + np.abs(X - CX) * slope)
        f = 0.62 * smooth(3, 10, d)
        return lit(f, T["stone"], amb=0.85)

    cv.draw((330, apex + 18, 950, 296), tri(324, 956, 296, apex + 18), tympanum)
    # a roundel in the tympanum: a laurel ring in low relief
    def roundel(X, Y, T):
        dx, dy = X - CX, Y - 266
        r = np.sqrt(dx * dx + dy * dy) + 1e-3
        ring = np.clip(1 - np.abs(r - 14) / 5, 0, 1)
        nx = dx / r * (r - 14) / 5
        ny = dy / r * (r - 14) / 5
        f = np.clip(0.62 - 1.2 * nx * 0.55 - ny * 0.4 + 0.2, 0, 1.1)
        f = np.where(ring > 0, f, 0.55)
        leaf = 0.85 + 0.15 * np.sin(np.arctan2(dy, dx) * 18 + r)
        return lit(f, T["stone"] * leaf, amb=0.9)

    cv.draw((CX - 22, 244, CX + 22, 288),
            lambda X, Y, T: np.sqrt((X - CX) ** 2 + (Y - 266) ** 2) < 20, roundel)
    # acroteria
    fill(cv, CX - 7, apex - 12, CX + 7, apex + 2, 0.95)
    fill(cv, CX - 10, apex - 14, CX + 10, apex - 11, 1.0, amb=1.2)
    for ex in (292.0, 974.0):
        fill(cv, ex, 284, ex + 14, 297, 0.9)

    # ------------------------------------------------ hedges at the foot of the wings
    for (a, b) in ((0, 252), (1028, 1280)):
        hedge(cv, a, b)
    # ------------------------------------------------ steps
    n = 11
    for k in range(n):
        y0 = 706 + k * 8.6
        y1 = y0 + 8.6
        hw = 340 + 4.2 * (k + 1)
        tread = 2.0 + 0.36 * k
        wear = lambda X, Y, T: T["stone"] * (1 - 0.08 * np.exp(-((X - CX) / 140) ** 2))
        cv.draw((CX - hw, y0, CX + hw, y1), rect(CX - hw, y0, CX + hw, y1),
                lambda X, Y, T: lit(np.where(Y < y0 + tread, 0.42, 0.80), wear(X, Y, T),
                                    amb=np.where(Y < y0 + tread, 1.5, 0.85)))
        fill(cv, CX - hw, y0 + tread, CX + hw, y0 + tread + 1.2, 0.05, amb=0.5)
    # cheek blocks with lanterns
    for (a, b) in ((246.0, 298.0), (982.0, 1034.0)):
        fill(cv, a, 676, b, 804, 0.84)
        fill(cv, a - 3, 668, b + 3, 677, 0.95, amb=1.25)
        fill(cv, a - 3, 677, b + 3, 681, 0.0, amb=0.6)
        fill(cv, b - 4, 681, b, 804, 0.55)
        lantern(cv, (a + b) / 2)


def column(cv, c):
    top, bot = 404.0, 676.0

    def shaft(X, Y, T):
        r = 19 + 3 * (Y - top) / (bot - top)
        lam, ao = column_shade(X, c, r)
        vis = smooth(408, 424, Y)                       # under the architrave
        f = lam * vis * (1 - 0.15 * smooth(600, 676, Y))
        return lit(f, T["stone"], amb=ao * (0.8 + 0.3 * smooth(620, 690, Y)))

    def shaft_mask(X, Y, T):
        r = 19 + 3 * (Y - top) / (bot - top)
        return (np.abs(X - c) < r) & (Y >= top) & (Y < bot)

    cv.draw((c - 23, top, c + 23, bot), shaft_mask, shaft)

    def torus(y0, y1, rr, flat=False):
        def colour(X, Y, T):
            lam, ao = column_shade(X, c, rr, flutes=False)
            v = (Y - (y0 + y1) / 2) / ((y1 - y0) / 2)
            up = np.sqrt(np.clip(1 - v * v, 0, 1))
            f = lam * (up if not flat else 1.0) * (0.6 + 0.4 * np.clip(-v + 0.6, 0, 1))
            return lit(f, T["stone"], amb=ao * (0.6 + 0.4 * up))
        cv.draw((c - rr, y0, c + rr, y1), lambda X, Y, T: np.abs(X - c) < rr, colour)

    torus(676, 684, 25)
    torus(684, 690, 27)
    # capital
    torus(400, 405, 21)

    def echinus(X, Y, T):
        lam, ao = column_shade(X, c, 28, flutes=False)
        return lit(lam * 0.55, T["stone"], amb=ao * 0.8)

    cv.draw((c - 29, 389, c + 29, 401),
            lambda X, Y, T: np.abs(X - c) < 21 + 8 * ((401 - Y) / 12) ** 0.7, echinus)
    fill(cv, c - 30, 378, c + 30, 389, 0.88)
    fill(cv, c - 30, 387, c + 30, 389, 0.1, amb=0.7)


def hedge(cv, a, b):
    def mask(X, Y, T):
        top = 688 + 22 * T["leaf"] + 6 * np.sin(X * 0.03)
        return (Y > top) & (X >= a) & (X < b)

    def colour(X, Y, T):
        l = T["leaf2"]
        light = np.clip((l - 0.35) * 2.2, 0, 1) * smooth(760, 690, Y)
        dark = np.array([0.010, 0.018, 0.008], F32)
        sunny = np.array([0.26, 0.24, 0.05], F32)
        return dark + (sunny - dark) * light[..., None]

    cv.draw((a, 680, b, 742), mask, colour)


def lantern(cv, x):
    post = lambda X, Y, T: np.abs(X - x) < 3.2
    bronze = np.array([0.05, 0.035, 0.02], F32)
    cv.draw((x - 4, 600, x + 4, 668), post,
            lambda X, Y, T: bronze * (1 + 2.5 * smooth(1.5, -3, X - x))[..., None])
    fill(cv, x - 7, 658, x + 7, 668, 0.0, amb=0.25, alb=np.array([0.3, 0.22, 0.14], F32))
    # head: a glowing glass between a cap and a base
    cv.draw((x - 10, 572, x + 10, 600),
            lambda X, Y, T: np.abs(X - x) < 6 + (600 - Y) * 0.12,
            lambda X, Y, T: np.array([2.6, 1.55, 0.62], F32) * (0.85 + 0.3 * smooth(600, 580, Y))[..., None])
    cv.draw((x - 12, 566, x + 12, 574), lambda X, Y, T: np.abs(X - x) < 12 - (574 - Y) * 1.2,
            const(bronze * 1.8))
    fill(cv, x - 7, 598, x + 7, 602, 0.0, amb=0.3, alb=np.array([0.2, 0.15, 0.1], F32))
    cv.draw((x - 1.2, 572, x + 1.2, 600), lambda X, Y, T: np.abs(X - x) < 1, const(bronze))


def trees(cv):
    def side(cx, cy, rx, ry, lo, hi, seed_shift):
        def shape(X, Y):
            return 1 - ((X - cx) / rx) ** 2 - ((Y - cy) / ry) ** 2

        def mask(X, Y, T):
            s = shape(X, Y)
            return smooth(0.5, 0.53, 0.50 * s + 0.80 * T["leaf"])

        def colour(X, Y, T):
            # clumps lit from the front left; the inside of the crown stays dark
            depth = np.clip(0.50 * shape(X, Y) + 0.80 * T["leaf"] - 0.5, 0, 1)
            light = T["leaflit"] * np.clip(1.0 - 3.0 * depth, 0.15, 1) * smooth(0.25, 0.75, T["leaf2"] * 0.6 + 0.4)
            dark = np.array([0.004, 0.009, 0.004], F32)
            sunny = np.array([0.36, 0.27, 0.05], F32)
            return dark + (sunny - dark) * (light ** 1.6)[..., None]

        cv.draw((lo, cy - ry, hi, cy + ry), mask, colour)

    # trunks first
    for (tx, tw) in ((38.0, 14.0), (1236.0, 16.0)):
        cv.draw((tx - tw, 560, tx + tw, 800), lambda X, Y, T, tx=tx, tw=tw: np.abs(X - tx) < tw,
                lambda X, Y, T, tx=tx: np.array([0.025, 0.018, 0.012], F32) *
                (1 + 1.5 * smooth(4, -8, X - tx))[..., None])
    side(-30.0, 420.0, 200.0, 330.0, 0, 200, 0)
    side(1320.0, 430.0, 210.0, 320.0, 1080, 1280, 1)


def pavement(cv):
    y0 = 738.0

    def colour(X, Y, T):
        dy = np.maximum(Y - HZ, 1.0)
        u = 2600.0 / dy                       # distance
        w = (X - CX) / dy * 9.0               # across
        cu = np.floor(u)
        cw = np.floor(w + 0.5 * (cu % 2))
        slab = hash2(cu, cw)
        ju = np.abs(u - np.round(u)) < 2600.0 / dy ** 2 * 0.9
        jw = np.abs((w + 0.5 * (cu % 2)) - np.round(w + 0.5 * (cu % 2))) < 9.0 / dy * 0.9
        tex = T["pave"] * (0.84 + 0.26 * slab) * np.where(ju | jw, 0.50, 1.0)
        alb = np.array([0.60, 0.53, 0.43], F32)
        return lit(np.full(np.broadcast(X, Y).shape, 0.55, F32), tex, alb, amb=1.3)

    def mask(X, Y, T):
        on_steps = (Y < 800.6) & (np.abs(X - CX) < 340 + 4.2 * (1 + (Y - 706) / 8.6))
        blocks = (Y < 804) & (((X >= 246) & (X < 298)) | ((X >= 982) & (X < 1034)))
        return (Y >= y0) & ~on_steps & ~blocks

    # plinth of the wings, then the paving
    fill(cv, 0, 728, 1280, 740, 0.7)
    cv.draw((0, y0, W, H), mask, colour)


def ground_shadows(cv):
    """Long evening shadows of trees standing out of the picture, lower left."""
    X = cv.xs[None, :]
    Y = cv.ys[:, None]
    sy, sx = cv.box(0, 690, W, H)
    Xs, Ys = X[:, sx], Y[sy, :]
    lat = Lattices(37)
    # stretch along the fall of the light: away from the sun, to the upper right
    a = (Xs - CX) * 0.90 - (Ys - 700) * 2.6
    b = (Xs - CX) * 0.35 + (Ys - 700) * 1.2
    n = fbm(lat, a / 240, b / 60, 5, gain=0.55)
    reach = smooth(1100, 200, Xs + (Ys - 690) * 2.2)          # deep at the lower left
    sh = smooth(0.47, 0.53, n * 0.62 + reach * 0.5) * smooth(790, 830, Ys)
    sh = np.clip(sh, 0, 1)
    ratio = np.array([0.30, 0.36, 0.56], F32)
    sub = cv.img[sy, sx]
    sub *= (1 - sh[..., None] * (1 - ratio))


def wet(cv):
    """The paving is still wet after rain: puddles mirror the building."""
    sy, sx = cv.box(0, 738, W, H)
    X = cv.xs[sx][None, :]
    Y = cv.ys[sy][:, None]
    lat = Lattices(41)
    dy = np.maximum(Y - HZ, 1.0)
    gu = 2600.0 / dy
    gw = (X - CX) / dy * 9.0
    puddle = smooth(0.50, 0.58, fbm(lat, gw / 2.2, gu / 1.6, 5, gain=0.55))
    ripple = fbm(lat, X / 40, Y / 3, 3) - 0.5
    front = np.abs(X - CX) < 344 + 4.2 * 11
    axis = np.where(front, 804.5, 738.0)
    src_y = np.clip(2 * axis - Y, 0, H - 1)
    src_x = np.clip(X + 5 * ripple * (Y - 700) / 100, 0, W - 1)
    ri = np.clip((src_y * cv.s).astype(np.int64), 0, cv.h - 1)
    rj = np.clip((src_x * cv.s).astype(np.int64), 0, cv.w - 1)
    refl = cv.img[ri, rj]
    refl = np.stack([box_blur(box_blur(refl[..., c], 3 * cv.s, 0), 1, 1) for c in range(3)], -1)
    fres = 0.08 + 0.22 * smooth(900, 740, Y)
    k = np.clip(fres + 0.75 * puddle, 0, 0.85)
    k = np.where((Y < 804) & front, 0.0, k)           # not on the steps
    blocks = (Y < 804) & (((X >= 246) & (X < 298)) | ((X >= 982) & (X < 1034)))
    k = np.where(blocks, 0.0, k)[..., None]
    sub = cv.img[sy, sx]
    sub[:] = sub * (1 - 0.9 * k) + refl * 0.85 * k


def dapple(cv, x0, x1, y0, y1, strength, seed):
    """Leaf shadows of a tree on a sunlit wall."""
    sy, sx = cv.box(x0, y0, x1, y1)
    X = cv.xs[sx][None, :]
    Y = cv.ys[sy][:, None]
    lat = Lattices(seed)
    n = fbm(lat, X / 26, Y / 22, 5, gain=0.6)
    reach = strength(X, Y)
    sh = smooth(0.48, 0.54, n * 0.7 + reach * 0.6)[..., None]
    ratio = np.array([0.30, 0.36, 0.56], F32)
    cv.img[sy, sx] *= (1 - sh * (1 - ratio))


# --------------------------------------------------------------------------- finish

def finish(img, seed=5):
    h, w, _ = img.shape
    X = np.arange(w, dtype=F32)[None, :] + 0.5
    Y = np.arange(h, dtype=F32)[:, None] + 0.5
    # a lens is never quite as sharp as geometry
    soft = np.stack([blur(img[..., k], 0.8) for k in range(3)], -1)
    img = 0.55 * img + 0.45 * soft
    # bloom from the brightest parts
    lum = img @ np.array([0.2126, 0.7152, 0.0722], F32)
    bright = np.clip(img - 0.85, 0, None) * smooth(0.85, 1.4, lum)[..., None]
    small = bright[::4, ::4]
    bl = np.stack([blur(small[..., k], 8) for k in range(3)], -1)
    bl = np.repeat(np.repeat(bl, 4, 0), 4, 1)[:h, :w]
    bl2 = np.stack([blur(bright[..., k], 3) for k in range(3)], -1)
    img = img + 0.55 * bl + 0.35 * bl2
    # warm air between us and the building
    img = img * 0.98 + np.array([0.016, 0.010, 0.006], F32)
    # film-like tone curve
    a, b, c, d, e = 2.51, 0.03, 2.43, 0.59, 0.14
    x = img * 0.80
    img = np.clip((x * (a * x + b)) / (x * (c * x + d) + e), 0, 1)
    # vignette
    rx = (X - W / 2) / (W * 0.62)
    ry = (Y - H * 0.46) / (H * 0.62)
    vig = 1 - 0.55 * np.clip(rx * rx + ry * ry, 0, 2) ** 1.4
    img = img * vig[..., None]
    # to sRGB
    img = np.where(img <= 0.0031308, img * 12.92, 1.055 * np.power(np.maximum(img, 1e-8), 1 / 2.4) - 0.055)
    # grain, strongest in the mid tones
    rng = np.random.default_rng(seed)
    g = rng.standard_normal((h, w), dtype=np.float32)
    g = 0.6 * g + 0.4 * blur(g, 0.7) * 2.0
    lum = img.mean(-1)
    img = img + (g * (0.010 + 0.014 * (1 - np.abs(lum - 0.5) * 2)))[..., None]
    return np.clip(np.round(img * 255), 0, 255).astype(np.uint8)


def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))

    def chunk(t, data):
        return struct.pack(">I", len(data)) + t + data + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"sRGB", b"\x00") + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = sys.argv[1]
    s = 1 if "--preview" in sys.argv else 2
    cv = Canvas(s)
    cv.img[:] = sky(s)
    textures(cv)
    building(cv)
    pavement(cv)
    dapple(cv, 30, 318, 392, 738, lambda X, Y: smooth(300, 60, X + 0.3 * (Y - 560)), 43)
    ground_shadows(cv)
    wet(cv)
    trees(cv)
    img = cv.img
    if s > 1:
        img = img.reshape(H, s, W, s, 3).mean((1, 3))
    write_png(out, finish(img))


if __name__ == "__main__":
    main()
