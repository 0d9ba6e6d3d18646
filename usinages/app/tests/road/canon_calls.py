"""The canonical calls that LinuxCNC's rs274 prints for a program: one per line,
"<count> N<block> NAME(arguments)"."""
import re

CALL = re.compile(r"^\s*\d+\s+(N\S*)\s+([A-Z_0-9]+)\((.*)\)\s*$")


def numbers(args):
    return [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?", args)]


def calls(path):
    """(block, name, numbers of the arguments) for each canonical call of the file."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    for line in lines:
        m = CALL.match(line)
        if m:
            yield m.group(1), m.group(2), numbers(m.group(3))
