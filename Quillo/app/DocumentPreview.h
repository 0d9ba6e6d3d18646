// The preview reader of the sketcher's open dialog: the picture of a sketch's (.qilo) or a
// machining document's (.usi) preview block, fitted without enlarging it beyond its size.
#pragma once

#include "document/PreviewFileDialog.h"
#include "ui/GdiObjects.h"

class CDocumentPreview : public CAbstractPreview {
public:
    void Load(const CString& path) override;
    void Draw(CDC* dc, int x, int y, int width, int height) override;
    CRect FitRect(int imageWidth, int imageHeight, int width, int height) override;
    // The names of the preview interface.
    void SetPreviewFile(const CString& path) { Load(path); }
    void DrawPreview(CDC* dc, int x, int y, int width, int height) { Draw(dc, x, y, width, height); }
    CRect FitPreviewRect(int a, int b, int c, int d) { return FitRect(a, b, c, d); }
    bool HasImage() const { return m_image.m_hObject != nullptr; }
    CSize ImageSize() const;

private:
    CBitmap m_image;
};

// The sketcher's open dialog: the preview area of 257 pixels square 10 pixels right of
// Cancel; a folder change clears the pane and the selection change that follows loads
// nothing; "&Preview" unchecked blanks the pane, checked shows the image loaded last.
class CQuilloOpenDialog : public CPreviewFileDialog {
public:
    CQuilloOpenDialog(CAbstractPreview* preview, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent);
    void OnInitDone() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnFolderChange() override;
    void OnPreviewClicked() override;
    // The names of the dialog's handlers.
    void OnPreviewCheck() { OnPreviewClicked(); }
    const CRect& PreviewRect() const { return m_PreviewRect; }
    CRect CancelButtonRect() const { return CancelRect(); }
};
