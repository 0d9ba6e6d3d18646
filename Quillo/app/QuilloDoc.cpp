/*
 * Owns the tables of the one sketch and its undo ring, and lends them to the rest of the program
 * through the global pointers SK and undoRing. New, open and close all pass through
 * ResetAfterLoad, which clears the undo ring, the flags and the selection, fits the view and asks
 * for a solve. Committed changes come back through a hook that sets the modified flag. The file
 * commands keep sketchFolder at the folder last chosen, and a save builds its bytes in memory
 * before it touches the file.
 */
#include "Quillo/app/QuilloDoc.h"

#include "Quillo/app/DocumentPreview.h"
#include "Quillo/app/QuilloApp.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketcherConfig.h"
#include "Quillo/app/selection.h"
#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/sketch.h"
#include "Quillo/solve.h"
#include "Quillo/undoredo.h"

#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "document/KaldoApp.h"
#include "ui/CommonDialogs.h"
#include "ui/WinApp.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

IMPLEMENT_DYNCREATE(CQuilloDoc, CDocument)

int sketchChangedSinceLoad = 0;

namespace {
// The commit hook takes no argument, so the document it has to mark is kept here; null while no
// document is registered.
CQuilloDoc* g_doc = nullptr;

void OnCommitted()
{
    sketchChangedSinceLoad = 1;
    if (g_doc)
        g_doc->SetModifiedFlag(TRUE);
}

// The preview picture of a saved sketch: the view's screen copy.
struct ViewPicture : SketchPictureSource {
    std::string PreviewPng() override
    {
        std::string png;
        // Without an active sketch view the string stays empty. The two names go unused, because a
        // stream is given.
        if (CQuilloView* v = ActiveSketchView())
            v->WriteScreenCopy(&png, "", "", 255, 255);
        return png;
    }
} g_picture;
}  // namespace

CString QuilloPassPhrase()
{
    char buffer[256] = {};
    // The stored phrase counts only when the read returns 0 and the text is not empty; otherwise
    // the built-in constant is used.
    if (ReadRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", buffer, sizeof buffer, "SketchPassPhrase") == 0 &&
        buffer[0])
        return CString(buffer);
    return CString(kSketchPassPhrase);
}

CString PathFolder(const CString& path)
{
    // Either separator can end the folder, so the later one counts: "/a/b/c.qilo" gives "/a/b",
    // while "c.qilo" gives -1 and so an empty folder.
    const int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    if (cut < 0)
        return CString();
    return path.Left(cut);
}

CQuilloDoc::CQuilloDoc() : m_model(std::make_unique<SketchModel>()), m_undo(std::make_unique<SketchUndoRing>())
{
    // Both structures must stay plain data, because they are cleared byte by byte; a member with a
    // constructor of its own would be overwritten.
    std::memset(m_model.get(), 0, sizeof(SketchModel));
    std::memset(m_undo.get(), 0, sizeof(SketchUndoRing));
    SK = m_model.get();
    undoRing = m_undo.get();
    g_doc = this;
    SetSketchModifiedHook(&OnCommitted);
    SetSketchPictureSource(&g_picture);
}

CQuilloDoc::~CQuilloDoc()
{
    // Another document may have taken over the globals since, so each is withdrawn only if it
    // still belongs to this one. This must happen in the destructor's body, before the unique_ptr
    // members free the memory.
    if (g_doc == this) {
        g_doc = nullptr;
        SetSketchModifiedHook(nullptr);
        SetSketchPictureSource(nullptr);
    }
    if (SK == m_model.get())
        SK = nullptr;
    if (undoRing == m_undo.get())
        undoRing = nullptr;
}

void CQuilloDoc::ResetAfterLoad()
{
    UndoReset();
    sketchChangedSinceLoad = 0;
    SetModifiedFlag(FALSE);
    SK->changedSinceSolve = 1;
    SketchRebuildParams();
    EnsureActiveLayer();
    ClearSelection();
    // SendMessage returns only after the command has been handled, so the parameters and the layer
    // must be ready by now. While there is no main window yet, the fit is skipped.
    if (CWnd* main = AfxGetMainWnd())
        if (main->m_hWnd)
            main->SendMessage(WM_COMMAND, ID_VIEW_FIT);
    MarkUnsolved();
    // The first paint solves the loaded sketch (in the automatic mode).
    solvePending = 1;
}

void CQuilloDoc::ClearSketch()
{
    for (CView* v : GetViews())
        if (auto* q = dynamic_cast<CQuilloView*>(v))
            m_pSketchView = q;
    // Zeroed counts make an empty sketch; SK itself keeps pointing to the same memory.
    std::memset(SK, 0, sizeof(SketchModel));
    std::memset(rememberedPartition, 0, sizeof(SketchPartition));
    ResetAfterLoad();
    SetModifiedFlag(FALSE);
}

