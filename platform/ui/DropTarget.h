// Data dragged over a window from another program: its formats by registered number (a
// registered format "Name" travels as the toolkit's MIME type
// application/x-qt-windows-mime;value="Name"), and a window's drop target that is told of the
// drag's entry, its moves, its leaving and the drop. Lists of files from the desktop go to
// WM_DROPFILES first when the window accepts files.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/CFile.h"
#include "base/CString.h"
#include "base/wintypes.h"

class CWnd;

typedef UINT CLIPFORMAT;
typedef DWORD DROPEFFECT;
inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;

// The number of a named format, the same for one name during the run (0xC000 and above).
UINT RegisterClipboardFormat(LPCTSTR name);
// The MIME type that carries a registered format; empty for a number never registered.
CString ClipboardFormatMimeType(UINT format);

class COleDataObject {
public:
    // The formats by MIME type with their bytes.
    explicit COleDataObject(std::vector<std::pair<CString, std::string>> formats) : m_formats(std::move(formats)) {}
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // The whole content of the format; FALSE when it is not offered.
    BOOL GetGlobalData(CLIPFORMAT format, std::vector<BYTE>& bytes) const;
    // A stream on item 'index' of the format (the offered content is item 0); none otherwise.
    std::unique_ptr<CFile> GetFileData(CLIPFORMAT format, int index = 0) const;

private:
    const std::string* Find(CLIPFORMAT format) const;
    std::vector<std::pair<CString, std::string>> m_formats;
};

class CDropTarget {
public:
    virtual ~CDropTarget() = default;
    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) = 0;
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) = 0;
    virtual void OnDragLeave(CWnd* wnd) = 0;
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) = 0;
};

// The window's drop target (not owned; none takes it away).
BOOL RegisterDropTarget(CWnd* wnd, CDropTarget* target);
