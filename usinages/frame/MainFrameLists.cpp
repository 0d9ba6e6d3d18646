// The main window's commands on the whole job: copy, the help hook, the lists of the job's
// tools and operations for a spreadsheet (with the view's picture and the sheet template), the
// picture of the view as an enhanced metafile and the window copy to the clipboard.
#include "frame/MainFrame.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "base/strtable.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "frame/UsinagesView.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "tools/ToolShape.h"
#include "ui/Clipboard.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"
#include "ui/winmsg.h"

namespace {

// The handler lives in a function-local static, so it is built on the first call and can be set or
// read at any point of start-up. It stays empty until MainFrame_SetHelp gives one.
std::function<void(const CString&)>& HelpHandler()
{
    static std::function<void(const CString&)> handler;
    return handler;
}

// h:m:s of a time in minutes, each part cut to a whole number.
void SplitTime(double minutes, int& h, int& m, int& s)
{
    // Each step takes off the parts already found, and the casts cut toward zero: 61.5 minutes
    // give 1 hour, then 1.5 cut to 1 minute, then 0.5 * 60 = 30 seconds.
    h = static_cast<int>(minutes / 60);
    m = static_cast<int>(minutes - 60.0 * h);
    s = static_cast<int>((minutes - (60.0 * h + m)) * 60);
}

// The stored time, computed first when it is not known yet.
double TimeOf(COneUsinage* op)
{
    return op->time == -1.0 ? op->GetMachiningTime() : op->time;
}

bool IsListed(const COneUsinage* op) { return op->GetState() != USI_STATE_DISABLED; }

// A tool's values as the lists read them: none reads as "Outil non defini" and zeros.
struct ToolColumns {
    CString type;
    double pocket = 0, diameter = 0, cutLength = 0, length = 0, radiusCorrector = 0, lengthCorrector = 0;
    CString description;
};

ToolColumns ColumnsOf(const CTool* tool)
{
    ToolColumns c;
    if (!tool) {
        c.type = Tool_Description(nullptr);
        return c;
    }
    Tool_Type_Name(c.type, *tool);
    c.pocket = tool->poc_num.GetValue();
    c.diameter = tool->diameter.GetValue();
    c.cutLength = tool->cut_length.GetValue();
    c.length = tool->length.GetValue();
    c.radiusCorrector = tool->cor_radius.GetValue();
    c.lengthCorrector = tool->cor_length.GetValue();
    c.description = tool->description;
    return c;
}

// Points become commas so that a spreadsheet with a decimal comma reads the numbers.
void AddLine(CString& text, CString line)
{
    // The line comes by value, so only this copy changes; the text before it was converted by
    // earlier calls. A diameter of 12.5 printed with %09.3f arrives as 00012.500 and is stored as
    // 00012,500.
    line.Replace('.', ',');
    text += line;
}

}  // namespace

void MainFrame_SetHelp(std::function<void(const CString& topic)> help) { HelpHandler() = std::move(help); }

void MainFrame_ShowHelp(const CString& topic)
{
    // Without a handler the request is dropped, because calling an empty std::function throws.
    if (HelpHandler())
        HelpHandler()(topic);
}

void CMainFrame::WinHelp(DWORD_PTR data, UINT)
{
    CString topic;
    // Only the low 16 bits name the topic, so the number has at most five digits and the
    // six-character field starts with a zero. Topic 123 is first padded with three spaces, which
    // then become zeros: 000123.
    topic.Format("%6d", static_cast<int>(data & 0xFFFF));
    topic.Replace(' ', '0');
    MainFrame_ShowHelp(topic);
}

void CMainFrame::OnEditCopy()
{
    // Posted rather than sent, so the side view copies after this command has returned.
    if (m_SideView && m_SideView->m_hWnd)
        m_SideView->PostMessage(WM_COMMAND, ID_EDIT_COPY, 0);
}

void CMainFrame::OnEditUndo() { StepDrawingHistory(true); }
void CMainFrame::OnEditRedo() { StepDrawingHistory(false); }

void CMainFrame::StepDrawingHistory(bool back)
{
    CUsinagesDoc* doc = GetDoc();
    auto* pool = doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
    if (!pool)
        return;
    if (back)
        pool->Undo();
    else
        pool->Redo();
    if (m_SideView)
        m_SideView->RefreshTrees();
}

