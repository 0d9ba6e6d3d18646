#!/usr/bin/env python3
"""The lathe road's program, as rs274 played it (its canonical calls, X as a radius in G7),
against the shaft the road draws (arbre.dxf) and a bar of its largest diameter. Nothing here
comes from Mivo's code: the tools are the shop's inserts and blades (their nose radius from the
ISO insert code, their width from their name), the part its drawn corners.

The bar is simulated in two families of slices (columns along Z, rows along the radius), each
slice the intervals of material left. Every move sweeps its tool (a nose disc, or a blade's
rounded end and its body) along its path; the swept region of a straight move is convex, so its
section with a slice is one interval, computed exactly.

Checked:
- every coordinate is finite and within the lathe's travel;
- each cut is in the lathe's words: feeds per revolution (G95), at the tool's feed; the thread
  in step with the spindle (G33) in the passes asked, along the thread's zone, the last one at
  the thread's depth;
- no rapid move goes through material still there;
- no move goes into the drawn part (the thread's own flanks and root excepted), nor, but the
  parting blade's, into the bar beyond the part's end (it holds the part until parting-off);
- when the program ends the shaft is cut as drawn (within 0.002 mm, but in the nose's fillet of
  an inner corner), and parted off at its end.

    lathe_road_check.py PROGRAM.ngc RS274_OUTPUT USI_FILE
"""
import math
import re
import sys

# The drawn shaft (Z along the axis, R the radius): face, chamfer 1x45, thread zone D20, groove
# 3 wide, D30, D40, the left face down to the axis.
PART = [(0, 0), (0, 9), (-1, 10), (-20, 10), (-20, 8.5), (-23, 8.5), (-23, 15), (-45, 15), (-45, 20),
        (-70, 20), (-70, 0)]
BAR_RADIUS = 20.0
BAR_FROM, BAR_TO = -80.0, 0.0          # the bar, on into the chuck, its face at Z 0
INNER_CORNERS = [(-20, 8.5), (-23, 8.5), (-45, 15)]
THREAD = (-20.0, -1.0, 10.0)           # the thread's zone: Z from, Z to, its radius
PITCH, PASSES = 1.5, 5

# The shop's lathe tools by their number. An insert: its nose radius (the last two digits of the
# ISO code, in tenths of a millimetre) and its two edges from the nose, as angles from +Z towards
# the radius: the end edge at 180 - lead - tip angle, the main edge at 180 - lead (C 80 degrees
# on a 95 degree holder, D 55 and V 35 on 93 degree holders, the 60 degree threading insert
# square to the axis). A blade: its width, its corner radius and the depth it reaches to.
TOOLS = {
    1: {"name": "CNMG 120408", "R": 0.8, "edges": (5, 85), "feed": 0.3},
    2: {"name": "DNMG 150404", "R": 0.4, "edges": (32, 87), "feed": 0.12},
    3: {"name": "VBMT 160404", "R": 0.4, "edges": (52, 87), "feed": 0.1},
    4: {"name": "gorge 3 mm", "R": 0.2, "W": 3.0, "H": 12.0, "feed": 0.05},
    5: {"name": "tronconner 2 mm", "R": 0.1, "W": 2.0, "H": 20.0, "feed": 0.04},
    6: {"name": "fileter 60", "R": 0.05, "edges": (60, 120), "feed": PITCH},
}
PARTING = 5
EDGE_LENGTH = 3.0
TRAVEL_R, TRAVEL_Z = (-1.0, 151.0), (-150.0, 151.0)
STEP = 0.02
TOL_PART = 0.001
TOL_RAPID = 0.002
TOL_LEFT = 0.002
FILLET = 0.5

faults = []


def fault(text):
    if len(faults) < 40:
        faults.append(text)


# ------------------------------------------------------------------ geometry

