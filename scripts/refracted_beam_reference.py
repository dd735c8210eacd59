#!/usr/bin/env python3
"""What a refraction at a tilted plane (MLYR T, GRAT T's zeroth order) truly leaves, by the exact
angular-spectrum sum in double precision, independent of the engine.

The plane of air (index 1) and glass (index N = 1.5) passes through the origin, its normal turned
by THETA degrees about Y. Each plane wave (u, v, w) of the incident beam keeps its wave vector's
part along the plane and enters the glass with Fresnel's t_s and t_p (or, with `--law grating`,
with t = sqrt(cos_i/cos_t), which passes each wave's whole power, as a grating's zeroth order
that takes all of it does); its field is read on the emergent plane through the origin normal to
the refracted axis (turned by THETA - THETA_t) and carried Z of the glass's wavelengths. Lengths
printed in the engine's emergent units (the glass's wavelengths) are marked so.

  twin THETA W BX BY Z SX p|s
      a Gaussian of 1/e amplitude radius W at (BX, BY), its waist on the incident plane, and its
      twin moved by SX along X: the emergent power, centroid and second moments of both, and the
      twin's over the scene's.
  far NX NY DX W BX BY THETA Z p|s [--law grating] [P ...]
      the samples of a Gaussian on NX x NY points of pixel DX (zero beyond the mesh, which cuts
      it along Y: |BY| > |BX|), padded P times along Y (default 16 64) so that nothing comes
      round; each wave of the air's light cone refracted vectorially; the power of the emergent
      mesh's rows on the far side, as the generated scenes take it: past 4.5 footprint radii from
      the beam and past the band edge's reach z s/c plus m sqrt(z/c^3), for m = 1, 1.5, 2, 2.5.
"""
import sys

import numpy as np

N = 1.5


def refraction(u, v, w, theta, law):
    """The refracted wave vectors, the emergent frame's axes and the transmission of s and p."""
    t = np.radians(theta)
    normal = np.array([np.sin(t), 0, np.cos(t)])
    k = np.stack([u + 0j, v + 0j, w + 0j])
    kn = k[0] * normal[0] + k[2] * normal[2]
    knt = np.sqrt(N * N - 1 + kn * kn + 0j)
    kt = k - kn * normal[:, None, None] + knt * normal[:, None, None]
    if law == "grating":
        ts = tp = np.sqrt(kn / knt)
    else:
        ts, tp = 2 * kn / (kn + knt), 2 * N * kn / (N * N * kn + knt)
    a = t - np.arcsin(np.sin(t) / N)
    ex = np.array([np.cos(a), 0, -np.sin(a)])
    ez = np.array([np.sin(a), 0, np.cos(a)])
    return normal, k, kn, kt, ts, tp, ex, ez


def twin(theta, w, bx, by, z, pol, span=0.25, points=200):
    """The emergent moments of the analytic Gaussian (scalar: t of the incident polarization)."""
    u = np.linspace(-span, span, points)
    du = u[1] - u[0]
    uu, vv = np.meshgrid(u, u)
    a = np.pi * w * w * np.exp(-(np.pi * w) ** 2 * (uu**2 + vv**2) - 2j * np.pi * (uu * bx + vv * by))
    _, _, _, kt, ts, tp, ex, ez = refraction(uu, vv, np.sqrt(1 - uu**2 - vv**2), theta, "fresnel")
    kx = (kt * ex[:, None, None]).sum(0).real
    kz = (kt * ez[:, None, None]).sum(0)
    amp = a * (ts if pol == "s" else tp) * np.exp(2j * np.pi * kz * z / N) * du * du
    t, tt = np.radians(theta), np.arcsin(np.sin(np.radians(theta)) / N)
    stretch = np.cos(tt) / np.cos(t)
    xs = bx * stretch + np.linspace(-7, 7, 281) * w * stretch
    ys = by + np.linspace(-7, 7, 281) * w
    g = np.einsum("vu,vux->vx", amp, np.exp(2j * np.pi * kx[:, :, None] * xs[None, None, :]))
    i = abs(np.exp(2j * np.pi * np.outer(ys, u)) @ g) ** 2
    p = i.sum()
    cx, cy = (i.sum(0) * xs).sum() / p, (i.sum(1) * ys).sum() / p
    xx, yy = (i.sum(0) * (xs - cx) ** 2).sum() / p, (i.sum(1) * (ys - cy) ** 2).sum() / p
    # In the glass's wavelengths, as the engine's emergent mesh has them.
    return p * (xs[1] - xs[0]) * (ys[1] - ys[0]), N * cx, N * cy, N * N * xx, N * N * yy


