// The sketch document: the one sketch of the program (the model's tables) and its file, the
// undo ring, the folder of sketches, and the New, Open, Save and Save-as commands.
#pragma once

#include "base/CString.h"
#include "ui/DocView.h"
#include "ui/GdiObjects.h"

#include <memory>

struct SketchModel;
struct SketchUndoRing;
class CQuilloView;

enum : UINT { ID_FILE_SEND_MAIL = 57612 };

// 1 once a change was committed since the last load, new sketch or clear.
extern int sketchChangedSinceLoad;

// The pass phrase of the sketch files: "SketchPassPhrase" of the maker's key, else the
// format's own.
CString QuilloPassPhrase();

class CQuilloDoc : public CDocument {
    DECLARE_DYNCREATE(CQuilloDoc)
public:
    CQuilloDoc();
    ~CQuilloDoc() override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR path) override;
    BOOL OnSaveDocument(LPCTSTR path) override;
    void OnCloseDocument() override;
    // Save: the path when that file exists and can be written, else the save dialog.
    BOOL DoFileSave() override;
    BOOL OnCmdMsg(UINT id) override;

    void ClearSketch();
    void ResetAfterLoad();
    // The open dialog with preview in the folder of sketches.
    void OnFileOpen();
    void OnFileSaveAs();
    // "Envoyer par e&Mail": the sketch saved, then handed to the desktop's mail program.
    void OnFileSendMail();
    // The sketch written to another path; the document's own path and title stay.
    BOOL SaveCopyAs(const CString& path);

    CString sketchFolder;
    CQuilloView* m_pSketchView = nullptr;
    CPen m_pens[10];
    CBrush m_brushes[2];

private:
    std::unique_ptr<SketchModel> m_model;
    std::unique_ptr<SketchUndoRing> m_undo;
};

// The folder part of a path without its trailing separator ("" for a bare name).
CString PathFolder(const CString& path);
