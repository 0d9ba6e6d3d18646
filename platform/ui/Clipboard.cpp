/*
 * Runs the open, empty, set and close sequence on Qt's clipboard with a shadow map of formats.
 * Opening copies the present contents into the map; each set call changes one kind of data and
 * publishes the whole map. The writing calls need the open flag, while the readers go straight to
 * Qt without it. The hook may refuse any step before it changes anything.
 */
#include "ui/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <map>

#include "base/CString.h"

namespace {

const char* const kTextMime = "text/plain";
const char* const kRawTextMime = "text/plain;charset=windows-1252";
const char* const kEmfMime = "image/emf";

ClipboardHook g_Hook = nullptr;
bool g_Open = false;
// The formats given since the clipboard was emptied, put out again at every step.
std::map<QString, QByteArray> g_Formats;

bool Allowed(ClipboardStep step) { return !g_Hook || g_Hook(step); }

QClipboard* Board()
{
    // The clipboard needs a GUI application instance; with a console one or none the answer is
    // null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void Publish()
{
    // A fresh object with every format is needed, because setMimeData replaces the whole contents.
    // The clipboard then owns it, so it is not deleted here.
    auto* data = new QMimeData;
    for (const auto& [mime, bytes] : g_Formats)
        data->setData(mime, bytes);
    Board()->setMimeData(data);
}

}  // namespace

BOOL OpenClipboard(HWND)
{
    if (!Allowed(ClipboardStep::Open) || g_Open || !Board())
        return FALSE;
    g_Open = true;
    const QMimeData* now = Board()->mimeData();
    g_Formats.clear();
    if (now)
        for (const QString& f : now->formats())
            g_Formats[f] = now->data(f);
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_Open || !Allowed(ClipboardStep::Empty))
        return FALSE;
    g_Formats.clear();
    Board()->clear();
    return TRUE;
}

BOOL SetClipboardText(const char* text, size_t size)
{
    if (!g_Open || !text || !Allowed(ClipboardStep::SetData))
        return FALSE;
    size_t n = 0;
    // Size 10 with a zero byte at index 2 gives n = 2.
    while (n < size && text[n])
        ++n;
    const std::string raw(text, n);
    g_Formats[kRawTextMime] = QByteArray(raw.data(), static_cast<int>(raw.size()));
    g_Formats[kTextMime] = QString::fromStdString(Cp1252ToUtf8(raw)).toUtf8();
    Publish();
    return TRUE;
}

BOOL SetClipboardEnhMetaFile(HENHMETAFILE metafile)
{
    if (!g_Open || !metafile || !Allowed(ClipboardStep::SetData))
        return FALSE;
    // The first call, without a buffer, asks for the size; the second fills the bytes.
    QByteArray bytes(static_cast<int>(GetEnhMetaFileBits(metafile, 0, nullptr)), '\0');
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    g_Formats[kEmfMime] = bytes;
    Publish();
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_Open || !Allowed(ClipboardStep::Close))
        return FALSE;
    // Nothing is left to publish here, since each set call did so already.
    g_Open = false;
    return TRUE;
}

BOOL GetClipboardText(std::string* text)
{
    const QMimeData* data = Board() ? Board()->mimeData() : nullptr;
    if (!data || !text)
        return FALSE;
    // The raw bytes win over the Unicode text, so text set here comes back byte for byte.
    if (data->hasFormat(kRawTextMime)) {
        const QByteArray b = data->data(kRawTextMime);
        text->assign(b.constData(), static_cast<size_t>(b.size()));
        return TRUE;
    }
    if (!data->hasText())
        return FALSE;
    *text = Utf8ToCp1252(data->text().toStdString());
    return TRUE;
}

BOOL GetClipboardEnhMetaFileBytes(std::vector<BYTE>* bytes)
{
    const QMimeData* data = Board() ? Board()->mimeData() : nullptr;
    if (!data || !bytes || !data->hasFormat(kEmfMime))
        return FALSE;
    const QByteArray b = data->data(kEmfMime);
    bytes->assign(b.constData(), b.constData() + b.size());
    return TRUE;
}

ClipboardHook SetClipboardHook(ClipboardHook hook)
{
    ClipboardHook previous = g_Hook;
    g_Hook = hook;
    return previous;
}