def hull(points):
    pts = sorted(set(points))
    if len(pts) <= 2:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 1e-12:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 1e-12:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def section(poly, radius, u):
    """The interval of v where the point (u, v) lies within radius of the convex polygon
    (points (u, v)), or None."""
    lo, hi = math.inf, -math.inf
    n = len(poly)
    # The polygon itself.
    if n >= 3:
        vs = []
        for i in range(n):
            (u0, v0), (u1, v1) = poly[i], poly[(i + 1) % n]
            if (u0 - u) * (u1 - u) <= 0 and u0 != u1:
                vs.append(v0 + (v1 - v0) * (u - u0) / (u1 - u0))
        if vs:
            lo, hi = min(lo, min(vs)), max(hi, max(vs))
    # The discs at the corners.
    for (pu, pv) in poly:
        d = radius * radius - (u - pu) ** 2
        if d >= 0:
            h = math.sqrt(d)
            lo, hi = min(lo, pv - h), max(hi, pv + h)
    # The bands along the edges.
    if radius > 0:
        edges = [(poly[i], poly[(i + 1) % n]) for i in range(n if n > 2 else n - 1)]
        for (u0, v0), (u1, v1) in edges:
            du, dv = u1 - u0, v1 - v0
            L = math.hypot(du, dv)
            if L < 1e-12:
                continue
            # 0 <= ((u-u0) du + (v-v0) dv) / L^2 <= 1 and |(-(u-u0) dv + (v-v0) du) / L| <= radius.
            a, b = (u - u0) * du, dv
            c, e = -(u - u0) * dv, du
            vlo, vhi = -math.inf, math.inf
            ok = True
            for (k0, k1, m0, m1) in ((a, b, 0.0, L * L), (c, e, -radius * L, radius * L)):
                # m0 <= k0 + k1 (v - v0) <= m1
                if abs(k1) < 1e-12:
                    if not (m0 - 1e-12 <= k0 <= m1 + 1e-12):
                        ok = False
                    continue
                t0, t1 = (m0 - k0) / k1, (m1 - k0) / k1
                if t0 > t1:
                    t0, t1 = t1, t0
                vlo, vhi = max(vlo, v0 + t0), min(vhi, v0 + t1)
            if ok and vlo <= vhi:
                lo, hi = min(lo, vlo), max(hi, vhi)
    return (lo, hi) if lo <= hi else None


def tool_shapes(tool, z, r):
    """The tool at its programmed point (the tip, z, r) as convex shapes ((z, r) points, radius):
    an insert's end, rounded by its nose radius about a centre a nose radius above and beside
    the tip, between its two edges; a blade's rounded end across its width towards +Z and its
    body above."""
    t = TOOLS[tool]
    R = t["R"]
    if "W" not in t:
        c = (z + R, r + R)
        pts = [c] + [(c[0] + EDGE_LENGTH * math.cos(math.radians(a)), c[1] + EDGE_LENGTH * math.sin(math.radians(a)))
                     for a in t["edges"]]
        return [(pts, R)]
    W, H = t["W"], t["H"]
    return [([(z + R, r + R), (z + W - R, r + R)], R),
            ([(z, r + R), (z + W, r + R), (z + W, r + H), (z, r + H)], 0.0)]


def swept(tool, a, b):
    """The convex shapes a straight move from a to b ((z, r) tips) sweeps."""
    out = []
    for (pa, radius), (pb, _) in zip(tool_shapes(tool, *a), tool_shapes(tool, *b)):
        out.append((hull(pa + pb), radius))
    return out


# ------------------------------------------------------------------ the part

def part_r_at(z):
    """The part's surface radius in the column at z (None off the part)."""
    if z > 0 or z < -70:
        return None
    best = None
    for (z0, r0), (z1, r1) in zip(PART, PART[1:]):
        if min(z0, z1) <= z <= max(z0, z1) and z0 != z1:
            r = r0 + (r1 - r0) * (z - z0) / (z1 - z0)
            best = r if best is None else max(best, r)
    return best


def part_z_at(r):
    """The part's Z extents in the row at radius r: a list of (from, to)."""
    zs = []
    poly = PART + [PART[0]]
    for (z0, r0), (z1, r1) in zip(poly, poly[1:]):
        if (r0 <= r < r1) or (r1 <= r < r0):
            zs.append(z0 + (z1 - z0) * (r - r0) / (r1 - r0))
    zs.sort()
    return [(zs[k], zs[k + 1]) for k in range(0, len(zs) - 1, 2)]


def near_inner_corner(z, r, d=FILLET):
    return any(math.hypot(z - cz, r - cr) < d for cz, cr in INNER_CORNERS)


def in_thread_zone(z, r, depth):
    # The thread's groove, its flanks running out at the zone's ends (the V of 60 degrees is
    # depth x tan 30 wide either side of its root at the surface).
    w = depth * math.tan(math.radians(30)) + TOOLS[6]["R"] + 0.05
    return THREAD[0] - w <= z <= THREAD[1] + w and THREAD[2] - depth - TOL_PART <= r <= THREAD[2] + 1e-9


