"""Line types as ezdxf resolves them, entity by entity (its drawing add-on's RenderContext:
the entity's own line type, its layer's for BYLAYER, continuous for BYBLOCK in model space,
the reference's inside a block).
  ltype_cases.py write DXF SEED   a drawing of generated LINE, CIRCLE, ARC and LWPOLYLINE
                                  entities over layers and the standard line types
  ltype_cases.py FILE...          one line per model-space LINE, CIRCLE, ARC and straight
                                  LWPOLYLINE of each file
  ltype_cases.py blocks FILE...   the same with the entities that block references place, in
                                  their place among the others (BYBLOCK and layer "0" resolved
                                  through the references)
Each line: file, entity kind, and the resolved line type's name in capitals when its table
entry has both dashes and gaps (group 49), else "-"; then its description."""
import random, sys
import ezdxf
from ezdxf import recover
from ezdxf.addons.drawing.properties import RenderContext


def write(path, seed):
    rnd = random.Random(seed)
    doc = ezdxf.new('R2010', setup=True)
    names = [lt.dxf.name for lt in doc.linetypes if lt.dxf.name.upper() not in ('BYBLOCK', 'BYLAYER')]
    layers = ['0']
    for i in range(6):
        name = 'L%d' % i
        doc.layers.add(name, linetype=rnd.choice(names + ['Continuous']))
        layers.append(name)
    msp = doc.modelspace()
    for i in range(240):
        attribs = {'layer': rnd.choice(layers)}
        choice = rnd.randrange(6)
        if choice == 1:
            attribs['linetype'] = 'BYLAYER'
        elif choice == 2:
            attribs['linetype'] = 'BYBLOCK'
        elif choice == 3:
            attribs['linetype'] = 'CONTINUOUS'
        elif choice >= 4:
            name = rnd.choice(names)
            attribs['linetype'] = name.lower() if rnd.randrange(3) == 0 else name
        x, y = (i % 20) * 30.0, (i // 20) * 30.0
        kind = rnd.randrange(4)
        if kind == 0:
            msp.add_line((x, y), (x + 10, y + 4), dxfattribs=attribs)
        elif kind == 1:
            msp.add_circle((x, y), 5, dxfattribs=attribs)
        elif kind == 2:
            msp.add_arc((x, y), 5, 10, 200, dxfattribs=attribs)
        else:
            msp.add_lwpolyline([(x, y), (x + 5, y), (x + 5, y + 5), (x + 12, y + 9)], dxfattribs=attribs)
    # Blocks whose entities take the line type, colour and layer of the reference that places
    # them (BYBLOCK, layer "0"), one of them placed inside the other.
    inner = doc.blocks.new('INNER')
    inner.add_line((0, 0), (4, 1), dxfattribs={'layer': '0', 'linetype': 'BYBLOCK'})
    inner.add_arc((0, 0), 3, 0, 90, dxfattribs={'layer': '0'})
    outer = doc.blocks.new('OUTER')
    outer.add_line((0, 0), (5, 0), dxfattribs={'layer': '0', 'linetype': 'BYBLOCK'})
    outer.add_line((0, 1), (5, 1), dxfattribs={'layer': '0'})
    outer.add_circle((0, 0), 2, dxfattribs={'layer': 'L1'})
    outer.add_line((0, 2), (5, 2), dxfattribs={'layer': '0', 'linetype': rnd.choice(names)})
    outer.add_blockref('INNER', (1, 1), dxfattribs={'layer': '0', 'linetype': 'BYBLOCK'})
    outer.add_blockref('INNER', (2, 2), dxfattribs={'layer': 'L2'})
    for i in range(12):
        attribs = {'layer': rnd.choice(layers)}
        if rnd.randrange(3):
            attribs['linetype'] = rnd.choice(names + ['BYLAYER', 'BYBLOCK', 'CONTINUOUS'])
        msp.add_blockref('OUTER', (i * 40.0, -100.0), dxfattribs=attribs)
    doc.saveas(path)


def dump(paths, blocks):
    for path in paths:
        try:
            doc, _ = recover.readfile(path)
        except Exception:
            continue
        ctx = RenderContext(doc)
        patterned = {}
        for lt in doc.linetypes:
            d = [t.value for t in lt.pattern_tags.tags if t.code == 49] if lt.pattern_tags else []
            patterned[lt.dxf.name.upper()] = (any(x < 0 for x in d) and any(x >= 0 for x in d),
                                              lt.dxf.get('description', ''))
        ctx.set_current_layout(doc.modelspace())

        def walk(entities, depth):
            for e in entities:
                kind = e.dxftype()
                if kind == 'INSERT' and depth >= 0 and e.dxf.name in doc.blocks:
                    ctx.push_state(ctx.resolve_all(e))
                    walk(doc.blocks[e.dxf.name], depth + 1)
                    ctx.pop_state()
                    continue
                if kind not in ('LINE', 'CIRCLE', 'ARC', 'LWPOLYLINE'):
                    continue
                if kind == 'LWPOLYLINE' and (any(b for *_, b in e.get_points('xyseb')) or e.closed):
                    continue
                name, _ = ctx.resolve_linetype(e)
                name = name.upper()
                dashed, description = patterned.get(name, (False, ''))
                print('%s\t%s\t%s\t%s' % (path, kind, name if dashed else '-', description if dashed else ''))

        # (Blocks placed by references only where asked: the drawings of librecad-data are
        # compared by their own LINE entities.)
        walk(doc.modelspace(), 0 if blocks else -1)


if sys.argv[1] == 'write':
    write(sys.argv[2], int(sys.argv[3]))
elif sys.argv[1] == 'blocks':
    dump(sys.argv[2:], True)
else:
    dump(sys.argv[1:], False)
