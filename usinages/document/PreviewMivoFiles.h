// The document's open dialog with its preview pane, and the reader of the picture that
// machining documents (.usi) and sketches (.qilo) keep in their preview block, or of the
// picture file itself.
#pragma once

#include "document/PreviewFileDialog.h"
#include "ui/GdiObjects.h"

class CPreviewMivoFiles : public CAbstractPreview {
public:
    // The held picture becomes the file's, or none: pictures by their extension, documents
    // (.usi, .qilo) by their preview block, any other file none. A call made while one runs
    // does nothing.
    void SetFile(const CString& path);
    // The preview interface's name of SetFile.
    void Load(const CString& path) override;
    // The held picture fitted into the area (nothing without one).
    void Draw(CDC* dc, int x, int y, int width, int height) override;
    bool HasPicture() const { return m_Picture.m_hObject != nullptr; }
    CSize PictureSize() const;

    // The picture of a document's preview block: on the first of its first 31 lines that
    // holds "<PREVIEW_DATA", an 8-byte length (least significant byte first) and that many
    // bytes of a picture; a length of 0, of 4294967295 or more, or not below the file's size
    // is skipped and the search goes on (lines read in pieces of 255 characters at most).
    // False when no block gives a picture.
    static bool ReadPreviewBlock(const CString& path, CBitmap& picture);

private:
    CBitmap m_Picture;
    bool m_Loading = false;
};

class CPreviewMivoFileDialog : public CPreviewFileDialog {
public:
    CPreviewMivoFileDialog(CAbstractPreview* preview, BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName,
                           DWORD flags, LPCTSTR filter, CWnd* parent);

    void OnInitDone() override;
    void OnPreviewClicked() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnFileNameChange() override;
    void OnFolderChange() override;

private:
    bool m_Updating = false;
};

// The same two classes under their other names.
using CPreviewEncFiles = CPreviewMivoFiles;
using CPreviewEncFileDialog = CPreviewMivoFileDialog;
