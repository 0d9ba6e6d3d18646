#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/crt.h"
#include "base/process.h"

namespace {

TEST(Rand, FifteenBitRangeAndRepeatableSequences)
{
    mivo_srand(12345);
    int lo = MIVO_RAND_MAX, hi = 0;
    std::vector<int> counts(8, 0);
    for (int i = 0; i < 200000; ++i) {
        const int r = mivo_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, MIVO_RAND_MAX);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        ++counts[r / 4096];
    }
    // The whole 15-bit range is used, evenly.
    EXPECT_LE(lo, 10);
    EXPECT_GE(hi, MIVO_RAND_MAX - 10);
    for (int c : counts) {
        EXPECT_GT(c, 23000);
        EXPECT_LT(c, 27000);
    }

    mivo_srand(7);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(mivo_rand());
    mivo_srand(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mivo_rand(), first[i]);
    mivo_srand(8);
    EXPECT_NE(mivo_rand(), first[0]);

    // Each thread starts as if seeded with 1 and does not disturb the others.
    mivo_srand(1);
    const int seeded1 = mivo_rand();
    mivo_srand(7);
    int inThread = -1;
    std::thread([&] { inThread = mivo_rand(); }).join();
    EXPECT_EQ(inThread, seeded1);
    EXPECT_EQ(mivo_rand(), first[0]);
}

// A locale whose decimal separator is a comma: an installed French one, or
// one compiled into a temporary folder from the system's locale sources.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "de_DE.UTF-8", "de_DE.utf8"})
            if (Usable(name))
                return;
        char tmpl[] = "/tmp/mivo-locale-XXXXXX";
        if (!mkdtemp(tmpl))
            GTEST_SKIP() << "no temporary folder";
        m_folder = tmpl;
        DWORD code = 1;
        const std::string target = m_folder + "/fr_FR.UTF-8";
        if (RunProcess({"localedef", "-i", "fr_FR", "-f", "UTF-8", target.c_str()}, &code) && code == 0) {
            setenv("LOCPATH", m_folder.c_str(), 1);
            if (Usable("fr_FR.UTF-8"))
                return;
        }
        GTEST_SKIP() << "no locale with a decimal comma can be had here";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            (void)std::system(("rm -rf '" + m_folder + "'").c_str());
        }
        unsetenv("LC_ALL");
        if (m_hadLcAll)
            setenv("LC_ALL", m_lcAll.c_str(), 1);
    }
    bool Usable(const char* name)
    {
        if (!std::setlocale(LC_ALL, name))
            return false;
        const bool comma = std::localeconv()->decimal_point[0] == ',';
        std::setlocale(LC_ALL, m_saved.c_str());
        if (comma)
            m_name = name;
        return comma;
    }
    std::string Print(double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.18g|%f", v, v);
        return buf;
    }
    std::string m_saved;
    std::string m_name;
    std::string m_folder;
    std::string m_lcAll;
    bool m_hadLcAll = false;
};

TEST_F(CommaLocale, NumericLocaleHelperGivesADecimalPoint)
{
    const char* lcAll = std::getenv("LC_ALL");
    m_hadLcAll = lcAll != nullptr;
    if (lcAll)
        m_lcAll = lcAll;
    setenv("LC_ALL", m_name.c_str(), 1);

    // What the toolkit does at its start: the whole locale from the environment.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    ASSERT_EQ(Print(1.5), "1,5|1,500000");
    EXPECT_EQ(GetUserDecimalSeparator(), ",");

    const std::string previous = SetNumericLocaleC();
    EXPECT_NE(previous.find(m_name.substr(0, 5)), std::string::npos) << previous;
    EXPECT_EQ(Print(1.5), "1.5|1.500000");
    EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
    double d = 0;
    EXPECT_EQ(std::sscanf("3.75", "%lf", &d), 1);
    EXPECT_EQ(d, 3.75);
    // Only the numeric part changed; the user's separator is still known.
    EXPECT_EQ(GetUserDecimalSeparator(), ",");

    // Back to the user's default, as fleetbank's reader and the exit do.
    SetNumericLocaleUserDefault();
    EXPECT_EQ(Print(1.5), "1,5|1,500000");
    SetNumericLocaleC();
    EXPECT_EQ(Print(0.1), "0.100000000000000006|0.100000");
}

}  // namespace