// After the sort the operations of one tool stand side by side, so a single pass can add up their
// times into one line per tool. A tool used only by disabled operations gets no line.
CString CMainFrame::BuildToolList(CUsinagesDoc& doc)
{
    // A copy sorted by tool index as unsigned numbers (an operation without a tool last).
    std::vector<COneUsinage*> ops;
    const auto& order = doc.GetMachiningOrder();
    for (POSITION pos = order.GetHeadPosition(); pos;)
        ops.push_back(order.GetNext(pos));
    // As an unsigned number the index -1 becomes the largest value, which puts it behind every
    // real index.
    const auto key = [](COneUsinage* op) { return static_cast<unsigned>(op->GetToolIndex()); };
    for (size_t a = 0; a < ops.size(); ++a)
        for (size_t b = a + 1; b < ops.size(); ++b)
            if (key(ops[b]) < key(ops[a]))
                std::swap(ops[a], ops[b]);
    CString text;
    for (size_t i = 0; i < ops.size();) {
        // A run starts at its first listed operation. The inner loop tests again, because disabled
        // operations can also stand further on in the same run; they are passed over without
        // adding time.
        if (!IsListed(ops[i])) {
            ++i;
            continue;
        }
        const int index = ops[i]->GetToolIndex();
        double total = 0;
        size_t j = i;
        for (; j < ops.size() && ops[j]->GetToolIndex() == index; ++j)
            if (IsListed(ops[j]))
                total += TimeOf(ops[j]);
        const ToolColumns c = ColumnsOf(doc.GetToolTable().GetTool(index));
        int h, m, s;
        SplitTime(total, h, m, s);
        CString line;
        line.Format("%s\t%04d\t%09.3f\t%09.3f\t%09.3f\t%04d\t%04d\t \t%s\t%02d:%02d:%02d\n", c.type.GetString(),
                    static_cast<int>(c.pocket), c.diameter, c.cutLength, c.length,
                    static_cast<int>(c.radiusCorrector), static_cast<int>(c.lengthCorrector),
                    c.description.GetString(), h, m, s);
        AddLine(text, line);
        // j has moved past at least ops[i] itself, so the outer loop always advances.
        i = j;
    }
    return text;
}

// Unlike the tool list, this one keeps the machining order and gives each operation that is not
// disabled its own line.
CString CMainFrame::BuildOperationList(CUsinagesDoc& doc)
{
    CString text;
    const auto& order = doc.GetMachiningOrder();
    for (POSITION pos = order.GetHeadPosition(); pos;) {
        COneUsinage* op = order.GetNext(pos);
        if (!IsListed(op))
            continue;
        COneUsinage* head = doc.FindGroupHead(op->group);
        // An operation without a group head still gets an empty first column, so the columns after
        // it stay in place.
        const CString headText = head ? head->GetListText() : CString();
        const CString cycle = op->GetCycleText(op->GetState() == USI_STATE_DISABLED).Left(9);
        const ToolColumns c = ColumnsOf(doc.GetToolTable().GetTool(op->GetToolIndex()));
        int h, m, s;
        SplitTime(TimeOf(op), h, m, s);
        CString line;
        line.Format("%s\t%s\t%04d\t%s\t%02d:%02d:%02d\n", headText.GetString(), cycle.GetString(),
                    static_cast<int>(c.pocket), c.type.GetString(), h, m, s);
        AddLine(text, line);
    }
    return text;
}

// The order is fixed by Windows: data can be given only while the clipboard is open, and emptying
// it makes this window its owner. Once it has been opened, every way out closes it again, as no
// other program can open it in the meantime. Each failing step shows its own message and returns
// false.
bool CMainFrame::PutClipboard(const std::function<BOOL()>& give)
{
    if (!OpenClipboard(GetSafeHwnd())) {
        AfxMessageBox(LoadStringOrRegister(30, "Impossible d'ouvrir le presse papier"), MB_OK);
        return false;
    }
    if (!EmptyClipboard()) {
        AfxMessageBox(LoadStringOrRegister(31, "Impossible de vider le Presse Papier"), MB_OK);
        CloseClipboard();
        return false;
    }
    if (!give()) {
        AfxMessageBox(LoadStringOrRegister(32, "Impossible d'envoyer les données au Presse Papier"), MB_OK);
        CloseClipboard();
        return false;
    }
    CloseClipboard();
    return true;
}

