#!/usr/bin/env bash
# The rotary-axes turn of the real program, walked by the mouse: on a machine with a table axis
# A about X through (20, 15, 0), a part with two work planes ("{}" and "Plan A50", tilted 50
# degrees about X); the outer contour's machining simulated to its end, then "Activer" on
# "Plan A50" in the tree: the part and the simulated tool turn together frame by frame, about
# the table's axis, and the view ends on the final placement; with the simulation stopped,
# "Activer" on it again turns the view alone. The program writes each frame (the hook
# MIVO_ROTARY_FRAMES) and stops on frames 1, 8 and 16 (MIVO_ROTARY_STOP) for a screenshot.
#   mivo_rotary_axes_test.sh MIVO REPO
# The pictures of the three frames into the repository's docs/images when MIVO_DOC_IMAGES=1.
set -euo pipefail
MIVO=$1
REPO=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/mivo_test_lib.sh"

document_installation rotary_planes.usi
# The first machine of the database (the active one) gets its table axis.
python3 - "$INSTALL/bin/conf/machines.mch" <<'EOF'
import sys
path = sys.argv[1]
text = open(path, 'rb').read()
axis = (b'<AXIS_PROPERTIES v="1.0">\r\n'
        b'<parameters1 axe="0" axe_broche="0" sens_rotation="0" m_name="A"/>\r\n'
        b'<parameters2 ox="20" oy="15" oz="0"/>\r\n'
        b'<parameters3 dx="1" dy="0" dz="0"/>\r\n'
        b'<parameters4 f_mini="0" fmaxi="0" frapid="0"/>\r\n'
        b'<parameters5 limit_moins="-360" limit_plus="360"/>\r\n')
assert b'<AXIS_PROPERTIES v="1.0">\r\n' in text
open(path, 'wb').write(text.replace(b'<AXIS_PROPERTIES v="1.0">\r\n', axis, 1))
EOF
export MIVO_ROTARY_FRAMES="$SCRATCH/frames.log" MIVO_ROTARY_STOP="1,8,16"

