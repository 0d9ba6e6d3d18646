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
#include "shapes/ModelStl.h"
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
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        op.Serialize(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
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
