#!/usr/bin/env python3
"""Reading LUMAVERT's FDTD export files into numpy arrays and writing its import files.

An export (FDTD option, Export) holds NVIRON; NX, NY, LX, LY; Ex, Ey, Ez; DeltaZ; Bx, By, Bz.
An import (FDTD option, Import) holds NVIRON; NMAX, NMAY, LMAX, LMAY; Ex, Ey. Arrays here are
indexed [j, i]: row j along y, column i along x, as the samples run x fastest in the file.
Lengths are in wavelengths of the medium of index NVIRON. See README.md beside this file.

Run as a program it passes an export's Ex and Ey unchanged into an import file on the export's
grid, the way a solver that takes and returns arrays would be paired with the engine:

    python3 fdtd_exchange.py EXPO.DAT IMPO.DAT [--binary]
"""
import sys

import numpy as np

COMPONENTS = ("Ex", "Ey", "Ez", "Bx", "By", "Bz")


def _records(data):
    """The records of a binary file: each is its byte count (int32 LE), the bytes, the count."""
    at = 0
    while at < len(data):
        size = int.from_bytes(data[at:at + 4], "little", signed=True)
        body = data[at + 4:at + 4 + size]
        if size < 0 or len(body) != size or data[at + 4 + size:at + 8 + size] != data[at:at + 4]:
            raise ValueError("record framing broken at byte %d" % at)
        yield body
        at += size + 8


def is_binary(data):
    """True when the file opens with a 4-byte record (NVIRON) and a 16-byte one (the mesh)."""
    if len(data) < 36:
        return False
    word = lambda at: int.from_bytes(data[at:at + 4], "little", signed=True)
    return word(0) == 4 and word(8) == 4 and word(12) == 16 and word(32) == 16


def _text_values(text):
    """The free-format values of an ASCII file in order: complex pairs become two reals."""
    for mark in "(),":
        text = text.replace(mark, " ")
    return text.split()


def read_export(path):
    """An export file as a dict: NVIRON, NX, NY, LX, LY, DeltaZ and the six [NY, NX] arrays."""
    data = open(path, "rb").read()
    out = {}
    if is_binary(data):
        rec = _records(data)
        out["NVIRON"] = float(np.frombuffer(next(rec), "<f4")[0])
        grid = next(rec)
        out["NX"], out["NY"] = (int(v) for v in np.frombuffer(grid, "<i4", 2))
        out["LX"], out["LY"] = (float(v) for v in np.frombuffer(grid, "<f4", 2, offset=8))
        shape = (out["NY"], out["NX"])
        for name in COMPONENTS[:3]:
            out[name] = np.frombuffer(next(rec), "<c8").reshape(shape)
        out["DeltaZ"] = float(np.frombuffer(next(rec), "<f4")[0])
        for name in COMPONENTS[3:]:
            out[name] = np.frombuffer(next(rec), "<c8").reshape(shape)
        return out
    values = _text_values(data.decode("ascii"))
    out["NVIRON"] = float(values[0])
    out["NX"], out["NY"] = int(values[1]), int(values[2])
    out["LX"], out["LY"] = float(values[3]), float(values[4])
    count = out["NX"] * out["NY"]
    shape = (out["NY"], out["NX"])
    at = 5

    def take():
        nonlocal at
        pairs = np.array(values[at:at + 2 * count], dtype=np.float32).reshape(count, 2)
        at += 2 * count
        return (pairs[:, 0] + 1j * pairs[:, 1]).astype(np.complex64).reshape(shape)

    for name in COMPONENTS[:3]:
        out[name] = take()
    out["DeltaZ"] = float(values[at])
    at += 1
    for name in COMPONENTS[3:]:
        out[name] = take()
    return out


def _number(value):
    return repr(float(np.float32(value)))


def write_import(path, nviron, lmax, lmay, ex, ey, binary=False):
    """An import file of Ex, Ey ([NMAY, NMAX] complex arrays) on a mesh of LMAX by LMAY."""
    ex = np.asarray(ex, dtype=np.complex64)
    ey = np.asarray(ey, dtype=np.complex64)
    nmay, nmax = ex.shape
    if ey.shape != ex.shape:
        raise ValueError("Ex and Ey differ in shape")
    with open(path, "wb") as f:
        if binary:
            def record(body):
                size = len(body).to_bytes(4, "little", signed=True)
                f.write(size + body + size)
            record(np.array([nviron], "<f4").tobytes())
            record(np.array([nmax, nmay], "<i4").tobytes() + np.array([lmax, lmay], "<f4").tobytes())
            record(ex.astype("<c8").tobytes())
            record(ey.astype("<c8").tobytes())
            return
        lines = [_number(nviron), "%d %d %s %s" % (nmax, nmay, _number(lmax), _number(lmay))]
        for field in (ex, ey):
            flat = field.reshape(-1)
            for start in range(0, flat.size, 4):
                lines.append(" ".join("(%s,%s)" % (_number(v.real), _number(v.imag))
                                      for v in flat[start:start + 4]))
        f.write(("\n".join(lines) + "\n").encode("ascii"))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    export = read_export(argv[1])
    print("NVIRON %g  grid %d x %d over %g x %g  DeltaZ %g" %
          (export["NVIRON"], export["NX"], export["NY"], export["LX"], export["LY"],
           export["DeltaZ"]))
    for name in COMPONENTS:
        print("  %s: max |%s| = %.6g" % (name, name, np.abs(export[name]).max()))
    write_import(argv[2], export["NVIRON"], export["LX"], export["LY"], export["Ex"],
                 export["Ey"], binary="--binary" in argv[3:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
