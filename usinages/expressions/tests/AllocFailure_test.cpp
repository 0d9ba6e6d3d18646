// Out-of-memory inside an evaluation must be reported as a failure, never as
// a successful 0 and never as an exception escaping to the caller.
//
// This file replaces the global operator new of the whole test executable;
// it fails allocations only while a test arms it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "expressions/FormulaCalc.h"
#include "expressions/FormulaValue.h"

namespace {

// -1: never fail; n >= 0: let n more allocations through, then fail all.
long g_allocationsLeft = -1;

struct AllocationFailure {
    explicit AllocationFailure(long after) { g_allocationsLeft = after; }
    ~AllocationFailure() { g_allocationsLeft = -1; }
};

} // namespace

// The replacement allocates with malloc and frees with free; GCC cannot see that the pair
// matches once it inlines the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    if (g_allocationsLeft == 0)
        throw std::bad_alloc();
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(FormulaAllocFailure, EvaluateFormulaReportsEveryFailure)
{
    const char* typed = "=1/3+SIN(0)*COS(0)+0*ABS(-123456)";
    int failures = 0;
    bool succeeded = false;
    for (long after = 0; after < 200 && !succeeded; ++after) {
        CFormulaValue f;
        f.text = typed;
        f.value = 42;
        WORD pos = 0;
        CString err;
        double v = -1;
        bool threw = false;
        {
            AllocationFailure arm(after);
            try {
                v = Evaluate_Formula(f, &pos, &err);
            } catch (...) {
                threw = true;
            }
        }
        SCOPED_TRACE(after);
        ASSERT_FALSE(threw);
        if (pos == 0) {
            succeeded = true;
            EXPECT_NEAR(v, 1.0 / 3, 1e-12);
            EXPECT_EQ(f.text.str(), "0.333333");
        } else {
            ++failures;
            EXPECT_EQ(v, 0.0);
            EXPECT_EQ(f.value, 0.0);
            EXPECT_EQ(f.text.str(), typed);   // a failed evaluation leaves the text
        }
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 0);
}

TEST(FormulaAllocFailure, CalculationReportsEveryFailure)
{
    // The long number makes the calculator allocate for its text.
    const CString formula("1.0000000000000000000001*2+155");
    int failures = 0;
    bool succeeded = false;
    for (long after = 0; after < 200 && !succeeded; ++after) {
        WORD pos = 0;
        CString err;
        double v = -1;
        bool threw = false;
        {
            CString copy(formula);   // allocated before arming
            AllocationFailure arm(after);
            try {
                v = TheFormulaCalc().Calculation(std::move(copy), pos, err, 0.0);
            } catch (...) {
                threw = true;
            }
        }
        SCOPED_TRACE(after);
        ASSERT_FALSE(threw);
        if (pos == 0) {
            succeeded = true;
            EXPECT_EQ(v, 157.0);
        } else {
            ++failures;
            EXPECT_EQ(v, 0.0);
            if (!err.IsEmpty()) {
                EXPECT_EQ(err.str().rfind("Error in Calculation() weil ", 0), 0u);
            }
        }
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 0);
}

} // namespace