# ------------------------------------------------------------------ the bar

class Slices:
    """Material along lines u = const (u the slice's coordinate), as sorted intervals of v."""

    def __init__(self, u_from, u_to, material):
        self.u0 = u_from
        self.n = int(round((u_to - u_from) / STEP))
        self.lines = [material(self.u(i)) for i in range(self.n)]

    def u(self, i):
        return self.u0 + (i + 0.5) * STEP

    def index_range(self, lo, hi):
        i0 = max(0, int(math.floor((lo - self.u0) / STEP - 0.5)))
        i1 = min(self.n - 1, int(math.ceil((hi - self.u0) / STEP - 0.5)))
        return range(i0, i1 + 1)

    def overlap(self, i, a, b):
        worst = 0.0
        for lo, hi in self.lines[i]:
            worst = max(worst, min(hi, b) - max(lo, a))
        return worst

    def remove(self, i, a, b):
        out = []
        for lo, hi in self.lines[i]:
            if hi <= a or lo >= b:
                out.append((lo, hi))
                continue
            if lo < a:
                out.append((lo, a))
            if hi > b:
                out.append((b, hi))
        self.lines[i] = out


columns = Slices(BAR_FROM, 2.0, lambda z: [(0.0, BAR_RADIUS)] if BAR_FROM <= z <= BAR_TO else [])
rows = Slices(0.0, BAR_RADIUS + 1.0, lambda r: [(BAR_FROM, BAR_TO)] if r <= BAR_RADIUS else [])


def each_section(shapes, by_rows):
    """The sections of the swept shapes: (slice index, lo, hi)."""
    s = rows if by_rows else columns
    for poly, radius in shapes:
        pts = [(p[1], p[0]) for p in poly] if by_rows else poly
        us = [p[0] for p in pts]
        for i in s.index_range(min(us) - radius, max(us) + radius):
            iv = section(pts, radius, s.u(i))
            if iv:
                yield s, i, iv[0], iv[1]


def move(tool, a, b, rapid, label, depth, threading):
    shapes = swept(tool, a, b)
    for by_rows in (False, True):
        for s, i, lo, hi in each_section(shapes, by_rows):
            u = s.u(i)
            if rapid:
                o = s.overlap(i, lo, hi)
                if o > TOL_RAPID:
                    where = ("R %.3f Z %.3f" % (u, lo)) if by_rows else ("Z %.3f R %.3f" % (u, lo))
                    fault("%s: a rapid through material (%.3f mm) at %s" % (label, o, where))
            else:
                s.remove(i, lo, hi)
            # Into the part.
            if by_rows:
                for e0, e1 in part_z_at(u):
                    a, b = max(lo, e0), min(hi, e1)
                    if b - a > TOL_PART and not (threading and in_thread_zone(a, u, depth) and
                                                 in_thread_zone(b, u, depth)):
                        fault("%s: into the part at R %.4f Z %.4f..%.4f" % (label, u, a, b))
            else:
                # The bar beyond the part's end stays until the parting blade cuts it.
                if tool != PARTING and u < -70 - TOL_PART and lo < BAR_RADIUS - TOL_PART and hi > 0:
                    fault("%s: into the bar beyond the part's end at Z %.4f R %.4f" % (label, u, lo))
                top = part_r_at(u)
                if top is not None and lo < top - TOL_PART and hi > 0:
                    if not (threading and in_thread_zone(u, max(lo, 0.0), depth)):
                        fault("%s: into the part at Z %.4f R %.4f (surface %.4f)" % (label, u, lo, top))


# ------------------------------------------------------------------ the program

CALL = re.compile(r"^\s*\d+\s+(N\S*)\s+([A-Z_0-9]+)\((.*)\)\s*$")
# Where the turret stands when the program starts: rs274 takes an axis the program has not
# programmed yet at 0 (on the axis); the lathe has it at its tool change position, at the far
# end of its travel.
HOME = (TRAVEL_Z[1], TRAVEL_R[1])


def block_axes(program):
    """The axes (X, Z) each numbered block of the program programs."""
    out = {}
    for line in program.splitlines():
        m = re.match(r"\s*(N\d+)\b(.*)$", line)
        if m:
            words = re.sub(r"\([^)]*\)|;.*$", "", m.group(2))
            out[m.group(1)] = set(re.findall(r"([XZ])\s*[-+.\d]", words))
    return out


