#!/usr/bin/python3
"""Writes the DXF fixtures of the import tests with ezdxf, and ezdxf's own evaluation of
some of their entities (oracle.json). Usage: dxf_fixtures.py OUTDIR"""
import json
import math
import sys

import ezdxf

out = sys.argv[1]
oracle = {}


def new():
    doc = ezdxf.new('R2010')
    return doc, doc.modelspace()


# Arcs, circles, lines.
doc, msp = new()
msp.add_arc((0, 0), 10, 350, 10)
msp.add_arc((1, 2, 5), 3, 0, 90)
msp.add_circle((1, 2), 2)
msp.add_line((0, 0), (0.0004, 0))
msp.add_line((0, 0), (0.001, 0))
msp.add_line((3, 3), (3, 3))
msp.add_circle((3, 4), 1, dxfattribs={'extrusion': (0, 0, -1)})
doc.saveas(out + '/arcs.dxf')

# Polylines with and without bulges; an old-style polyline after a long LWPOLYLINE.
doc, msp = new()
msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)
msp.add_lwpolyline([(0, 0, 1), (2, 0, 0)], format='xyb')
msp.add_lwpolyline([(0, 0, -1), (2, 0, 0)], format='xyb')
msp.add_lwpolyline([(-5, 0, 0), (0, 0, 1), (2, 0, 0), (2, 5, 0)], format='xyb')
msp.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1), (0, 2), (1, 2), (2, 2)])
msp.add_polyline2d([(0, 0), (5, 0), (5, 5), (0, 5)])
msp.add_polyline3d([(0, 0, 1), (5, 0, 2), (5, 5, 3)])
mesh = msp.add_polyface()
mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
doc.saveas(out + '/poly.dxf')

# Bulged polylines as drawing programs write them: a circle of r 5 as a closed two-vertex
# polyline, a rounded rectangle 40 x 20 (corner radius 5, corners at (0, 0) and (40, 20)),
# an open polyline of 6 straight, a quarter arc of r 1 and 1 straight.
q = math.tan(math.pi / 8)
doc, msp = new()
msp.add_lwpolyline([(0, 0, 1), (10, 0, 1)], format='xyb', close=True)
msp.add_lwpolyline([(5, 0, 0), (35, 0, q), (40, 5, 0), (40, 15, q), (35, 20, 0), (5, 20, q),
                    (0, 15, 0), (0, 5, q)], format='xyb', close=True)
msp.add_lwpolyline([(0, 0, 0), (6, 0, q), (7, 1, 0), (7, 2, 0)], format='xyb')
msp.add_lwpolyline([(0, 0, -1), (10, 0, -1)], format='xyb', close=True,
                   dxfattribs={'extrusion': (0, 0, -1), 'elevation': 2})
doc.saveas(out + '/bulges.dxf')

# Layers and colours.
doc, msp = new()
doc.layers.add('RED', color=1)
off = doc.layers.add('OFF', color=3)
off.off()
doc.layers.add('UNUSED', color=5)
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'RED', 'color': 256})
msp.add_line((0, 1), (1, 1), dxfattribs={'layer': 'OFF', 'color': 1})
msp.add_line((0, 2), (1, 2), dxfattribs={'layer': 'NOTLISTED', 'color': 3})
doc.saveas(out + '/layers.dxf')

# Ellipses; ezdxf evaluates them for the oracle.
doc, msp = new()
full = msp.add_ellipse((1, 2, 0), major_axis=(4, 0, 0), ratio=0.5)
half = msp.add_ellipse((0, 0, 0), major_axis=(3, 1, 0), ratio=0.25, start_param=0, end_param=math.pi)
mir = msp.add_ellipse((5, 1, 0), major_axis=(2, 1, 0), ratio=0.5, start_param=0.3, end_param=2.0,
                      dxfattribs={'extrusion': (0, 0, -1)})
