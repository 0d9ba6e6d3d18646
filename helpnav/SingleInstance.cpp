#include "SingleInstance.h"

#include <vector>

#include "ui/WinApp.h"

namespace {

CString PipeName(const char* baseName) { return CString(baseName) + "-Event"; }

}  // namespace

bool CInstanceChannel::Open(const char* baseName, const CString& commandLine)
{
    const CString name = PipeName(baseName);
    if (m_server.Create(name)) {
        m_stop = false;
        m_listener = std::thread([this] { Listen(); });
        return true;
    }
    // Another instance owns the channel: the text goes to it (empty when too long), then this
    // start ends. The text travels with its terminating zero, so an empty text is one byte.
    const CString text = commandLine.GetLength() < kTextSize ? commandLine : CString();
    NamedPipeSend(name, text.GetString(), text.GetLength() + 1, 2000);
    return false;
}

void CInstanceChannel::Listen()
{
    std::vector<char> buffer(kTextSize + 1);
    while (!m_stop) {
        if (!m_server.WaitForClient(100))
            continue;
        const int n = m_server.Read(buffer.data(), kTextSize, 1000);
        if (n > 0) {
            const char reply = 1;
            m_server.Write(&reply, 1);
            buffer[n] = 0;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_texts.emplace_back(buffer.data());
            }
            if (m_owner && m_owner->m_textWaiting)
                m_owner->m_textWaiting();
        }
        m_server.Disconnect();
    }
}

void CInstanceChannel::Close()
{
    if (m_listener.joinable()) {
        m_stop = true;
        m_listener.join();
    }
    m_server.Close();
}

bool CInstanceChannel::TakeText(CString& text)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_texts.empty())
        return false;
    text = m_texts.front();
    m_texts.pop_front();
    return true;
}

CSingleInstance::CSingleInstance() : m_pChannel(new CInstanceChannel(this)) {}

CSingleInstance::~CSingleInstance()
{
    delete m_pChannel;
}

bool CSingleInstance::Create(const char* baseName, const CString& commandLine)
{
    return m_pChannel->Open(baseName, commandLine);
}

void CSingleInstance::OnReceiveCommandLine(const CString&)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SetForegroundWindow();
}

void CSingleInstance::DeliverTexts()
{
    CString text;
    while (m_pChannel->TakeText(text))
        OnReceiveCommandLine(text);
}
