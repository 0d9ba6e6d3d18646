#include "ui/ToolkitLoop.h"

#include "ui/ModeFullSheet.h"
#include "ui/ModeSilent.h"
#include "ui/WinApp.h"
#include "web/WebView.h"

#include "app/UpdaterApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

struct CToolkitUpdaterLoop::Impl {
    QPointer<QEventLoop> loop;
    std::atomic<bool> quit{false};
    std::shared_ptr<QObject> context;
};

CToolkitUpdaterLoop::CToolkitUpdaterLoop() : m_impl(new Impl)
{
    m_impl->context = std::make_shared<QObject>();
}

CToolkitUpdaterLoop::~CToolkitUpdaterLoop() { delete m_impl; }

void CToolkitUpdaterLoop::Post(std::function<void()> call)
{
    // Queued to the main thread's event queue; a call posted after the loop has gone is
    // dropped with its context object.
    std::weak_ptr<QObject> ctx = m_impl->context;
    if (auto c = ctx.lock())
        QMetaObject::invokeMethod(c.get(), [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void CToolkitUpdaterLoop::Run()
{
    if (m_impl->quit)
        return;
    QEventLoop loop;
    m_impl->loop = &loop;
    loop.exec();
    m_impl->loop = nullptr;
}

void CToolkitUpdaterLoop::Quit()
{
    m_impl->quit = true;
    if (m_impl->loop)
        m_impl->loop->exit(0);
}

void InstallFullModeWindows(int argc, char** argv)
{
    RegisterFullMode();
    RegisterSilentMode();
    CUpdaterApp::Windows w = CUpdaterApp::GetWindows();
    // A run with windows serves the controller on the toolkit's loop; a hidden run starts no
    // toolkit at all.
    w.makeLoop = [argc, argv](const std::u16string& mode) -> std::shared_ptr<CUpdaterLoop> {
        if (mode != u"full" && mode != u"silent" && mode != u"verysilent")
            return nullptr;
        // The message page's engine, before the toolkit; its sandbox is never turned off by
        // the program (the page comes from elsewhere).
        WebViewPrepare(false);
        AfxInitUi(argc, argv);
        return std::make_shared<CToolkitUpdaterLoop>();
    };
    CUpdaterApp::SetWindows(w);
}
