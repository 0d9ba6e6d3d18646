// File dialogs with a preview pane: the reusable base (CPreviewFileDialog, with the
// "&Preview" check box and the framed preview area) and the interface of the object that
// loads a file's preview and draws it (CAbstractPreview). The document's open dialog and its
// reader of the preview block derive from them (PreviewMivoFiles.h).
#pragma once

#include "base/wintypes.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"

class CDC;

class CAbstractPreview {
public:
    virtual ~CAbstractPreview() = default;
    // Loads the preview of the file, or clears it (empty path).
    virtual void Load(const CString& path) = 0;
    // Draws the loaded preview into the rectangle; nothing when none is loaded.
    virtual void Draw(CDC* dc, int x, int y, int width, int height) = 0;
    // The rectangle, in box coordinates, that an image of width a and height b takes in a box
    // of width c and height d: centred, reduced to the box, enlarged only by whole multiples of
    // its size unless the box is an exact multiple. For a positive image size.
    virtual CRect FitRect(int a, int b, int c, int d);
};

class CPreviewFileDialog : public CFileDialog {
public:
    enum { IDC_PLACEHOLDER = 6000, IDC_PREVIEW = 6001 };

    CPreviewFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                       CWnd* parent, CAbstractPreview* preview);

    void OnInitDone() override;
    void OnFileNameChange() override;
    void OnFolderChange() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void BuildTemplate(CDialogTemplate& t) override;

    // Behind those of the file dialog: a derived dialog replaces any of them.
    virtual void OnPreviewClicked();
    virtual void OnPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnSizing(UINT side, LPRECT rect);

    CButton m_DlgPreview;
    CStatic m_Placeholder;
    CRgn m_Region;
    CString m_strText;
    CRect m_PreviewRect;
    CAbstractPreview* m_Preview;
    BOOL m_bPreview = TRUE;
    BOOL m_bSkipNext = FALSE;

protected:
    // The placeholder at the top of the pane's column; the file dialog's own controls keep
    // the client area left of that column, 'column' pixels narrower.
    void PlaceControls(int cx, int cy) override;
    // The check box under the placeholder and the preview area ('size' pixels square, 'gap'
    // below the placeholder, 10 right of the Cancel button), also the clipping region.
    void LayOutPreview(int boxTop, int gap, int size);
    // The client width the dialog needs so that its right edge lies 'reach' pixels right of
    // the Cancel button's right edge.
    void SetReach(int reach);
    void InvalidatePreview();
    CRect CancelRect() const;

    int m_nColumn = 292;   // pixels of the pane's column (the reach less the browser's margin)
};
