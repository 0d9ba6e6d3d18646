#!/usr/bin/env python3
"""The program of the data folder's plate with an island and tapped holes, as LinuxCNC's rs274
plays it, measured against the drawn plate with nothing of Mivo's code:
- the plate, 100 x 70 from the origin with corners of radius 5, 15 thick: the D10 mill (T7) cuts
  only outside it, never nearer its edge than its radius, and reaches its bottom (Z -15) all
  around it (every point of the edge within reach of a cut at -15);
- the pocket, 60 x 40 from (20, 15), 5 deep round the island, a disc of radius 10 at (50, 35):
  the D6 mill (T5) cuts inside the pocket and off the island by its radius at least (less the
  pocket's chord tolerance of 0.1), and clears
  the whole floor (every point of a grid over the pocket off the island within reach of a cut at
  Z -5), on two levels;
- four holes D8 (T39) at (8, 8), (92, 8), (92, 62), (8, 62) drilled to Z -18; two holes D5 (T35)
  at (10, 35) and (90, 35) drilled to Z -12, then tapped M6x1 (T49) to Z -9, the spindle turning
  forwards on the way down and reversed at the bottom for the way out, feeding 1 mm a revolution;
- no rapid below the top but straight up, or straight down into what the tool has cut there, and
  every cut with the spindle turning.
    plate_check.py RS274_OUTPUT"""
import math
import sys

from canon_calls import calls

