#include "geometry/Referentiel.h"

#include <gtest/gtest.h>

#include <memory>

#include "ElemTestUtil.h"
#include "geometry/Matrix44.h"

namespace {

CMatrix44 Translation(double x, double y, double z)
{
    CMatrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

CVector Through(const CMatrix44& m, CVector p)
{
    p.Transform(m);
    return p;
}

}  // namespace

TEST(Referentiel, MatricesFollowTheDefinitionAndTheParentFrame)
{
    CReferentiel f;
    CMatrix44 def;
    def.SetRotation(2, GEOM_PI_2);
    def.SetTranslation(10, 0, 0);
    f.SetDefinitionMatrix(def);
    f.UpdateMatrices();
    CVector w = Through(f.GetLocalToWorld(), CVector(1, 0, 0));
    EXPECT_NEAR(w.x, 10, 1e-12);
    EXPECT_NEAR(w.y, 1, 1e-12);
    CVector back = Through(f.GetWorldToLocal(), w);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
    EXPECT_EQ(f.GetOrigin().x, 10);

    // A frame placed in a parent frame composes with it (definition first).
    CReferentiel parent;
    parent.SetPlacement(Translation(0, 0, 100));
    CReferentiel child;
    child.GetAttributes().SetReferential(&parent);
    child.SetBaseMatrix(Translation(5, 0, 0));
    w = Through(child.GetLocalToWorld(), CVector(0, 0, 0));
    EXPECT_EQ(w.x, 5);
    EXPECT_EQ(w.z, 100);
    EXPECT_EQ(Through(child.GetWorldToLocal(), w).z, 0);
    EXPECT_EQ(child.GetDefinitionMatrix().m[12], 5);

    // Without a parent of its own the document's default frame is the parent.
    FakeDocument doc;
    doc.defaultRef.SetPlacement(Translation(0, 7, 0));
    CReferentiel top;
    top.SetBaseMatrix(Translation(1, 0, 0));
    EXPECT_EQ(Through(top.GetLocalToWorld(), CVector(0, 0, 0)).y, 7);
    // The default frame itself is not its own parent.
    doc.defaultRef.SetBaseMatrix(Translation(0, 3, 0));
    EXPECT_EQ(Through(doc.defaultRef.GetLocalToWorld(), CVector(0, 0, 0)).y, 3);
}

TEST(Referentiel, TransformMovesTheDefinition)
{
    CReferentiel f;
    f.SetBaseMatrix(Translation(1, 2, 3));
    f.Transform(Translation(10, 0, 0));
    EXPECT_EQ(f.GetOrigin().x, 11);
    EXPECT_EQ(Through(f.GetLocalToWorld(), CVector(0, 0, 0)).x, 11);
    f.Translate(0, 5, 0);  // the definition only, until the next update
    EXPECT_EQ(f.GetOrigin().y, 7);
    EXPECT_EQ(Through(f.GetLocalToWorld(), CVector(0, 0, 0)).y, 2);
    f.UpdateMatrices();
    EXPECT_EQ(Through(f.GetLocalToWorld(), CVector(0, 0, 0)).y, 7);
}

TEST(Referentiel, ProtocolAnswers)
{
    CReferentiel f;
    f.SetBaseMatrix(Translation(4, 5, 6));
    f.SetNumber(3);
    EXPECT_EQ(f.GetType(), 110);
    EXPECT_EQ(f.IsContourElement(), 0);
    EXPECT_EQ(f.TestBox(CVector(-100, -100, -100), CVector(100, 100, 100)), 0);
    CVector mn, mx;
    f.GetLocalBox(&mn, &mx);
    EXPECT_EQ(mn.x, 4);
    EXPECT_EQ(mx.z, 6);

    std::unique_ptr<CGeometrie> d(f.Duplicate());
    auto* copy = static_cast<CReferentiel*>(d.get());
    EXPECT_EQ(copy->GetNumber(), 3);
    EXPECT_EQ(copy->GetOrigin().y, 5);
    EXPECT_EQ(Through(copy->GetWorldToLocal(), CVector(4, 5, 6)).x, 0);

    // The tapered copy is a new element like every other class's: the caller deletes it.
    std::unique_ptr<CGeometrie> tapered(f.OffsetCopyTapered(0, 1, 1));
    ASSERT_TRUE(tapered);
    EXPECT_NE(tapered.get(), &f);
    EXPECT_EQ(tapered->GetType(), 110);

    std::unique_ptr<CGeometrie> flat(f.DuplicateFlat());
    EXPECT_EQ(flat->GetType(), 1);
    CVector p;
    flat->GetStartPoint(p.x, p.y, p.z);
    EXPECT_EQ(p.z, 6);  // a point at the origin, as the frame has no flat form of its own

    CVector out;
    const CVector q(50, 50, 50);
    f.ProjectPoint2(&q, &out);
    EXPECT_EQ(out.x, 4);
    EXPECT_EQ(f.ToPolyline(0.01), nullptr);
    EXPECT_EQ(f.SplitAtPoint(&q, 0.0005), nullptr);

    const int pick[2] = {7, 9};
    CMatrix44 view;
    EXPECT_DOUBLE_EQ(f.PickDistance(pick, &view, &out, 6), 5.0);
    EXPECT_EQ(out.y, 5);
}

TEST(Referentiel, UnitChangeConvertsTheOrigin)
{
    CReferentiel f;
    f.SetBaseMatrix(Translation(25.4, 50.8, 76.2));
    f.ChangeUnits(1, 0);
    CVector o = f.GetOrigin();
    EXPECT_NEAR(o.x, 645.16, 1e-9);
    EXPECT_NEAR(o.y, 1290.32, 1e-9);
    EXPECT_NEAR(o.z, 1935.48, 1e-9);
    EXPECT_NEAR(Through(f.GetLocalToWorld(), CVector(0, 0, 0)).z, 1935.48, 1e-9);
    f.ChangeUnits(0, 0);
    EXPECT_NEAR(f.GetOrigin().x, 645.16, 1e-9);
}
