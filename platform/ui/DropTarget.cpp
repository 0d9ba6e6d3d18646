/*
 * Numbers clipboard formats by name and reads dragged data through those numbers. A number leads
 * back to its name and so to the MIME type under which the data object holds the bytes, which
 * means a format must be registered before a lookup can find it. The numbers live in one map
 * shared by the whole program. Setting a window's drop target also switches its widget's
 * acceptance of drops.
 */
#include "ui/DropTarget.h"

#include <map>

#include "ui/Wnd.h"
#include "ui/Wnd_p.h"

#include <QWidget>

namespace {

std::map<CString, UINT>& Formats()
{
    static std::map<CString, UINT> formats;
    return formats;
}

}  // namespace

UINT RegisterClipboardFormat(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    auto& f = Formats();
    const auto it = f.find(name);
    if (it != f.end())
        return it->second;
    // Names are never removed, so the map's size gives the next free number: 0xC000 for the first,
    // 0xC001 for the second.
    const UINT number = 0xC000 + static_cast<UINT>(f.size());
    f[name] = number;
    return number;
}

CString ClipboardFormatMimeType(UINT format)
{
    for (const auto& [name, number] : Formats())
        if (number == format)
            return CString("application/x-qt-windows-mime;value=\"") + name + "\"";
    return CString();
}

const std::string* COleDataObject::Find(CLIPFORMAT format) const
{
    const CString mime = ClipboardFormatMimeType(format);
    if (mime.IsEmpty())
        return nullptr;
    for (const auto& [type, bytes] : m_formats)
        if (type == mime)
            return &bytes;
    return nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const { return Find(format) != nullptr; }

BOOL COleDataObject::GetGlobalData(CLIPFORMAT format, std::vector<BYTE>& bytes) const
{
    const std::string* data = Find(format);
    if (!data)
        return FALSE;
    bytes.assign(data->begin(), data->end());
    return TRUE;
}

std::unique_ptr<CFile> COleDataObject::GetFileData(CLIPFORMAT format, int index) const
{
    const std::string* data = Find(format);
    if (!data || index != 0)
        return nullptr;
    auto file = std::make_unique<CMemFile>();
    file->Write(data->data(), static_cast<UINT>(data->size()));
    file->SeekToBegin();
    return file;
}

BOOL RegisterDropTarget(CWnd* wnd, CDropTarget* target)
{
    CWndImpl* impl = wnd && wnd->m_hWnd ? ImplOf(wnd->m_hWnd) : nullptr;
    if (!impl)
        return FALSE;
    impl->dropTarget = target;
    // A window that takes files goes on accepting drops after its target is removed.
    if (impl->widget)
        impl->widget->setAcceptDrops(target != nullptr || impl->acceptFiles);
    return TRUE;
}
