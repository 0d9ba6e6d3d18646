#include "operations/GlSolids.h"

#include <GL/gl.h>

#include <cmath>

#include "geometry/Vector.h"

namespace {

CVector Turned(const CVector& v, double c, double s)
{
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

void Vertex(const CVector& n, const CVector& p)
{
    glNormal3d(n.x, n.y, n.z);
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

void Gl_Revolve_Segment(int n, const CVector* normalP, const CVector* normalQ, const CVector& p, const CVector& q)
{
    if (n < 1)
        return;
    CVector np, nq;
    if (normalP && normalQ) {
        np = *normalP;
        nq = *normalQ;
    } else {
        CVector d = q - p;
        d.Normalize();
        np = nq = d.Cross(CVector(0, 1, 0));
    }
    const bool pApex = std::hypot(p.x, p.y) < GEOM_TOL;
    const bool qApex = !pApex && std::hypot(q.x, q.y) < GEOM_TOL;
    double step = GEOM_2PI / n;
    if (pApex) {
        glBegin(GL_TRIANGLE_FAN);
        step = -step;
        np = np * -1.0;
        nq = np;
        Vertex(np, p);
    } else if (qApex) {
        glBegin(GL_TRIANGLE_FAN);
        step = -step;
        np = nq;
        Vertex(nq, q);
    } else {
        glBegin(GL_QUAD_STRIP);
    }
    for (int i = 0; i <= n; ++i) {
        const double c = std::cos(i * step), s = std::sin(i * step);
        if (!pApex)
            Vertex(Turned(np, c, s), Turned(p, c, s));
        if (!qApex)
            Vertex(Turned(nq, c, s), Turned(q, c, s));
    }
    glEnd();
}