TOL = 0.01
# The pocket's chord tolerance (its "TOLERANCE" of 0.1): its round island goes in as chords.
CHORD = 0.1
def rounded_rect_distance(x, y, x0, y0, x1, y1, r):
    """Signed distance from (x, y) to a rectangle with rounded corners (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def rect_distance(x, y, x0, y0, x1, y1):
    return rounded_rect_distance(x, y, x0, y0, x1, y1, 0.0)


def samples(start, name, v, plane_xy=True):
    """Points along a move, each 0.2 mm at most."""
    if name == "ARC_FEED":
        ex, ey, cx, cy, rot, ez = v[0], v[1], v[2], v[3], int(v[4]), v[5]
        a0 = math.atan2(start[1] - cy, start[0] - cx)
        a1 = math.atan2(ey - cy, ex - cx)
        r = math.hypot(start[0] - cx, start[1] - cy)
        sweep = a1 - a0
        if rot > 0:
            while sweep <= 1e-9:
                sweep += 2 * math.pi
            sweep += 2 * math.pi * (rot - 1)
        else:
            while sweep >= -1e-9:
                sweep -= 2 * math.pi
            sweep -= 2 * math.pi * (-rot - 1)
        n = max(2, int(abs(sweep) * r / 0.2) + 1)
        return [(cx + r * math.cos(a0 + sweep * k / n), cy + r * math.sin(a0 + sweep * k / n),
                 start[2] + (ez - start[2]) * k / n) for k in range(1, n + 1)], (ex, ey, ez)
    end = (v[0], v[1], v[2])
    length = math.dist(start, end)
    n = max(1, int(length / 0.2) + 1)
    return [tuple(start[i] + (end[i] - start[i]) * k / n for i in range(3)) for k in range(1, n + 1)], end


def main():
    faults = []
    pos = None
    tool = None
    spindle = 0  # 1 forwards, -1 reversed, 0 stopped
    speed = 0.0
    feed = 0.0
    cuts = {}  # tool -> [(x, y, z)]
    plunges = {}  # tool -> [(x, y, z bottom, spindle down, spindle up, feed)]
    for _, name, v in calls(sys.argv[1]):
        if name == "CHANGE_TOOL":
            tool = int(v[0])
        elif name == "START_SPINDLE_CLOCKWISE":
            spindle = 1
        elif name == "START_SPINDLE_COUNTERCLOCKWISE":
            spindle = -1
        elif name == "STOP_SPINDLE_TURNING":
            spindle = 0
        elif name == "SET_SPINDLE_SPEED":
            speed = v[-1]
        elif name == "SET_FEED_RATE":
            feed = v[0]
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED", "ARC_FEED"):
            if pos is None:
                pos = (v[0], v[1], v[2])
                continue
            if name == "STRAIGHT_TRAVERSE":
                target = (v[0], v[1], v[2])
                along_z = abs(target[0] - pos[0]) < TOL and abs(target[1] - pos[1]) < TOL
                # Down at rapid only into what this tool has already cut there.
                cleared = along_z and any(math.hypot(c[0] - target[0], c[1] - target[1]) < 0.5 and c[2] <= target[2]
                                          for c in cuts.get(tool, []))
                if (target[2] < -TOL or pos[2] < -TOL) and not (along_z and target[2] >= pos[2]) and not cleared:
                    faults.append("a rapid below the top: %s -> %s" % (pos, target))
                pos = target
                continue
            pts, end = samples(pos, name, v)
            if spindle == 0:
                faults.append("a cut with the spindle stopped (T%s): %s" % (tool, line.strip()))
            # A move along Z alone: a hole's way down, or a tap's way out at its feed.
            if name == "STRAIGHT_FEED" and abs(end[0] - pos[0]) < TOL and abs(end[1] - pos[1]) < TOL:
                if end[2] < pos[2] - TOL and end[2] < -TOL:
                    plunges.setdefault(tool, []).append([end[0], end[1], end[2], spindle, None, feed, speed])
                elif end[2] > pos[2] + TOL and plunges.get(tool) and abs(plunges[tool][-1][2] - pos[2]) < TOL:
                    plunges[tool][-1][4] = spindle
            cuts.setdefault(tool, []).extend(p for p in pts if p[2] < -TOL)
            pos = end

    # The outside contour.
    contour = cuts.get(7, [])
    if not contour:
        faults.append("no cut with the D10 mill (T7)")
    for p in contour:
        d = rounded_rect_distance(p[0], p[1], 0, 0, 100, 70, 5)
        if d < 5 - TOL:
            faults.append("the D10 mill at %s is %.3f from the plate's edge (radius 5)" % (p, d))
            break
        if p[2] < -15 - TOL:
            faults.append("the D10 mill below the plate's bottom: %s" % (p,))
            break
    bottom = [p for p in contour if abs(p[2] + 15) < TOL]
    if contour and not bottom:
        faults.append("the contour does not reach Z -15 (deepest %.3f)" % min(p[2] for p in contour))
    # Every point of the edge within the mill's reach at the bottom.
    edge = []
    for k in range(0, 340):
        t = k / 340.0
        # along the rounded rectangle: walk its four sides and corners by angle from its centre
        a = 2 * math.pi * t
        x, y = 50 + 80 * math.cos(a), 35 + 80 * math.sin(a)
        # project onto the edge by bisection along the ray
        lo, hi = 0.0, 1.0
        for _ in range(50):
            mid = (lo + hi) / 2
            px, py = 50 + (x - 50) * mid, 35 + (y - 35) * mid
            if rounded_rect_distance(px, py, 0, 0, 100, 70, 5) < 0:
                lo = mid
            else:
                hi = mid
        edge.append((50 + (x - 50) * lo, 35 + (y - 35) * lo))
    missed = [e for e in edge if not any(math.hypot(e[0] - p[0], e[1] - p[1]) <= 5 + 0.05 for p in bottom)]
    if bottom and missed:
        faults.append("%d points of the plate's edge out of the D10 mill's reach at Z -15, e.g. %s" % (len(missed), missed[0]))

    # The pocket round the island.
    pocket = cuts.get(5, [])
    if not pocket:
        faults.append("no cut with the D6 mill (T5)")
    for p in pocket:
        wall = -rect_distance(p[0], p[1], 20, 15, 80, 55)
        island = math.hypot(p[0] - 50, p[1] - 35) - 10
        if wall < 3 - CHORD or island < 3 - CHORD:
            faults.append("the D6 mill at %s cuts into the %s" % (p, "island" if island < wall else "pocket's wall"))
            break
        if p[2] < -5 - TOL:
            faults.append("the D6 mill below the pocket's floor: %s" % (p,))
            break
    floor = [p for p in pocket if abs(p[2] + 5) < TOL]
    if pocket and not floor:
        faults.append("the pocket does not reach its floor at Z -5")
    # The floor: every point of a grid off the walls and the island within the mill's reach of a
    # cut at the floor, but the pocket's corners, which a round mill leaves.
    cells = {}
    for p in floor:
        cells.setdefault((int(p[0] // 3), int(p[1] // 3)), []).append(p)
    left = []
    for i in range(121):
        for j in range(81):
            g = (20 + 0.5 * i, 15 + 0.5 * j)
            dx, dy = min(g[0] - 20, 80 - g[0]), min(g[1] - 15, 55 - g[1])
            if min(dx, dy) < 0.05 or math.hypot(g[0] - 50, g[1] - 35) < 10.05:
                continue
            if dx < 3 and dy < 3 and math.hypot(3 - dx, 3 - dy) > 2.95:
                continue
            gx, gy = int(g[0] // 3), int(g[1] // 3)
            if not any(math.hypot(g[0] - p[0], g[1] - p[1]) <= 3.12
                       for ox in (-1, 0, 1) for oy in (-1, 0, 1) for p in cells.get((gx + ox, gy + oy), [])):
                left.append(g)
    if floor and left:
        faults.append("%d points of the pocket's floor left uncut, e.g. %s" % (len(left), left[0]))
    # Two levels: the pocket's loops (away from the helical entry at (30, 25)) at -2.5 and -5.
    for level in (-2.5, -5.0):
        if sum(1 for p in pocket if abs(p[2] - level) < TOL and math.hypot(p[0] - 30, p[1] - 25) > 5) < 100:
            faults.append("the pocket has no level at Z %g" % level)

    # The holes.
    def holes(t, where, depth, what):
        got = plunges.get(t, [])
        for x, y in where:
            h = [p for p in got if abs(p[0] - x) < TOL and abs(p[1] - y) < TOL]
            if not h:
                faults.append("no %s at (%g, %g) with T%d" % (what, x, y, t))
                continue
            if abs(min(p[2] for p in h) - depth) > TOL:
                faults.append("the %s at (%g, %g) reaches %.3f, not %g" % (what, x, y, min(p[2] for p in h), depth))
        return got
    holes(39, [(8, 8), (92, 8), (92, 62), (8, 62)], -18, "hole D8")
    holes(35, [(10, 35), (90, 35)], -12, "tap drill D5")
    for p in holes(49, [(10, 35), (90, 35)], -9, "M6 tapping"):
        if p[3] != 1 or p[4] != -1:
            faults.append("the tap at (%g, %g) does not go down forwards and out reversed (down %s, up %s)"
                          % (p[0], p[1], p[3], p[4]))
        if p[6] > 0 and abs(p[5] / p[6] - 1.0) > 0.01:
            faults.append("the tap at (%g, %g) feeds %.3f a revolution, not the pitch 1" % (p[0], p[1], p[5] / p[6]))
    for t, what in ((39, "the D8 drill"), (35, "the D5 drill"), (49, "the tap")):
        for p in cuts.get(t, []):
            if not any(math.hypot(p[0] - x, p[1] - y) < TOL for x, y in
                       ((8, 8), (92, 8), (92, 62), (8, 62), (10, 35), (90, 35))):
                faults.append("%s cuts off a hole's axis at %s" % (what, p))
                break

    for f in faults:
        print(f)
    if faults:
        return 1
    print("contour %d points at Z -15, pocket %d points at its floor, holes 4 + 2 tapped M6" % (len(bottom), len(floor)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
