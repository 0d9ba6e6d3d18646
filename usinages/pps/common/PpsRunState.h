// The state of a plug-in's run, one per loaded plug-in: made new when the plug-in loads and when
// a run starts (a run never sees what the one before left), asked for on the way (made when
// none), given up when the plug-in unloads. A plug-in whose state holds files open gives the
// routine that closes them (before the state goes), and one whose state binds its parts to one
// another the routine that binds a new state. A run that fails says why once and leaves no
// unfinished program behind; Run has the flag Failed.
#pragma once

#include "base/CString.h"
#include "base/msgbox.h"
#include "base/wintypes.h"

#include "PpsOutput.h"

#include <memory>

template <class Run>
class CPpsRunState {
public:
    using Step = void (*)(Run&);
    explicit CPpsRunState(Step setUp = nullptr, Step close = nullptr) : m_SetUp(setUp), m_Close(close) {}
    // At the library's end the state goes without its closing step (its files close with it).
    ~CPpsRunState() = default;
    CPpsRunState(const CPpsRunState&) = delete;
    CPpsRunState& operator=(const CPpsRunState&) = delete;

    Run& Get()
    {
        if (!m_Run)
            Renew();
        return *m_Run;
    }
    // A fresh state, the former one closed and gone.
    Run& Renew()
    {
        Release();
        m_Run = std::make_unique<Run>();
        if (m_SetUp)
            m_SetUp(*m_Run);
        return *m_Run;
    }
    void Release()
    {
        if (m_Run && m_Close)
            m_Close(*m_Run);
        m_Run.reset();
    }

    // The run fails: the message of its first failure shown (none when empty), the unfinished
    // NC file abandoned.
    void Fail(const CString& message)
    {
        Run& r = Get();
        if (!r.Failed && !message.IsEmpty())
            AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        r.Failed = true;
        Pps_NcFileAbandon(false);
    }
    // What an entry point answers the host: 0 once the run failed, else its own result.
    BYTE Result(BYTE result) { return Get().Failed ? 0 : result; }
    // The program's end: the NC file at path closed (a close that fails says "Impossible
    // d'ecrire le fichier: " and the path), the program done when it was written whole and the
    // run did not fail; the entry point's answer.
    BYTE EndProgram(FILE*& nc, const CString& path, bool written)
    {
        const bool closed = Pps_CloseChecked(nc);
        if (!closed && !Get().Failed)
            Fail("Impossible d'ecrire le fichier: " + path);
        if (written && closed && !Get().Failed)
            Pps_NcFileDone();
        return written && closed ? Result(1) : 0;
    }

private:
    Step m_SetUp;
    Step m_Close;
    std::unique_ptr<Run> m_Run;
};
