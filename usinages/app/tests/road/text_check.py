#!/usr/bin/env python3
"""The program of the text road's engraving (the text MIVO, height 10, engraved 0.5 deep with a
1 mm mill at the origin), as LinuxCNC's rs274 plays it, measured with nothing of Mivo's code:
- the mill of pocket 1 is changed to and the spindle turns before the first cut;
- every rapid stays at or above the top (Z 0);
- every cut below the top is at the engraving's depth (Z -0.5), but the plunges and rises, which
  move in Z alone;
- the cuts at depth stay within the text's box (from the origin, at most the height of 10 high,
  four letters wide) and span it: capitals of more than half the height, more than three
  letters' width;
- the cuts at depth run in closed strokes (the letters' outlines, from a plunge to a rise back at
  the plunge's point): at least the five outlines of M, I, V and the two of O, and as long as
  such outlines are (more than 60 mm in all).
    text_check.py RS274_OUTPUT"""
import math
import sys

from canon_calls import calls

DEPTH, HEIGHT = -0.5, 10.0
TOL = 0.002

def main():
    faults = []
    pos = None
    tool = None
    spindle = False
    strokes, current = [], None
    cut = 0.0
    lo = [math.inf, math.inf]
    hi = [-math.inf, -math.inf]
    for _, name, v in calls(sys.argv[1]):
        if name == "CHANGE_TOOL":
            tool = int(v[0])
        elif name.startswith("START_SPINDLE"):
            spindle = True
        elif name == "STOP_SPINDLE_TURNING":
            spindle = False
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED", "ARC_FEED"):
            if name == "ARC_FEED":
                target = (v[0], v[1], v[5])
            else:
                target = (v[0], v[1], v[2])
            if name == "STRAIGHT_TRAVERSE":
                if target[2] < -TOL or (pos is not None and pos[2] < -TOL):
                    if not (pos is not None and abs(pos[0] - target[0]) < TOL and abs(pos[1] - target[1]) < TOL
                            and target[2] > pos[2]):
                        faults.append("a rapid below the top: %s -> %s" % (pos, target))
                # A rise at rapid ends the stroke.
                if current is not None and len(current) > 1:
                    strokes.append(current)
                current = None
                pos = target
                continue
            if pos is None:
                pos = target
                continue
            if tool != 1 or not spindle:
                faults.append("a cut without the 1 mm mill turning (tool %s): %s" % (tool, line.strip()))
            along = math.hypot(target[0] - pos[0], target[1] - pos[1])
            if along < TOL:
                # A plunge or a rise: Z alone.
                if target[2] < pos[2] - TOL:
                    current = [(target[0], target[1])]
                elif current is not None and len(current) > 1:
                    strokes.append(current)
                    current = None
                pos = target
                continue
            if target[2] < -TOL or pos[2] < -TOL:
                for z in (pos[2], target[2]):
                    if abs(z - DEPTH) > TOL:
                        faults.append("a cut at Z %.4f, not at the depth %.1f: %s" % (z, DEPTH, line.strip()))
                pts = [pos, target]
                if name == "ARC_FEED":
                    cx, cy, turn = v[2], v[3], int(v[4])
                    r = math.hypot(pos[0] - cx, pos[1] - cy)
                    a0 = math.atan2(pos[1] - cy, pos[0] - cx)
                    a1 = math.atan2(target[1] - cy, target[0] - cx)
                    sweep = a1 - a0
                    if turn > 0 and sweep <= 0:
                        sweep += 2 * math.pi
                    if turn < 0 and sweep >= 0:
                        sweep -= 2 * math.pi
                    k = max(2, int(abs(sweep) * r / 0.05))
                    pts = [(cx + r * math.cos(a0 + sweep * j / k), cy + r * math.sin(a0 + sweep * j / k), 0)
                           for j in range(k + 1)]
                    along = abs(sweep) * r
                for p in pts:
                    for i in (0, 1):
                        lo[i], hi[i] = min(lo[i], p[i]), max(hi[i], p[i])
                cut += along
                if current is None:
                    current = [(pos[0], pos[1])]
                current.append((target[0], target[1]))
            pos = target
    if not math.isfinite(lo[0]):
        faults.append("no cut at the engraving's depth")
    else:
        if lo[0] < -1.0 or lo[1] < -1.0 or hi[1] > HEIGHT + 1.0 or hi[0] > 4 * HEIGHT * 1.2:
            faults.append("cuts outside the text's box: X %.3f..%.3f Y %.3f..%.3f" % (lo[0], hi[0], lo[1], hi[1]))
        if hi[1] - lo[1] < 0.5 * HEIGHT or hi[0] - lo[0] < 3 * 0.4 * HEIGHT:
            faults.append("the cuts do not span the text: X %.3f..%.3f Y %.3f..%.3f" % (lo[0], hi[0], lo[1], hi[1]))
    closed = [s for s in strokes if math.hypot(s[0][0] - s[-1][0], s[0][1] - s[-1][1]) < 0.01]
    if len(closed) < 5:
        faults.append("%d closed strokes of %d, not the five outlines of MIVO" % (len(closed), len(strokes)))
    if cut < 60:
        faults.append("%.1f mm cut at depth, less than the letters' outlines" % cut)
    for f in faults[:20]:
        print("TEXT CHECK: " + f)
    if faults:
        return 1
    print("text check: %d strokes (%d closed), %.1f mm at Z %.1f within X %.3f..%.3f Y %.3f..%.3f" %
          (len(strokes), len(closed), cut, DEPTH, lo[0], hi[0], lo[1], hi[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
