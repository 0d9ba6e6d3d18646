#!/usr/bin/env python3
"""The worktop road's drawing and the check of its program, as rs274 played it. Nothing here
comes from Mivo's code: the regions are the drawn ones, the tools the installed mills'
diameters.

The drawing: a worktop 1000 x 500 whose origin lies on the middle of its back edge (X -500 to
500, Y -500 to 0), a sink bowl 400 x 340 with corners of radius 40, 70 from the back edge, and
two holes of 6 between the bowl and the back edge.

Checked, on the moves rs274 plays (arcs sampled along their circle):
- every feed move below the worktop's top (Z 0) lies where its machining may cut: the pocket
  mill (D16) inside the bowl, its centre at least its radius from the bowl's wall; the contour
  mill (D10) outside the worktop, at least its radius from its edge; the drill at a hole's
  centre;
- no rapid move goes below the top anywhere but over a hole, in the bowl once the pocket mill
  has cut its floor (with that mill), or beside the worktop with the contour mill;
- the pocket mill clears the bowl's floor: every point of the bowl that its radius reaches
  from inside is within its radius of a feed point at the floor (on a 2 mm grid).

    worktop_road.py dxf FILE
    worktop_road.py check RS274_OUTPUT POCKET_TOOL CONTOUR_TOOL DRILL_TOOL
"""
import math
import re
import sys

TOP = (-500.0, 500.0, -500.0, 0.0)          # x0, x1, y0, y1
BOWL = (-200.0, 200.0, -410.0, -70.0)       # its box
BOWL_R = 40.0
HOLES = [(-250.0, -35.0), (250.0, -35.0)]
HOLE_R = 3.0
POCKET_D, CONTOUR_D = 16.0, 10.0
POCKET_DEPTH = 15.0
TOL = 1e-3
STEP = 0.5


def write_dxf(path):
    out = ["0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "4", "0", "ENDSEC",
           "0", "SECTION", "2", "ENTITIES"]

    def line(a, b):
        out.extend(["0", "LINE", "8", "0", "10", "%.4f" % a[0], "20", "%.4f" % a[1], "30", "0.0",
                    "11", "%.4f" % b[0], "21", "%.4f" % b[1], "31", "0.0"])

    def arc(c, r, a0, a1):
        out.extend(["0", "ARC", "8", "0", "10", "%.4f" % c[0], "20", "%.4f" % c[1], "30", "0.0",
                    "40", "%.4f" % r, "50", "%.4f" % a0, "51", "%.4f" % a1])

    x0, x1, y0, y1 = TOP
    for a, b in [((x0, y1), (x1, y1)), ((x1, y1), (x1, y0)), ((x1, y0), (x0, y0)), ((x0, y0), (x0, y1))]:
        line(a, b)
    bx0, bx1, by0, by1 = BOWL
    r = BOWL_R
    line((bx0 + r, by0), (bx1 - r, by0))
    arc((bx1 - r, by0 + r), r, 270, 360)
    line((bx1, by0 + r), (bx1, by1 - r))
    arc((bx1 - r, by1 - r), r, 0, 90)
    line((bx1 - r, by1), (bx0 + r, by1))
    arc((bx0 + r, by1 - r), r, 90, 180)
    line((bx0, by1 - r), (bx0, by0 + r))
    arc((bx0 + r, by0 + r), r, 180, 270)
    for h in HOLES:
        out.extend(["0", "CIRCLE", "8", "0", "10", "%.4f" % h[0], "20", "%.4f" % h[1], "30", "0.0",
                    "40", "%.4f" % HOLE_R])
    out.extend(["0", "ENDSEC", "0", "EOF"])
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def bowl_depth(x, y):
    """Signed distance from the bowl's wall, positive inside."""
    bx0, bx1, by0, by1 = BOWL
    r = BOWL_R
    # A rounded box: the box shrunk by r, then the distance to it less r.
    cx, cy = (bx0 + bx1) / 2, (by0 + by1) / 2
    hx, hy = (bx1 - bx0) / 2 - r, (by1 - by0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0)
    return r - outside


def top_outside(x, y):
    """Signed distance from the worktop's edge, positive outside."""
    x0, x1, y0, y1 = TOP
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0)


