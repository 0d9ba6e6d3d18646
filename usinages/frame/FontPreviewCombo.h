// A combo of the installed font families, each with an icon of its kind and a sample in its
// own face, followed by the single-stroke engraving font files.
#pragma once

#include "ui/Controls.h"
#include "ui/ImageList.h"

class CFontPreviewCombo : public CComboBox
{
public:
    enum { NameOnly = 0, NameInDialogFont = 1, NameThenSample = 2, SampleThenName = 3, SampleOnly = 4 };

    CString sampleText = "abcdeABCDE";
    COLORREF sampleColour;
    int style = NameThenSample;
    int fontHeight = 16;
    CImageList icons;   // 0 outline (TrueType) fonts, 1 engraving font files
    int widestName = 0;
    int widestSample = 0;

    CFontPreviewCombo();
    // The screen's families (item data: their font type), then the files matching the
    // pattern (item data 0); item 0 selected.
    void FillFonts(LPCTSTR filePattern);
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;
    void PreSubclassWindow() override;

    // The icon pictures (bitmaps 278 and 280, 15 x 12), registered once.
    static void RegisterPictures();

private:
    void CreateIcons();
    // The font of an item: the font height, weight 400, antialiased, the face given.
    static bool CreateItemFont(CFont& font, int height, const CString& face);
};
