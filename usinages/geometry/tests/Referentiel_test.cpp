/*
 * Checks how a coordinate frame turns its definition record and its parent frame into
 * local-to-world and world-to-local matrices, and how points, vectors and screen positions pass
 * through them. Many checks send a known point through one matrix and compare the result with a
 * value worked out by hand. The definition and the world matrices are separate state: some calls
 * change only the definition, and UpdateMatrices then brings the world side into line. Where a
 * test needs a default frame, a current frame or a view, it builds a document double, and the code
 * under test finds it without being handed a pointer. The last test covers the program origin
 * element, which derives its machine frame from an active frame.
 */
#include "geometry/Referentiel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ElemTestUtil.h"
#include "geometry/Matrix44.h"
#include "geometry/ProgramOriginElem.h"

namespace {

CMatrix44 Translation(double x, double y, double z)
{
    // The matrix has to start as the identity, because SetTranslation leaves the rotation part as
    // it finds it.
    CMatrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// The point is taken by value, since Transform works in place and the callers use the same point
// again.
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
    // The rotation set before survives this call. Local (1, 0, 0) turns 90 degrees about Z to (0,
    // 1, 0) and then shifts by 10 to (10, 1, 0).
    def.SetTranslation(10, 0, 0);
    f.SetDefinitionMatrix(def);
    // SetDefinitionMatrix alone does not refresh the world matrices, so they are derived here
    // before being read.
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
    // The parent is attached first, because this call derives the world matrices at once and needs
    // no UpdateMatrices after it. The local origin goes to (5, 0, 0) and the parent lifts it to
    // (5, 0, 100).
    child.SetBaseMatrix(Translation(5, 0, 0));
    w = Through(child.GetLocalToWorld(), CVector(0, 0, 0));
    EXPECT_EQ(w.x, 5);
    EXPECT_EQ(w.z, 100);
    EXPECT_EQ(Through(child.GetWorldToLocal(), w).z, 0);
    // The definition holds only the child's own shift; the parent's 100 never enters it. Element
    // 12 is the X translation.
    EXPECT_EQ(child.GetDefinitionMatrix().m[12], 5);

    // Without a parent of its own the document's default frame is the parent.
    FakeDocument doc;
    doc.defaultRef.SetPlacement(Translation(0, 7, 0));
    CReferentiel top;
    // Nothing links this frame to the document: the double only has to exist for its default frame
    // to be found.
    top.SetBaseMatrix(Translation(1, 0, 0));
    EXPECT_EQ(Through(top.GetLocalToWorld(), CVector(0, 0, 0)).y, 7);
    // The default frame itself is not its own parent.
    doc.defaultRef.SetBaseMatrix(Translation(0, 3, 0));
    // Composing the frame with its own earlier placement would give 3 + 7 = 10 here.
    EXPECT_EQ(Through(doc.defaultRef.GetLocalToWorld(), CVector(0, 0, 0)).y, 3);
}

TEST(Referentiel, TransformMovesTheDefinition)
{
    CReferentiel f;
    f.SetBaseMatrix(Translation(1, 2, 3));
    // Transform carries the world matrix along with the definition, so both give 1 + 10 = 11
    // without an update.
    f.Transform(Translation(10, 0, 0));
    EXPECT_EQ(f.GetOrigin().x, 11);
    EXPECT_EQ(Through(f.GetLocalToWorld(), CVector(0, 0, 0)).x, 11);
    f.Translate(0, 5, 0);  // the definition only, until the next update
    EXPECT_EQ(f.GetOrigin().y, 7);
    // The world matrix still has the Y of 2 from SetBaseMatrix, while the definition is already at
    // 2 + 5 = 7.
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
    // The origin (4, 5, 6) lies inside this box and the answer is still 0: a frame is not caught
    // by a box selection.
    EXPECT_EQ(f.TestBox(CVector(-100, -100, -100), CVector(100, 100, 100)), 0);
    CVector mn, mx;
    // The box shrinks to the origin, so its minimum and maximum are the same point.
    f.GetLocalBox(&mn, &mx);
    EXPECT_EQ(mn.x, 4);
    EXPECT_EQ(mx.z, 6);

    // Duplicate returns a new element that the caller owns, hence the unique_ptr.
    std::unique_ptr<CGeometrie> d(f.Duplicate());
    auto* copy = static_cast<CReferentiel*>(d.get());
    EXPECT_EQ(copy->GetNumber(), 3);
    EXPECT_EQ(copy->GetOrigin().y, 5);
    // The copy's world matrices must work without an update: world (4, 5, 6) is its local origin.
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
    // The query point has no influence; the answer is the frame's origin.
    f.ProjectPoint2(&q, &out);
    EXPECT_EQ(out.x, 4);
    EXPECT_EQ(f.ToPolyline(0.01), nullptr);
    EXPECT_EQ(f.SplitAtPoint(&q, 0.0005), nullptr);

    const int pick[2] = {7, 9};
    CMatrix44 view;
    // With an identity view the origin falls on pixel (4, 5). The pick at (7, 9) is 3 and 4 pixels
    // away, which gives a distance of 5, and the origin comes back as the nearest point.
    EXPECT_DOUBLE_EQ(f.PickDistance(pick, &view, &out, 6), 5.0);
    EXPECT_EQ(out.y, 5);
}

TEST(Referentiel, UnitChangeConvertsTheOrigin)
{
    // The origin of the definition record, each coordinate converted from its own value.
    CReferentiel f;
    f.GetDefinition().m_Origin[0].SetValue(25.4);
    f.GetDefinition().m_Origin[1].SetValue(50.8);
    f.GetDefinition().m_Origin[2].SetValue(76.2);
    // The change multiplies by 25.4: 25.4 becomes 645.16, 50.8 becomes 1290.32 and 76.2 becomes
    // 1935.48. The three inputs differ so that a coordinate converted from its neighbour's value
    // would show.
    f.ChangeUnits(1, 0);
    EXPECT_NEAR(f.GetDefinition().m_Origin[1].GetValue(), 1290.32, 1e-9);
    CVector o = f.GetOrigin();
    EXPECT_NEAR(o.x, 645.16, 1e-9);
    EXPECT_NEAR(o.y, 1290.32, 1e-9);
    EXPECT_NEAR(o.z, 1935.48, 1e-9);
    EXPECT_NEAR(Through(f.GetLocalToWorld(), CVector(0, 0, 0)).z, 1935.48, 1e-9);
    // Equal unit arguments leave the values alone, so a second conversion does not add up.
    f.ChangeUnits(0, 0);
    EXPECT_NEAR(f.GetOrigin().x, 645.16, 1e-9);
}

namespace {

// A document double that keeps a numbered frame array, a current frame and a view.
class FrameDocument : public FakeDocument {
public:
    // The returned number is the count after adding, so the first element gets 1. The pointer is
    // only noted, not owned.
    int AddElemNum(CGraphicElem* e) override
    {
        added.push_back(e);
        return static_cast<int>(added.size());
    }
    CReferentiel* GetCurrentRef() override { return current; }
    bool GetViewTransform(CMatrix44* rotation, double* zoom, double* panX, double* panY) override
    {
        // Without a view the outputs stay unwritten, so a caller has to test the result before
        // using them.
        if (!hasView)
            return false;
        *rotation = viewRotation;
        *zoom = viewZoom;
        *panX = 100;
        *panY = 50;
        return true;
    }
    std::vector<CGraphicElem*> added;
    CReferentiel* current = nullptr;
    bool hasView = true;
    CMatrix44 viewRotation;
    double viewZoom = 2.0;
};

}  // namespace

TEST(Referentiel, ConversionsBetweenFrames)
{
    CReferentiel a;
    // Matrices that are not inverse to each other: the same frame still gives the input.
    a.SetDefinitionMatrix(Translation(1, 2, 3));
    a.SetPlacement(Translation(5, 0, 0));
    // This replaces the definition only. Local-to-world stays at the shift of 5 from SetPlacement,
    // as the check for x = 6 below shows.
    a.SetDefinitionMatrix(Translation(7, 7, 7));
    // Adding and then subtracting 5 would change the last bits of 0.1, so the byte comparison
    // proves that the input is copied and not sent through the matrices.
    const CVector p(0.1, 1.0 / 3.0, -2e-17);
    CVector out;
    Ref2Ref_Point(p, &a, &a, &out);
    EXPECT_EQ(std::memcmp(&out, &p, sizeof p), 0);
    // A null frame stands for world coordinates, so two nulls are also the same frame.
    Ref2Ref_Point(p, nullptr, nullptr, &out);
    EXPECT_EQ(std::memcmp(&out, &p, sizeof p), 0);
    Ref2Ref_Point(CVector(1, 1, 1), &a, nullptr, &out);  // local-to-world only
    EXPECT_EQ(out.x, 6);
    EXPECT_EQ(out.y, 1);

    CReferentiel b;
    CMatrix44 rb;
    rb.SetRotation(2, GEOM_PI_2);
    rb.SetTranslation(0, 10, 0);
    b.SetPlacement(rb);
    // Undoing b's shift gives (6, -10, 0), and turning back by 90 degrees gives (-10, -6, 0). The
    // way back has to return to (1, 0, 0).
    Ref2Ref_Point(CVector(1, 0, 0), &a, &b, &out);  // world (6, 0, 0) into b
    CVector back;
    Ref2Ref_Point(out, &b, &a, &back);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);