def far_rows(nx, ny, dx, w, bx, by, theta, z, pol, law, p, q=2):
    """The power of each row of the emergent plane (rows of pixel DX along Y, physical lengths)."""
    x = (np.arange(nx) - nx // 2) * dx
    y = (np.arange(ny) - ny // 2) * dx
    xx, yy = np.meshgrid(x, y)
    field = np.exp(-((xx - bx) ** 2 + (yy - by) ** 2) / w**2)
    p0 = (abs(field) ** 2).sum() * dx * dx
    m, kx_points = int(round(p * ny)), q * nx
    pad = np.zeros((m, kx_points), complex)
    pad[:ny, :nx] = field
    u, v = np.fft.fftfreq(kx_points, dx), np.fft.fftfreq(m, dx)
    s = np.fft.fft2(pad) * dx * dx
    s *= np.exp(-2j * np.pi * (u[None, :] * x[0] + v[:, None] * y[0]))
    uu, vv = np.meshgrid(u, v)
    w2 = 1 - uu**2 - vv**2
    live = w2 > 0
    wz = np.sqrt(np.maximum(w2, 1e-18))
    ex_, ey_ = (s, 0 * s) if pol == "p" else (0 * s, s)
    e = np.stack([ex_, ey_, -(uu * ex_ + vv * ey_) / wz])
    normal, k, kn, kt, ts, tp, ex, ez = refraction(uu, vv, wz, np.asarray(theta), law)
    live &= kn.real > 0
    sv = np.cross(k.real, normal[:, None, None], axis=0)
    length = np.sqrt((sv**2).sum(0))
    sv = sv / np.where(length == 0, 1, length)
    sv[1] = np.where(length == 0, 1, sv[1])
    et = (ts * (e * sv).sum(0) * sv
          + tp * (e * np.cross(sv, k, axis=0)).sum(0) * np.cross(sv, kt, axis=0) / N)
    kx = (kt * ex[:, None, None]).sum(0).real
    kz = (kt * ez[:, None, None]).sum(0)
    t, tt = np.radians(theta), np.arcsin(np.sin(np.radians(theta)) / N)
    stretch = np.cos(tt) / np.cos(t)
    xs = np.arange(-nx * stretch * dx / 2, nx * stretch * dx / 2, dx * stretch / 2)
    carried = np.exp(2j * np.pi * kz * z / N) * live / (kx_points * dx * m * dx)
    kernel = np.exp(2j * np.pi * kx[:, :, None] * xs[None, None, :])
    rows = np.zeros(m)
    for c in ((et * ex[:, None, None]).sum(0), et[1]):
        g = np.einsum("vu,vux->vx", c * carried, kernel) * np.exp(2j * np.pi * v[:, None] * y[0])
        rows += (abs(np.fft.ifft(g, axis=0) * m) ** 2).sum(1) * (xs[1] - xs[0]) * dx * N
    at = y[0] + np.arange(m) * dx
    at = np.where(at >= y[0] + m * dx / 2 + (y[-1] - y[0]) / 2, at - m * dx, at)
    return at, rows / p0


def far_side(at, rows, ny, dx, w, by, z, spreads):
    side = 1 if by > 0 else -1
    sine = min(0.99, 0.5 / (dx * N))
    c = np.sqrt(1 - sine * sine)
    limit = N * abs(by) - 4.5 * N * w
    if z:
        limit = min(limit, N * (0.5 * ny * dx - dx) - z * sine / c - spreads * np.sqrt(z / c**3))
    return rows[(at * N * side < limit) & (abs(at) <= 0.5 * ny * dx)].sum(), limit


def main():
    if sys.argv[1] == "twin":
        theta, w, bx, by, z, sx = (float(a) for a in sys.argv[2:8])
        a, b = twin(theta, w, bx, by, z, sys.argv[8]), twin(theta, w, bx + sx, by, z, sys.argv[8])
        for name, r in (("scene", a), ("twin", b)):
            print(f"{name}: P {r[0]:.6f}, centroid ({r[1]:.4f}, {r[2]:.4f}), second moments "
                  f"({r[3]:.5f}, {r[4]:.5f}) in the glass's wavelengths")
        print(f"twin over scene: power {b[0] / a[0]:.7f}, second moments {b[3] / a[3]:.6f} "
              f"{b[4] / a[4]:.6f}")
        return
    args = sys.argv[2:]
    law = "fresnel"
    if "--law" in args:
        law = args.pop(args.index("--law") + 1)
        args.remove("--law")
    nx, ny = int(args[0]), int(args[1])
    dx, w, bx, by, theta, z = (float(a) for a in args[2:8])
    for p in [float(a) for a in args[9:]] or [16, 64]:
        at, rows = far_rows(nx, ny, dx, w, bx, by, theta, z, args[8], law, p)
        shares = []
        for m in (1, 1.5, 2, 2.5):
            far, limit = far_side(at, rows, ny, dx, w, by, z, m)
            shares.append(f"{m:g}: {far:.2e} (y * side < {limit:.2f})")
        print(f"P {p:g}, {law}: on the mesh {rows[abs(at) < 0.5 * ny * dx].sum():.6f}; past the "
              "spreads " + ", ".join(shares))


if __name__ == "__main__":
    main()
