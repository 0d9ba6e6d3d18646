#include "tools/pages/ToolDialogsFrame.h"

#include <map>

#include "ui/SysUi.h"

CToolDialogsFrame::~CToolDialogsFrame() = default;

namespace {

class CBuiltInFrame : public CToolDialogsFrame {
public:
    bool GetDialogRect(UINT id, RECT& rect) const override
    {
        auto it = m_rects.find(id);
        if (it == m_rects.end())
            return false;
        rect = it->second;
        return true;
    }
    void SetDialogRect(UINT id, const RECT& rect) override { m_rects[id] = rect; }
    int GetScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }

private:
    std::map<UINT, RECT> m_rects;
};

CToolDialogsFrame* g_frame = nullptr;

} // namespace

CToolDialogsFrame& GetToolDialogsFrame()
{
    static CBuiltInFrame builtIn;
    return g_frame ? *g_frame : builtIn;
}

void SetToolDialogsFrame(CToolDialogsFrame* frame) { g_frame = frame; }
