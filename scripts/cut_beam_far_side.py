#!/usr/bin/env python3
"""What the far side of an oblique reflection truly holds for a Gaussian the mesh's edge cuts, by
the exact vectorial band-limited sum, independent of the engine.

The beam's samples (1/e amplitude radius W at (BX, BY), polarized along X (p) or Y (s), on NX x NY
points of pixel DX, zero beyond the mesh) are padded with zeros to a line P times the mesh's
length along Y, which takes the direct sum
  S(u, v) = DX DY sum A(x, y) exp(-2 pi i (u x + v y))
on a spectral mesh P times as fine. Each plane wave (u, v, w) carries the transverse field A and
the longitudinal one -(u Ax + v Ay)/w. A surface of index N turned by THETA degrees about Y
reflects its s and p parts by Fresnel's coefficients; the emergent frame is the incident one's
mirror image (X' = -X), so the wave leaves as (-u, v, w) with the reflected field's X' and Y'
components, and is carried Z wavelengths. Only the waves inside the light cone that meet the
surface's front are kept. Transformed back on the long line, the part on the mesh is summed
beyond the footprint: rows whose y, on the side away from the cut edge, lies 4.5 radii and more
from the beam's centre (and, at a distance, past where the band's edge takes the cut's light,
as the generated scenes' far side has it).

  cut_beam_far_side.py NX NY DX W BX BY THETA Z N p|s [P ...]
prints, for each P (default 4.75 16 64), the far side's share of the incident power in X' and
in Y'.
"""
import sys

import numpy as np


def reflect(nx, ny, dx, w, bx, by, theta, z, n, pol, p):
    x = (np.arange(nx) - nx // 2) * dx
    y = (np.arange(ny) - ny // 2) * dx
    xx, yy = np.meshgrid(x, y)
    a = np.exp(-((xx - bx) ** 2 + (yy - by) ** 2) / w**2)
    p0 = (abs(a) ** 2).sum()
    rows = int(round(p * ny))
    pad = np.zeros((rows, nx), complex)
    pad[:ny] = a
    s_ = np.fft.fft2(pad)
    u, v = np.meshgrid(np.fft.fftfreq(nx, dx), np.fft.fftfreq(rows, dx))
    w2 = 1 - u**2 - v**2
    live = w2 > 1e-12
    wz = np.sqrt(np.maximum(w2, 1e-12))
    ex, ey = (s_, 0 * s_) if pol == "p" else (0 * s_, s_)
    e = np.stack([ex, ey, -(u * ex + v * ey) / wz])
    t = np.radians(theta)
    normal = np.array([np.sin(t), 0, np.cos(t)])
    k = np.stack([u, v, wz])
    kn = k[0] * normal[0] + k[2] * normal[2]
    live &= kn > 0
    sv = np.cross(k, normal[:, None, None], axis=0)
    length = np.sqrt((sv**2).sum(0))
    sv = sv / np.where(length == 0, 1, length)
    pv = np.cross(sv, k, axis=0)
    ci = np.clip(kn, 0, 1)
    ct = np.sqrt(n * n - 1 + ci * ci + 0j)
    rs = (ci - ct) / (ci + ct)
    rp = -(n * n * ci - ct) / (n * n * ci + ct)  # the sign that makes rp = rs at normal incidence
    mirror = np.eye(3) - 2 * np.outer(normal, normal)
    er = rs * (e * sv).sum(0) * sv + rp * (e * pv).sum(0) * np.einsum("ij,jab->iab", mirror, pv)
    xq, yq = -mirror @ [1, 0, 0], mirror @ [0, 1, 0]
    carried = live * np.exp(2j * np.pi * z * wz)
    fields = [np.fft.ifft2((er * q[:, None, None]).sum(0) * carried) for q in (xq, yq)]
    at = y[0] + np.arange(rows) * dx
    at = np.where(at > y[0] + rows * dx / 2 + (y[-1] - y[0]) / 2, at - rows * dx, at)
    return at, [(abs(f) ** 2).sum(axis=1) / p0 for f in fields]


def far_side(at, share, by, w, ly, z, dx):
    side = 1 if by > 0 else -1
    limit = abs(by) - 4.5 * w
    if z != 0:
        sine = min(0.99, 0.5 / dx)
        c = np.sqrt(1 - sine * sine)
        limit = min(limit, 0.5 * ly - dx - z * sine / c - 2 * np.sqrt(z / c**3))
    return share[(at * side < limit) & (abs(at) <= 0.5 * ly)].sum()


def main():
    nx, ny = int(sys.argv[1]), int(sys.argv[2])
    dx, w, bx, by, theta, z = (float(a) for a in sys.argv[3:9])
    n, pol = complex(sys.argv[9]), sys.argv[10]
    for p in [float(a) for a in sys.argv[11:]] or [4.75, 16, 64]:
        at, shares = reflect(nx, ny, dx, w, bx, by, theta, z, n, pol, p)
        fx, fy = (far_side(at, s, by, w, ny * dx, z, dx) for s in shares)
        print(f"P {p:g}: far side in X' {fx:.2e}, in Y' {fy:.2e}")


if __name__ == "__main__":
    main()