seam = msp.add_ellipse((0, 0, 0), major_axis=(2, 0, 0), ratio=0.5, start_param=5.0, end_param=1.0)
for name, e in (('full', full), ('half', half), ('mirrored', mir), ('seam', seam)):
    ct = e.construction_tool()
    oracle['ellipse_' + name] = {
        'center': list(ct.center), 'major': list(ct.major_axis), 'minor': list(ct.minor_axis),
        'start': list(e.start_point), 'end': list(e.end_point),
        'points': [list(p) for p in e.vertices([e.dxf.start_param + (e.dxf.end_param - e.dxf.start_param
                                                  if e.dxf.end_param > e.dxf.start_param else
                                                  e.dxf.end_param + 2 * math.pi - e.dxf.start_param) * i / 16
                                                for i in range(17)])]}
doc.saveas(out + '/ellipses.dxf')

# Splines: fit points and control points.
doc, msp = new()
msp.add_spline(fit_points=[(0, 0), (1, 1), (2, 0)])
msp.add_spline(fit_points=[(0, 0), (3, 4)])
cp = msp.add_open_spline([(0, 0, 0), (1, 2, 0), (3, 2, 1), (4, 0, 0), (6, 1, 0)], degree=3)
oracle['spline_knots'] = list(cp.knots)
doc.saveas(out + '/splines.dxf')

# Texts.
doc, msp = new()
msp.add_text('left', dxfattribs={'halign': 2, 'rotation': 45, 'height': 2})
msp.add_mtext('multi', dxfattribs={'attachment_point': 5, 'rotation': 30, 'char_height': 3})
doc.layers.add('Pi\u00e8ce', color=2)
msp.add_text('\u00e9t\u00e9', dxfattribs={'layer': 'Pi\u00e8ce'})
m = msp.add_mtext('direction')
m.dxf.text_direction = (math.cos(math.radians(30)), math.sin(math.radians(30)), 0)
doc.saveas(out + '/texts.dxf')

# Blocks and their references.
doc, msp = new()
b = doc.blocks.new('B')
b.add_circle((10, 0), 1)
b.add_line((0, 0), (5, 0))
msp.add_blockref('B', (100, 0), dxfattribs={'rotation': 90})
msp.add_blockref('B', (0, 50), dxfattribs={'xscale': 2, 'yscale': 2, 'zscale': 2})
doc.saveas(out + '/blocks.dxf')

doc, msp = new()
b = doc.blocks.new('B')
b.add_line((0, 0), (5, 0))
ref = msp.add_blockref('B', (0, 0))
ref.dxf.column_count = 3
ref.dxf.row_count = 2
ref.dxf.column_spacing = 10
ref.dxf.row_spacing = 20
doc.saveas(out + '/minsert.dxf')

doc, msp = new()
b = doc.blocks.new('SELF')
b.add_line((0, 0), (1, 0))
b.add_blockref('SELF', (2, 0))
msp.add_blockref('SELF', (0, 0))
doc.saveas(out + '/selfblock.dxf')

# Entities the import does not handle, beside two lines.
doc, msp = new()
msp.add_line((0, 0), (1, 0))
msp.add_line((0, 1), (1, 1))
for i in range(3):
    h = msp.add_hatch(color=2)
    h.paths.add_polyline_path([(i, 0), (i + 1, 0), (i + 1, 1)], is_closed=True)
for i in range(2):
    msp.add_linear_dim(base=(0, 3 + i), p1=(0, 0), p2=(3, 0)).render()
msp.add_3dsolid()
doc.saveas(out + '/unhandled.dxf')

# Multi-line texts with formatting codes (ezdxf writes the long one in 250-character pieces).
doc, msp = new()
mtexts = ['scale\\~\\~1\\~:\\~1', 'title\\Psub\\~title', '{\\fArial|b1|i0|c0|p34;Bold} and {\\H2.5x;big}',
          'a \\S1/2; b \\S3#4; c \\S5^6;', 'back\\\\slash \\{braces\\}', '\\C1;red\\Pline ' + 'x' * 600 + ' end']
for t in mtexts:
    msp.add_mtext(t)
doc.saveas(out + '/mtext.dxf')

with open(out + '/oracle.json', 'w') as f:
    json.dump(oracle, f)
