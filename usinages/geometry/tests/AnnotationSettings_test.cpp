/*
 * Checks that the annotation settings load with their defaults, take stored profile values and
 * survive a save and reload. The fixture points XDG_CONFIG_HOME at a fresh temporary folder before
 * each test, then restores the variable and deletes the folder. GetAnnotationSettings returns one
 * shared object, which the load and save functions work on, so TearDown also resets it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/profile.h"
#include "geometry/AnnotationSettings.h"

namespace {

// A private settings folder for the test.
class AnnotationProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char tmpl[] = "/tmp/mivo-annotation-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Tells an unset variable from an empty one, so that TearDown can restore either state.
        hadOld = old != nullptr;
        if (old)
            oldValue = old;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        SetRegistryKey("KALDO");
        AfxSetAppName("Mivo");
    }
    void TearDown() override
    {
        GetAnnotationSettings() = CAnnotationSettings();
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        (void)std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir, oldValue;
    bool hadOld = false;
};

} // namespace

TEST_F(AnnotationProfile, DefaultsAndTheExtensionGapFollowingD1)
{
    LoadAnnotationSettings();
    // A reference to the shared object: the checks after the second load see the new values
    // through it.
    const CAnnotationSettings& s = GetAnnotationSettings();
    EXPECT_EQ(s.radiusPrefix, CString("R"));
    EXPECT_EQ(s.diameterPrefix, CString("D"));
    EXPECT_EQ(s.fontFace, CString("Arial"));
    EXPECT_EQ(s.decimalChar, ',');
    EXPECT_EQ(s.extensionOvershoot, 5.0);
    EXPECT_EQ(s.extensionGap, 5.0);
    EXPECT_EQ(s.arrowLength, 5.0);
    EXPECT_NEAR(s.arrowAngle, 15 * M_PI / 180, 1e-15);
    EXPECT_EQ(s.textHeight, 5.0);

    ASSERT_TRUE(WriteProfileString("Settings", "Dimensions_D1", "2.5"));
    ASSERT_TRUE(WriteProfileString("Settings", "Dimensions_CD", "."));
    // Text that is not a number leaves the arrow length at its default of 5.0.
    ASSERT_TRUE(WriteProfileString("Settings", "Dimensions_D3", "pas un nombre"));
    LoadAnnotationSettings();
    EXPECT_EQ(s.extensionOvershoot, 2.5);
    EXPECT_EQ(s.extensionGap, 2.5);  // no D2 stored: the value of D1
    EXPECT_EQ(s.decimalChar, '.');
    EXPECT_EQ(s.arrowLength, 5.0);
}

TEST_F(AnnotationProfile, SavedSettingsReadBackExactly)
{
    CAnnotationSettings& s = GetAnnotationSettings();
    s.radiusPrefix = "Rayon ";
    s.fontFace = "Courier New";
    s.extensionGap = 0.1;
    s.arrowAngle = 0.3;
    s.textHeight = 3.5;
    SaveAnnotationSettings();
    // Written with 18 significant digits; 17 are enough to bring a double back exactly, hence the
    // EXPECT_EQ on doubles below.
    EXPECT_EQ(GetProfileString("Settings", "Dimensions_D2"), CString("0.100000000000000006"));
    // Clears the values in memory, so the ones checked next must come from the stored profile.
    s = CAnnotationSettings();
    LoadAnnotationSettings();
    EXPECT_EQ(s.radiusPrefix, CString("Rayon "));
    EXPECT_EQ(s.fontFace, CString("Courier New"));
    EXPECT_EQ(s.extensionGap, 0.1);
    EXPECT_EQ(s.arrowAngle, 0.3);
    EXPECT_EQ(s.textHeight, 3.5);
}
