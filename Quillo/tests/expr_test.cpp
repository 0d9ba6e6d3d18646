// Expression trees against independent evaluators: dual numbers (forward-mode derivatives)
// and sympy on the same trees, closed forms and the folding rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quillo/expr.h"
#include "Quillo/tempheap.h"

namespace {

// Installs its own model as the global SK, through which expressions look up their parameters.
// Trees live on the temporary heap, so an Expr pointer must not be used after TempHeapReset or
// after this object is gone.
struct ExprTestSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    ExprTestSketch()
    {
        *model = SketchModel{};
        SK = model.get();
    }
    ~ExprTestSketch()
    {
        SK = nullptr;
        TempHeapReset();
    }
    hParam Add(hParam id, double v, int known = 0)
    {
        SketchParam& p = model->params[model->paramCount++];
        // The random tests reuse slots by setting paramCount back to 0, which leaves the old
        // contents behind. Clearing the slot drops a known flag or mention count from the tree
        // before.
        p = SketchParam{};
        p.id = id;
        p.value = v;
        p.known = known;
        return id;
    }
};

// A value with its derivative along one parameter.
struct Dual {
    double value, d;
};
Dual operator+(Dual a, Dual b) { return {a.value + b.value, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.value - b.value, a.d - b.d}; }
// The product rule carries the derivative along: for x * x at x = 3 the value is 9 and the
// derivative 3 * 1 + 1 * 3 = 6.
Dual operator*(Dual a, Dual b) { return {a.value * b.value, a.value * b.d + a.d * b.value}; }
Dual operator/(Dual a, Dual b) { return {a.value / b.value, (a.d * b.value - a.value * b.d) / (b.value * b.value)}; }

// The test's own tree: built at random, evaluated with duals, turned into an Expr.
struct RefNode {
    // The operation codes are those of Expr, so a node can be handed to the builders as it is.
    // Children and parameters are indexes into the tree's vectors, with -1 for none; param is
    // therefore not an hParam.
    uint32_t op;
    int a = -1, b = -1;
    int param = -1;
    double c = 0;
};

struct RefTree {
    // Children are named by index because this vector moves its elements when it grows, which
    // would break pointers taken during the build.
    std::vector<RefNode> nodes;
    std::vector<hParam> ids;
    std::vector<double> values;

    // Gives the value of node n and its derivative along the parameter with index wrt in one pass.
    // With wrt = -1 no parameter matches, so the derivative stays 0 and just the value counts.
    Dual Eval(int n, int wrt) const
    {
        const RefNode& k = nodes[n];
        switch (k.op) {
        case Expr::PARAM: return {values[k.param], k.param == wrt ? 1.0 : 0.0};
        case Expr::CONSTANT: return {k.c, 0.0};
        case Expr::PLUS: return Eval(k.a, wrt) + Eval(k.b, wrt);
        case Expr::MINUS: return Eval(k.a, wrt) - Eval(k.b, wrt);
        case Expr::TIMES: return Eval(k.a, wrt) * Eval(k.b, wrt);
        case Expr::DIV: return Eval(k.a, wrt) / Eval(k.b, wrt);
        case Expr::NEGATE: { Dual x = Eval(k.a, wrt); return {-x.value, -x.d}; }
        case Expr::SQRT: { Dual x = Eval(k.a, wrt); double s = std::sqrt(x.value); return {s, x.d / (2 * s)}; }
        // Going through the dual product yields 2 * x * x' without a rule of its own.
        case Expr::SQUARE: { Dual x = Eval(k.a, wrt); return x * x; }
        case Expr::SIN: { Dual x = Eval(k.a, wrt); return {std::sin(x.value), std::cos(x.value) * x.d}; }
        case Expr::COS: { Dual x = Eval(k.a, wrt); return {std::cos(x.value), -std::sin(x.value) * x.d}; }
        }
        ADD_FAILURE() << "bad op";
        return {0, 0};
    }

