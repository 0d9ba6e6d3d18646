#!/usr/bin/env python3
"""The moves of a ball-end program over the dome of dome_stl.py (a hemisphere of radius 30 on
a flat ring out to radius 45, floor at Z 0), as LinuxCNC's rs274 plays them, measured against
the analytic dome (closed forms, nothing of the program's own geometry):
- every feed point: the ball's centre at least the tool radius from the surface, no surface
  above the centre within the shank, the tip not below the floor, the axis not beyond the
  ring's edge (the passes stop at the model's edge);
- every feed move, sampled along its length: the ball and the shank clear of the surface
  within the sweep's chord tolerance;
- every rapid move, sampled along its length: the ball and the shank clear of the surface.
The program's first move comes from the tool change, whose height rs274 does not know: only
its end is measured.
    dome_check.py RS274_OUTPUT TOOL_DIAMETER"""
import math
import re
import sys

DOME, RING = 30.0, 45.0
SAG = 0.07          # the facets lie inside the analytic sphere by up to 0.064
CHORD = 0.25        # between two feed points: the sweep's tolerance 0.1 and the sag
FLOOR = 0.002       # NC coordinates keep three decimals
EDGE = 0.1          # the axis beyond the ring's polygon edge while the ball still rests on it
STEP = 0.05         # sampling along a move


def surface_distance(x, y, z):
    """The distance from (x, y, z) to the dome's surface: the upper hemisphere and the ring."""
    rho = math.hypot(x, y)
    if z >= 0.0:
        sphere = abs(math.sqrt(rho * rho + z * z) - DOME)
    else:
        sphere = math.hypot(rho - DOME, z)
    if rho < DOME:
        ring = math.hypot(DOME - rho, z)
    elif rho <= RING:
        ring = abs(z)
    else:
        ring = math.hypot(rho - RING, z)
    return min(sphere, ring)


def widest_above(z):
    """The radius, seen from above, of the part of the dome that stands higher than z."""
    if z >= DOME:
        return None
    if z >= 0.0:
        return math.sqrt(DOME * DOME - z * z)
    return RING


def gouge(p, radius):
    """How far the ball-end tool with its tip at p reaches into the dome (<= 0: clear)."""
    x, y, z = p
    cz = z + radius
    depth = radius - surface_distance(x, y, cz)
    top = widest_above(cz)
    if top is not None:
        depth = max(depth, radius - (math.hypot(x, y) - top))
    return depth


def moves(path):
    """(line, kind, start, end) for every straight move; kind TRAVERSE or FEED."""
    pos = (0.0, 0.0, 0.0)
    pattern = re.compile(r"^\s*(\d+)\s+\S+\s+(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\)")
    with open(path) as f:
        for text in f:
            m = pattern.match(text)
            if not m:
                continue
            if m.group(2) == "ARC_FEED":
                raise SystemExit("line %s: an arc, which this check does not measure" % m.group(1))
            v = [float(s) for s in m.group(3).split(",")]
            end = (v[0], v[1], v[2])
            yield int(m.group(1)), m.group(2), pos, end
            pos = end


def samples(a, b):
    n = max(1, int(math.ceil(math.dist(a, b) / STEP)))
    for i in range(n + 1):
        t = i / n
        yield tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def main():
    radius = float(sys.argv[2]) / 2.0
    faults = []
    feeds = rapids = over = 0
    worst_point = worst_rapid = -1e9
    first = True
    for line, kind, a, b in moves(sys.argv[1]):
        if first:
            first = False
            a = b
        if kind == "STRAIGHT_FEED":
            feeds += 1
            d = gouge(b, radius)
            worst_point = max(worst_point, d)
            if d > SAG:
                faults.append(("feed points inside the dome", "line %d: %s is %.3f inside" % (line, b, d)))
            if b[2] < -FLOOR:
                faults.append(("feed points below the floor", "line %d: %s" % (line, b)))
            if math.hypot(b[0], b[1]) > RING + EDGE:
                faults.append(("feed points beyond the ring's edge", "line %d: %s" % (line, b)))
            d, p = max((gouge(p, radius), p) for p in samples(a, b))
            if d > CHORD:
                faults.append(("feed moves into the dome", "line %d: to %s, %.3f deep at %s" % (line, b, d, p)))
        else:
            rapids += 1
            if math.dist(a[:2], b[:2]) > 1.0 and min(a[2], b[2]) > DOME:
                over += 1
            d, p = max((gouge(p, radius), p) for p in samples(a, b))
            worst_rapid = max(worst_rapid, d)
            if d > SAG:
                faults.append(("rapid moves into the dome", "line %d: from %s to %s, %.3f deep at %s"
                                                                  % (line, a, b, d, p)))
    print("%d feed moves (deepest point %.4f), %d rapid moves (deepest %.4f), %d across above the dome"
          % (feeds, worst_point, rapids, worst_rapid, over))
    if feeds == 0:
        faults.append(("programs without feed moves", ""))
    kinds = {}
    for kind, text in faults:
        kinds.setdefault(kind, []).append(text)
    for kind, listed in kinds.items():
        print("%d x %s, first: %s" % (len(listed), kind, listed[0]))
    if faults:
        sys.exit(1)


if __name__ == "__main__":
    main()
