// The program's in-memory picture: 32-bit pixels (blue, green, red, alpha), bottom row
// first, taken from a GDI bitmap, mirrored, turned and drawn on a device context.
#pragma once

#include <cstdint>
#include <vector>

typedef struct HBITMAP__* HBITMAP;
class CDC;

class CBitmapEx {
public:
    CBitmapEx() = default;
    virtual ~CBitmapEx();
    CBitmapEx(const CBitmapEx&) = delete;
    CBitmapEx& operator=(const CBitmapEx&) = delete;

    // Takes width x height pixels (4 bytes each, rows bottom first, no padding); an empty
    // size or a short buffer leaves the picture without pixels.
    void SetPixels(int width, int height, const std::vector<unsigned char>& bgra);
    bool HasPixels() const { return m_Width > 0 && m_Height > 0 && !m_Pixels.empty(); }

    // The pixels of a GDI bitmap; nothing for a null handle.
    void CopyFromHandle(HBITMAP bitmap);
    // Mirrors every row left to right.
    void FlipHorizontal();
    // Exchanges row i with row height - 1 - i.
    void FlipVertical();
    // Turns the picture counter-clockwise (rows counted upwards) by the angle in degrees,
    // about its centre, into the box that holds it; pixels whose source lies outside the
    // picture or on its border rows and columns take the fill value (0x00RRGGBB).
    void Rotate(double degrees, std::uint32_t fill);
    // Draws the whole picture with its top-left corner at (x, y).
    void Draw(CDC* dc, int x, int y) const;

    // The pixel at column x and row y counted from the bottom, 0x00RRGGBB; 0 outside.
    std::uint32_t GetPixel(int x, int y) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_Stride = 0;
    std::vector<unsigned char> m_Pixels;
};
