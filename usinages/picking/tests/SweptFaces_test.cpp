// "Faces non verticales (balayage)" through the frame and the view: the guide's tests, the
// profile's reference and plane, the sweep direction of a horizontal profile, the material
// side, the group sharing the new profile, and the removal of a profile.
#include "ModelClicks.h"

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "picking/PickElem.h"
#include "picking/PickMaterialSide.h"
#include "picking/SweptFaces.h"

using pickfix::PickViewTest;

namespace {

class SweptTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
    }
    void TearDown() override
    {
        SweptPickRecord().Copy(ElPick());
        PickViewTest::TearDown();
    }
    CPoint Pixel(double x, double y, double z = 0) { return ModelPixel(view, x, y, z); }
    void ClickAt(double x, double y, double z = 0)
    {
        Mouse(WM_LBUTTONDOWN, Pixel(x, y, z), MK_LBUTTON);
        Mouse(WM_LBUTTONUP, Pixel(x, y, z));
    }
    void Middle() { Mouse(WM_MBUTTONDOWN, Pixel(-35, 25), MK_MBUTTON); }
    // The stadium (0, 0)-(20, 10): tangent everywhere, with a machining on it.
    CTestOperation* Stadium()
    {
        CTestOperation* item = Contour({new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)),
                                        new CArc_type(CVector(20, 0, 0), CVector(20, 10, 0), 1, CVector(20, 5, 0)),
                                        new CSegment_type(CVector(20, 10, 0), CVector(0, 10, 0)),
                                        new CArc_type(CVector(0, 10, 0), CVector(0, 0, 0), 1, CVector(0, 5, 0))});
        machining = new CTestOperation(*item, 1, 5);
        machining->strategy = 0;
        d->m_Usinages.AddTail(machining);
        return item;
    }
    int Said(const char* utf8)
    {
        int n = 0;
        for (const CString& t : UiTestMessageBoxTexts())
            if (Cp1252ToUtf8(t.GetString()) == utf8)
                ++n;
        return n;
    }
    // The guide picked at (x, y). A swept item is picked through its machined copy, which
    // the test operation does not compute: its geometry stands for it.
    void PickGuide(double x, double y)
    {
        for (POSITION p = d->m_Usinages.GetHeadPosition(); p;) {
            COneUsinage* op = d->m_Usinages.GetNext(p);
            if (op->IsGeometryItem() && op->sweptSection && !op->machinedGeometry)
                op->machinedGeometry = op->geometry;
        }
        frame->OnCommand(30139, 0);
        ClickAt(x, y);
    }
    CTestOperation* machining = nullptr;
};

const char kTangent[] = "Erreur le contour support doit être tangent";
const char kContinuous[] = "Erreur le contour support doit être continu";
const char kNoPoint[] = "Erreur: Aucun point des elements à balayer n'a été trouvé sur la courbe guide...";
const char kNotPerpendicular[] =
    "Erreur: Les elements à balayer ne sont pas dans un plan perpendiculaire à la courbe guide...";

}  // namespace

TEST_F(SweptTest, VerticalProfileIsAttachedAndTheGroupSharesIt)
{
    CTestOperation* item = Stadium();
    // In the plane x = 10, from the guide's point (10, 0) outwards and down.
    Draw(new CSegment_type(CVector(10, 0, 0), CVector(10, -4, -5)));
    PickGuide(5, 0);
    ASSERT_NE(dynamic_cast<CPickElem*>(frame->GetCurrentPick()), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), &SweptProfileDone);
    // The guide is shown while the profile is picked.
    EXPECT_EQ(d->GetElemTree()->GetCount(), 4);
    ClickAt(10, -3);
    Middle();
    EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
    ASSERT_NE(item->sweptSection, nullptr);
    EXPECT_EQ(item->sweptSection->GetCount(), 1);
    auto* side = dynamic_cast<CPickMaterialSide*>(frame->GetCurrentPick());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetVariant(), CPickMaterialSide::VARIANT_SIDE);
    // The side validated: the group takes the profile; the command starts again.
    Middle();
    EXPECT_EQ(machining->sweptSection, item->sweptSection);
    EXPECT_TRUE(d->IsModified());
    UiTestProcessEvents();
    EXPECT_NE(dynamic_cast<CPickElem*>(frame->GetCurrentPick()), nullptr);
}

