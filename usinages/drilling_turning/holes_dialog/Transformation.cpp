#include "drilling_turning/holes_dialog/Transformation.h"

#include "expressions/NumberText.h"

CTransformation::CTransformation(CWnd* parent) : CDialog(IDD, parent)
{
    for (CFormulaValue* v : {&FirstX, &FirstY, &FirstZ, &SecondX, &SecondY, &SecondZ})
        v->SetValue(0);
}

double CTransformation::GetAngle() const
{
    CString t = AngleText;
    t.Replace(',', '.');
    return CAtof(t.GetString());
}