    // Makes a new Expr for each visit to a node, children first, so two calls on the same tree
    // share nothing and one result can be changed without affecting the other.
    Expr* Build(int n) const
    {
        const RefNode& k = nodes[n];
        switch (k.op) {
        case Expr::PARAM: return ExprParam(ids[k.param]);
        case Expr::CONSTANT: return ExprConstant(k.c);
        case Expr::NEGATE: case Expr::SQRT: case Expr::SQUARE: case Expr::SIN: case Expr::COS:
            return ExprUnary(k.op, Build(k.a));
        default: return ExprBinary(k.op, Build(k.a), Build(k.b));
        }
    }

    // The returned index is what a parent stores, so children have to be added before their
    // parent; the root is the last node.
    int Add(RefNode k)
    {
        nodes.push_back(k);
        return static_cast<int>(nodes.size()) - 1;
    }

    // A random tree whose SQRT and DIV operands stay away from their poles: a SQRT takes
    // SQUARE(x) + c and a DIV's divisor is SQUARE(x) + c, with c in [0.5, 2].
    int Random(std::mt19937& rng, int depth)
    {
        std::uniform_int_distribution<int> pick(0, 10);
        std::uniform_real_distribution<double> cval(-3.0, 3.0), pos(0.5, 2.0);
        // At depth 0 just the two leaf kinds remain, which ends the recursion. Above that a leaf
        // can still be drawn, so depth is an upper bound and branches differ in length.
        int k = depth <= 0 ? pick(rng) % 2 : pick(rng);
        auto guarded = [&](int x) {
            // The square is at least 0 and the constant at least 0.5, so the result can stand
            // under a root or a division line. These extra nodes come on top of the depth asked
            // for.
            int sq = Add({Expr::SQUARE, x});
            int c = Add({Expr::CONSTANT, -1, -1, -1, pos(rng)});
            return Add({Expr::PLUS, sq, c});
        };
        switch (k) {
        // Takes the remainder by the number of ids, so ids must be filled before a tree is drawn.
        case 0: return Add({Expr::PARAM, -1, -1, static_cast<int>(rng() % ids.size())});
        case 1: return Add({Expr::CONSTANT, -1, -1, -1, cval(rng)});
        // Braces evaluate their elements from left to right, unlike function arguments. The random
        // numbers are thus used in a fixed order, and a seed gives the same tree with any
        // compiler.
        case 2: return Add({Expr::PLUS, Random(rng, depth - 1), Random(rng, depth - 1)});
        case 3: return Add({Expr::MINUS, Random(rng, depth - 1), Random(rng, depth - 1)});
        case 4: return Add({Expr::TIMES, Random(rng, depth - 1), Random(rng, depth - 1)});
        case 5: { int a = Random(rng, depth - 1); return Add({Expr::DIV, a, guarded(Random(rng, depth - 1))}); }
        case 6: return Add({Expr::NEGATE, Random(rng, depth - 1)});
        case 7: return Add({Expr::SQRT, guarded(Random(rng, depth - 1))});
        case 8: return Add({Expr::SQUARE, Random(rng, depth - 1)});
        case 9: return Add({Expr::SIN, Random(rng, depth - 1)});
        default: return Add({Expr::COS, Random(rng, depth - 1)});
        }
    }

    // The tree in sympy's notation, parameters named p0 to p3.
    std::string Text(int n) const
    {
        const RefNode& k = nodes[n];
        char c[40];
        switch (k.op) {
        case Expr::PARAM: return "p" + std::to_string(k.param);
        // Seventeen digits are enough to identify a double, so sympy works on the same constant.
        // The brackets keep a negative one together as an operand.
        case Expr::CONSTANT: std::snprintf(c, sizeof c, "(%.17g)", k.c); return c;
        case Expr::PLUS: return "(" + Text(k.a) + " + " + Text(k.b) + ")";
        case Expr::MINUS: return "(" + Text(k.a) + " - " + Text(k.b) + ")";
        case Expr::TIMES: return "(" + Text(k.a) + " * " + Text(k.b) + ")";
        case Expr::DIV: return "(" + Text(k.a) + " / " + Text(k.b) + ")";
        case Expr::NEGATE: return "(-" + Text(k.a) + ")";
        case Expr::SQRT: return "sqrt(" + Text(k.a) + ")";
        // The brackets belong here because ** binds more tightly than a leading minus in Python:
        // -3**2 is -9, while (-3)**2 is 9.
        case Expr::SQUARE: return "(" + Text(k.a) + ")**2";
        case Expr::SIN: return "sin(" + Text(k.a) + ")";
        default: return "cos(" + Text(k.a) + ")";
        }
    }