TEST_F(SweptTest, GuideTests)
{
    // A teardrop: its only corner at the closing point passes.
    const double r = 5, s = std::sqrt(75.0);
    const CVector p(0, 0, 0), t1(s * std::cos(M_PI / 6), -s * 0.5, 0), t2(s * std::cos(M_PI / 6), s * 0.5, 0);
    Contour({new CSegment_type(p, t1), new CArc_type(t1, t2, 1, CVector(10, 0, 0)), new CSegment_type(t2, p)});
    (void)r;
    PickGuide(3, -1.7320508);
    EXPECT_EQ(frame->GetCommandCallback(), &SweptProfileDone);
    EXPECT_EQ(Said(kTangent), 0);
    d->DeleteCurrentTool();
    // A square: corners elsewhere.
    Contour({new CSegment_type(CVector(-30, -20, 0), CVector(-20, -20, 0)),
             new CSegment_type(CVector(-20, -20, 0), CVector(-20, -10, 0)),
             new CSegment_type(CVector(-20, -10, 0), CVector(-30, -10, 0)),
             new CSegment_type(CVector(-30, -10, 0), CVector(-30, -20, 0))});
    PickGuide(-25, -20);
    EXPECT_EQ(Said(kTangent), 1);
    EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    // A gap between two tangent elements.
    Contour({new CSegment_type(CVector(-30, 20, 0), CVector(-20, 20, 0)),
             new CSegment_type(CVector(-19, 20, 0), CVector(-10, 20, 0))});
    PickGuide(-25, 20);
    EXPECT_EQ(Said(kContinuous), 1);
}

TEST_F(SweptTest, VerticalProfileTakesAPickedPointAsReference)
{
    CTestOperation* item = Stadium();
    // Vertical, away from the guide, with a picked point: accepted with the point.
    Draw(new CSegment_type(CVector(10, -2, -1), CVector(10, -4, -5)));
    Draw(new CSegment_type(CVector(10, -4, -5), CVector(10, -8, -5)));
    Draw(new CPoint_type(10, -1, 0));
    PickGuide(5, 0);
    ClickAt(10, -3);
    ClickAt(10, -6);
    ClickAt(10, -1);
    Middle();
    ASSERT_NE(item->sweptSection, nullptr);
    EXPECT_EQ(item->sweptSection->GetCount(), 2);
    EXPECT_NE(dynamic_cast<CPickMaterialSide*>(frame->GetCurrentPick()), nullptr);
}

TEST_F(SweptTest, VerticalProfileWithoutAReferenceIsRefused)
{
    CTestOperation* item = Stadium();
    Draw(new CSegment_type(CVector(10, -2, -1), CVector(10, -4, -5)));
    Draw(new CSegment_type(CVector(10, -4, -5), CVector(10, -8, -5)));
    PickGuide(5, 0);
    ClickAt(10, -3);
    ClickAt(10, -6);
    Middle();
    EXPECT_EQ(Said(kNoPoint), 1);
    EXPECT_EQ(item->sweptSection, nullptr);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
}

TEST_F(SweptTest, TiltedProfileIsRefused)
{
    Stadium();
    Draw(new CSegment_type(CVector(-20, -10, 0), CVector(-25, -10, -5)));
    Draw(new CSegment_type(CVector(-25, -10, -5), CVector(-25, -15, -5)));
    PickGuide(5, 0);
    ClickAt(-22.5, -10);
    ClickAt(-25, -12.5);
    Middle();
    EXPECT_EQ(Said(kNotPerpendicular), 1);
}

TEST_F(SweptTest, HorizontalProfileAsksTheDirectionAndNoKeepsTheOldProfileUntilThen)
{
    CTestOperation* item = Stadium();
    // An earlier profile, kept on "Non".
    auto* old = new CGrElemTree;
    old->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(0, -1, -1)));
    item->sweptSection = old;
    machining->sweptSection = old;
    // Horizontal, away from the guide and without a point: accepted, the direction asked.
    Draw(new CSegment_type(CVector(-20, 20, -2), CVector(-10, 20, -2)));
    Draw(new CSegment_type(CVector(-10, 20, -2), CVector(-10, 25, -2)));
    UiTestPushMessageBoxAnswer(IDNO);
    PickGuide(5, 0);
    EXPECT_EQ(Said("Transforme Contour 2,5 axes en 2 axes ?"), 1);
    ClickAt(-15, 20, -2);
    ClickAt(-10, 22.5, -2);
    Middle();
    auto* side = dynamic_cast<CPickMaterialSide*>(frame->GetCurrentPick());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetVariant(), CPickMaterialSide::VARIANT_DIRECTION);
    EXPECT_EQ(item->sweptSection, old);
    // The direction validated: the new profile is attached; the group's operations that
    // shared the old one take it at once.
    Middle();
    ASSERT_NE(item->sweptSection, nullptr);
    EXPECT_NE(item->sweptSection, old);
    EXPECT_EQ(item->sweptSection->GetCount(), 2);
    EXPECT_EQ(machining->sweptSection, item->sweptSection);
    EXPECT_EQ(frame->GetCommandCallback(), &SweptSideDone);
    Middle();
    EXPECT_EQ(machining->sweptSection, item->sweptSection);
}

TEST_F(SweptTest, YesRemovesTheProfile)
{
    CTestOperation* item = Stadium();
    auto* old = new CGrElemTree;
    old->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(0, -1, -1)));
    item->sweptSection = old;
    machining->sweptSection = old;
    UiTestPushMessageBoxAnswer(IDYES);
    PickGuide(5, 0);
    EXPECT_EQ(item->sweptSection, nullptr);
    EXPECT_EQ(machining->sweptSection, nullptr);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
}
