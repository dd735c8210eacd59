#!/usr/bin/env python3
"""What a reflection (MIRR, MLYR R of a bare substrate) truly leaves on its emergent mesh, by the
exact vectorial angular-spectrum sum in double precision, independent of the engine.

The stored incident beam (SAVE before the option) is the band-limited field of its samples on an
unbounded plane (nothing beyond its mesh). Its spectrum
  S(u, v) = DX DY sum A(x, y) exp(-2 pi i (u x + v y))
is taken on a grid FINER times as fine each way (a padded transform: the exact values there).
Each plane wave within the light cone, its field made transverse (the longitudinal part from
u Ex + v Ey + w Ez = 0), meets the reflecting plane through the origin whose normal N is the
element's; it leaves along k - 2 (k.N) N, its s part (along k x N) multiplied by r_s and its p
part (along s x k, carried onto s x k') by r_p, Fresnel's for the medium of complex index n
(r_s = (c - n c_n)/(c + n c_n), r_p = (n c - c_n)/(n c + c_n), c_n = sqrt(1 - (1 - c^2)/n^2): a
perfect mirror gives r_s = -1, r_p = 1, and the tangential field vanishes). The reflected waves are
read on the emergent frame's plane through the origin (X', Y', Z' by the engine's Euler rule),
carried Z wavelengths, within the emergent mesh's band, and summed on that mesh's samples (the
engine's output mesh: the stored OUT beam's). The sum runs over the incident spectrum, so no
obliquity factor enters: the field is an integral over incident directions.

  reflected_beam_reference.py IN.DST OUT.DST mirr|mlyr THETA Z [FINER]
prints, for the reference (each polarization component apart and both) and for the stored
output: power, centroid, second central moments, and the output's over the reference's.

  reflected_beam_reference.py --twin IN0 OUT0 IN1 OUT1 mirr|mlyr THETA Z [FINER]
prints the twin's changes (power ratio, centroid move, second-moment ratios) by the reference
and by the engine.

Geometry, as the generated scenes write the options (tests/support/generated_scenes.h):
  MIRR  index 1.2 + 7i, normal (Theta0, Phi0) = (180 - THETA, 0), emergent (180 - 2 THETA, 0, 0)
  MLYR  R off glass of 1.5, stack (THETA, 0, 0), emergent (180 - 2 THETA, 180, 0) (Phi1 = 0 at
        normal incidence)
"""
import sys

import numpy as np

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from band_limited_reference import read  # noqa: E402


def euler(theta, phi, psi):
    t, p, s = np.radians([theta, phi, psi])
    a = p - s
    ca, sa, cp, sp, ct, st = np.cos(a), np.sin(a), np.cos(p), np.sin(p), np.cos(t), np.sin(t)
    x = np.array([ca * cp * ct + sa * sp, ca * sp * ct - sa * cp, -ca * st])
    y = np.array([sa * cp * ct - ca * sp, sa * sp * ct + ca * cp, -sa * st])
    z = np.array([st * cp, st * sp, ct])
    return x, y, z


def geometry(option, theta):
    if option == "mirr":
        t0 = np.radians(180 - theta)
        normal = np.array([np.sin(t0), 0, np.cos(t0)])
        return normal, euler(180 - 2 * theta, 0, 0), 1.2 + 7j
    normal = euler(theta, 0, 0)[2]
    return normal, euler(180 - 2 * theta, 180 if theta != 0 else 0, 0), 1.5 + 0j