    // Counts occurrences, not distinct parameters: p0 * p0 gives 2 for p0. Unary nodes have b =
    // -1, which must not be used as an index.
    int CountParam(int n, int p) const
    {
        const RefNode& k = nodes[n];
        if (k.op == Expr::PARAM)
            return k.param == p ? 1 : 0;
        if (k.op == Expr::CONSTANT)
            return 0;
        return CountParam(k.a, p) + (k.b >= 0 ? CountParam(k.b, p) : 0);
    }
};

bool CloseRel(double got, double want, double rel)
{
    // The bound is relative for large values and absolute below 1: with rel = 1e-9, a wanted 1000
    // allows 1e-6 and a wanted 0.01 still allows 1e-9. A NaN on either side makes the comparison
    // false, so it counts as a mismatch.
    return std::fabs(got - want) <= rel * std::max(1.0, std::fabs(want));
}

TEST(ExprTrees, RandomTreesMatchDualNumbersAndFolding)
{
    ExprTestSketch sk;
    // The seed fixes the trees, and the match below depends on them. Folding turns a product with
    // a constant factor within 0.001 of zero into 0, so a tree in which such a factor carries
    // weight would miss the 1e-9 bound.
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> val(-2.0, 2.0);
    for (int t = 0; t < 400; ++t) {
        sk.model->paramCount = 0;
        RefTree ref;
        for (int i = 0; i < 4; ++i) {
            // The tree number sits above the low byte and the parameter number in it, so ids do
            // not repeat between trees: tree 399 (0x18F) has 0x10018F00 to 0x10018F03.
            ref.ids.push_back(0x10000000u | (static_cast<hParam>(t) << 8) | static_cast<hParam>(i));
            ref.values.push_back(val(rng));
            sk.Add(ref.ids[i], ref.values[i]);
        }
        int root = ref.Random(rng, 1 + t % 6);
        Expr* e = ref.Build(root);
        Dual want0 = ref.Eval(root, -1);
        // The remaining checks build on this value, so the test stops here if it is wrong.
        ASSERT_TRUE(CloseRel(ExprEval(e), want0.value, 1e-9)) << "tree " << t;
        for (int p = 0; p < 4; ++p) {
            Dual want = ref.Eval(root, p);
            Expr* d = ExprDerivative(e, ref.ids[p]);
            EXPECT_TRUE(CloseRel(ExprEval(d), want.d, 1e-9)) << "tree " << t << " param " << p;
            // No parameter is marked as known yet, so this fold may combine constants but has to
            // leave the dependence on all four parameters in place.
            EXPECT_TRUE(CloseRel(ExprEval(ExprFoldKnown(d)), want.d, 1e-9)) << "tree " << t;
            EXPECT_EQ(ExprIndependentOf(e, ref.ids[p]), ref.CountParam(root, p) == 0) << "tree " << t;
        }
        // Mention counts: once per node, undone by the opposite delta.
        ExprCountMentions(e, +1);
        // The slot number equals the parameter's index in the tree because the four were added in
        // that order to an empty list.
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(sk.model->params[p].mentions, ref.CountParam(root, p)) << "tree " << t;
        ExprCountMentions(e, -1);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(sk.model->params[p].mentions, 0);
        // Parameters 0 and 1 solved: the fold keeps the value and forgets them.
        sk.model->params[0].known = 1;
        // The flags are set after the derivative checks on purpose: known parameters are replaced
        // by their values in a fold, and the folds above need them as variables.
        sk.model->params[1].known = 1;
        Expr* f = ExprFoldKnown(e);
        EXPECT_TRUE(CloseRel(ExprEval(f), want0.value, 1e-9)) << "tree " << t;
        EXPECT_TRUE(ExprIndependentOf(f, ref.ids[0]));
        EXPECT_TRUE(ExprIndependentOf(f, ref.ids[1]));
        // The fold holds no trace of parameter 0, so its derivative is exactly 0 and no tolerance
        // is needed.
        EXPECT_EQ(ExprEval(ExprFoldKnown(ExprDerivative(f, ref.ids[0]))), 0.0);
        // Renaming parameter 2 to 3 in place: the tree now reads 3's value there; the
        // fold made before shares no node and keeps reading 2.
        ExprSubstituteParam(e, ref.ids[3], ref.ids[2]);
        // The call above takes the new id first and the id to be replaced second.
        EXPECT_TRUE(ExprIndependentOf(e, ref.ids[2]));
        RefTree renamed = ref;
        // Giving parameter 2 the value of parameter 3 in a copy has the same effect on the value
        // as the renaming, without touching the reference tree's nodes.
        renamed.values[2] = renamed.values[3];
        EXPECT_TRUE(CloseRel(ExprEval(e), renamed.Eval(root, -1).value, 1e-9)) << "tree " << t;
        // If the fold had kept a node of e, the renaming would have reached it and this value
        // would have changed.
        EXPECT_TRUE(CloseRel(ExprEval(f), want0.value, 1e-9)) << "tree " << t;
        // Releases the trees of this round. e and f are dead from here on; the reference tree
        // lives in ordinary vectors and is not affected.
        TempHeapReset();
    }
}

