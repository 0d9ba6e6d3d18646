"""Writes a drawing of generated MTEXT and TEXT entities (ezdxf) and the plain text that
ezdxf's MTEXT parser and TEXT reader give for each: a line of the kind, the plain text and
the raw text in hex (Windows-1252). (A lone "%" before a code is left out: "%%%" is a
percent sign in the format, which ezdxf does not read.)"""
import random, sys
import ezdxf
from ezdxf.tools.text import plain_mtext, plain_text

MTEXT_TOKENS = ['ab', 'Z', ' ', 'x y', '12.5', '(m)', ';', '/', '^ ', '#', '50% off',
                '\\P', '\\N', '\\~', '\\\\', '\\{', '\\}', '{', '}', '\\L', '\\l', '\\O', '\\o',
                '\\K', '\\k', '\\fArial|b1|i0|c0|p34;', '\\FSimplex;', '\\H2.5x;', '\\H3;',
                '\\W0.8;', '\\Q15;', '\\T1.2;', '\\A1;', '\\C1;', '\\c255;', '\\pxqc;',
                '\\pi-3,l5;', '\\S1/2;', '\\S3#4;', '\\S5^ 6;', '\\S+0.1^ -0.2;', '%%p', '%%c',
                '%%d', '%%P', '%%C', '%%D', '\xb0', '\xb1', '\xd8', '\xe9']
TEXT_TOKENS = ['ab', ' ', '12', '%%p', '%%c', '%%d', '%%P', '%%u', '%%o', '%%k', '5% ',
               '\xe9', '\\', '{', '}']

def main(path, expected, count, seed):
    rnd = random.Random(seed)
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    kinds = []
    for i in range(count):
        mtext = i % 4 != 3
        tokens = MTEXT_TOKENS if mtext else TEXT_TOKENS
        s = ''.join(rnd.choice(tokens) for _ in range(rnd.randint(1, 12)))
        if mtext:
            msp.add_mtext(s, dxfattribs={'insert': (0, i * 10), 'char_height': 2.5})
        else:
            msp.add_text(s.replace('\n', ''), dxfattribs={'insert': (0, i * 10), 'height': 2.5})
    doc.saveas(path)
    # What ezdxf reads back from the file.
    with open(expected, 'w') as out:
        for e in ezdxf.readfile(path).modelspace():
            if e.dxftype() == 'MTEXT':
                plain = plain_mtext(e.text)
            else:
                plain = plain_text(e.dxf.text)
            b = plain.replace('\n', '\r\n').encode('cp1252')
            out.write(e.dxftype() + ' ' + b.hex() + ' ' + (e.text if e.dxftype() == 'MTEXT' else e.dxf.text).encode('cp1252').hex() + '\n')

main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
