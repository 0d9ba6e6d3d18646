/*
 * Holds one shared sink pointer and forwards the steps of each pass to the sink found when that
 * pass was constructed.
 */
#include "geometry/ProgressSink.h"

namespace {

CProgressSink* g_Sink = nullptr;

}

CProgressSink* SetProgressSink(CProgressSink* sink)
{
    CProgressSink* old = g_Sink;
    g_Sink = sink;
    return old;
}

// Replacing the sink during a pass does not redirect it, so the old sink must outlive the pass.
CProgressPass::CProgressPass() : m_Sink(g_Sink)
{
    if (m_Sink)
        m_Sink->BeginProgress();
}

CProgressPass::~CProgressPass()
{
    if (!m_Sink)
        return;
    m_Sink->SetMessageText("");
    m_Sink->EndProgress();
}

void CProgressPass::Phase(const char* text)
{
    if (!m_Sink)
        return;
    m_Sink->SetMessageText(text);
    m_Sink->SetProgress(0);
}

void CProgressPass::Set(int percent)
{
    if (m_Sink)
        m_Sink->SetProgress(percent);
}
