// One helpnav a user: the first start owns a channel (a Unix-domain socket in a folder only the
// user reaches, the peer checked to be the same user) and listens on it; a later start hands
// its command line over and ends.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/CString.h"
#include "base/namedpipe.h"

class CSingleInstance;

class CInstanceChannel
{
public:
    static constexpr int kTextSize = 256;

    explicit CInstanceChannel(CSingleInstance* owner) : m_owner(owner) {}
    ~CInstanceChannel() { Close(); }

    // True when this start owns the channel (the listener runs); false when another owns it
    // (the text has been handed over, or could not be) or the channel cannot be made.
    bool Open(const char* baseName, const CString& commandLine);
    void Close();
    // The texts received and not yet taken, in order (called on the interface thread).
    bool TakeText(CString& text);

private:
    void Listen();

    CSingleInstance* m_owner;
    CNamedPipeServer m_server;
    std::thread m_listener;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::deque<CString> m_texts;
};

class CSingleInstance
{
public:
    CSingleInstance();
    virtual ~CSingleInstance();

    bool Create(const char* baseName, const CString& commandLine);
    // Each handed-over text, on the interface thread. The default brings the main window to
    // the front.
    virtual void OnReceiveCommandLine(const CString& text);
    // Called on the listener thread when a text waits; the owner then calls DeliverTexts on
    // its interface thread.
    std::function<void()> m_textWaiting;
    void DeliverTexts();

    CInstanceChannel* m_pChannel;
};
