// Progress of long passes in the main window's status bar. The main frame installs itself as
// the sink when it is created; until then, and in programs without a main window, nothing is
// shown. Tests install a recording sink.
#pragma once

class CProgressSink {
public:
    virtual ~CProgressSink() = default;
    // Shows the status-bar progress bar (range 0 to 100, step 1).
    virtual void BeginProgress() = 0;
    virtual void SetProgress(int percent) = 0;
    // Hides the bar.
    virtual void EndProgress() = 0;
    // Status-bar message text.
    virtual void SetMessageText(const char* text) = 0;
};

// Installs the sink (none removes it); the previous one is returned.
CProgressSink* SetProgressSink(CProgressSink* sink);

// One long pass: shows the bar while the object lives and ends with an empty status text and
// the bar hidden. Does nothing when no sink was installed at its creation.
class CProgressPass {
public:
    CProgressPass();
    ~CProgressPass();
    CProgressPass(const CProgressPass&) = delete;
    CProgressPass& operator=(const CProgressPass&) = delete;

    // Puts the text in the status bar and the bar to 0.
    void Phase(const char* text);
    void Set(int percent);

private:
    CProgressSink* m_Sink;
};
