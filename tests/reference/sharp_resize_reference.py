#!/usr/bin/env python3
"""vistrel-cli's sharp resample against a NumPy evaluation of the same filter.

The filter: Lanczos-3, widened by the reduction factor (not for enlargements), pixel centres
mapped (target x + 0.5 at source (x + 0.5) * Ws / W), taps beyond the border repeating it,
weights normalized to 1, the two axes one after the other, rounded to nearest at the end.
Every output value must be within 1 of the reference. Exit 0 on success, 1 on a mismatch, 77
(skipped) without NumPy.
"""
import os
import struct
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    print("NumPy is not installed (package python3-numpy): skipped")
    sys.exit(77)


def write_bmp(path, rgb):
    height, width, _ = rgb.shape
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = rgb[y, :, ::-1].astype(np.uint8).tobytes()  # BGR
        rows += row + b"\0" * (stride - len(row))
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits == 24, bits
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        rows.append(np.frombuffer(data[start:start + width * 3], dtype=np.uint8).reshape(width, 3)[:, ::-1])
    picture = np.stack(rows)
    return picture[::-1] if height > 0 else picture


def lanczos3(x):
    x = np.abs(x)
    out = np.where(x < 3, 3 * np.sinc(x) * np.sinc(x / 3), 0.0)  # np.sinc(t) = sin(pi t) / (pi t)
    return out


def weights(source, target):
    """The target x source matrix of one axis, rows summing to 1, border taps folded in."""
    scale = source / target
    stretch = max(1.0, scale)
    matrix = np.zeros((target, source))
    for t in range(target):
        centre = (t + 0.5) * scale
        taps = np.arange(int(np.floor(centre - 3 * stretch)) - 1, int(np.ceil(centre + 3 * stretch)) + 2)
        w = lanczos3((taps + 0.5 - centre) / stretch)
        np.add.at(matrix[t], np.clip(taps, 0, source - 1), w)
        matrix[t] /= w.sum()
    return matrix


def reference(picture, width, height):
    across = weights(picture.shape[1], width)
    down = weights(picture.shape[0], height)
    values = picture.astype(np.float64)
    out = np.einsum("ys,sxc->yxc", down, np.einsum("xs,ysc->yxc", across, values))
    return np.clip(np.rint(out), 0, 255).astype(np.int64)


def main():
    cli = sys.argv[1]
    rng = np.random.default_rng(7)
    height, width = 90, 131
    y, x = np.mgrid[0:height, 0:width]
    # Smooth ramps, hard-edged blocks and noise, like a photo; and one-pixel stripes.
    photo = np.stack([(x * 255 // width), (y * 255 // height), ((x + y) * 127 // (width + height))], axis=-1)
    photo = photo + np.where((x // 17 + y // 13) % 2 == 0, 60, 0)[..., None] + rng.integers(-20, 21, photo.shape)
    photo = np.clip(photo, 0, 255).astype(np.uint8)
    stripes = np.repeat(((x % 2) * 255).astype(np.uint8)[..., None], 3, axis=-1)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, picture in (("photo", photo), ("stripes", stripes)):
            source = os.path.join(folder, name + ".bmp")
            write_bmp(source, picture)
            for target_width, target_height in ((40, 27), (65, 45), (131, 30), (300, 200), (1, 1)):
                out = os.path.join(folder, "out.bmp")
                subprocess.run([cli, "resize", str(target_width), str(target_height), source, out,
                                "--resample", "sharp"], check=True)
                got = read_bmp(out).astype(np.int64)
                expected = reference(picture, target_width, target_height)
                largest = int(np.abs(got - expected).max())
                print(f"{name} to {target_width}x{target_height}: largest difference {largest}")
                if largest > 1:
                    failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
