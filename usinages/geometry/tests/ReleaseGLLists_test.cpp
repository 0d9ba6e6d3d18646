// Release of the view's display lists before rendering into another context.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "geometry/LayerColors.h"
#include "geometry/ElemDraw.h"
#include "geometry/GLText.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"

namespace {

class ListedOperation : public CTestOperation {
public:
    explicit ListedOperation(int kind) : CTestOperation(0, kind) {}
};

class ReleaseLists : public ::testing::Test {
protected:
    // The context must be current before the first glGenLists call, and a fatal failure here keeps
    // the test body from running.
    void SetUp() override
    {
        if (!gl.Create(16, 16) || !gl.MakeCurrent())
            GTEST_FAIL() << "no OSMesa context";
        // Kind 7 comes first and two of kind 5 follow, so that the layer test can tell an
        // operation passed over from one where the walk has already ended.
        for (int kind : {7, 5, 5}) {
            auto* op = new ListedOperation(kind);
            op->glList = glGenLists(1);
            glNewList(op->glList, GL_COMPILE);
            glEndList();
            doc.m_Usinages.AddTail(op);
        }
        SetCurrentUsinagesDoc(&doc);
        SetDisplayMode(DISPLAY_OPENGL);
    }
    void TearDown() override
    {
        // The document pointer, display mode and layer switches are global and would otherwise
        // reach the next test, the pointer after its document is destroyed.
        SetCurrentUsinagesDoc(nullptr);
        SetDisplayMode(DISPLAY_GDI);
        SetGeometryLayerShown(1);
        SetProfilesLayerShown(1);
    }
    // The list numbers still held, in list order.
    std::vector<unsigned> Held()
    {
        std::vector<unsigned> held;
        // GetNext returns the current entry and moves the position on, which becomes null after
        // the last one.
        for (POSITION pos = doc.m_Usinages.GetHeadPosition(); pos;)
            held.push_back(doc.m_Usinages.GetNext(pos)->glList);
        return held;
    }

    // Members are destroyed in reverse order, so the document goes while the context still exists.
    COffscreenGL gl;
    CDocDrawState doc;
};

} // namespace

TEST_F(ReleaseLists, EveryListAndTheFontGo)
{
    InitGLFont("Arial");
    ASSERT_TRUE(IsGLFontBuilt());
    // The numbers are saved first because releasing sets each held one to 0.
    const std::vector<unsigned> before = Held();
    ReleaseViewGLLists();
    EXPECT_EQ(Held(), std::vector<unsigned>({0, 0, 0}));
    for (unsigned list : before)
        EXPECT_FALSE(glIsList(list));
    EXPECT_FALSE(IsGLFontBuilt());
}

TEST_F(ReleaseLists, LayersDecideWhichOperationsAreWalked)
{
    const std::vector<unsigned> before = Held();
    SetGeometryLayerShown(0);
    SetProfilesLayerShown(0);
    ReleaseViewGLLists();
    // The pool is passed over; the walk stops after the first operation with a list.
    EXPECT_EQ(Held(), std::vector<unsigned>({before[0], 0, before[2]}));
    EXPECT_TRUE(glIsList(before[0]));
}

TEST_F(ReleaseLists, NothingOutsideTheOpenGLMode)
{
    const std::vector<unsigned> before = Held();
    // The lists exist, but in this mode the release leaves them alone.
    SetDisplayMode(DISPLAY_GDI);
    ReleaseViewGLLists();
    EXPECT_EQ(Held(), before);
}
