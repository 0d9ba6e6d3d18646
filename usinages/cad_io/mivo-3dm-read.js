#!/usr/bin/env node
// Reads one .3dm model with openNURBS (its makers' Node build, the package rhino3dm) and writes
// on the standard output, one JSON record a line, what the wireframe import walks:
//   {"kind":"header","signature":bool,"read":bool,"valid":bool,"version":n,"objects":n}
//   {"kind":"object","index":i,"layer":n,"linetype":n,"color":n,"visible":bool,"geometry":{...}}
//   {"kind":"end","objects":n}
// or {"kind":"error","missing":"rhino3dm"} (exit 3) when the package cannot be loaded and
// {"kind":"error","cannotOpen":true} (exit 4) when the file does not open.
// Geometry records: line (from, to), polyline (points), arc (start, mid, end, center, normal,
// circle), nurbs (dimension, rational, order, points as homogeneous x y z w, knots, domain),
// polycurve (segments), point (at), brep (edges: their 3D curves in NURBS form), extrusion
// (profile in its own plane, placement: origin, xaxis, yaxis, zaxis), mesh, other (name).
'use strict';

const fs = require('fs');

function out(record) {
    process.stdout.write(JSON.stringify(record) + '\n');
}

function fail(record, code) {
    out(record);
    process.exitCode = code;
}

let factory;
try {
    factory = require('rhino3dm');
} catch (e) {
    fail({ kind: 'error', missing: 'rhino3dm' }, 3);
}

function pt(p) {
    return [p[0], p[1], p[2]];
}

function nurbs(rh, c) {
    const n = c instanceof rh.NurbsCurve ? c : c.toNurbsCurve();
    if (!n)
        return { type: 'other', name: 'curve' };
    const points = [];
    const list = n.points();
    for (let i = 0; i < list.count; i++) {
        const p = list.get(i);
        points.push([p[0], p[1], p[2], p[3]]);
    }
    const knots = [];
    const kl = n.knots();
    for (let i = 0; i < kl.count; i++)
        knots.push(kl.get(i));
    return {
        type: 'nurbs', dimension: n.dimension, rational: n.isRational, order: n.order,
        points, knots, domain: [n.domain[0], n.domain[1]],
    };
}

function curve(rh, c, depth) {
    if (c instanceof rh.LineCurve) {
        const l = c.line;
        return { type: 'line', from: pt(l.from), to: pt(l.to) };
    }
    if (c instanceof rh.PolylineCurve) {
        const points = [];
        for (let i = 0; i < c.pointCount; i++)
            points.push(pt(c.point(i)));
        return { type: 'polyline', points };
    }
    if (c instanceof rh.ArcCurve) {
        const a = c.arc();
        return {
            type: 'arc', circle: !!c.isCompleteCircle, start: pt(a.startPoint), mid: pt(a.midPoint),
            end: pt(a.endPoint), center: pt(a.center), normal: pt(a.plane.zAxis),
        };
    }
    if (c instanceof rh.NurbsCurve)
        return nurbs(rh, c);
    if (c instanceof rh.PolyCurve) {
        const segments = [];
        if (depth < 32)
            for (let i = 0; i < c.segmentCount; i++)
                segments.push(curve(rh, c.segmentCurve(i), depth + 1));
        return { type: 'polycurve', segments };
    }
    return { type: 'other', name: c.constructor ? c.constructor.name : 'curve' };
}

function geometry(rh, g) {
    if (g instanceof rh.Point)
        return { type: 'point', at: pt(g.location) };
    if (g instanceof rh.Brep) {
        const edges = [];
        const list = g.edges();
        for (let i = 0; i < list.count; i++)
            edges.push(nurbs(rh, list.get(i)));
        return { type: 'brep', edges };
    }
    if (g instanceof rh.Extrusion) {
        // The profile in its own plane: the placed profile taken back by the inverse placement.
        const t = g.getProfileTransformation(0);
        const m = [[t.m00, t.m01, t.m02, t.m03], [t.m10, t.m11, t.m12, t.m13], [t.m20, t.m21, t.m22, t.m23]];
        const placed = g.profile3d(0, 0);
        const inverse = t.tryGetInverse();
        let profile = { type: 'other', name: 'profile' };
        if (placed && inverse instanceof rh.Transform && inverse.isValid) {
            placed.transform(inverse);
            profile = curve(rh, placed, 0);
        }
        return {
            type: 'extrusion', profile,
            origin: [m[0][3], m[1][3], m[2][3]],
            xaxis: [m[0][0], m[1][0], m[2][0]],
            yaxis: [m[0][1], m[1][1], m[2][1]],
            zaxis: [m[0][2], m[1][2], m[2][2]],
        };
    }
    if (g instanceof rh.Mesh)
        return { type: 'mesh' };
    if (g instanceof rh.Curve)
        return curve(rh, g, 0);
    return { type: 'other', name: g.constructor ? g.constructor.name : 'object' };
}

function plotColor(rh, a) {
    if (a.plotColorSource !== rh.ObjectPlotColorSource.PlotColorFromObject)
        return -1;
    const c = a.plotColor;
    // openNURBS keeps 0xTTBBGGRR (T the transparency); the package gives alpha = 255 - T.
    return ((c.r & 255) | ((c.g & 255) << 8) | ((c.b & 255) << 16) | (((255 - c.a) & 255) << 24)) | 0;
}

function main(rh) {
    const path = process.argv[2];
    let bytes;
    try {
        bytes = fs.readFileSync(path);
    } catch (e) {
        fail({ kind: 'error', cannotOpen: true }, 4);
        return;
    }
    const signature = bytes.length >= 24 && bytes.toString('latin1', 0, 24) === '3D Geometry File Format ';
    let model = null;
    if (signature) {
        try {
            model = rh.File3dm.fromByteArray(new Uint8Array(bytes));
        } catch (e) {
            model = null;
        }
    }
    if (!model) {
        out({ kind: 'header', signature, read: false, valid: false, version: 0, objects: 0 });
        out({ kind: 'end', objects: 0 });
        return;
    }
    const table = model.objects();
    const records = [];
    let valid = true;
    for (let i = 0; i < table.count; i++) {
        const o = table.get(i);
        const g = o.geometry();
        const a = o.attributes();
        if (!g) {
            valid = false;
            continue;
        }
        if (!g.isValid)
            valid = false;
        records.push({
            kind: 'object', index: i, layer: a.layerIndex,
            linetype: typeof a.linetypeIndex === 'number' ? a.linetypeIndex : -1,
            color: plotColor(rh, a), visible: !!a.visible, geometry: geometry(rh, g),
        });
    }
    out({ kind: 'header', signature, read: true, valid, version: model.archiveVersion, objects: records.length });
    for (const r of records)
        out(r);
    out({ kind: 'end', objects: records.length });
}

if (factory) {
    factory().then(rh => {
        try {
            main(rh);
        } catch (e) {
            fail({ kind: 'error', failed: String(e && e.message ? e.message : e) }, 5);
        }
    }, e => fail({ kind: 'error', failed: String(e) }, 5));
}
