"""Texts at every attachment and alignment, turned and placed at random, written by ezdxf; for
each, a line: its point (the alignment point of a justified TEXT, else the insertion point),
its angle in radians, its height, the side its point holds (L, C or R) and ezdxf's box of the
text (ezdxf.bbox, its own font model) in the text's frame about that point."""
import math, random, sys
import ezdxf
from ezdxf import bbox


def main(path, out, seed):
    rnd = random.Random(seed)
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    twins = ezdxf.new('R2010').modelspace()
    cases = [('MTEXT', ap, 0) for ap in range(1, 10)]
    cases += [('TEXT', h, v) for h in (0, 1, 2) for v in (0, 1, 2, 3)] + [('TEXT', 4, 0)]
    rows = []
    for kind, a, b in cases * 2:
        x, y = rnd.uniform(-500, 500), rnd.uniform(-500, 500)
        angle = rnd.choice([0, 30, 90, 180, 247.5])
        height = rnd.choice([2.5, 10])
        text = rnd.choice(['Abc', 'name', 'Title12'])
        if kind == 'MTEXT':
            attribs = {'char_height': height, 'attachment_point': a}
            msp.add_mtext(text, dxfattribs=dict(attribs, insert=(x, y), rotation=angle))
            twin = twins.add_mtext(text, dxfattribs=dict(attribs, insert=(0, 0)))
            side = 'LCR'[(a - 1) % 3]
        else:
            attribs = {'height': height, 'halign': a, 'valign': b}
            e = msp.add_text(text, dxfattribs=dict(attribs, rotation=angle, insert=(x, y)))
            if a or b:
                e.dxf.align_point = (x, y)
                # The insertion point as a careless writer leaves it.
                e.dxf.insert = (x + 3 * height, y - 2 * height)
            twin = twins.add_text(text, dxfattribs=dict(attribs, insert=(0, 0), align_point=(0, 0)))
            side = {0: 'L', 1: 'C', 2: 'R', 4: 'C'}[a]
        lo, hi = bbox.extents([twin]).extmin, bbox.extents([twin]).extmax
        rows.append('%s %.9g %.9g %.12g %g %s %.6g %.6g %.6g %.6g' % (
            kind, x, y, math.radians(angle), height, side, lo[0], lo[1], hi[0], hi[1]))
    doc.saveas(path)
    with open(out, 'w') as f:
        f.write('\n'.join(rows) + '\n')


main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
