// Global matrices of operations in frames, machine coordinates and output units.
#include <cmath>

#include "PpDocTestUtil.h"

namespace {

using PpFramesTest = PpDocTest;

CVector Through(const CMatrix44& m, CVector p)
{
    p.Transform(m);
    return p;
}

void ExpectNearPpFrames(const CVector& got, const CVector& expected, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, expected.x, tol);
    EXPECT_NEAR(got.y, expected.y, tol);
    EXPECT_NEAR(got.z, expected.z, tol);
}

TEST_F(PpFramesTest, BuildUsiGlobMatModes)
{
    PpTestOperation* op = AddOp();
    const auto frame = MakeFrame(Placement(100, 50, 0, 90), "54");
    const CVector p(10, 0, 0);
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(0, op, frame.get()), p), CVector(100, 60, 0));
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(1, op, frame.get()), p), CVector(10, 0, 0));
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(3, op, frame.get()), p), CVector(110, 50, 0));
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(7, op, frame.get()), p), CVector(10, 0, 0));
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(-1, op, frame.get()), p), CVector(10, 0, 0));

    // Mode 2: the machine's rotary-axes matrix for the frame's chosen solution. A table axis
    // about X through (0, 0, 0): the point of mode 0 turned about X.
    doc.m_Axes.axe[0] = 1;
    doc.m_Axes.dx[0] = 1;
    doc.m_Axes.limit_moins[0] = -360;
    doc.m_Axes.limit_plus[0] = 360;
    CDialogReferentiel& def = frame->GetDefinition();
    def.m_RotAngles[0] = GEOM_PI / 2;   // axis 1, solution 0
    def.m_RotAngles[1] = -GEOM_PI / 6;  // axis 1, solution 1
    for (int solution : {0, 1}) {
        def.m_SelSolution = solution;
        const double a = def.m_RotAngles[solution];
        const CVector q(100, 60, 0);  // mode 0's point
        ExpectNearPpFrames(Through(Build_Usi_GlobMat(2, op, frame.get()), p),
                   CVector(q.x, q.y * std::cos(a) - q.z * std::sin(a), q.y * std::sin(a) + q.z * std::cos(a)));
    }

    // A placement comes first: it is applied before the frame.
    op->placement = Placement(1, 2, 3);
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(1, op, frame.get()), p), CVector(11, 2, 3));
    ExpectNearPpFrames(Through(Build_Usi_GlobMat(0, op, frame.get()), p), CVector(100 - 2, 50 + 11, 3));

    // Without origin number, or without frame, every mode gives mode 0's product.
    const auto plain = MakeFrame(Placement(100, 50, 0, 90), "");
    for (int r : {0, 1, 2, 3, 5}) {
        ExpectNearPpFrames(Through(Build_Usi_GlobMat(static_cast<signed char>(r), op, plain.get()), p), CVector(98, 61, 3));
        ExpectNearPpFrames(Through(Build_Usi_GlobMat(static_cast<signed char>(r), op, nullptr), p), CVector(11, 2, 3));
    }
}

// The global matrix and the current frame at each operation's segment call.
struct Seen {
    CMatrix44 mat;
    void* frame;
};

class PpFrameRunTest : public PpDocTest {
protected:
    PpTestOperation* OpIn(CReferentiel* frame)
    {
        PpTestOperation* op = AddOp();
        op->attributes.SetReferential(frame);
        Segment(op, CVector(0, 0, 0), CVector(10, 0, 0));
        return op;
    }
    std::vector<Seen> seen;
};

TEST_F(PpFrameRunTest, AFrameIsOfferedOnceAndItsOperationsComeOutAlike)
{
    const auto frame = MakeFrame(Placement(100, 50, 0, 90), "54");
    const auto next = MakeFrame(Placement(0, 0, 20), "55", "Next");
    struct Row {
        int answer;
        const char* originNumber;
        bool adopted;
    };
    const Row rows[] = {{1, "54", true}, {3, "54", true}, {0, "54", false}, {1, "", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.answer) + " origin number '" + r.originNumber + "'");
        RecPp_Log()->Clear();
        RecPp_Log()->hook = [this](const char* name) {
            if (std::string(name) == "Pp_Segment")
                seen.push_back({Pp.GlobMat, Pp.GlobCurRef});
        };
        seen.clear();
        ClearOps();
        frame->GetDefinition().m_OrigNumber = r.originNumber;
        Answer("Pp_Change_Origin", r.answer);
        OpIn(nullptr);  // the default frame
        OpIn(frame.get());
        OpIn(frame.get());
        OpIn(next.get());
        Run();
        ASSERT_EQ(seen.size(), 4u);
        // Offered at the default frame, at the frame, at the next one: once each.
        EXPECT_EQ(CallsOf("Pp_Change_Origin").size(), 3u);
        const CVector p(10, 0, 0);
        if (r.adopted) {
            EXPECT_EQ(seen[1].frame, frame.get());
            ExpectNearPpFrames(Through(seen[1].mat, p), Through(Build_Usi_GlobMat(r.answer, doc.m_Usinages.GetHead(), frame.get()), p));
        } else {
            // Refused: the placement alone, and the previous operation's frame.
            EXPECT_EQ(seen[1].frame, doc.GetDefaultRef());
            ExpectNearPpFrames(Through(seen[1].mat, p), p);
        }
        // The second operation of the frame exactly as the first.
        EXPECT_EQ(seen[2].frame, seen[1].frame);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(seen[2].mat.m[i], seen[1].mat.m[i]);
        // The next frame is offered and adopted on its own terms.
        EXPECT_EQ(seen[3].frame, r.answer ? static_cast<void*>(next.get()) : static_cast<void*>(frame.get()));
    }
}