// The same kind of random trees, every operation, evaluated and differentiated by sympy
// (python3-sympy, 30 digits) from their text.
TEST(ExprTrees, RandomTreesMatchSympy)
{
    if (std::system("/usr/bin/python3 -c 'import sympy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-sympy missing";
    ExprTestSketch sk;
    std::mt19937 rng(7071);
    std::uniform_real_distribution<double> val(-2.0, 2.0);
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/quillo_sympy_in.txt", out = dir + "/quillo_sympy_out.txt",
                      py = dir + "/quillo_sympy.py";
    struct Case {
        RefTree ref;
        int root;
    };
    // One Python run handles all the trees, so each is kept with its root until the results are
    // read back in the same order.
    std::vector<Case> cases;
    std::ofstream f(in);
    for (int t = 0; t < 300; ++t) {
        Case c;
        for (int i = 0; i < 4; ++i) {
            c.ref.ids.push_back(0x10000000u | (static_cast<hParam>(t) << 8) | static_cast<hParam>(i));
            c.ref.values.push_back(val(rng));
        }
        c.root = c.ref.Random(rng, 1 + t % 5);
        char v[160];
        // The bar separates the values from the formula and occurs in neither. A double needs at
        // most 24 characters in this format, so four of them with their separators fit in the
        // buffer.
        std::snprintf(v, sizeof v, "%.17g %.17g %.17g %.17g|", c.ref.values[0], c.ref.values[1], c.ref.values[2],
                      c.ref.values[3]);
        f << v << c.ref.Text(c.root) << "\n";
        cases.push_back(std::move(c));
    }
    // The script opens this file by name, so the buffered text must be on disk before it starts.
    f.close();
    // Writes one line per input line: the value and then the derivatives along p0 to p3, which is
    // the order in which want is read. The parameters are inserted after differentiating, at 30
    // digits, so rounding to double comes last.
    std::ofstream(py) << "import sys\n"
                         "from sympy import symbols, sympify, diff, sqrt, sin, cos\n"
                         "p = symbols('p0 p1 p2 p3')\n"
                         "names = {'p0': p[0], 'p1': p[1], 'p2': p[2], 'p3': p[3], 'sqrt': sqrt, 'sin': sin, 'cos': cos}\n"
                         "out = open(sys.argv[2], 'w')\n"
                         "for line in open(sys.argv[1]):\n"
                         "    vals, text = line.rstrip('\\n').split('|')\n"
                         "    at = dict(zip(p, [sympify(x) for x in vals.split()]))\n"
                         "    e = sympify(text, locals=names)\n"
                         "    row = [e] + [diff(e, q) for q in p]\n"
                         "    out.write(' '.join(repr(float(r.evalf(30, subs=at))) for r in row) + '\\n')\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + in + "' '" + out + "'").c_str()), 0);
    std::ifstream got(out);
    for (size_t t = 0; t < cases.size(); ++t) {
        std::string line;
        // Stops the test if the output has fewer lines than there are trees; comparing with
        // leftover numbers would mean nothing.
        ASSERT_TRUE(std::getline(got, line)) << t;
        std::istringstream row(line);
        double want[5];
        for (double& w : want)
            row >> w;
        // Empties the list so that the ids of this tree take slots 0 to 3 again.
        sk.model->paramCount = 0;
        for (int i = 0; i < 4; ++i)
            sk.Add(cases[t].ref.ids[i], cases[t].ref.values[i]);
        Expr* e = cases[t].ref.Build(cases[t].root);
        EXPECT_TRUE(CloseRel(ExprEval(e), want[0], 1e-9)) << "tree " << t << ": " << ExprEval(e) << " " << want[0];
        for (int p = 0; p < 4; ++p) {
            const double d = ExprEval(ExprDerivative(e, cases[t].ref.ids[p]));
            EXPECT_TRUE(CloseRel(d, want[1 + p], 1e-9)) << "tree " << t << " p" << p << ": " << d << " " << want[1 + p];
        }
        TempHeapReset();
    }
}

TEST(ExprTrees, DerivativeOfSquareByProductAndItsFold)
{
    ExprTestSketch sk;
    hParam p = sk.Add(0x10010000u, 3.5);
    Expr* e = ExprTimes(ExprParam(p), ExprParam(p));
    Expr* d = ExprDerivative(e, p);
    // The derivative of p * p is 2p, which is 7 at p = 3.5.
    EXPECT_DOUBLE_EQ(ExprEval(d), 7.0);
    Expr* f = ExprFoldKnown(d);
    // PLUS(TIMES(p, 1.0), TIMES(p, 1.0)): no identity is applied.
    ASSERT_EQ(f->op, Expr::PLUS);
    for (Expr* side : {f->a, f->b}) {
        ASSERT_EQ(side->op, Expr::TIMES);
        EXPECT_EQ(side->a->op, Expr::PARAM);
        EXPECT_EQ(side->a->param, p);
        ASSERT_EQ(side->b->op, Expr::CONSTANT);
        EXPECT_EQ(side->b->v, 1.0);
    }
    // The two sides look alike but are separate nodes, so a change made in place on one does not
    // show up in the other.
    EXPECT_NE(f->a, f->b);
}

TEST(ExprTrees, FoldRules)
{
    ExprTestSketch sk;
    hParam x = sk.Add(0x10010000u, 5.0);
    // A product with a factor within 0.001 of zero is zero, either side.
    Expr* small = ExprFoldKnown(ExprTimes(ExprParam(x), ExprConstant(0.0005)));
    // x is not known, yet the product still becomes a constant. With x = 5 the real product is
    // 0.0025, so folding can change a value by a small amount.
    EXPECT_EQ(small->op, Expr::CONSTANT);
    EXPECT_EQ(small->v, 0.0);
    Expr* smallLeft = ExprFoldKnown(ExprTimes(ExprConstant(-0.0009), ExprParam(x)));
    EXPECT_EQ(smallLeft->op, Expr::CONSTANT);
    Expr* kept = ExprFoldKnown(ExprTimes(ExprParam(x), ExprConstant(0.002)));
    EXPECT_EQ(kept->op, Expr::TIMES);
    // The factor 0.002 is outside the limit of 0.001, so the product stays and gives 5 * 0.002 =
    // 0.01.
    EXPECT_DOUBLE_EQ(ExprEval(kept), 0.01);
    // x + 0 is no product and stays.
    EXPECT_EQ(ExprFoldKnown(ExprPlus(ExprParam(x), ExprConstant(0.0)))->op, Expr::PLUS);
    // Division by exactly zero, evaluated and folded.
    Expr* div = ExprDiv(ExprConstant(1.0), ExprConstant(0.0));
    // The quotient is a large finite number in place of infinity, and evaluation and folding have
    // to agree on it.
    EXPECT_EQ(ExprEval(div), 1e40);
    Expr* fdiv = ExprFoldKnown(div);
    EXPECT_EQ(fdiv->op, Expr::CONSTANT);
    EXPECT_EQ(fdiv->v, 1e40);
    // A NaN divisor is not equal to zero, so it does not get the replacement value and the NaN
    // comes through.
    EXPECT_TRUE(std::isnan(SafeDivide(1.0, std::nan(""))));
    // A tree without parameters folds to one constant and is independent of everything.
    Expr* closed = ExprSqrt(ExprPlus(ExprSquare(ExprConstant(3)), ExprSquare(ExprCos(ExprConstant(0)))));
    EXPECT_TRUE(ExprIndependentOf(closed, x));
    Expr* fc = ExprFoldKnown(closed);
    EXPECT_EQ(fc->op, Expr::CONSTANT);
    // The square root of 3 * 3 + cos(0) * cos(0) = 9 + 1.
    EXPECT_DOUBLE_EQ(fc->v, std::sqrt(10.0));
}

TEST(ExprTrees, ParamDifferenceOnlyAtTheRoot)
{
    ExprTestSketch sk;
    hParam p = sk.Add(0x10010000u, 1), q = sk.Add(0x20010000u, 2);
    // No parameter here has the id 7, so the value shows at the end whether a refused tree left
    // the outputs alone.
    hParam a = 7, b = 7;
    EXPECT_TRUE(ExprIsParamDifference(ExprMinus(ExprParam(p), ExprParam(q)), &a, &b));
    EXPECT_EQ(a, p);
    EXPECT_EQ(b, q);
    a = b = 7;
    EXPECT_FALSE(ExprIsParamDifference(ExprPlus(ExprParam(p), ExprParam(q)), &a, &b));
    EXPECT_FALSE(ExprIsParamDifference(ExprMinus(ExprParam(p), ExprConstant(1)), &a, &b));
    // The value is q - p, itself a difference of parameters, but the root is a NEGATE and just the
    // root is looked at.
    EXPECT_FALSE(ExprIsParamDifference(ExprNegate(ExprMinus(ExprParam(p), ExprParam(q))), &a, &b));
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 7u);
}

TEST(ExprTreesDeathTest, UnknownOperationEndsTheProcess)
{
    // This style runs the test program again for the child process instead of continuing in a
    // plain fork, so the child starts from a clean state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The operation is overwritten with a code that evaluation does not handle. The process must
    // end with status 255 and a message that names the source file and line.
    EXPECT_EXIT(
        {
            ExprTestSketch sk;
            Expr* e = ExprParam(1);
            e->op = 5;
            ExprEval(e);
        },
        ::testing::ExitedWithCode(255), "dans le fichier .\\\\expr ligne [0-9]+");
    // The sketch has no parameters, so looking up this id fails. That also ends the process, and
    // the message shows the id in hexadecimal.
    EXPECT_EXIT(
        {
            ExprTestSketch sk;
            ExprEval(ExprParam(0x10020000u));
        },
        ::testing::ExitedWithCode(255), "param=10020000");
}

}  // namespace
