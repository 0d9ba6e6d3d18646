// Tool-path move with a tool axis (type code 12): a move whose tool axis turns from its
// start axis to its end axis along the move.
#pragma once

#include "geometry/Goto_type.h"

class CGoto_IJK_type : public CGoto_type {
    DECLARE_SERIAL(CGoto_IJK_type)
public:
    // As the plain move; both axes unset.
    CGoto_IJK_type();
    // As the plain move; both axes = axis.
    CGoto_IJK_type(signed char type, double x, double y, double z, double feed, const CVector& axis);
    ~CGoto_IJK_type() override;

    const CVector& GetStartAxis() const { return m_StartAxis; }
    const CVector& GetEndAxis() const { return m_EndAxis; }
    void SetStartAxis(const CVector& a) { m_StartAxis = a; m_LengthValid = 0; }
    void SetEndAxis(const CVector& a) { m_EndAxis = a; m_LengthValid = 0; }

    // The end point as GetEndPoint resolves it (without the virtual call); the end axis
    // to axis when given. With the switch on and an unset start coordinate nothing is written.
    void ComputePosition(double& x, double& y, double& z, CVector* axis);
    // Position and axis at fraction t, linear in both (the axis is not normalised).
    void Interpolate(double t, CVector* position, CVector* axis);

    // "<GOTO IJK DEFINITION>" record.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    BYTE GetType() override;
    CGeometrie* Duplicate() override;
    void RotateAxes() override;
    void RotateAxesInv() override;
    void ScaleXYZ(const CVector* factors) override;
    void ChangeUnits(int fromUnit, int toUnit) override;
    // Distance from start to end; for a move that stays in place, the angle between the axes.
    double ComputeLength() override;

private:
    CVector m_StartAxis;
    CVector m_EndAxis;
};