// The clipboard comes first: when it refuses the text, neither the picture is written nor the
// sheet opened.
void CMainFrame::PutJobList(const CString& text, const char* sheet)
{
    const bool given = PutClipboard([&text]() {
        CString withZero = text;
        // The length includes the terminating zero.
        return SetClipboardText(withZero.GetString(), static_cast<size_t>(withZero.GetLength()) + 1);
    });
    if (!given)
        return;
    char temp[MAX_PATH] = {};
    GetTempPath(MAX_PATH, temp);
    CString picture = CString(temp) + "tempo.wmf";
    CString description;
    description.Format("%s %s", LoadStringOrRegister(1000, "Mivo").GetString(), picture.GetString());
    // Only the file is wanted here. Deleting the handle frees the metafile in memory but leaves
    // tempo.wmf on disk.
    DeleteEnhMetaFile(CreateViewMetafile(picture, description));
    CString templ;
    // The sheet argument is itself the format string, and its %s receives the program folder.
    templ.Format(sheet, MivoSettings().programFolder.GetString());
    ShellExecute(GetSafeHwnd(), "open", templ, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnToolList()
{
    if (CUsinagesDoc* doc = GetDoc())
        PutJobList(BuildToolList(*doc), "%s\\conf/ficheusinage.xls");
}

void CMainFrame::OnOperationList()
{
    if (CUsinagesDoc* doc = GetDoc())
        PutJobList(BuildOperationList(*doc), "%s/conf/ficheoperations.xls");
}

// Returns a handle that the caller has to release with DeleteEnhMetaFile, or null when there is no
// view window. With a path the picture goes to that file, with a null path it stays in memory.
HENHMETAFILE CMainFrame::CreateViewMetafile(LPCTSTR path, LPCTSTR description)
{
    if (!m_Graphic || !m_Graphic->m_hWnd)
        return nullptr;
    CDC* viewDC = m_Graphic->GetDC();
    const int hSize = viewDC->GetDeviceCaps(HORZSIZE), vSize = viewDC->GetDeviceCaps(VERTSIZE);
    const int hRes = viewDC->GetDeviceCaps(HORZRES), vRes = viewDC->GetDeviceCaps(VERTRES);
    CRect client;
    m_Graphic->GetClientRect(&client);
    RECT frame{};
    // The frame is in hundredths of a millimetre. On a screen of 1920 pixels and 508 mm, a client
    // width of 960 gives 960 * 508 * 100 / 1920 = 25400, which is 254 mm. The test avoids a
    // division by zero.
    if (hRes > 0 && vRes > 0)
        frame = RECT{client.left * hSize * 100 / hRes, client.top * vSize * 100 / vRes,
                     client.right * hSize * 100 / hRes, client.bottom * vSize * 100 / vRes};
    const int w = client.Width(), h = client.Height();
    HENHMETAFILE metafile = nullptr;
    const int library = Tool_GetGraphicLibrary();
    if (library == 0) {
        // The view's print drawing recorded as vectors.
        CMetaFileDC recording;
        if (recording.CreateEnhanced(viewDC, path, &frame, description)) {
            // The flag is set just for the length of the OnPrint call, so that the drawing code
            // takes this context for a printing one.
            recording.m_bPrinting = TRUE;
            m_Graphic->OnPrint(&recording, nullptr);
            recording.m_bPrinting = FALSE;
            metafile = recording.CloseEnhanced();
        }
    } else {
        // OpenGL: the off-screen picture at (0, 0); the third library draws nothing.
        CBitmap picture;
        bool drawn = false;
        CMemFile stream;
        if (library == 1 && w > 0 && h > 0 && m_Graphic->RenderToBitmap(&stream, "", "", w, h)) {
            std::vector<BYTE> bytes(static_cast<size_t>(stream.GetLength()));
            // Writing leaves the position at the end of the stream, so reading has to start again
            // from the beginning.
            stream.SeekToBegin();
            stream.Read(bytes.data(), static_cast<UINT>(bytes.size()));
            drawn = DecodeImageBytes(bytes.data(), bytes.size(), picture) != FALSE;
        }
        metafile = CreateEnhMetaFilePicture(path, frame, description, SIZE{hRes, vRes}, SIZE{hSize, vSize},
                                            drawn ? &picture : nullptr);
    }
    // The view's context is released last, because the recording above uses it as its reference
    // device.
    m_Graphic->ReleaseDC(viewDC);
    return metafile;
}

void CMainFrame::OnCopyWindow()
{
    CUsinagesDoc* doc = GetDoc();
    // The description names the picture as the document's path up to its first point and
    // ".wmf"; the picture itself stays in memory, so that no file beside the document is touched.
    CString name = doc ? doc->GetPathName() : CString();
    const int dot = name.Find('.');
    if (dot >= 0)
        name = name.Left(dot);
    name += ".wmf";
    CString description;
    description.Format("%s - %s", LoadStringOrRegister(1000, "Mivo").GetString(), name.GetString());
    HENHMETAFILE metafile = CreateViewMetafile(nullptr, description);
    PutClipboard([metafile]() { return SetClipboardEnhMetaFile(metafile); });
    DeleteEnhMetaFile(metafile);
}