run_in_x bash -c '
set -euo pipefail
source "$HERE/mivo_test_lib.sh"
LOG=$MIVO_ROTARY_FRAMES
fail() { echo "FAIL: $*" >&2; import -window root "$SCRATCH/failed.png" 2>/dev/null || true; kill -CONT $PID 2>/dev/null || true; [ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"; exit 1; }
at() { xdotool mousemove $((WX + $1)) $((WY + $2)); sleep 0.3; }
left() { at "$1" "$2"; xdotool click 1; sleep 0.8; }
right() { at "$1" "$2"; xdotool click 3; sleep 0.9; }
shot() { import -window root "$SCRATCH/$1.png"; }
# green SHOT: "count x y" of the simulated tool'\''s pixels (pure green) in the view.
green() {
  pixel_centre "$SCRATCH/$1.png" "680x570+$((WX + 290))+$((WY + 78))" "r==0&&g==1&&b==0" |
    awk "{ if (\$1) printf \"%d %.2f %.2f\n\", \$1, \$2 + 290, \$3 + 78; else print \"0 0 0\" }"
}
# frames NAME...: the turn'\''s stops, one screenshot each, the program continued after each.
frames() {
  local name
  for name in "$@"; do
    for i in $(seq 1 150); do [ -s "$LOG.stop" ] && break; sleep 0.2; done
    [ -s "$LOG.stop" ] || fail "the turn did not stop for $name"
    sleep 0.3
    shot "$name-$(cat "$LOG.stop")"
    rm -f "$LOG.stop"
    kill -CONT $PID
  done
}
start_document "rotary_planes.usi"

# The work planes in the tree, the outer contour'\''s machining simulated to its end.
right 140 59; left 200 331
left 11 76; left 30 93
left 150 110; right 150 110; left 200 280
sleep 1.5
left 185 64
sleep 1
shot simulated
[ "$(green simulated | cut -d" " -f1)" -gt 20 ] || fail "the simulation shows no tool"

# "Activer" on "Plan A50" (the simulation bar has moved the tree down a row).
left 80 192; right 80 192; left 125 382
frames with_tool with_tool with_tool
sleep 1.5
shot with_tool_after
for f in 1 8 16; do echo "frame $f: tool pixels $(green with_tool-$f)"; done

# The simulation stopped (which leaves the document on its default plane, the view as it is),
# "Activer" on "Plan A50" again: the view turns alone.
left 437 64
sleep 1
shot stopped
[ "$(green stopped | cut -d" " -f1)" = 0 ] || fail "the tool stays shown without a simulation"
left 80 161; right 80 161; left 125 351
frames view_only view_only view_only
sleep 1.5
shot view_only_after
quit_by_menu_or_kill() {
  kill -INT $PID 2>/dev/null || true
  for i in $(seq 1 25); do kill -0 $PID 2>/dev/null || break; sleep 0.2; done
  kill $PID 2>/dev/null || true
  wait $PID 2>/dev/null || true
}
quit_by_menu_or_kill

python3 - "$LOG" "$SCRATCH" <<EOF
import math, subprocess, sys
log, scratch = sys.argv[1], sys.argv[2]
def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)
turns, cur = [], None
for line in open(log):
    w = line.split()
    if w[0] == "start":
        cur = {"frames": int(w[1]), "d": float(w[2]), "view": list(map(float, w[5:21])),
               "screen": list(map(float, w[22:38])), "tip": list(map(float, w[39:42])) if "tip" in w else None,
               "steps": {}}
        turns.append(cur)
    else:
        i = int(w[1])
        cur["steps"][i] = {"a": float(w[3]), "view": list(map(float, w[6:22])),
                           "window": list(map(float, w[23:25])) if "window" in w else None}
if len(turns) != 2:
    fail("%d turns written, not 2" % len(turns))
def mul(p, m):   # row vector times 4x4 (translation in 12..14)
    return [sum(p[k] * m[4 * k + c] for k in range(3)) + m[12 + c] for c in range(3)]
def about_x(q, c, t):   # right-handed turn about X through c
    y, z = q[1] - c[1], q[2] - c[2]
    return [q[0], c[1] + y * math.cos(t) - z * math.sin(t), c[2] + y * math.sin(t) + z * math.cos(t)]
def green(name):
    out = subprocess.run(["perl", "$PIXELS_PL", scratch + "/" + name + ".png", "680x570+290+78", "r==0&&g==1&&b==0"],
                         capture_output=True, text=True, check=True).stdout.split()
    if out[1] == "0":
        return None
    return (float(out[3]), float(out[4]))
centre = [20.0, 15.0, 0.0]
corner = [0.0, 0.0, 0.0]
for n, (turn, with_tool) in enumerate(zip(turns, (True, False))):
    frames, d = turn["frames"], turn["d"]
    if frames != 16 or abs(abs(d) - math.radians(50)) > 1e-9:
        fail("turn %d: %d frames of %.6f rad, not 16 frames of 50 degrees" % (n + 1, frames, d))
    if sorted(turn["steps"]) != list(range(1, 17)):
        fail("turn %d: frames %s drawn" % (n + 1, sorted(turn["steps"])))
    if (turn["tip"] is not None) != with_tool:
        fail("turn %d: the tool %s" % (n + 1, "missing" if with_tool else "carried without a simulation"))
    for i in (8, 16):
        s = turn["steps"][i]
        if abs(s["a"] - d * i / 16) > 1e-9:
            fail("turn %d frame %d at %.9f rad, not %d/16 of the turn" % (n + 1, i, s["a"], i))
        # The view at this frame: the part turned about the table axis in model space, then
        # seen through the view of the start.
        for q in (centre, corner, [40.0, 30.0, 4.0]):
            want = mul(about_x(q, centre, s["a"]), turn["view"])
            got = mul(q, s["view"])
            if max(abs(a - b) for a, b in zip(got, want)) > 1e-6:
                fail("turn %d frame %d: model point %s at %s in the view, not %s" % (n + 1, i, q, got, want))
        if with_tool:
            want = mul(about_x(turn["tip"], centre, s["a"]), turn["screen"])
            got = s["window"]
            if max(abs(got[0] - want[0]), abs(got[1] - want[1])) > 1e-6:
                fail("frame %d: the tool tip at %s in the window, not %s" % (i, got, want))
            print("frame %d: tool tip at (%.2f, %.2f) in the view, as the table turned by %.3f degrees places it"
                  % (i, got[0], got[1], math.degrees(s["a"])))
        elif s["window"] is not None:
            fail("frame %d of the turn without a simulation draws a tool" % i)
# The screenshots: the tool drawn where the frames say, the view left on the last frame.
steps = turns[0]["steps"]
seen = {i: green("with_tool-%d" % i) for i in (1, 8, 16)}
if None in seen.values():
    fail("a screenshot of the turn shows no tool: %s" % seen)
off = (seen[1][0] - steps[1]["window"][0], seen[1][1] - steps[1]["window"][1])
for i in (8, 16):
    want = (steps[i]["window"][0] + off[0], steps[i]["window"][1] + off[1])
    if max(abs(seen[i][0] - want[0]), abs(seen[i][1] - want[1])) > 2:
        fail("frame %d: the tool drawn at %s, the frame says %s" % (i, seen[i], want))
moved = math.hypot(seen[16][0] - seen[1][0], seen[16][1] - seen[1][1])
if moved < 20:
    fail("the tool moved %.1f pixels over the turn" % moved)
after = green("with_tool_after")
if after is None or max(abs(after[0] - seen[16][0]), abs(after[1] - seen[16][1])) > 1:
    fail("after the turn the tool is at %s, not where the last frame drew it (%s)" % (after, seen[16]))
for i in (1, 8, 16):
    if green("view_only-%d" % i) is not None:
        fail("frame %d of the turn without a simulation shows a tool" % i)
print("the tool moved %.1f pixels with the part; the view without a simulation turned alone" % moved)
EOF
crop() { convert "$SCRATCH/$1.png" -crop "680x570+$((WX + 290))+$((WY + 78))" +repage "$SCRATCH/$1-view.png"; }
for f in with_tool-1 with_tool-8 with_tool-16 with_tool_after view_only-1 view_only-16 view_only_after; do crop $f; done
# The view stays on the last frame; only the markers of the plane made active are added then.
differ() { compare -metric AE "$SCRATCH/$1-view.png" "$SCRATCH/$2-view.png" null: 2>&1 | cut -d" " -f1 || true; }
D1=$(differ with_tool-16 with_tool_after); D2=$(differ view_only-16 view_only_after)
echo "pixels changed after the last frame: $D1 with the tool, $D2 without"
[ "$D1" -lt 1000 ] || fail "the view after the turn is not its last frame ($D1 pixels differ)"
[ "$D2" -lt 1000 ] || fail "the view after the turn without a simulation is not its last frame ($D2 pixels differ)"
[ "$(differ view_only-1 view_only-16)" -gt 5000 ] || fail "the view did not turn without a simulation"
convert "$SCRATCH/with_tool-1-view.png" "$SCRATCH/with_tool-8-view.png" "$SCRATCH/with_tool-16-view.png" -resize 50% +append \
  "$IMAGES_DIR/mivo_rotary_turn_with_tool.png"
[ -n "${MIVO_KEEP:-}" ] && cp -r "$SCRATCH" "$MIVO_KEEP"
echo "rotary axes: the part and the tool turned together, the view alone without a simulation"
'
echo "1 passed, 0 failed"
