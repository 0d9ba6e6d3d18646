// The facet model: its store in the "<facettes>" record shared by the group's machinings, and
// its OpenGL drawing compiled once into its display list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/FacetGroup.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DisplayState.h"
#include "gl/OffscreenGL.h"
#include "operations/GeomPool.h"
#include "operations/tests/TestDocument.h"
#include "drilling_turning/Transformation.h"
#include "geometry/ElPick.h"
#include "geometry/tests/ElemTestUtil.h"
#include "shapes/ModelStl.h"
#include "shapes/ShapePages.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "operations/Strategies.h"

namespace {

// Two triangles of the unit square at height 1 and one at height 2.
CFacetGroup* Mesh()
{
    auto* g = new CFacetGroup;
    const CVector v[] = {CVector(0, 0, 1), CVector(10, 0, 1), CVector(10, 10, 1), CVector(0, 10, 1), CVector(5, 5, 2)};
    for (const CVector& p : v)
        g->AddVertex(p);
    g->AddFacet(0, 0, 1, 2);
    g->AddFacet(1, 0, 2, 3);
    g->AddFacet(2, 0, 1, 4);
    return g;
}

std::string Store(COneUsinage& op)
{
    return StoreToString([&](CArchive& ar) { op.Serialize(ar); });
}

// The polygons and lines a drawing call sends through the feedback buffer.
template <class F>
std::pair<int, int> Feedback(F draw)
{
    std::vector<GLfloat> buffer(100000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    int polygons = 0, lines = 0;
    for (GLint i = 0; i < n; ++i) {
        if (buffer[i] == GL_POLYGON_TOKEN) {
            ++polygons;
            i += 1 + 3 * static_cast<int>(buffer[i + 1]);
        } else if (buffer[i] == GL_LINE_TOKEN || buffer[i] == GL_LINE_RESET_TOKEN) {
            ++lines;
            i += 6;
        }
    }
    return {polygons, lines};
}

}  // namespace

TEST(ModelStl, TheStoreTravelsInTheRecordAndIsSharedByTheMachinings)
{
    CTestDocument doc;
    doc.ownsOperations = true;
    auto* head = new CModelStl(new CProfils_PSheet(nullptr, CString("**3**")), 3);
    head->SetFacets(Mesh());
    auto* def = new CDefUsi;
    def->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0));
    def->CreateStrategies(CStrategies::MODE_MILLING);
    auto* machining = new CModelStl(head->GetRecord(), def, 3, 1, head->geometry, head->walls, head->secondContour,
                                    head->machinedGeometry, head->machinedSecondContour, nullptr, head->draftAngles,
                                    head->draftTypes, head->draftOverlaps, head->tabs);
    machining->SetFacets(head->GetFacets(), false);
    const std::string text = Store(*head) + Store(*machining);
    EXPECT_EQ(text.rfind("<facettes>\n", 0), 0u);
    EXPECT_NE(text.find("</facettes>\n"), std::string::npos);
    EXPECT_NE(text.find("<group_facettes"), std::string::npos);
    delete machining;
    delete head;

    // Read back as the document does (its pool first): the opening line read, the kind made,
    // the rest read.
    doc.Add(new CGeom_pool);
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString line;
    std::vector<CModelStl*> read;
    while (ar.ReadString(line))
        if (line == "<facettes>") {
            auto* op = new CModelStl(0);
            op->Serialize(ar);
            ASSERT_NE(doc.usinages.Find(op), nullptr);
            read.push_back(op);
        }
    ASSERT_EQ(read.size(), 2u);
    CFacetGroup* store = read[0]->GetFacets();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetVertexCount(), 5);
    EXPECT_EQ(store->GetFacetCount(), 3);
    EXPECT_NEAR(store->GetVertex(4).m_Position.Dist(CVector(5, 5, 2)), 0.0, 1e-12);
    // The machining shares the head's store: deleting it leaves the store whole (ASan).
    EXPECT_EQ(read[1]->GetFacets(), store);
    EXPECT_EQ(read[1]->orderNumber, 1);
    EXPECT_EQ(read[1]->group, read[0]->group);
    doc.RemoveUsinage(read[1]);
    delete read[1];
    EXPECT_EQ(store->GetFacetCount(), 3);
}

TEST(ModelStl, DrawnOnceIntoItsListWithEdgesWhenHighlighted)
{
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(64, 64) && gl.MakeCurrent()) << "OSMesa is not available";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-20, 20, -20, 20, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const BYTE shaded = GetShadedMode();
    CModelStl model(new CProfils_PSheet(nullptr, CString("**3**")), 1);
    // No store: nothing, and no list.
    EXPECT_EQ(Feedback([&] { model.DrawGL(nullptr, 0); }), std::make_pair(0, 0));
    EXPECT_EQ(model.glList, 0u);
    model.SetFacets(Mesh());
    SetShadedMode(1);
    glColor3f(0, 1, 0);
    EXPECT_EQ(Feedback([&] { model.DrawGL(nullptr, 0); }), std::make_pair(3, 0));
    ASSERT_TRUE(glIsList(model.glList));
    // Replayed: the same triangles; in the highlight colour their edges as well.
    EXPECT_EQ(Feedback([&] { model.DrawGL(nullptr, 0); }), std::make_pair(3, 0));
    glColor3f(1, 0, 0);
    EXPECT_EQ(Feedback([&] { model.DrawGL(nullptr, 0); }), std::make_pair(3, 9));
    // Switching the shading frees the list; the next draw builds the outlines.
    const GLuint list = model.glList;
    model.FreeGlResources();
    EXPECT_FALSE(glIsList(list));
    SetShadedMode(0);
    glColor3f(0, 1, 0);
    EXPECT_EQ(Feedback([&] { model.DrawGL(nullptr, 0); }), std::make_pair(0, 9));
    model.FreeGlResources();
    SetShadedMode(shaded);
    gl.DoneCurrent();
}