def reflect(b, option, theta, z, nx_out, ny_out, dx_out, dy_out, finer=8, cell=True):
    """The reflected field's two components (X', Y') on the emergent mesh."""
    nx, ny = b["n"]
    dx, dy = b["l"][0] / nx, b["l"][1] / ny
    mx, my = finer * nx, finer * ny
    spectra = []
    for a in (b["ax"], b["ay"]):
        pad = np.zeros((my, mx), complex)
        # Sample (j, k) at ((j - nx/2) dx, (k - ny/2) dy): placed so that the padded transform's
        # origin is x = 0.
        pad[:ny, :nx] = a
        pad = np.roll(pad, (-(ny // 2), -(nx // 2)), axis=(0, 1))
        spectra.append(np.fft.fftshift(np.fft.fft2(pad)) * dx * dy)
    u = (np.arange(mx) - mx // 2) / (mx * dx)
    v = (np.arange(my) - my // 2) / (my * dy)
    du, dv = 1 / (mx * dx), 1 / (my * dy)
    normal, (ex, ey, ez), index = geometry(option, theta)
    xo = (np.arange(nx_out) - nx_out // 2) * dx_out
    yo = (np.arange(ny_out) - ny_out // 2) * dy_out
    rows = np.zeros((2, my, nx_out), complex)
    for q in range(my):
        w2 = 1 - u**2 - v[q] ** 2
        live = w2 > 0
        if not live.any():
            continue
        uu = u[live]
        w = np.sqrt(w2[live])
        e1, e2 = spectra[0][q, live], spectra[1][q, live]
        if not (np.abs(e1).max() > 0 or np.abs(e2).max() > 0):
            continue
        k = np.stack([uu, np.full_like(uu, v[q]), w])
        # The longitudinal part -(u Ex + v Ey)/w grows without bound at the light cone, where a
        # sample does not stand for its cell: each takes the mean of 1/w over the radii its cell
        # spans (the part past the cone holds no wave), so that the sum converges to the integral.
        rho = np.hypot(uu, v[q])
        h = 0.5 * (np.abs(uu) * du + abs(v[q]) * dv) / np.maximum(rho, 1e-300)
        with np.errstate(invalid="ignore", divide="ignore"):
            mean = (np.arcsin(np.minimum(rho + h, 1)) - np.arcsin(np.maximum(rho - h, 0))) / (2 * h)
        inverse = np.where(h > 0, mean, 1 / w) if cell else 1 / w
        field = np.stack([e1, e2, -(uu * e1 + v[q] * e2) * inverse])
        kn = normal @ k
        # Only the waves that meet the plane from the beam's side.
        hit = kn * np.sign(normal[2]) > 0 if normal[2] != 0 else np.ones_like(kn, bool)
        c = np.abs(kn)
        kout = k - 2 * kn * normal[:, None]
        s = np.cross(k.T, normal).T
        sn = np.linalg.norm(s, axis=0)
        flat = sn < 1e-12
        s[:, flat] = np.array([0, 1, 0])[:, None]
        s[:, ~flat] /= sn[~flat]
        pin = np.cross(s.T, k.T).T
        pout = np.cross(s.T, kout.T).T
        cn = np.sqrt(1 - (1 - c**2) / index**2)
        rs = (c - index * cn) / (c + index * cn)
        rp = (index * c - cn) / (index * c + cn)
        es = (field * s).sum(0) * rs
        ep = (field * pin).sum(0) * rp
        out = es * s + ep * pout
        kx, ky, kz = ex @ kout, ey @ kout, ez @ kout
        # The band's Nyquist lines are in (the frames' rounding aside).
        edge = 1 + 1e-9
        inband = hit & (kz > 0) & (np.abs(kx) <= edge * 0.5 / dx_out) & (np.abs(ky) <= edge * 0.5 / dy_out)
        if not inband.any():
            continue
        phase = np.exp(2j * np.pi * (np.outer(kx[inband], xo) + (kz[inband] * z)[:, None]))
        ax = (ex @ out)[inband]
        ay = (ey @ out)[inband]
        rows[0, q] = ax @ phase
        rows[1, q] = ay @ phase
    # ky = v on both options' frames (Y' = Y).
    back = np.exp(2j * np.pi * np.outer(yo, v)) / (mx * dx * my * dy)
    return np.stack([back @ rows[0], back @ rows[1]])


def moments(i, dx, dy):
    ny, nx = i.shape
    x = (np.arange(nx) - nx // 2) * dx
    y = (np.arange(ny) - ny // 2) * dy
    p = i.sum()
    cx = (i.sum(0) * x).sum() / p
    cy = (i.sum(1) * y).sum() / p
    xx = (i.sum(0) * x * x).sum() / p - cx * cx
    yy = (i.sum(1) * y * y).sum() / p - cy * cy
    return np.array([p * dx * dy, cx, cy, xx, yy])


def run(inp, outp, option, theta, z, finer):
    b, o = read(inp), read(outp)
    nxo, nyo = o["n"]
    dxo, dyo = o["l"][0] / nxo, o["l"][1] / nyo
    f = reflect(b, option, theta, z, nxo, nyo, dxo, dyo, finer)
    ref = {"x": abs(f[0]) ** 2, "y": abs(f[1]) ** 2}
    ref["both"] = ref["x"] + ref["y"]
    eng = {"x": abs(o["ax"]) ** 2, "y": abs(o["ay"]) ** 2}
    eng["both"] = eng["x"] + eng["y"]
    pin = moments(abs(b["ax"]) ** 2 + abs(b["ay"]) ** 2, b["l"][0] / b["n"][0], b["l"][1] / b["n"][1])
    return pin, {k: moments(v, dxo, dyo) for k, v in ref.items()}, {
        k: moments(v, dxo, dyo) for k, v in eng.items()}


def show(name, m):
    print(f"{name:12s} power {m[0]:.7g} centroid ({m[1]:.6f}, {m[2]:.6f}) moments ({m[3]:.6f}, {m[4]:.6f})")


def main():
    args = sys.argv[1:]
    if args[0] == "--twin":
        in0, out0, in1, out1, option, theta, z = args[1:8]
        finer = int(args[8]) if len(args) > 8 else 8
        a = run(in0, out0, option, float(theta), float(z), finer)
        b = run(in1, out1, option, float(theta), float(z), finer)
        for k in ("both", "x", "y"):
            for name, i in (("reference", 1), ("engine", 2)):
                s, t = a[i][k], b[i][k]
                s[0] /= a[0][0]
                t[0] /= b[0][0]
                print(f"{k:4s} {name:9s} power {s[0]:.7g} twin/scene {t[0] / s[0]:.7f} "
                      f"move ({t[1] - s[1]:.6f}, {t[2] - s[2]:.6f}) moments ratio "
                      f"({t[3] / s[3]:.6f}, {t[4] / s[4]:.6f})")
        return
    inp, outp, option, theta, z = args[:5]
    finer = int(args[5]) if len(args) > 5 else 8
    pin, ref, eng = run(inp, outp, option, float(theta), float(z), finer)
    show("incident", pin)
    for k in ("both", "x", "y"):
        show("ref " + k, ref[k] / np.array([pin[0], 1, 1, 1, 1]))
        show("engine " + k, eng[k] / np.array([pin[0], 1, 1, 1, 1]))


if __name__ == "__main__":
    main()
