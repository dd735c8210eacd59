#!/usr/bin/env python3
"""The power an option should leave, from the stored beam it started from (SAVE before the
option), against the power of the stored beam it left (SAVE after it): an exact band-limited
reference, independent of the engine's samplers.

The input's spectrum is taken off the grid exactly, as the direct sum over its samples
  S(u, v) = DX DY sum A(x, y) exp(-2 pi i (u x + v y)),
evaluated along X by a matrix product for the points the option's own mapping asks for and along
Y on the spectral samples (the tilt and the frames here turn about Y), then pushed through the
option's mapping:
  tilt THETA  CSYS T by THETA about Y: the turned spectrum S'(u1, v1) = (w/w1) e(u, v, w) on a mesh
              four times as long along X', transformed back and summed over the mesh kept;
  power R     the option passes R(theta_i) of each plane wave's power, theta_i its angle to the
              element's normal at 30 degrees in XZ (MLYR, MIRR): the integral of |S|^2 R over the
              spectrum, taken on a grid four times as fine (exact for a field on the mesh);
  keep        the option keeps the power (GRAT without depth, FRNHF).

  band_limited_reference.py IN.DST OUT.DST tilt 30
  band_limited_reference.py IN.DST OUT.DST mlyr|mirr|keep
prints the stored output's power over the reference's, less 1.
"""
import sys

import numpy as np


def records(path):
    with open(path, "rb") as f:
        while head := f.read(4):
            body = f.read(int.from_bytes(head, "little", signed=True))
            assert f.read(4) == head
            yield body


def read(path):
    rec = records(path)
    on = np.frombuffer(next(rec), "<i4") != 0
    mesh = next(rec)
    nx, ny = (int(v) for v in np.frombuffer(mesh, "<i4", 2))
    lx, ly = (float(v) for v in np.frombuffer(mesh, "<f4", 2, offset=8))
    index = float(np.frombuffer(next(rec), "<f4")[0])
    next(rec)
    if on[2]:
        next(rec)
    fields = [np.frombuffer(next(rec), "<c8").reshape(ny, nx).astype(complex) if o
              else np.zeros((ny, nx), complex) for o in on[:2]]
    return {"ax": fields[0], "ay": fields[1], "n": (nx, ny), "l": (lx, ly), "index": index}


def power(b):
    nx, ny = b["n"]
    dx, dy = b["l"][0] / nx, b["l"][1] / ny
    return b["index"] * dx * dy * ((abs(b["ax"]) ** 2).sum() + (abs(b["ay"]) ** 2).sum())


def axes(b):
    nx, ny = b["n"]
    dx, dy = b["l"][0] / nx, b["l"][1] / ny
    return (np.arange(nx) - nx // 2) * dx, (np.arange(ny) - ny // 2) * dy, dx, dy


def along_y(a, y, v, dy):
    """sum over y of a(y, x) exp(-2 pi i v y) dy: rows v, columns x."""
    return np.exp(-2j * np.pi * np.outer(v, y)) @ a * dy


def tilt(b, degrees, finer=4):
    x, y, dx, dy = axes(b)
    nx, ny = b["n"]
    t = np.radians(degrees)
    r = np.array([[np.cos(t), 0, -np.sin(t)], [0, 1, 0], [np.sin(t), 0, np.cos(t)]])
    v1 = (np.arange(ny) - ny // 2) / (ny * dy)
    m = finer * nx
    u1 = (np.arange(m) - m // 2) / (m * dx)
    gx, gy = along_y(b["ax"], y, v1, dy), along_y(b["ay"], y, v1, dy)
    out = np.zeros((2, ny, m), complex)
    for k, v in enumerate(v1):
        w1 = np.sqrt(np.maximum(1 - u1**2 - v**2, 0))
        u = r[0, 0] * u1 + r[1, 0] * v + r[2, 0] * w1
        vv = r[0, 1] * u1 + r[1, 1] * v + r[2, 1] * w1
        w = r[0, 2] * u1 + r[1, 2] * v + r[2, 2] * w1
        live = (w1 > 0) & (w > 0) & (abs(u) < 0.5 / dx)
        phase = np.exp(-2j * np.pi * np.outer(u[live], x)) * dx
        e1, e2 = phase @ gx[k], phase @ gy[k]
        ez = -(u[live] * e1 + vv[live] * e2) / w[live]
        scale = w[live] / w1[live]
        out[0, k, live] = scale * (r[0, 0] * e1 + r[0, 1] * e2 + r[0, 2] * ez)
        out[1, k, live] = scale * (r[1, 0] * e1 + r[1, 1] * e2 + r[1, 2] * ez)
    # Back to the plane, four times as long along X', and the mesh's part of it.
    field = np.fft.fftshift(np.fft.ifft2(np.fft.ifftshift(out, axes=(1, 2))), axes=(1, 2))
    field *= m * ny / (m * dx * ny * dy)
    kept = field[:, :, m // 2 - nx // 2: m // 2 - nx // 2 + nx]
    return b["index"] * dx * dy * (abs(kept) ** 2).sum()


def passed(b, share, finer=4):
    """The integral of |S|^2 share(cos theta_i) over the spectrum, on a grid `finer` times finer."""
    x, y, dx, dy = axes(b)
    nx, ny = b["n"]
    total = 0.0
    for a in (b["ax"], b["ay"]):
        if not a.any():
            continue
        pad = np.zeros((finer * ny, finer * nx), complex)
        pad[:ny, :nx] = a
        s = np.fft.fftshift(np.fft.fft2(pad)) * dx * dy
        u = (np.arange(finer * nx) - finer * nx // 2) / (finer * nx * dx)
        v = (np.arange(finer * ny) - finer * ny // 2) / (finer * ny * dy)
        uu, vv = np.meshgrid(u, v)
        w = np.sqrt(np.maximum(1 - uu**2 - vv**2, 0))
        t = np.radians(30)
        cosine = np.clip(uu * np.sin(t) + w * np.cos(t), 0, 1)
        total += (abs(s) ** 2 * share(cosine)).sum() / (finer * nx * dx * finer * ny * dy)
    return b["index"] * total


def fresnel_p(n, into):
    def share(c):
        s2 = 1 - c**2
        ct = np.sqrt(1 - s2 / n**2 + 0j)
        r = abs((n * c - ct) / (n * c + ct)) ** 2
        return 1 - r if into else r
    return share


def main():
    before, after = read(sys.argv[1]), read(sys.argv[2])
    kind = sys.argv[3]
    if kind == "tilt":
        reference = tilt(before, float(sys.argv[4]))
    elif kind == "mlyr":
        reference = passed(before, fresnel_p(1.5, True))
    elif kind == "mirr":
        reference = passed(before, fresnel_p(1.2 + 7j, False))
    else:
        reference = power(before)
    print(f"{power(after) / reference - 1:.2e}")


if __name__ == "__main__":
    main()
