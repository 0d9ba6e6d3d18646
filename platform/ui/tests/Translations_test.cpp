// The toolkit's own dialogs and buttons in French, the numbers still in the C form, and the
// SVG pictures drawn into bitmaps.
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

void EnsureUiApplication();   // Wnd_p.h

namespace {
QString Plain(QString s) { return s.remove(QLatin1Char('&')); }
} // namespace

TEST(ToolkitTranslations, DialogsAndButtonsSpeakFrench)
{
    EnsureUiApplication();
    // The file dialog, the colour dialog and the print dialog of the toolkit.
    struct Case {
        const char* context;
        const char* english;
        const char* french;
    } cases[] = {
        {"QFileDialog", "Look in:", "Regarder dans :"},
        {"QFileDialog", "File &name:", "&Nom de fichier :"},
        {"QFileDialog", "Parent Directory", "Dossier parent"},
        {"QFileDialog", "Create New Folder", "Créer un nouveau dossier"},
        {"QColorDialog", "Select Color", "Sélectionner une couleur"},
        {"QPrintDialog", "Print", "Imprimer"},
        {"QAbstractFileIconProvider", "Folder", "Dossier"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.english).toStdString(), c.french) << c.english;
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(Plain(box.button(QDialogButtonBox::Open)->text()).toStdString(), "Ouvrir");
    EXPECT_EQ(Plain(box.button(QDialogButtonBox::Save)->text()).toStdString(), "Enregistrer");
    EXPECT_EQ(Plain(box.button(QDialogButtonBox::Cancel)->text()).toStdString(), "Annuler");
    // The toolkit took the desktop's locale when it started; numbers keep their decimal point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 2.5);
    EXPECT_STREQ(text, "2.50");
}

TEST(SvgPictures, DrawnScaledIntoTheRectangleOverWhatIsThere)
{
    EnsureUiApplication();
    const std::string path = std::string(::testing::TempDir()) + "/square.svg";
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                           "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#ff0000\"/></svg>";
    EXPECT_TRUE(SvgPictureExists(path.c_str()));
    EXPECT_FALSE(SvgPictureExists((path + ".none").c_str()));
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&mem, 60, 20);
    CBitmap* old = mem.SelectObject(&bm);
    mem.FillSolidRect(0, 0, 60, 20, RGB(0, 0, 200));
    // Into the second 20 x 20 cell: its left half red, its right half keeps the blue.
    ASSERT_TRUE(DrawSvgPicture(mem, CRect(20, 0, 40, 20), path.c_str()));
    EXPECT_EQ(mem.GetPixel(24, 10), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(35, 10), RGB(0, 0, 200));
    EXPECT_EQ(mem.GetPixel(10, 10), RGB(0, 0, 200));
    EXPECT_EQ(mem.GetPixel(45, 10), RGB(0, 0, 200));
    // Not a picture: nothing drawn.
    std::ofstream(path) << "not svg";
    EXPECT_FALSE(DrawSvgPicture(mem, CRect(40, 0, 60, 20), path.c_str()));
    EXPECT_EQ(mem.GetPixel(50, 10), RGB(0, 0, 200));
    mem.SelectObject(old);
}
