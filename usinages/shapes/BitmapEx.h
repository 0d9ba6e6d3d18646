// The program's in-memory picture: 32-bit pixels blue, green, red, alpha, bottom row first,
// loaded from any picture file the image codecs read, and read from and written to BMP file
// images in memory (the picture that documents embed); taken from a GDI bitmap, mirrored,
// turned and drawn on a device context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/wintypes.h"

class CDC;
typedef struct HBITMAP__* HBITMAP;

class CBitmapEx {
public:
    CBitmapEx() = default;
    // Loads the file (see Load).
    explicit CBitmapEx(const char* file);
    virtual ~CBitmapEx();
    CBitmapEx(const CBitmapEx&) = delete;
    CBitmapEx& operator=(const CBitmapEx&) = delete;

    bool HasPixels() const { return m_Width > 0 && m_Height > 0 && !m_Pixels.empty(); }
    // Takes width x height pixels (4 bytes each, rows bottom first, no padding); too few bytes
    // or a size of 0 leave the picture empty.
    void SetPixels(int width, int height, const std::vector<unsigned char>& bgra);
    // A picture file; one that does not load leaves the picture unchanged.
    void Load(const char* file);
    // The other's pixels, palette and headers' values, when it has pixels.
    void CopyFrom(const CBitmapEx& other);
    // A BMP file image of size bytes (8, 16, 24 or 32 bits a pixel, rows bottom first). The
    // old pixels go first; an image that is cut short or of another kind gives no pixels.
    void LoadFromBmpImage(const BYTE* image, size_t size);
    // The 24-bit BMP file image of the picture; nothing without pixels.
    std::vector<BYTE> SaveToBmpImage() const;
    // Writes the 24-bit BMP file; false when it cannot be written or there are no pixels.
    bool SaveBmpFile(const char* file) const;
    // The size of the 32-bit pixel buffer (stride x height).
    size_t GetPixelSize() const { return static_cast<size_t>(m_Stride) * static_cast<size_t>(m_Height); }
    // The pixel at column x, row y (counted from the bottom); black outside the picture.
    void GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const;
    // The same pixel as 0x00RRGGBB.
    std::uint32_t GetPixel(int x, int y) const;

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
    // A GDI bitmap of the picture (the caller deletes it); nothing without pixels or slot.
    void CreateHBitmap(HBITMAP* bitmap) const;

    // Every 32-bit pixel set to the value (0xAARRGGBB).
    void Clear(std::uint32_t value);
    // Colours inverted, alpha kept.
    void InvertColors();
    // Darkness of the pixel from 0 (white) to 255 (black), from a map built at the first call
    // and kept; 0 outside the picture.
    float GetDarkness(int x, int y) const;
    // Resamples to px and py percent of the size (0 or less counts as 1) with the current
    // resampling mode: 0 nearest, 1 bilinear, 2 bicubic B-spline (these two write alpha 0).
    void Scale(int px, int py);
    // Pixels of 3 bytes, rows padded to 4 bytes, and back to the 4-byte pixels every other
    // operation works on.
    void ConvertTo24Bits();
    void ConvertTo32Bits();

    int m_Width = 0;
    int m_Height = 0;
    int m_Stride = 0;          // bytes a row: width x 4 (x 3 rounded up to 4 after ConvertTo24Bits)
    int m_PaletteCount = 0;    // entries of an 8-bit image's palette, kept after conversion
    int m_BytesPerPixel = 4;   // 3 only after ConvertTo24Bits
    int m_ResampleMode = 0;    // 0 nearest, 1 bilinear, 2 bicubic
    std::vector<unsigned char> m_Pixels;

private:
    mutable std::vector<unsigned char> m_Darkness;
};
