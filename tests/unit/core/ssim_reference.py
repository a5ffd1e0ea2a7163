#!/usr/bin/env python3
"""Reference SSIM figures for ssim_test.cpp, computed in double precision with numpy.

Run it with no arguments; it prints one line per picture pair of the test's table, and the test
hard-codes those numbers. The pictures are made from the same integer formulas as in the test.

The measure: luma Y = 0.299 R + 0.587 G + 0.114 B (not rounded), an 11 x 11 Gaussian window
(sigma 1.5) applied at every position wholly inside the picture, K1 = 0.01, K2 = 0.03, L = 255,
the mean over those positions. A side shorter than 11 uses that many of the Gaussian's taps
nearest its centre (for an even count the extra tap lies before the centre), renormalised.
"""
import numpy as np

WINDOW = 11
SIGMA = 1.5
C1 = (0.01 * 255) ** 2
C2 = (0.03 * 255) ** 2


def taps(side):
    size = min(side, WINDOW)
    first = (WINDOW - size) // 2
    d = np.arange(first, first + size, dtype=np.float64) - WINDOW // 2
    w = np.exp(-d * d / (2 * SIGMA * SIGMA))
    return w / w.sum()


def filter_valid(img, wy, wx):
    """Weighted window sums at every position wholly inside img (correlation, not convolution)."""
    h, w = img.shape
    rows = np.zeros((h, w - len(wx) + 1))
    for k, g in enumerate(wx):
        rows += g * img[:, k:k + w - len(wx) + 1]
    out = np.zeros((h - len(wy) + 1, rows.shape[1]))
    for k, g in enumerate(wy):
        out += g * rows[k:k + h - len(wy) + 1, :]
    return out


def luma(bgr):
    b, g, r = (bgr[..., i].astype(np.float64) for i in range(3))
    return 0.299 * r + 0.587 * g + 0.114 * b


def ssim(a_bgr, b_bgr):
    x, y = luma(a_bgr), luma(b_bgr)
    h, w = x.shape
    wy, wx = taps(h), taps(w)
    mx, my = filter_valid(x, wy, wx), filter_valid(y, wy, wx)
    vx = filter_valid(x * x, wy, wx) - mx * mx
    vy = filter_valid(y * y, wy, wx) - my * my
    cxy = filter_valid(x * y, wy, wx) - mx * my
    s = ((2 * mx * my + C1) * (2 * cxy + C2)) / ((mx * mx + my * my + C1) * (vx + vy + C2))
    return s.mean()


def grey(width, height, f):
    ys, xs = np.mgrid[0:height, 0:width]
    v = np.clip(f(xs, ys), 0, 255).astype(np.uint8)
    return np.stack([v, v, v], axis=-1)


def colour(width, height, fb, fg, fr):
    ys, xs = np.mgrid[0:height, 0:width]
    return np.stack([np.clip(f(xs, ys), 0, 255).astype(np.uint8) for f in (fb, fg, fr)], axis=-1)


def checker(x, y):
    return np.where((x // 4 + y // 4) % 2 == 0, 40, 200)


CASES = [
    ("gradient against noisy gradient",
     grey(32, 24, lambda x, y: x * 8),
     grey(32, 24, lambda x, y: x * 8 + (x * 37 + y * 91) % 17 - 8)),
    ("checkerboard against one shifted a pixel",
     grey(24, 20, checker),
     grey(24, 20, lambda x, y: checker(x + 1, y))),
    ("flat levels 100 and 110",
     grey(20, 20, lambda x, y: 100 + 0 * x),
     grey(20, 20, lambda x, y: 110 + 0 * x)),
    ("7 x 5, smaller than the window",
     grey(7, 5, lambda x, y: (x * 30 + y * 11) % 256),
     grey(7, 5, lambda x, y: (x * 17 + y * 40) % 256)),
    ("4 rows, an even window down",
     grey(30, 4, lambda x, y: (x * x + y * 20) % 256),
     grey(30, 4, lambda x, y: (x * x + y * 23 + 3) % 256)),
    ("10 columns, an even window across",
     grey(10, 30, lambda x, y: (y * 9 + x * x * 3) % 256),
     grey(10, 30, lambda x, y: (y * 9 + x * x * 3 + x * y) % 256)),
    ("colour pair",
     colour(16, 16, lambda x, y: x * 16, lambda x, y: y * 16, lambda x, y: (x * y) % 256),
     colour(16, 16, lambda x, y: (x * 16 + 9) % 256, lambda x, y: 255 - y * 16,
            lambda x, y: (x * y + x) % 256)),
    ("1100 x 140, several bands and strips",
     grey(1100, 140, lambda x, y: (x * x // 7 + y * 5) % 256),
     grey(1100, 140, lambda x, y: (x * x // 7 + y * 5) % 256 + (x * 13 + y * 7) % 11 - 5)),
]

if __name__ == "__main__":
    for name, a, b in CASES:
        print(f"{ssim(a, b):.12f}  {name}")
