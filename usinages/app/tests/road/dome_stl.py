#!/usr/bin/env python3
"""The dome of the dome road test as a binary STL file: a hemisphere of radius 30 on a flat
ring out to radius 45, 64 meridian steps and 24 latitude bands (3 136 facets), every vertex on
the analytic surface that dome_check.py measures against; with --text the same triangles as a
text STL (each coordinate the binary file's single-precision value, nine digits).
    dome_stl.py OUT.stl [--text]"""
import math
import struct
import sys

R, RING, MERIDIANS, BANDS = 30.0, 45.0, 64, 24


def point(phi, theta, r=R):
    return (r * math.cos(phi) * math.cos(theta), r * math.cos(phi) * math.sin(theta), r * math.sin(phi))


def triangles():
    tris = []
    for b in range(BANDS):
        p0, p1 = (math.pi / 2) * b / BANDS, (math.pi / 2) * (b + 1) / BANDS
        for m in range(MERIDIANS):
            t0, t1 = 2 * math.pi * m / MERIDIANS, 2 * math.pi * (m + 1) / MERIDIANS
            if b == BANDS - 1:
                tris.append((point(p0, t0), point(p0, t1), (0.0, 0.0, R)))
            else:
                tris.append((point(p0, t0), point(p0, t1), point(p1, t1)))
                tris.append((point(p0, t0), point(p1, t1), point(p1, t0)))
    for m in range(MERIDIANS):
        t0, t1 = 2 * math.pi * m / MERIDIANS, 2 * math.pi * (m + 1) / MERIDIANS
        a, b = point(0, t0), point(0, t1)
        c, d = point(0, t1, RING), point(0, t0, RING)
        tris.append((d, c, b))
        tris.append((d, b, a))
    return tris


def main():
    tris = triangles()
    if "--text" in sys.argv[2:]:
        single = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
        with open(sys.argv[1], "w") as f:
            f.write("solid dome\n")
            for t in tris:
                f.write("  facet normal 0 0 0\n    outer loop\n")
                for v in t:
                    f.write("      vertex %s\n" % " ".join("%.9g" % single(c) for c in v))
                f.write("    endloop\n  endfacet\n")
            f.write("endsolid dome\n")
        return
    with open(sys.argv[1], "wb") as f:
        f.write(b"dome R30 on a ring R45".ljust(80, b" "))
        f.write(struct.pack("<I", len(tris)))
        for t in tris:
            f.write(struct.pack("<3f", 0.0, 0.0, 0.0))
            for v in t:
                f.write(struct.pack("<3f", *v))
            f.write(b"\0\0")


if __name__ == "__main__":
    main()