BOOL CQuilloDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    if (CQuilloApp* app = QuilloApp())
        app->m_pDocument = this;
    // The folder is sketchFolder if set, else the configured data folder, else one derived from
    // the program's folder. The path is only a proposed name: nothing is written here.
    CString path;
    const CSketcherConfig* config = CSketcherConfig::Current();
    if (!sketchFolder.IsEmpty())
        path.Format("%s/new.qilo", sketchFolder.GetString());
    else if (config && !config->data_folder.IsEmpty()) {
        path.Format("%s/new.qilo", config->data_folder.GetString());
        sketchFolder = config->data_folder;
    } else {
        CKaldoApp probe;
        const CKaldoApp* k = dynamic_cast<CKaldoApp*>(AfxGetApp());
        const CString folder = k ? k->m_strProgramFolder : probe.m_strProgramFolder;
        path.Format("%s/data/new.qilo", folder.GetString());
        sketchFolder = folder;
    }
    SetPathName(path, FALSE);
    // This can run again on the same document object, so the pens and brushes of the previous call
    // are released before new ones are created in their place.
    for (CPen& p : m_pens)
        p.DeleteObject();
    for (CBrush& b : m_brushes)
        b.DeleteObject();
    m_pens[8].CreatePen(PS_SOLID, 1, RGB(96, 192, 200));
    m_pens[9].CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    m_pens[5].CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    LOGBRUSH lb{};
    lb.lbStyle = BS_SOLID;
    lb.lbColor = RGB(0, 0, 75);
    const DWORD dashes[2] = {4, 2};
    m_pens[7].CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &lb, 2, dashes);
    m_brushes[0].CreateSolidBrush(RGB(0, 0, 75));
    m_pens[4].CreatePen(PS_SOLID, 1, RGB(0, 0, 75));
    ClearSketch();
    return TRUE;
}

BOOL CQuilloDoc::OnOpenDocument(LPCTSTR path)
{
    // The reader checks the whole file in a scratch model: a file it refuses leaves the
    // sketch as it was (its message names the file).
    if (!SketchReadFile(path, QuilloPassPhrase().GetString()))
        return FALSE;
    ResetAfterLoad();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CQuilloDoc::OnSaveDocument(LPCTSTR path)
{
    std::string bytes;
    // The bytes are complete before the file is written: if building them fails, the second call
    // is not made and the file on disk stays as it was.
    if (!SketchWriteBytes(bytes, true, QuilloPassPhrase().GetString()) || !WriteFileReplacing(path, bytes)) {
        ReportSaveLoadException(path, TRUE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CQuilloDoc::SaveCopyAs(const CString& path)
{
    return OnSaveDocument(path);
}

void CQuilloDoc::OnCloseDocument()
{
    ClearSketch();
    CDocument::OnCloseDocument();
}

BOOL CQuilloDoc::DoFileSave()
{
    // After New, the proposed new.qilo usually does not exist; access then fails and DoSave gets a
    // null path, which makes it ask for a name.
    const bool writable = !m_strPathName.IsEmpty() && ::access(m_strPathName.GetString(), W_OK) == 0;
    return DoSave(writable ? m_strPathName.GetString() : nullptr);
}

void CQuilloDoc::OnFileOpen()
{
    CString name;
    name.Format("%s/*.qilo", sketchFolder.GetString());
    CDocumentPreview preview;
    CQuilloOpenDialog dlg(&preview, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                          "Ficher Quillo (*.QILO)|*.qilo|Tous les fichiers (*.*)|*.*||", AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    // The folder is remembered even if the file is then refused, so the next dialog starts where
    // the user last looked.
    sketchFolder = PathFolder(path);
    if (CQuilloApp* app = QuilloApp())
        app->OpenDocumentFile(path);
}

void CQuilloDoc::OnFileSaveAs()
{
    CString name;
    name.Format("%s/*.qilo", sketchFolder.GetString());
    CFileDialog dlg(FALSE, ".qilo", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                    "Fichers Quillo (*.QILO)|*.qilo|Tous les fichiers (*.*)|*.*||", AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    sketchFolder = PathFolder(path);
    if (!DoSave(path))
        AfxMessageBox("Erreur durant la sauvegarde (Disque plein ?)", MB_OK | MB_ICONEXCLAMATION);
}

void CQuilloDoc::OnFileSendMail()
{
    if (!DoFileSave())
        return;
    // The attachment is the file on disk, hence the save first. Closing the handle only gives up
    // our hold on the process; the mail program runs on.
    HPROCESS p = StartProcess({CString("xdg-email"), CString("--attach"), m_strPathName});
    if (p)
        CloseProcessHandle(p);
}

BOOL CQuilloDoc::OnCmdMsg(UINT id)
{
    // TRUE means the command was recognised, not that it succeeded: a cancelled dialog also
    // returns TRUE.
    switch (id) {
    case ID_FILE_OPEN: OnFileOpen(); return TRUE;
    case ID_FILE_SAVE_AS: OnFileSaveAs(); return TRUE;
    case ID_FILE_SAVE: DoFileSave(); return TRUE;
    case ID_FILE_SEND_MAIL: OnFileSendMail(); return TRUE;
    default: return FALSE;
    }
}
