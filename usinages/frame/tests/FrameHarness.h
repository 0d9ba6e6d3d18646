// The main window made headless for a test, with its document and its two views, through the
// document template as the program makes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "ui/DocView.h"
#include "ui/UiTest.h"

struct FrameHarness {
    static CView* MakeGraphic() { return new CGraphic; }
    // A new frame (the one before goes first); false when it could not be made.
    bool Make()
    {
        tmpl.reset();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
        if (!tmpl->OpenDocumentFile(nullptr))
            return false;
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        UiTestProcessEvents();
        return frame && d;
    }
    void Reset() { tmpl.reset(); }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};