TEST_F(PpFramesTest, Local2MachineMapsTheWorkPlaneAndSubtractsTheProgramOrigin)
{
    CPp pp;
    pp.Set_Handle(static_cast<CPpDocument*>(&doc));
    const CVector p(1, 2, 3);
    CVector out;
    // No frame: the matrix only, less the program origin.
    SetProgramOrigin(CVector(10, 20, 30));
    pp.Set_GlobMat(Placement(5, 0, 0));
    pp.Local2Machine(p, &out);
    ExpectNearPpFrames(out, CVector(-4, -18, -27));

    pp.Set_GlobMat(CMatrix44());
    SetProgramOrigin(CVector(0, 0, 0));
    const auto frame = MakeFrame(Placement(100, 0, 0, 90), "");
    pp.Set_GlobCurRef(frame.get());
    struct Row {
        int type;
        CVector expected;
    };
    const Row rows[] = {{0, {1, 2, 3}},  {1, {1, 2, -3}}, {2, {3, 2, 1}},  {3, {3, 2, -1}},
                        {4, {1, 3, 2}},  {5, {1, 3, -2}}, {6, {1, 2, 3}},  {12, {1, 2, 3}}};
    for (const Row& r : rows) {
        frame->GetDefinition().m_WorkplaneType = r.type;
        pp.Local2Machine(p, &out);
        SCOPED_TRACE(r.type);
        ExpectNearPpFrames(out, r.expected);
    }

    // The program origin goes through the frame's world-to-local matrix only when the
    // frame has an origin number.
    frame->GetDefinition().m_WorkplaneType = 0;
    SetProgramOrigin(CVector(110, 5, 0));
    pp.Local2Machine(p, &out);
    ExpectNearPpFrames(out, CVector(1 - 110, 2 - 5, 3));
    frame->GetDefinition().m_OrigNumber = "54";
    pp.Local2Machine(p, &out);
    // (110, 5, 0) in the frame at (100, 0, 0) turned 90 degrees: (5, -10, 0).
    ExpectNearPpFrames(out, CVector(1 - 5, 2 + 10, 3));
}

TEST_F(PpFramesTest, OutputUnitsScaleEveryMatrixOnce)
{
    struct Row {
        int asked;  // Pp_Get_Output_Units
        int setting;
        double factor;
    };
    // 2 asks for inches, 1 for millimetres, 0 for the document's unit.
    const Row rows[] = {{2, 0, 1 / 25.4}, {0, 0, 1}, {1, 0, 1}, {2, 1, 1}, {1, 1, 25.4}, {0, 1, 1}};
    auto silent = std::make_unique<CReferentiel>();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.asked) + " with setting " + std::to_string(r.setting));
        RecPp_Log()->Clear();
        ClearOps();
        SetUnits(r.setting);
        Answer("Pp_Get_Output_Units", r.asked);
        PpTestOperation* op = AddOp();
        Segment(op, CVector(0, 0, 0), CVector(25.4, 50.8, 0));
        // A silent frame record sets a new matrix, scaled too.
        op->path->AddTail(new CTech_infos_type(TECH_FRAME_SILENT, silent.get()));
        Segment(op, CVector(25.4, 50.8, 0), CVector(50.8, 25.4, 0));
        Run();
        const std::vector<RecPpCall> segments = CallsOf("Pp_Segment");
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_NEAR(segments[0].values[0], 25.4 * r.factor, 1e-12);
        EXPECT_NEAR(segments[0].values[1], 50.8 * r.factor, 1e-12);
        EXPECT_NEAR(segments[1].values[0], 50.8 * r.factor, 1e-12);
        EXPECT_NEAR(segments[1].values[1], 25.4 * r.factor, 1e-12);
        EXPECT_NEAR(segments[1].curX, 25.4 * r.factor, 1e-12);
    }
}

} // namespace
