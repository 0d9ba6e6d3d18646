// The vectoriser's panel driven as a user would: its French items, the mode chosen in
// "Type d'import", the size kept in proportion and the result in the host's list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/PropertyGrid.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "shapes/BitmapEx.h"
#include "shapes/ImageElem.h"
#include "shapes/pages/ImgVectPanel.h"

namespace {

// Each test gets its own grid, result list and temporary folder. The image file is set before the
// panel opens, because opening already reads the picture's size into the grid and puts the picture
// element into the list.
class ImgVectPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the template must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/imgvectpanel_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Temporary files placed through TMPDIR land in this folder, and TearDown removes them
        // with it.
        setenv("TMPDIR", dir.c_str(), 1);
        // 200 x 100: a black 40 x 40 square from column 20, row 30 (rows from the bottom).
        std::vector<unsigned char> px(200 * 100 * 4, 255);
        // Four bytes a pixel: the pixel at column 20, row 30 starts at (30 * 200 + 20) * 4 =
        // 24080. Bytes 0 to 2 become black and the fourth keeps 255.
        for (int y = 30; y < 70; ++y)
            for (int x = 20; x < 60; ++x)
                for (int k = 0; k < 3; ++k)
                    px[(static_cast<size_t>(y) * 200 + x) * 4 + k] = 0;
        CBitmapEx b;
        b.SetPixels(200, 100, px);
        file = dir + "/logo.bmp";
        ASSERT_TRUE(b.SaveBmpFile(file.c_str()));
        ImgVect_SetImageFile(file.c_str());
    }
    void TearDown() override
    {
        list.DeleteAll();
        unsetenv("TMPDIR");
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Tries the handles 0 to 999 and returns the first whose name matches byte for byte, or -1.
    // Accented names must therefore be given in their one-byte form, as in "Opacit\xE9". The
    // handle is looked up at each use, since choosing a mode brings other items into the grid.
    int Item(const char* name)
    {
        for (int h = 0; h < 1000; ++h)
            if (PropertyGridItem* it = grid.FindItem(h))
                if (std::string(static_cast<const char*>(it->name)) == name)
                    return h;
        return -1;
    }
    // The ASSERT leaves only this helper: with an unknown item the failure is recorded, nothing is
    // edited and the calling test goes on.
    void Edit(const char* name, const char* text)
    {
        const int h = Item(name);
        ASSERT_GE(h, 0) << name;
        grid.ApplyEditText(grid.FindItem(h), text);
    }
    // A choice picked from its drop-down list.
    void Choose(const char* name, int index)
    {
        const int h = Item(name);
        ASSERT_GE(h, 0) << name;
        // Writes the value straight into the item, which tells the panel nothing. The tests call
        // ImgVect_Update afterwards to bring in the items of the chosen mode.
        grid.FindItem(h)->intValue = index;
    }
    int Count(BYTE type)
    {
        int n = 0;
        for (POSITION p = list.GetHeadPosition(); p;)
            if (list.GetNext(p)->GetType() == type)
                ++n;
        return n;
    }

    std::string dir, file;
    CPropertyGrid grid;
    CGrElemTree list;
};

} // namespace

TEST_F(ImgVectPanelTest, OpeningShowsTheCommonItemsAndThePictureSize)
{
    ASSERT_EQ(ImgVect_OpenPanel(&grid, &list), 1);
    for (const char* name : {"Infos Image", "Taille/precision Image %", "Origine", "Taille mm", "Conserve proportion X/Y",
                             "Inverse Couleur", "Opacit\xE9", "Type d'import"})
        EXPECT_GE(Item(name), 0) << name;
    double x, y, z;
    ASSERT_TRUE(grid.GetPointValue(Item("Taille mm"), x, y, z));
    // Without any edit one pixel counts as one millimetre: 200 x 100 pixels give 200 x 100 mm.
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(std::string(static_cast<const char*>(grid.GetItemValueText(Item("Infos Image")))), "200X100 32bpp");
    int opacity = 0;
    ASSERT_TRUE(grid.GetIntValue(Item("Opacit\xE9"), opacity));
    EXPECT_EQ(opacity, 20);
    // Mode 0: the picture element alone.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Count(13), 1);
}