    // Vectors ignore translations.
    Ref2Ref_Vector(CVector(0, 0, 1), &a, nullptr, &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.z, 1);
    // World X seen from b, which is turned by +90 degrees, points along -Y; b's shift of 10 must
    // not appear.
    Ref2Ref_Vector(CVector(1, 0, 0), nullptr, &b, &out);
    EXPECT_NEAR(out.y, -1, 1e-12);

    // The matrix is source local-to-world then target world-to-local.
    CMatrix44 m;
    Ref2Ref_Matrix(&a, &b, &m);
    CVector q(1, 0, 0), r;
    q.Transform(m);
    Ref2Ref_Point(CVector(1, 0, 0), &a, &b, &r);
    EXPECT_NEAR(q.x, r.x, 1e-12);
    EXPECT_NEAR(q.y, r.y, 1e-12);
    // The matrix still holds the a-to-b result, whose Y shift is -5. The exact 0 shows that it was
    // overwritten and carries no rounding from a product with the inverse.
    Ref2Ref_Matrix(&b, &b, &m);
    EXPECT_EQ(m.m[13], 0);
}

TEST(Referentiel, AxisModes)
{
    CReferentiel f;
    // Types 2 and 3 exchange X and Z, types 4 and 5 exchange Y and Z, and the odd types 1, 3 and 5
    // then negate the new Z. For type 3, (1, 2, 3) becomes (3, 2, 1) and then (3, 2, -1). The
    // other listed types leave the point alone.
    const struct {
        int type;
        CVector out;
    } cases[] = {{0, {1, 2, 3}}, {1, {1, 2, -3}}, {2, {3, 2, 1}}, {3, {3, 2, -1}},
                 {4, {1, 3, 2}}, {5, {1, 3, -2}}, {6, {1, 2, 3}}, {10, {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        f.GetDefinition().m_WorkplaneType = c.type;
        // The point is changed in place, so each case needs a fresh one.
        CVector p(1, 2, 3);
        ApplyAxisMode(&f, &p);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
        EXPECT_EQ(p.z, c.out.z);
    }
    CVector p(1, 2, 3);
    ApplyAxisMode(nullptr, &p);
    EXPECT_EQ(p.z, 3);
}

TEST(Referentiel, TransformRewritesTheDefinition)
{
    CReferentiel f;
    CDialogReferentiel& d = f.GetDefinition();
    // The record starts as three zero angles, an unrotated frame, so that the switch to another
    // definition type is visible after the transform.
    d.m_DefType = REFDEF_ANGLES;
    d.m_Row1[0].SetValue(0);
    d.m_Row1[1].SetValue(0);
    d.m_Row1[2].SetValue(0);
    CMatrix44 m;
    m.SetRotation(2, GEOM_PI_2);
    m.SetTranslation(5, 0, 0);
    // The rotation is written back as two axis vectors: X becomes (0, 1, 0) in row 1 and Y becomes
    // (-1, 0, 0) in row 2. The type has to change with them, or the rows would be read as angles.
    f.Transform(m);
    EXPECT_EQ(d.m_DefType, REFDEF_VECTORS_XY);
    EXPECT_NEAR(d.m_Row1[1].GetValue(), 1, 1e-12);  // X axis now along world Y
    EXPECT_NEAR(d.m_Row2[0].GetValue(), -1, 1e-12);
    EXPECT_EQ(d.m_Origin[0].GetValue(), 5);
    // The record rebuilds the same placement.
    CMatrix44 rebuilt;
    ASSERT_TRUE(d.ComputeMatrix(rebuilt));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(rebuilt.m[i], f.GetDefinitionMatrix().m[i], 1e-9) << i;
}

TEST(Referentiel, ProjectionMarksTheBoxInvalid)
{
    CReferentiel f;
    f.SetBaseMatrix(Translation(4, 5, 6));
    CVector mn, mx;
    // Asking for the box computes it and marks it valid, which the projection below then undoes.
    f.GetLocalBox(&mn, &mx);
    ASSERT_TRUE(f.IsBoxValid());
    CVector out;
    const CVector q(1, 1, 1);
    f.ProjectPoint2(&q, &out);
    EXPECT_FALSE(f.IsBoxValid());
    f.GetLocalBox(&mn, &mx);  // recomputed, not an empty box
    EXPECT_EQ(mn.x, 4);
    EXPECT_EQ(mx.z, 6);
}

TEST(Referentiel, AxisSymbolAndCopies)
{
    CReferentiel f;
    // X arrow 30 long, Y 45, Z 70; heads 10 long at 15 degrees.
    EXPECT_NEAR(f.GetSymbolSegment(0).GetEnd().x, 30, 1e-12);
    EXPECT_NEAR(f.GetSymbolSegment(5).GetEnd().y, 45, 1e-12);
    EXPECT_NEAR(f.GetSymbolSegment(10).GetEnd().z, 70, 1e-12);
    const CSegment_type& head = f.GetSymbolSegment(1);
    EXPECT_NEAR(head.GetStart().Dist(head.GetEnd()), 10, 1e-12);
    // The head runs back from the tip by 10 * cos(15 degrees), about 9.66, so its end lies near x
    // = 20.34.
    EXPECT_NEAR(head.GetEnd().x, 30 - 10 * std::cos(DegToRad(15)), 1e-12);
    const CSegment_type& zhead = f.GetSymbolSegment(13);
    EXPECT_NEAR(zhead.GetEnd().z, 70 - 10 * std::cos(DegToRad(15)), 1e-12);

    f.GetDefinition().m_Name = "Face2";
    f.SetNumber(4);
    // The symbol follows a translation at once: the tip of the X arrow goes from 30 to 31 with no
    // UpdateMatrices call.
    f.Translate(1, 0, 0);
    CReferentiel g;
    g = f;
    EXPECT_EQ(g.GetDefinition().m_Name, "Face2");
    EXPECT_EQ(g.GetNumber(), 4);
    EXPECT_NEAR(g.GetSymbolSegment(0).GetEnd().x, 31, 1e-12);
    // An owner pointer copied as it is would still lead to f.
    EXPECT_EQ(g.GetDefinition().m_Owner, &g);  // the copy's record belongs to the copy
}

TEST(Referentiel, RecordAppendsTheFrameToTheDocument)
{
    FrameDocument doc;
    doc.added.push_back(nullptr);  // entry 0 is taken
    CReferentiel f;
    f.GetDefinition().m_Name = "Haut";
    // An origin coordinate can be an expression. The record must keep the text 10+5, while the
    // matrix uses its value of 15.
    f.GetDefinition().m_Origin[2] = "10+5";
    const std::string text = StoreToString([&](CArchive& ar) { f.Serialize(ar); });
    // Storing does not append the frame to the document; if it did, the frame loaded below would
    // get 3 and not 2.
    EXPECT_EQ(f.GetNumber(), 1);
    EXPECT_EQ(text.substr(0, 25), "<REFERENTIEL DEFINITION>\n");

    CReferentiel r;
    // The definition line is 25 characters long with its newline. It is cut off because loading
    // starts at the line after it.
    LoadFromString(text.substr(25), [&](CArchive& ar) { r.Serialize(ar); });
    EXPECT_EQ(r.GetDefinition().m_Name, "Haut");
    EXPECT_EQ(r.GetNumber(), 2);
    EXPECT_EQ(doc.added.back(), &r);
    EXPECT_EQ(r.GetDefinition().m_Origin[2].GetText(), "10+5");
    EXPECT_EQ(Through(r.GetLocalToWorld(), CVector(0, 0, 0)).z, 15);
}

TEST(Referentiel, ScreenToModelMatrixInvertsTheViewMatrix)
{
    {
        FrameDocument doc;
        CReferentiel cur;
        cur.SetPlacement(Translation(10, 0, 0));
        doc.current = &cur;
        CMatrix44 m;
        ASSERT_TRUE(GetScreenToModelMatrix(&m));
        // Model (0, 0, 0) of the current frame is world (10, 0, 0): screen (120, 50).
        CVector p(120, 50, 0);
        p.Transform(m);
        EXPECT_NEAR(p.x, 0, 1e-12);
        EXPECT_NEAR(p.y, 0, 1e-12);
        // Screen Y grows downwards, so 10 pixels less is 10 / 2 = 5 units up in the model.
        CVector q(120, 40, 0);  // up on the screen is +Y in the model
        q.Transform(m);
        EXPECT_NEAR(q.y, 5, 1e-12);
        doc.hasView = false;
        EXPECT_FALSE(GetScreenToModelMatrix(&m));
    }
    CMatrix44 m;
    // The inner block has ended, so the document double is gone and there is no view to invert.
    EXPECT_FALSE(GetScreenToModelMatrix(&m));
}

TEST(ProgramOrigin, ActiveFrameIsMovedToTheProgramOrigin)
{
    CProgramOriginElem o;
    o.SetStartPoint(100, 50, 0);
    CReferentiel parent;
    CReferentiel f;
    CMatrix44 def;
    def.SetRotation(2, GEOM_PI_2);
    def.SetTranslation(7, 8, 9);
    f.SetPlacement(def);
    f.GetAttributes().SetReferential(&parent);
    o.SetActiveFrame(&f);
    const CReferentiel& mf = o.GetMachineFrame();
    // The machine frame has no parent, although the active frame has one, so nothing is added to
    // the program origin.
    EXPECT_EQ(mf.GetAttributes().GetReferential(), nullptr);
    CVector w = Through(mf.GetLocalToWorld(), CVector(0, 0, 0));
    // The program origin replaces the frame's own shift of (7, 8, 9); adding the two would give
    // 107.
    EXPECT_EQ(w.x, 100);
    EXPECT_EQ(w.y, 50);
    EXPECT_EQ(w.z, 0);
    EXPECT_NEAR(Through(mf.GetLocalToWorld(), CVector(1, 0, 0)).y, 51, 1e-12);  // rotation kept
    EXPECT_NEAR(Through(mf.GetWorldToLocal(), w).x, 0, 1e-12);

    o.SetActiveFrame(nullptr);  // back to its own definition, at the program origin
    w = Through(o.GetMachineFrame().GetLocalToWorld(), CVector(1, 0, 0));
    // Local X runs along world X again, so the rotation of the former active frame is gone.
    EXPECT_NEAR(w.x, 101, 1e-12);
    o.Translate(1, 2, 3);
    EXPECT_EQ(o.GetPosition().z, 3);
    EXPECT_EQ(o.GetType(), 100);
    const int pick[2] = {0, 0};
    // A program origin cannot be picked, and the null view and null output are accepted.
    EXPECT_EQ(o.PickDistance(pick, nullptr, nullptr, 5), GEOM_UNSET);
}
