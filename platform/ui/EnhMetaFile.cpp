#include "ui/EnhMetaFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <uemf.h>
#include <uemf_utf.h>

#include "base/CString.h"
#include "base/filesys.h"
#include "ui/GdiObjects.h"

struct EnhMetaFileObject {
    std::vector<BYTE> bytes;
};

namespace {

struct FreeRecord {
    void operator()(char* p) const { std::free(p); }
};
using Record = std::unique_ptr<char, FreeRecord>;

bool Append(std::vector<BYTE>& out, Record rec, uint32_t& records)
{
    if (!rec)
        return false;
    const uint32_t size = reinterpret_cast<const U_EMR*>(rec.get())->nSize;
    out.insert(out.end(), rec.get(), rec.get() + size);
    ++records;
    return true;
}

U_RECTL Rect(LONG l, LONG t, LONG r, LONG b)
{
    U_RECTL rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

// The description as UTF-16 with its terminating zero and the list's closing zero.
std::vector<uint16_t> Description(LPCTSTR text)
{
    const std::string utf8 = Cp1252ToUtf8(text ? text : "");
    size_t len = 0;
    std::vector<uint16_t> out;
    if (uint16_t* w = U_Utf8ToUtf16le(utf8.c_str(), 0, &len)) {
        out.assign(w, w + len);
        std::free(w);
    }
    out.push_back(0);
    out.push_back(0);
    if (out.size() % 2)
        out.push_back(0);
    return out;
}

}  // namespace

HENHMETAFILE CreateEnhMetaFilePicture(LPCTSTR path, const RECT& frame, LPCTSTR description, const SIZE& devicePixels,
                                      const SIZE& deviceMillimetres, CBitmap* picture)
{
    int w = 0, h = 0;
    std::vector<BYTE> bottomUp;
    if (picture) {
        BITMAP bm{};
        if (picture->GetBitmap(&bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
            w = bm.bmWidth;
            h = bm.bmHeight;
            const size_t row = static_cast<size_t>(w) * 4;
            std::vector<BYTE> topDown(row * h);
            picture->GetBitmapBits(static_cast<DWORD>(topDown.size()), topDown.data());
            bottomUp.resize(topDown.size());
            for (int y = 0; y < h; ++y)
                std::memcpy(&bottomUp[row * (h - 1 - y)], &topDown[row * y], row);
        }
    }
    const U_RECTL bounds = w > 0 ? Rect(0, 0, w - 1, h - 1) : Rect(0, 0, -1, -1);
    std::vector<uint16_t> desc = Description(description);

    auto mf = std::make_unique<EnhMetaFileObject>();
    uint32_t records = 0;
    U_SIZEL pixels, mm;
    pixels.cx = devicePixels.cx;
    pixels.cy = devicePixels.cy;
    mm.cx = deviceMillimetres.cx;
    mm.cy = deviceMillimetres.cy;
    if (!Append(mf->bytes,
                Record(U_EMRHEADER_set(bounds, Rect(frame.left, frame.top, frame.right, frame.bottom), nullptr,
                                       static_cast<U_CBSTR>(desc.size()), desc.data(), pixels, mm, 0)),
                records))
        return nullptr;
    if (w > 0) {
        U_BITMAPINFOHEADER header =
            bitmapinfoheader_set(w, h, 1, 32, U_BI_RGB, static_cast<uint32_t>(bottomUp.size()), 0, 0, 0, 0);
        std::unique_ptr<U_BITMAPINFO, decltype(&std::free)> bmi(bitmapinfo_set(header, nullptr), &std::free);
        if (!bmi ||
            !Append(mf->bytes,
                    Record(U_EMRSTRETCHDIBITS_set(bounds, point32_set(0, 0), point32_set(w, h), point32_set(0, 0),
                                                  point32_set(w, h), U_DIB_RGB_COLORS, U_SRCCOPY, bmi.get(),
                                                  static_cast<uint32_t>(bottomUp.size()),
                                                  reinterpret_cast<char*>(bottomUp.data()))),
                    records))
            return nullptr;
    }
    EMFTRACK track{};
    if (!Append(mf->bytes, Record(U_EMREOF_set(0, nullptr, &track)), records))
        return nullptr;
    auto* head = reinterpret_cast<U_EMRHEADER*>(mf->bytes.data());
    head->nBytes = static_cast<uint32_t>(mf->bytes.size());
    head->nRecords = records;
    head->nHandles = 1;   // the reserved handle 0
    head->nPalEntries = 0;

    if (path) {
        const std::string file = ToPosixPath(path);
        FILE* f = std::fopen(file.c_str(), "wb");
        if (!f)
            return nullptr;
        const bool written = std::fwrite(mf->bytes.data(), 1, mf->bytes.size(), f) == mf->bytes.size();
        const int writeError = errno;
        const bool closed = std::fclose(f) == 0;
        if (!written || !closed) {
            const int err = written ? errno : writeError;
            std::remove(file.c_str());
            errno = err;
            return nullptr;
        }
    }
    return mf.release();
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer)
{
    if (!metafile)
        return 0;
    const UINT total = static_cast<UINT>(metafile->bytes.size());
    if (!buffer)
        return total;
    const UINT n = size < total ? size : total;
    std::memcpy(buffer, metafile->bytes.data(), n);
    return n;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    if (!metafile)
        return FALSE;
    delete metafile;
    return TRUE;
}