TEST_F(ImgVectPanelTest, PotraceModeTracesScaledAndPlaced)
{
    ImgVect_OpenPanel(&grid, &list);
    Choose("Type d'import", 2);   // "Contour d'image 1"
    ImgVect_Update(0, &grid, &list);
    for (const char* name : {"Niveau de noir", "Adoucir les coins ", "Tol Optimisation chemins", "Taille Suppression parasites"})
        EXPECT_GE(Item(name), 0) << name;
    // Size X 100 mm with proportions kept: size Y 50, coordinates halved; origin (10, 5).
    Edit("Taille mm", "X100 Y7 Z0");
    Edit("Origine", "X10 Y5 Z0");
    ImgVect_Run(&grid, &list);
    double x, y, z;
    ASSERT_TRUE(grid.GetPointValue(Item("Taille mm"), x, y, z));
    // The Y7 typed above is overridden by the proportion: 100 mm * 100 / 200 pixels = 50.
    EXPECT_DOUBLE_EQ(y, 50);
    EXPECT_EQ(list.GetHead()->GetType(), 13);   // the picture first at 20 %
    EXPECT_EQ(Count(13), 1);
    int segments = 0;
    for (POSITION p = list.GetHeadPosition(); p;)
        if (CSegment_type* s = dynamic_cast<CSegment_type*>(list.GetNext(p))) {
            // The expected corners are x = 10 + 20 / 2 = 20 or 10 + 60 / 2 = 40, and y = 5 + 30 /
            // 2 = 20 or 5 + 70 / 2 = 40. The threshold 30 lies halfway, so it picks the nearer
            // corner for each start point.
            ++segments;
            // The square's corners (20..60, 30..70 pixels) at half size from (10, 5).
            EXPECT_NEAR(s->GetStart().x, 10 + (s->GetStart().x < 30 ? 10 : 30), 0.5);
            EXPECT_NEAR(s->GetStart().y, 5 + (s->GetStart().y < 30 ? 15 : 35), 0.5);
        }
    EXPECT_EQ(segments, 8);
    // Opacity 0: the traced elements only.
    Edit("Opacit\xE9", "0");
    // A run replaces the result of the one before: the list ends with 8 elements, not with these
    // added to the earlier picture and segments.
    ImgVect_Run(&grid, &list);
    EXPECT_EQ(Count(13), 0);
    EXPECT_EQ(list.GetCount(), 8);
}

TEST_F(ImgVectPanelTest, StippleModeGivesCirclesOnTheSquare)
{
    ImgVect_OpenPanel(&grid, &list);
    Choose("Type d'import", 1);   // "Stipple"
    ImgVect_Update(0, &grid, &list);
    Edit("Nombre de points", "300");
    Edit("SubPixels", "2");
    ImgVect_Run(&grid, &list);
    int circles = 0;
    for (POSITION p = list.GetHeadPosition(); p;)
        if (CArc_type* a = dynamic_cast<CArc_type*>(list.GetNext(p))) {
            ++circles;
            EXPECT_TRUE(a->IsFullCircle());
            // The square covers columns 20 to 60, so a centre may lie up to 3 pixels outside it.
            // The picture element is still in the list, and the cast to CArc_type skips it.
            EXPECT_GT(a->GetCentre().x, 17);
            EXPECT_LT(a->GetCentre().x, 63);
        }
    // The number of circles need not be exactly the 300 asked for.
    EXPECT_GT(circles, 250);
}

