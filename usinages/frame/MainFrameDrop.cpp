// Files dropped on the main window: a document from the desktop is opened; a virtual file
// dragged from another program (a file group descriptor and the file's contents) is written
// into the current folder.
#include "frame/MainFrame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/filesys.h"
#include "base/msgbox.h"
#include "ui/DocView.h"
#include "ui/WinApp.h"

namespace {

// The platform's file group descriptor (8-bit names): the item count, then descriptors of
// 332 bytes whose file name (260 bytes) starts at byte 72.
constexpr size_t kDescriptorSize = 332;
constexpr size_t kNameOffset = 72;
constexpr size_t kNameSize = 260;

}  // namespace

// The frame's drop target hands the drag to the frame's own handlers.
class CMainFrame::DropTarget : public CDropTarget {
public:
    explicit DropTarget(CMainFrame& frame) : m_Frame(frame) {}
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint point) override
    {
        return m_Frame.OnDragEnter(data, keys, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keys, CPoint point) override
    {
        return m_Frame.OnDragOver(data, keys, point);
    }
    void OnDragLeave(CWnd*) override {}
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        return m_Frame.OnDrop(data, effect, point) ? TRUE : FALSE;
    }

private:
    CMainFrame& m_Frame;
};

void CMainFrame::RegisterDropping()
{
    m_FileContentsFormat = RegisterClipboardFormat("FileContents");
    m_FileGroupFormat = RegisterClipboardFormat("FileGroupDescriptor");
    m_DropTarget = std::make_unique<DropTarget>(*this);
    RegisterDropTarget(this, m_DropTarget.get());
}

void CMainFrame::OnDropFiles(HDROP drop)
{
    const UINT count = std::min<UINT>(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 1);
    if (count > 0) {
        char path[MAX_PATH + 1] = {};
        DragQueryFile(drop, 0, path, sizeof path);
        if (CWinApp* app = AfxGetApp())
            app->OpenDocumentFile(path);
    }
    DragFinish(drop);
}

DROPEFFECT CMainFrame::OnDragEnter(COleDataObject* data, DWORD, CPoint)
{
    m_AcceptDrop = data && data->IsDataAvailable(m_FileGroupFormat) && data->IsDataAvailable(m_FileContentsFormat);
    return DROPEFFECT_NONE;
}

DROPEFFECT CMainFrame::OnDragOver(COleDataObject*, DWORD, CPoint)
{
    return m_AcceptDrop ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

bool CMainFrame::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    if (!data || !data->IsDataAvailable(m_FileGroupFormat) || !data->IsDataAvailable(m_FileContentsFormat))
        return false;
    std::vector<BYTE> group;
    if (!data->GetGlobalData(m_FileGroupFormat, group) || group.size() < 4)
        return false;
    UINT items = 0;
    std::memcpy(&items, group.data(), 4);
    if (items == 0)
        return true;
    if (group.size() < 4 + kDescriptorSize)
        return false;
    // The name within its 260 bytes, whether or not the other program ended it.
    const char* field = reinterpret_cast<const char*>(group.data() + 4 + kNameOffset);
    const CString name(std::string(field, strnlen(field, kNameSize)).c_str());
    std::unique_ptr<CFile> contents = data->GetFileData(m_FileContentsFormat, 0);
    if (!contents)
        return false;
    SaveDroppedStream(contents.get(), name);
    return true;
}

int CMainFrame::SaveDroppedStream(CFile* stream, LPCTSTR droppedName)
{
    // Only the name's last component: the file stays in the current folder.
    CString name = droppedName ? droppedName : "";
    const int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (cut >= 0)
        name = name.Mid(cut + 1);
    if (!stream || name.IsEmpty() || name == "." || name == "..")
        return EINVAL;
    char folder[MAX_PATH] = {};
    GetCurrentDirectory(MAX_PATH, folder);
    const CString path = CString(folder) + "/" + name;
    if (PathFileExists(path)) {
        CString question;
        question.Format(Utf8ToCp1252("Le fichier %s existe déjà. Voulez-vous le remplacer ?").c_str(), name.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return EEXIST;
    }
    std::FILE* out = std::fopen(ToPosixPath(path).c_str(), "wb");
    if (!out) {
        const int error = errno;
        AfxMessageBox(CString("Impossible d'ecrire le fichier: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return error;
    }
    // The stream to its end: a short read is not taken as the end.
    char chunk[1024];
    size_t written = 0;
    bool failed = false;
    for (UINT got; !failed && (got = stream->Read(chunk, sizeof chunk)) > 0;) {
        failed = std::fwrite(chunk, 1, got, out) != got;
        written += got;
    }
    const int error = errno;
    failed = std::fclose(out) != 0 || failed;
    if (failed || written == 0)
        std::remove(ToPosixPath(path).c_str());
    if (failed) {
        AfxMessageBox(CString("Impossible d'ecrire le fichier: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return error ? error : EIO;
    }
    return 0;
}
