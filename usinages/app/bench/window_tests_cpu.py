#!/usr/bin/env python3
"""The window tests' processor time, each test alone under window_test_cpu.pl, beside the same
tests run from another tree's scripts (a reference: the same build's programs, the test
scripts of an earlier commit), in interleaved rounds.

  window_tests_cpu.py BUILD [--ref SRC] [--new SRC] [--jobs N] [--rounds R] [--regex RE] [--out FILE]

BUILD is a configured build folder; the window tests are its CTest tests whose time limit is
the window tests' own (1200 s). With --ref, each test runs from SRC too (its command's paths
into the build's source tree taken into SRC instead), the two in turn, reference first in odd
rounds; with --table, FILE's rows are summed up by test into a Markdown table instead (the
medians of each variant's rounds). With --new, the tests' own variant runs from that tree too (an export of the commit
measured, so that the checkout may change meanwhile). N tests (3) run at once. Each line of FILE: variant, test, exit status, then
window_test_cpu.pl's "wall user+sys xserver programs tools" and the programs by name.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def window_tests(build, regex):
    out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                         text=True, check=True).stdout
    tests = []
    for t in json.loads(out)["tests"]:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if props.get("TIMEOUT") != 1200 or "command" not in t:
            continue
        if regex and not re.search(regex, t["name"]):
            continue
        tests.append((t["name"], t["command"], props.get("WORKING_DIRECTORY", build),
                      props.get("ENVIRONMENT", [])))
    return tests


def moved(arg, src, build, ref):
    """arg with the source tree's paths (not the build's) taken into ref."""
    if arg.startswith(build):
        return arg
    if arg == src:
        return ref
    return arg.replace(src + "/", ref + "/")


def run(variant, test, src, build, trees, out):
    name, cmd, cwd, env_list = test
    tree = trees.get(variant)
    if tree:
        cmd = [moved(a, src, build, tree) for a in cmd]
    env = dict(os.environ)
    for e in env_list:
        k, _, v = e.partition("=")
        env[k] = moved(v, src, build, tree) if tree else v
    with tempfile.NamedTemporaryFile("r", suffix=".cpu") as f:
        p = subprocess.run(["perl", os.path.join(HERE, "window_test_cpu.pl"), "-o", f.name] + cmd,
                           cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True, timeout=1500)
        line = f.read().strip()
    row = f"{variant} {name} {p.returncode} {line}"
    with open(out, "a") as o:
        o.write(row + "\n")
    if p.returncode != 0:
        with open(out + ".failures", "a") as o:
            o.write(f"== {variant} {name} {p.returncode}\n{p.stderr[-4000:]}\n")
    print(row, flush=True)


def table(path):
    rows = {}
    for line in open(path):
        w = line.split()
        if len(w) < 8:
            continue
        rows.setdefault(w[1], {}).setdefault(w[0], []).append(
            (int(w[2]), *map(float, w[3:8])))
    def med(v, i):
        x = sorted(r[i] for r in v)
        return x[len(x) // 2]
    print("| test | wall before | wall after | processor before | processor after | after: X server | after: programs | after: tools | after / before |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    tot = [0.0] * 6
    for name in sorted(rows, key=lambda n: -med(rows[n].get("ref") or rows[n].get("new"), 2)):
        r, n = rows[name].get("ref"), rows[name].get("new")
        if not r or not n:
            continue
        vals = [med(r, 1), med(n, 1), med(r, 2), med(n, 2)]
        parts = [med(n, 3), med(n, 4), med(n, 5)]
        fails = sum(1 for x in r + n if x[0] != 0)
        for i, v in enumerate(vals[:4]):
            tot[i] += v
        print(f"| {name}{' (failed %d)' % fails if fails else ''} | {vals[0]:.1f} | {vals[1]:.1f} | {vals[2]:.1f} | {vals[3]:.1f} | "
              f"{parts[0]:.1f} | {parts[1]:.1f} | {parts[2]:.1f} | {vals[3] / vals[2]:.2f} |")
    print(f"| all | {tot[0]:.0f} | {tot[1]:.0f} | {tot[2]:.0f} | {tot[3]:.0f} | | | | {tot[3] / tot[2]:.2f} |")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--ref")
    ap.add_argument("--new")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--regex")
    ap.add_argument("--out", default="window_tests_cpu.txt")
    ap.add_argument("--table", action="store_true")
    a = ap.parse_args()
    if a.table:
        return table(a.out)
    build = os.path.abspath(a.build)
    src = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=HERE, capture_output=True,
                         text=True, check=True).stdout.strip()
    tests = window_tests(build, a.regex)
    jobs = []
    for r in range(a.rounds):
        for t in tests:
            pair = ["ref", "new"] if a.ref else ["new"]
            if r % 2:
                pair.reverse()
            jobs.append([(v, t) for v in pair])
    # Each test's variants one after the other in one worker, so that they meet the same load.
    trees = {v: os.path.abspath(p) for v, p in (("ref", a.ref), ("new", a.new)) if p}
    def pair_run(pair):
        for v, t in pair:
            run(v, t, src, build, trees, a.out)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        for f in concurrent.futures.as_completed([ex.submit(pair_run, p) for p in jobs]):
            f.result()


if __name__ == "__main__":
    sys.exit(main())