TEST_F(ImgVectPanelTest, OutlineAndCentreLineModesOfferTheirItemsAndTrace)
{
    ImgVect_OpenPanel(&grid, &list);
    Choose("Type d'import", 3);   // "Contour d'image 2"
    ImgVect_Update(0, &grid, &list);
    for (const char* name : {"Couleur du fond", "Nbre de couleur", "Seuil detection coins", "Arrondi coins", "Seuil coins",
                             "Precision lissage", "Iterations Lissage courbes ", "Seuil conversion ligne", "Tolerance lignes",
                             "Enlever Coins adjacents", "Precision tangences", "Taille mouchetures", "Seuil demoucheture"})
        EXPECT_GE(Item(name), 0) << name;
    // This item belongs to mode 4, where it is expected below. Here it must be absent.
    EXPECT_LT(Item("Privilegier epaisseur"), 0);
    // Without the picture element the list holds the outline alone, which the exact count and the
    // cast of each element below rely on.
    Edit("Opacit\xE9", "0");
    ImgVect_Run(&grid, &list);
    // The square's outline: four sides, at the pixels' corners.
    ASSERT_EQ(list.GetCount(), 4);
    for (POSITION p = list.GetHeadPosition(); p;) {
        auto* s = dynamic_cast<CSegment_type*>(list.GetNext(p));
        ASSERT_NE(s, nullptr);
        // Exact equality: unlike the mode above, this one must give the pixel corners without any
        // rounding.
        EXPECT_TRUE(s->GetStart().x == 20 || s->GetStart().x == 60) << s->GetStart().x;
        EXPECT_TRUE(s->GetStart().y == 30 || s->GetStart().y == 70) << s->GetStart().y;
    }

    Choose("Type d'import", 4);   // "Contour milieu"
    ImgVect_Update(0, &grid, &list);
    for (const char* name : {"Nbre de couleur (de 2 \xE0 256)", "Seuil detection coins (angle de 1 \xE0 360\xB0)",
                             "Arrondi coins (de 0 \xE0 1000 pixels)", "Seuil coins (de 1 \xE0 360%)",
                             "Rapport conversion ligne (dist/dev)", "Tolerance lignes (0 \xE0 1000 pixels)",
                             "Taille mouchetures (de 0 \xE0 8)", "Seuil demoucheture (de 0 \xE0 20)", "Privilegier epaisseur",
                             "Facteur ligne/epaisseur"})
        EXPECT_GE(Item(name), 0) << name;
    // A stroke: a bar 5 pixels thick across the picture (rows 48 to 52 from the bottom).
    std::vector<unsigned char> px(200 * 100 * 4, 255);
    // Rows 48 to 52 cover the heights 48 to 53, since a row is one pixel high. The middle is thus
    // 50.5, the height expected of the centre line.
    for (int y = 48; y <= 52; ++y)
        for (int x = 20; x < 180; ++x)
            for (int k = 0; k < 3; ++k)
                px[(static_cast<size_t>(y) * 200 + x) * 4 + k] = 0;
    CBitmapEx b;
    b.SetPixels(200, 100, px);
    const std::string bar = dir + "/bar.bmp";
    ASSERT_TRUE(b.SaveBmpFile(bar.c_str()));
    // The picture is changed while the panel stays open. The next run must take the new file with
    // the settings already in the grid.
    ImgVect_SetImageFile(bar.c_str());
    ImgVect_Run(&grid, &list);
    // Its centre line, one open curve at y = 50.5 pixels, is placed as the square was.
    ASSERT_GE(list.GetCount(), 1);
    CVector first, last;
    for (POSITION p = list.GetHeadPosition(); p;) {
        auto* g = dynamic_cast<CGeometrie*>(list.GetNext(p));
        ASSERT_NE(g, nullptr);
        // Start, middle and end of each element are checked, so a curve that bulges between its
        // ends fails too.
        for (double t : {0.0, 0.5, 1.0}) {
            CVector a;
            g->GetPointAt(t, &a);
            EXPECT_NEAR(a.y, 50.5, 1.0);
        }
        if (p == list.GetHeadPosition() || first.x == 0)
            g->GetPointAt(0, &first);
        g->GetPointAt(1, &last);
    }
    // The bar is 160 pixels long, from 20 to 180, and the line may end up to 20 short in total.
    // The absolute value leaves the direction of tracing free.
    EXPECT_GT(std::fabs(last.x - first.x), 140);
}
