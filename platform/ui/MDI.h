// The multiple-document frame: a main frame whose client area holds one child frame per
// open document, the child frame and the multiple-document template.
//
// The main frame shows its own menu while no document is open and the menu of the active
// child's template otherwise. Commands go to the frame's table, then to the active child
// (its table, its view, its document), then to the window and File commands of the frame.
#pragma once

#include "ui/DocView.h"

#include <vector>

class CMDIChildWnd;
class CMultiDocTemplate;

enum : UINT {
    ID_WINDOW_NEW = 0xE130,
    ID_WINDOW_ARRANGE = 0xE131,
    ID_WINDOW_CASCADE = 0xE132,
    ID_WINDOW_TILE_HORZ = 0xE133,
    ID_WINDOW_TILE_VERT = 0xE134,
    ID_NEXT_PANE = 0xE150,
};

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The frame, with the client window that holds the children.
    BOOL LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect) override;
    // The menu shown while no document is open (stays the caller's).
    void SetDefaultMenu(CMenu* menu);
    CMenu* GetDefaultMenu() const { return m_pDefaultMenu; }
    // The template of File New and of the open command (the first added).
    void AddDocTemplate(CMultiDocTemplate* docTemplate);
    const std::vector<CMultiDocTemplate*>& GetDocTemplates() const { return m_templates; }

    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* child);
    void MDINext();
    void MDICascade();
    // Side by side (vertical) or one above the other (horizontal): the toolkit tiles.
    void MDITile(UINT how = 0);
    // Minimised children in a row at the bottom of the client area.
    void MDIIconArrange();
    // The children in creation order.
    const std::vector<CMDIChildWnd*>& GetChildren() const { return m_children; }
    CWnd* GetMDIClient() { return &m_wndMDIClient; }

    CDocument* GetActiveDocument() override;
    void OnUpdateFrameTitle() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Closes every document (each may ask to save; a Cancel stops), then the program.
    void OnClose() override;
    // Closes every child, asking for the modified documents; FALSE when the user cancelled.
    BOOL CloseAllChildren();

private:
    friend class CMDIChildWnd;
    void ChildCreated(CMDIChildWnd* child);
    void ChildGone(CMDIChildWnd* child);
    void ActiveChanged();

    CWnd m_wndMDIClient;
    CMenu* m_pDefaultMenu = nullptr;
    std::vector<CMultiDocTemplate*> m_templates;
    std::vector<CMDIChildWnd*> m_children;
    CMDIChildWnd* m_pActive = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // The child window inside the main frame's client area, with the context's view.
    virtual BOOL CreateChild(CMDIFrameWnd* mainFrame, CCreateContext* context);
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    CMultiDocTemplate* GetTemplate() const { return m_pTemplate; }
    void SetTemplate(CMultiDocTemplate* t) { m_pTemplate = t; }

    // SW_SHOWMAXIMIZED, SW_MINIMIZE / 2 (shown minimised), otherwise normal; -1: as it is (normal
    // when hidden). The child becomes the active one.
    void ActivateFrame(int showCommand = -1) override;
    void MDIActivate();
    // 1 normal, 2 minimised, 3 maximised (SW_ values).
    int GetShowCmd() const;
    // Caption: the document's title.
    void OnUpdateFrameTitle() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Asks to save the document when this is its last frame, then closes the child and,
    // with its last frame, the document. Nothing when the user cancels.
    void OnClose() override;
    // OnClose's work: FALSE when the user cancelled.
    BOOL CloseChild();
    // Sizing of the child window: normal, maximised or minimised (SIZE_ ...).
    virtual void OnChildSize(UINT type);

private:
    friend class CMDIFrameWnd;
    friend class CMultiDocTemplate;
    struct Sub;
    std::unique_ptr<Sub> m_sub;
    CMDIFrameWnd* m_pMDIFrame = nullptr;
    CMultiDocTemplate* m_pTemplate = nullptr;
};

// Any number of documents of one class, each with its child frame and view. The template owns
// its documents, their frames and their views.
class CMultiDocTemplate {
public:
    CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, FrameFactory frame, ViewFactory view);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    UINT GetResourceId() const { return m_nIDResource; }
    void SetFilter(LPCTSTR filter, LPCTSTR defExt) { m_strFilter = filter; m_strDefExt = defExt; }
    const CString& GetFilter() const { return m_strFilter; }
    const CString& GetDefExt() const { return m_strDefExt; }
    // Untitled documents are named "<name><n>" (n from 1).
    void SetDocName(LPCTSTR name) { m_strDocName = name; }
    // The menu of the main frame while one of these documents is active (stays the caller's).
    void SetMenu(CMenu* menu) { m_pMenu = menu; }
    CMenu* GetMenu() const { return m_pMenu; }

    // A new document (path none) or the file, in a new child frame of the main frame; none
    // when the file cannot be read (nothing is left open then).
    CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE);
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    // The child frames of the document.
    std::vector<CMDIChildWnd*> GetFrames(const CDocument* doc) const;
    // Closes the document and its frames (no question asked).
    void CloseDocument(CDocument* doc);
    CMDIFrameWnd* GetMainFrame() const;
    void SetMainFrame(CMDIFrameWnd* f) { m_pMainFrame = f; }

private:
    friend class CMDIChildWnd;
    void FrameClosed(CMDIChildWnd* frame);

    struct Entry {
        CDocument* doc;
        CMDIChildWnd* frame;
    };
    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    FrameFactory m_pFrameFactory;
    ViewFactory m_pViewFactory;
    std::vector<CDocument*> m_docs;
    std::vector<Entry> m_frames;
    CString m_strFilter;
    CString m_strDefExt;
    CString m_strDocName = "Document";
    CMenu* m_pMenu = nullptr;
    CMDIFrameWnd* m_pMainFrame = nullptr;
    UINT m_nUntitled = 0;
};