def moves(path):
    """(line, kind, tool, points) for every move: its points sampled every STEP mm."""
    pos = (0.0, 0.0, 0.0)
    tool = None
    pattern = re.compile(r"^\s*(\d+)\s+\S+\s+(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED|CHANGE_TOOL|SELECT_PLANE)\(([^)]*)\)")
    with open(path) as f:
        for text in f:
            m = pattern.match(text)
            if not m:
                continue
            kind, args = m.group(2), m.group(3)
            if kind == "CHANGE_TOOL":
                tool = int(args)
                continue
            if kind == "SELECT_PLANE":
                if "XY" not in args:
                    raise SystemExit("line %s: a plane other than XY" % m.group(1))
                continue
            v = [float(s) for s in args.split(",")]
            if kind == "ARC_FEED":
                # first_end, second_end, first_axis, second_axis, rotation, axis_end_point.
                ex, ey, cx, cy, rot, ez = v[0], v[1], v[2], v[3], int(v[4]), v[5]
                r = math.hypot(pos[0] - cx, pos[1] - cy)
                a0 = math.atan2(pos[1] - cy, pos[0] - cx)
                a1 = math.atan2(ey - cy, ex - cx)
                sweep = a1 - a0
                if rot > 0:
                    while sweep <= 1e-12:
                        sweep += 2 * math.pi
                    sweep += 2 * math.pi * (rot - 1)
                else:
                    while sweep >= -1e-12:
                        sweep -= 2 * math.pi
                    sweep -= 2 * math.pi * (-rot - 1)
                n = max(1, int(math.ceil(abs(sweep) * r / STEP)))
                pts = [(cx + r * math.cos(a0 + sweep * i / n), cy + r * math.sin(a0 + sweep * i / n),
                        pos[2] + (ez - pos[2]) * i / n) for i in range(n + 1)]
                end = (ex, ey, ez)
                yield int(m.group(1)), "FEED", tool, pts
            else:
                end = (v[0], v[1], v[2])
                n = max(1, int(math.ceil(math.dist(pos, end) / STEP)))
                pts = [tuple(pos[k] + (end[k] - pos[k]) * i / n for k in range(3)) for i in range(n + 1)]
                yield int(m.group(1)), "FEED" if kind == "STRAIGHT_FEED" else "RAPID", tool, pts
            pos = end


def check(path, pocket_tool, contour_tool, drill_tool):
    faults = []
    counts = {"FEED": 0, "RAPID": 0}
    pocket_cut = False
    # The bowl's floor on a 2 mm grid, the points the pocket mill can reach.
    bx0, bx1, by0, by1 = BOWL
    R = POCKET_D / 2
    grid = {}
    nx, ny = int((bx1 - bx0) / 2), int((by1 - by0) / 2)
    for i in range(nx):
        for j in range(ny):
            if bowl_depth(bx0 + 1 + 2 * i, by0 + 1 + 2 * j) > 0.5:
                grid[(i, j)] = False
    seen = set()
    for line, kind, tool, pts in moves(path):
        counts[kind] += 1
        seen.add(tool)
        for p in pts:
            if p[2] >= -TOL:
                continue
            if kind == "FEED":
                if tool == pocket_tool:
                    d = bowl_depth(p[0], p[1])
                    if d < R - TOL:
                        faults.append("line %d: the pocket mill at (%.3f, %.3f, %.3f) is %.3f from the bowl's wall"
                                      % (line, p[0], p[1], p[2], d))
                    elif p[2] < -POCKET_DEPTH + 0.01:
                        pocket_cut = True
                        # The grid points within the tool's radius are cleared.
                        for i in range(int((p[0] - R - bx0 - 1) / 2), int((p[0] + R - bx0 - 1) / 2) + 2):
                            for j in range(int((p[1] - R - by0 - 1) / 2), int((p[1] + R - by0 - 1) / 2) + 2):
                                if grid.get((i, j)) is False and \
                                        math.hypot(bx0 + 1 + 2 * i - p[0], by0 + 1 + 2 * j - p[1]) <= R + STEP:
                                    grid[(i, j)] = True
                elif tool == contour_tool:
                    d = top_outside(p[0], p[1])
                    if d < CONTOUR_D / 2 - TOL:
                        faults.append("line %d: the contour mill at (%.3f, %.3f, %.3f) is %.3f into the worktop's edge's reach"
                                      % (line, p[0], p[1], p[2], d))
                elif tool == drill_tool:
                    if min(math.hypot(p[0] - h[0], p[1] - h[1]) for h in HOLES) > TOL:
                        faults.append("line %d: the drill at (%.3f, %.3f, %.3f) off the holes" % (line, p[0], p[1], p[2]))
                else:
                    faults.append("line %d: a feed below the top with the tool %s" % (line, tool))
            else:
                over_hole = min(math.hypot(p[0] - h[0], p[1] - h[1]) for h in HOLES) <= TOL
                in_bowl = pocket_cut and tool == pocket_tool and bowl_depth(p[0], p[1]) >= R - TOL
                beside = tool == contour_tool and top_outside(p[0], p[1]) >= CONTOUR_D / 2 - TOL
                if not (over_hole or in_bowl or beside):
                    faults.append("line %d: a rapid move below the top at (%.3f, %.3f, %.3f), tool %s"
                                  % (line, p[0], p[1], p[2], tool))
            if len(faults) > 20:
                break
    for t, name in [(pocket_tool, "pocket mill"), (contour_tool, "contour mill"), (drill_tool, "drill")]:
        if t not in seen:
            faults.append("no move with the %s (T%d)" % (name, t))
    left = [k for k, v in grid.items() if not v]
    if left:
        faults.append("%d of %d points of the bowl's floor left by the pocket mill, the first at %s"
                      % (len(left), len(grid), [(bx0 + 1 + 2 * i, by0 + 1 + 2 * j) for i, j in sorted(left)[:1]]))
    print("%d feed moves, %d rapid moves; %d points of the bowl's floor, %d left; %d faults"
          % (counts["FEED"], counts["RAPID"], len(grid), len(left), len(faults)))
    for f in faults[:20]:
        print(f)
    return not faults


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "dxf":
        write_dxf(sys.argv[2])
        return 0
    if len(sys.argv) == 6 and sys.argv[1] == "check":
        return 0 if check(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