def numbers(args):
    return [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?", args)]


def read_depth(usi):
    with open(usi, "rb") as f:
        text = f.read().decode("latin-1")
    m = re.search(r'<THREAD_DATA[^>]*DEPTH="([-0-9.]+)"', text)
    return float(m.group(1)) if m else None


def main():
    ngc, canon, usi = sys.argv[1:4]
    depth = read_depth(usi)
    if depth is None:
        print("no thread depth in %s" % usi)
        return 1
    with open(ngc, "rb") as f:
        program = f.read().decode("latin-1")
    if not re.search(r"\bG18\b", program) or not re.search(r"\bG7\b", program):
        fault("the program is not in G18 with diameters (G7)")
    calls = []
    with open(canon, "rb") as f:
        for line in f.read().decode("latin-1").splitlines():
            m = CALL.match(line)
            if m:
                calls.append((m.group(2), m.group(3), m.group(1)))
    if not any(c == "SELECT_PLANE" and "XZ" in a for c, a, _ in calls):
        fault("no X-Z plane (G18)")

    axes = block_axes(program)
    known = set()        # the axes programmed so far
    tool = None
    pos = HOME           # (z, r) of the tip
    per_rev = False
    feed = 0.0
    sync = None
    cut_feeds = {}
    thread_passes = []   # per synchronized move: (r, z from, z to, pitch)
    cut_tools = set()
    for name, args, block in calls:
        v = numbers(args)
        if name == "CHANGE_TOOL":
            tool = int(v[0])
            if tool not in TOOLS:
                fault("tool %d is no lathe tool of the shop" % tool)
                tool = None
        elif name == "SET_FEED_MODE":
            per_rev = len(v) >= 2 and int(v[1]) == 1
        elif name == "SET_FEED_RATE":
            feed = v[0]
        elif name == "START_SPEED_FEED_SYNC":
            sync = v[0]
        elif name == "STOP_SPEED_FEED_SYNCH":
            sync = None
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED", "ARC_FEED"):
            if name == "ARC_FEED":
                # X-Z plane: first the Z end, then the X end, the Z and X of the centre, the turn.
                ez, ex, cz, cx, turn = v[0], v[1], v[2], v[3], int(v[4])
                target = (ez, ex)
            else:
                target = (v[2], v[0])
            known |= axes.get(block, set())
            target = (target[0] if "Z" in known else HOME[0], target[1] if "X" in known else HOME[1])
            for c in target:
                if not math.isfinite(c):
                    fault("a coordinate that is not a number: %s(%s)" % (name, args))
            if not (TRAVEL_R[0] <= target[1] <= TRAVEL_R[1] and TRAVEL_Z[0] <= target[0] <= TRAVEL_Z[1]):
                fault("beyond the lathe's travel: %s(%s)" % (name, args))
                pos = target
                continue
            if tool is None:
                pos = target
                continue
            rapid = name == "STRAIGHT_TRAVERSE"
            label = "T%d %s Z%.3f R%.3f -> Z%.3f R%.3f" % (tool, name, pos[0], pos[1], target[0], target[1])
            if not rapid:
                cut_tools.add(tool)
                if sync is None:
                    if not per_rev:
                        fault("%s: a feed per minute (no G95)" % label)
                    cut_feeds.setdefault(tool, set()).add(round(feed, 4))
                else:
                    thread_passes.append((pos[1], target[1], pos[0], target[0], sync))
            pieces = [(pos, target)]
            if name == "ARC_FEED":
                a0 = math.atan2(pos[1] - cx, pos[0] - cz)
                a1 = math.atan2(ex - cx, ez - cz)
                rad = math.hypot(pos[0] - cz, pos[1] - cx)
                sweep_angle = a1 - a0
                ccw = turn > 0
                if ccw and sweep_angle <= 0:
                    sweep_angle += 2 * math.pi
                if not ccw and sweep_angle >= 0:
                    sweep_angle -= 2 * math.pi
                k = max(1, int(abs(sweep_angle) * rad / 0.05))
                pts = [(cz + rad * math.cos(a0 + sweep_angle * j / k), cx + rad * math.sin(a0 + sweep_angle * j / k))
                       for j in range(k + 1)]
                pieces = list(zip(pts, pts[1:]))
            for a, b in pieces:
                move(tool, a, b, rapid, label, depth, tool == 6)
            pos = target

    # The feeds: per revolution, the tool's.
    for t, fs in sorted(cut_feeds.items()):
        want = TOOLS[t]["feed"]
        if t == 6:
            continue
        if any(abs(f - want) > 1e-6 for f in fs):
            fault("T%d (%s) cuts at %s, not at its feed %g per revolution" % (t, TOOLS[t]["name"], sorted(fs), want))
    for t in (1, 2, 4, 5, 6):
        if t not in cut_tools:
            fault("T%d (%s) cuts nothing" % (t, TOOLS[t]["name"]))

    # The thread: the passes asked, along the zone, at the pitch, deeper each time, the last at
    # the thread's depth (a 60 degree insert: its tip a nose radius over the sharp V's apex,
    # within the nose's rounding).
    along = [p for p in thread_passes if abs(p[0] - p[1]) < 1e-6 and abs(p[3] - p[2]) > 1]
    if len(along) != PASSES:
        fault("%d threading passes, not %d: %s" % (len(along), PASSES, along))
    if along:
        for p in along:
            if abs(p[4] - PITCH) > 1e-6:
                fault("a threading pass at the pitch %g, not %g" % (p[4], PITCH))
            if min(p[2], p[3]) > THREAD[0] + 0.1 or max(p[2], p[3]) < THREAD[1] - 0.1:
                fault("a threading pass not over the thread's zone: Z %g..%g" % (p[2], p[3]))
        radii = [p[0] for p in along]
        if any(b >= a for a, b in zip(radii, radii[1:])):
            fault("the threading passes do not go deeper each time: %s" % radii)
        R = TOOLS[6]["R"]
        apex = radii[-1] - R
        if abs((THREAD[2] - apex) - depth) > 0.01:
            fault("the thread's depth %.4f, not the page's %.4f" % (THREAD[2] - apex, depth))
        if THREAD[2] - radii[-1] > depth + TOL_PART:
            fault("the last pass below the thread's depth: R %.4f" % radii[-1])

    # The shaft as drawn: no material off the part in its span (but in the fillets of its inner
    # corners and in the thread's zone), none in the parting cut.
    for i in range(columns.n):
        z = columns.u(i)
        top = part_r_at(z)
        if top is None or z <= -70 + STEP or z >= -STEP:
            continue
        for lo, hi in columns.lines[i]:
            if hi > top + TOL_LEFT and not near_inner_corner(z, hi) and not in_thread_zone(z, top, depth):
                fault("material left at Z %.3f from R %.4f to %.4f (the part's surface %.4f)" % (z, max(lo, top), hi, top))
                break
    for i in range(rows.n):
        r = rows.u(i)
        # Off the part within its span: the complement of its extents in Z -70..0.
        gaps, at = [], -70.0
        for e0, e1 in part_z_at(r):
            if e0 > at:
                gaps.append((at, e0))
            at = max(at, e1)
        if at < 0:
            gaps.append((at, 0.0))
        left = False
        for lo, hi in rows.lines[i]:
            if -72 + TOL_LEFT < hi <= -70 - TOL_LEFT:
                fault("the parting cut leaves material at R %.3f Z %.4f" % (r, hi))
                left = True
            for g0, g1 in gaps:
                a, b = max(lo, g0), min(hi, g1)
                if b - a > TOL_LEFT and not near_inner_corner(a, r) and not near_inner_corner(b, r) \
                        and not (in_thread_zone(a, r, depth) and in_thread_zone(b, r, depth)):
                    fault("material left at R %.3f from Z %.4f to %.4f" % (r, a, b))
                    left = True
            if left:
                break
    # Parted off: the parting blade went down to the axis.
    for i in rows.index_range(0.05, BAR_RADIUS):
        if any(lo < -71.9 + TOL_LEFT and hi > -70.1 and lo < -70.1 for lo, hi in rows.lines[i]):
            fault("not parted off at R %.3f" % rows.u(i))
            break

    if faults:
        for f in faults:
            print("LATHE CHECK: " + f)
        return 1
    print("lathe check: %d moves, %d threading passes, the shaft cut as drawn and parted off" %
          (sum(1 for c, _, _ in calls if c.startswith("STRAIGHT") or c == "ARC_FEED"), len(along)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
