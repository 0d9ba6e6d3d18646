// The document's table of line styles: named dash patterns that attributes refer to by index,
// turned into GDI pens and OpenGL colours and line stipples.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "base/CObject.h"
#include "base/CString.h"
#include "base/wintypes.h"

class CAttributes;
class CDC;
class CPen;

class CPenAndLStyles : public CObject {
public:
    CPenAndLStyles();
    ~CPenAndLStyles() override;

    // Empties the table, the style map and the pen.
    void RemoveAll();
    // Adds a style unless one with the same pattern exists; the table index. mapIndex -1
    // appends to the style map, another value sets (growing the map) that entry.
    int AddStyle(const CString& name, const CString& definition, const unsigned* pattern,
                 int length, int mapIndex);
    // n = -1 reads style 0. False after copying; true (nothing copied) past the table.
    bool GetStyle(int n, CString& name, CString& definition) const;
    // Index of the style whose "name definition" equals the text; -1 when none.
    int FindStyleByText(const CString& text) const;
    void ResetStyleMap();
    int GetStyleMapEntry(int n) const;
    int GetCount() const { return static_cast<int>(m_Styles.size()); }
    // Pattern of style n (none for a solid style) and its length.
    const unsigned* GetPattern(int n, int* length) const;

    // Selects the pen for the attributes into dc; the pen selected before, or none.
    // selected, when given, tells whether the attributes gave a pen (it may have been
    // selected already).
    CPen* SelectPen(const CAttributes& attributes, CDC* dc, int automaticColour, bool* selected = nullptr);
    // Sets the OpenGL colour and line stipple for the attributes.
    void ApplyGlStyle(const CAttributes& attributes, int automaticColour);
    // Colour 0: the current colour; -1: the colour of the pen last made. Selects the pen
    // into dc and answers the pen it held (none when it held that pen already). The pen is
    // made again only when its colour or pattern changes.
    CPen* MakePen(CDC* dc, COLORREF colour, int style);
    void MakeGlStyle(COLORREF colour, int style);
    // The OpenGL stipple of style n's pattern (low 16 bits).
    unsigned GetGlStipple(int n) const;

    // The "<LinesStyles_Definition>" block. Storing writes it whole; loading starts after the
    // opening line, merges the block's styles into the table and rebuilds the style map. A
    // line is told by the tag it starts with after its blanks.
    void Serialize(CArchive& ar) override;
    // The DXF LTYPE table; true.
    bool WriteDxfLineTypes(FILE* file) const;

    // The document's scratch pen for layer pens.
    CPen& GetPen() { return *m_Pen; }
    COLORREF GetCurrentColor() const { return m_CurrentColor; }
    void SetCurrentColor(COLORREF c) { m_CurrentColor = c; }

private:
    struct Style {
        CString name;
        CString definition;
        std::vector<unsigned> pattern;
    };
    // Colour handed to MakePen/MakeGlStyle for an attributes record; false when nothing
    // is to be drawn with a style of the record.
    bool ResolveColour(const CAttributes& attributes, int automaticColour, COLORREF* colour);

    std::unique_ptr<CPen> m_Pen;
    COLORREF m_PenColor;
    // The pen MakePen made last, its colour and dash pattern (empty: solid).
    std::unique_ptr<CPen> m_StylePen;
    COLORREF m_StylePenColor = 0;
    std::vector<DWORD> m_StylePenDashes;
    std::vector<Style> m_Styles;
    std::vector<int> m_StyleMap;
    COLORREF m_CurrentColor;
};
