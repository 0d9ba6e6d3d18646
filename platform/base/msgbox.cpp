/*
 * Turns message box and beep calls into requests for replaceable handlers, with a stderr or
 * terminal bell fallback when none is installed. The AfxMessageBox overloads and MessageBox fill a
 * request and pass it to Show, which returns the handler's answer or the default button's id. One
 * mutex guards both handlers.
 */
#include "base/msgbox.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

#include "base/profile.h"
#include "base/strtable.h"

namespace {

std::mutex g_mutex;
MessageBoxHandler g_boxHandler;
BeepHandler g_beepHandler;

int DefaultBox(const MessageBoxRequest& r)
{
    const std::string caption = Cp1252ToUtf8(r.caption.str());
    const std::string text = Cp1252ToUtf8(r.text.str());
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return MessageBoxDefaultAnswer(r.type);
}

void DefaultBeep(UINT)
{
    // The bell goes only to a terminal; redirected output would otherwise collect control
    // characters.
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

int Show(MessageBoxRequest request)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock and called after it is released, so a handler may itself open a
        // box or replace the handler without deadlocking on the mutex.
        handler = g_boxHandler;
    }
    return handler ? handler(request) : DefaultBox(request);
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageBoxHandler previous = std::move(g_boxHandler);
    g_boxHandler = std::move(handler);
    return previous;
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    BeepHandler previous = std::move(g_beepHandler);
    g_beepHandler = std::move(handler);
    return previous;
}

int MessageBoxDefaultAnswer(UINT type)
{
    static const int buttons[7][3] = {
        {IDOK, 0, 0},
        {IDOK, IDCANCEL, 0},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0},
        {IDRETRY, IDCANCEL, 0},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    const UINT kind = type & MB_TYPEMASK;
    if (kind > 6)
        return IDOK;
    // Zero-based default button: in row 4, index 1 gives IDNO, while index 2 meets the 0 filler
    // and falls back to IDYES.
    const UINT def = (type & MB_DEFMASK) >> 8;
    if (def < 3 && buttons[kind][def] != 0)
        return buttons[kind][def];
    return buttons[kind][0];
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT helpId)
{
    MessageBoxRequest r;
    r.text = text;
    r.caption = AfxGetAppName();
    r.type = type;
    r.helpId = helpId;
    return Show(std::move(r));
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT helpId)
{
    // A help id of -1 means none was given, so the prompt's string id serves instead.
    return AfxMessageBox(LoadString(idPrompt), type, helpId == static_cast<UINT>(-1) ? idPrompt : helpId);
}

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    MessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption ? caption : "Erreur";
    r.type = type;
    return Show(std::move(r));
}

BOOL MessageBeep(UINT type)
{
    BeepHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_beepHandler;
    }
    if (handler)
        handler(type);
    else
        DefaultBeep(type);
    return TRUE;
}