TEST(ModelStl, PlacedByItsReferencesAndPicked)
{
    CTestDocument doc;
    doc.ownsOperations = true;
    auto* head = new CModelStl(new CProfils_PSheet(nullptr, CString("**3**")), 2);
    head->SetFacets(Mesh());
    doc.Add(head);
    CDlgSTL* page = head->GetStlPage();
    ASSERT_NE(page, nullptr);
    // The angle from 0 to 90 about the point (10, 0, 0): every vertex turns about it.
    page->x.SetValue(10);
    page->a.SetValue(90);
    EXPECT_TRUE(head->ApplyReferences(0, 10, 0, 0, 0));
    const CVector moved = head->GetFacets()->GetVertex(1).m_Position;  // was (10, 0, 1)
    EXPECT_NEAR(moved.Dist(CVector(10, 0, 1)), 0, 1e-9);
    EXPECT_NEAR(head->GetFacets()->GetVertex(0).m_Position.Dist(CVector(10, -10, 1)), 0, 1e-9);
    EXPECT_NEAR(head->GetFacets()->GetVertex(2).m_Position.Dist(CVector(0, 0, 1)), 0, 1e-9);
    // The box of the vertices.
    CVector lo, hi;
    head->ComputeBox(&lo, &hi);
    EXPECT_NEAR(lo.Dist(CVector(0, -10, 1)), 0, 1e-9);
    EXPECT_NEAR(hi.Dist(CVector(10, 0, 2)), 0, 1e-9);
    // A move by a matrix moves the facets.
    CMatrix44 shift;
    shift.SetTranslation(0, 0, 5);
    head->MoveBy(shift);
    EXPECT_NEAR(head->GetFacets()->GetVertex(4).m_Position.z, 7, 1e-9);

    // Picks: the vertex under the cursor (a top view, one unit a pixel).
    const int at[2] = {0, 0};
    CElPickList* picks = head->BuildPathList(at, CMatrix44(), 3);
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(picks->GetCount(), 1);
    EXPECT_NEAR(picks->GetHead()->GetPickPoint().GetPosition().Dist(CVector(0, 0, 6)), 0, 1e-9);
    EXPECT_EQ(picks->GetHead()->GetOwner(), head);
    for (POSITION pos = picks->GetHeadPosition(); pos;)
        delete picks->GetNext(pos);
    delete picks;
    const int away[2] = {50, 50};
    EXPECT_EQ(head->BuildPathList(away, CMatrix44(), 3), nullptr);
    page->display = 0;
    EXPECT_EQ(head->BuildPathList(at, CMatrix44(), 3), nullptr);
    page->display = 1;

    // A pattern step stores the new point in the page, the angle stays.
    CTransformation t;
    t.Kind = CTransformation::KIND_TRANSLATION;
    t.FirstX.SetValue(5);
    head->ApplyPatternStep(&t, 2, 0);
    EXPECT_DOUBLE_EQ(page->x.GetValue(), 20);
    EXPECT_DOUBLE_EQ(page->a.GetValue(), 90);

    // The list text shows the title of the model's file.
    page->name = "/data/models/bracket part.stl";
    EXPECT_STREQ(head->GetListText().GetString(), "Facettes bracket part");
    head->state = USI_STATE_DISABLED;
    EXPECT_STREQ(head->GetListText().GetString(), "XX Facettes bracket part");
    head->state = USI_STATE_NORMAL;
}

TEST(ModelStl, CopiesOwnTheirFacets)
{
    CTestDocument doc;
    doc.ownsOperations = true;
    auto* head = new CModelStl(new CProfils_PSheet(nullptr, CString("**3**")), 2);
    head->SetFacets(Mesh());
    doc.Add(head);
    for (int i = 1; i <= 2; ++i) {
        auto* def = new CDefUsi;
        def->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0));
        def->CreateStrategies(CStrategies::MODE_MILLING);
        head->GetDefUsiList()->AddTail(def);
        COneUsinage* m = head->NewMachining(def, i);
        EXPECT_EQ(m->GetFacets(), head->GetFacets());
        doc.Add(m);
    }
    auto* copy = dynamic_cast<CModelStl*>(head->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), KIND_FACET_MODEL);
    EXPECT_NE(copy->group, head->group);
    ASSERT_NE(copy->GetFacets(), head->GetFacets());
    EXPECT_EQ(copy->GetFacets()->GetFacetCount(), 3);
    std::vector<int> orders;
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc.usinages.GetNext(pos);
        if (op->group == copy->group && op != copy) {
            orders.push_back(op->orderNumber);
            EXPECT_EQ(op->GetFacets(), copy->GetFacets());
        }
    }
    EXPECT_EQ(orders, (std::vector<int>{1, 2}));
    // Deleting a machining leaves the head's facets whole (ASan).
    COneUsinage* last = doc.usinages.GetTail();
    doc.RemoveUsinage(last);
    delete last;
    EXPECT_EQ(copy->GetFacets()->GetFacetCount(), 3);
}
