// Colour texts of the HTML text control: "r,g,b", "#RRGGBB" or one of the 140 colour names
// of CSS Color Module Level 3 (each grey under one name only), ignoring case; anything else
// is black.
#pragma once

#include "ui/GdiObjects.h"

#include <string>

class CXNamedColors
{
public:
    struct Named {
        const char* name;
        COLORREF value;
    };
    static constexpr int kCount = 140;
    explicit CXNamedColors(const std::string& text) : m_value(Parse(text)) {}
    COLORREF Value() const { return m_value; }
    static COLORREF Parse(const std::string& text);
    // The name table, alphabetical.
    static const Named* Table();

private:
    COLORREF m_value;
};
