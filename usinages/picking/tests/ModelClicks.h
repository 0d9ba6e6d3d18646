// A pick view test without the routine log, clicking the view at model points of the XY plane.
#pragma once

#include "PickFixture.h"

#include <cmath>

#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"

// A new work plane named name, its origin at (x, y, 0), its axes those of the model.
inline CReferentiel* NewPlaneAt(const char* name, double x, double y)
{
    auto* r = new CReferentiel;
    r->GetDefinition().m_Name = name;
    CMatrix44 m;
    m.SetIdentity();
    m.SetTranslation(x, y, 0);
    r->SetBaseMatrix(m);
    return r;
}

// The pixel of the model point (x, y, z) of the current work plane, by the view's screen matrix.
inline CPoint ModelPixel(CGraphic* view, double x, double y, double z = 0)
{
    CMatrix44 m;
    view->GetScreenMatrix(m);
    CVector p;
    TransformPoint(CVector(x, y, z), m, p);
    return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

class ModelClickTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
    }
    CPoint Pixel(double x, double y) { return ModelPixel(view, x, y); }
    void ClickAt(double x, double y)
    {
        Mouse(WM_LBUTTONDOWN, Pixel(x, y), MK_LBUTTON);
        Mouse(WM_LBUTTONUP, Pixel(x, y));
    }
};
