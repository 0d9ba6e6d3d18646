#!/usr/bin/env python3
"""The program of the data folder's V-carved text (MIVO in C059, 20 high, carved with the 90 degree
V cutter of pocket 25 no deeper than 3; its capitals about 11 high), as LinuxCNC's rs274 plays it, measured with nothing of
Mivo's code:
- the V cutter (T25) is changed to and the spindle turns before the first cut;
- every rapid stays at or above the top (Z 0) but straight up;
- every cut lies between the top and Z -3 and the depth follows the strokes' width (cuts at
  more than half a millimetre's spread of depths);
- what a 90 degree cone cuts at the top (a disc of the depth's radius round each point of the
  path) is the text as ImageMagick draws it in the same font, the two matched by their boxes:
  the carving stays within the letters (at most 8 % of it outside them) and covers them (at
  least 85 % of the letters carved).
    vcarve_check.py RS274_OUTPUT"""
import math
import subprocess
import sys

from canon_calls import calls

TOL = 0.002
FLOOR = -3.0
CELL = 0.1  # mm, the grid of the comparison
def letters(width, height):
    """The text drawn by ImageMagick, trimmed to its ink and stretched to the grid: rows from the
    top, 1 for ink."""
    out = subprocess.run(["convert", "-font", "C059-Roman", "-pointsize", "600", "label:MIVO", "-trim", "+repage",
                          "-resize", "%dx%d!" % (width, height), "-threshold", "50%", "-compress", "none", "pgm:-"],
                         check=True, capture_output=True).stdout.decode("ascii").split()
    assert out[0] == "P2"
    w, h, top = int(out[1]), int(out[2]), int(out[3])
    v = [int(x) for x in out[4:]]
    return [[1 if v[r * w + c] < top / 2 else 0 for c in range(w)] for r in range(h)]


def main():
    faults = []
    pos = None
    tool = None
    spindle = False
    points = []
    for _, name, v in calls(sys.argv[1]):
        if name == "CHANGE_TOOL":
            tool = int(v[0])
        elif name.startswith("START_SPINDLE"):
            spindle = True
        elif name == "STOP_SPINDLE_TURNING":
            spindle = False
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED"):
            target = (v[0], v[1], v[2])
            if pos is None:
                pos = target
                continue
            if name == "STRAIGHT_TRAVERSE":
                up = abs(target[0] - pos[0]) < TOL and abs(target[1] - pos[1]) < TOL and target[2] >= pos[2]
                if (target[2] < -TOL or pos[2] < -TOL) and not up:
                    faults.append("a rapid below the top: %s -> %s" % (pos, target))
                pos = target
                continue
            if tool != 25 or not spindle:
                faults.append("a cut without the V cutter turning (tool %s): %s" % (tool, line.strip()))
            n = max(1, int(math.dist(pos, target) / (CELL / 2)) + 1)
            for k in range(1, n + 1):
                p = tuple(pos[i] + (target[i] - pos[i]) * k / n for i in range(3))
                if p[2] < -TOL:
                    points.append(p)
            pos = target
        elif name == "ARC_FEED":
            faults.append("an arc in a V-carving: %s" % line.strip())
    if not points:
        print("no cut below the top")
        return 1
    deepest = min(p[2] for p in points)
    shallowest = max(p[2] for p in points)
    if deepest < FLOOR - TOL:
        faults.append("a cut below Z %g: %.4f" % (FLOOR, deepest))
    if shallowest - deepest < 0.5:
        faults.append("the depth does not follow the strokes: from %.3f to %.3f" % (shallowest, deepest))

    # The cone's footprint at the top, on the grid.
    x0 = min(p[0] + p[2] for p in points)
    x1 = max(p[0] - p[2] for p in points)
    y0 = min(p[1] + p[2] for p in points)
    y1 = max(p[1] - p[2] for p in points)
    w, h = int((x1 - x0) / CELL) + 1, int((y1 - y0) / CELL) + 1
    if not (30 < (x1 - x0) < 80 and 8 < (y1 - y0) < 20):
        faults.append("the carving spans %.2f x %.2f, not four capitals of a 20 high font" % (x1 - x0, y1 - y0))
    carved = [[0] * w for _ in range(h)]
    for x, y, z in points:
        r = -z
        cx, cy = (x - x0) / CELL, (y1 - y) / CELL
        rr = r / CELL
        for row in range(max(0, int(cy - rr)), min(h, int(cy + rr) + 2)):
            dy = row + 0.5 - cy
            if abs(dy) > rr:
                continue
            half = math.sqrt(rr * rr - dy * dy)
            # The cells whose centres the disc holds.
            for col in range(max(0, math.ceil(cx - half - 0.5)), min(w, math.floor(cx + half - 0.5) + 1)):
                carved[row][col] = 1
    ink = letters(w, h)
    both = sum(carved[r][c] & ink[r][c] for r in range(h) for c in range(w))
    cut = sum(map(sum, carved))
    drawn = sum(map(sum, ink))
    outside = 1 - both / cut if cut else 1
    covered = both / drawn if drawn else 0
    if outside > 0.08:
        faults.append("%.1f %% of the carving lies outside the letters" % (100 * outside))
    if covered < 0.85:
        faults.append("only %.1f %% of the letters carved" % (100 * covered))
    for f in faults:
        print(f)
    if faults:
        return 1
    print("V-carving %.1f x %.1f, depths %.3f to %.3f, %.1f %% of the letters carved, %.1f %% outside them"
          % (x1 - x0, y1 - y0, shallowest, deepest, 100 * covered, 100 * outside))
    return 0


if __name__ == "__main__":
    sys.exit(main())
