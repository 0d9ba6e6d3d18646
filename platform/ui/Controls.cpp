/*
 * Puts the classic Windows control classes on top of Qt widgets. For each class a struct derived
 * from CWndImpl builds the widget in its static Make and answers window messages in ClassProc by
 * reading or changing that widget; RegisterStandardControls ties the class names to the Make
 * functions. Input runs the other way: a Qt signal or event becomes a notification or a scroll
 * message for the owner. The C++ control classes at the end mostly turn a call into one message,
 * so a program that calls methods and one that sends messages reach the same code. Texts change
 * between CString and QString at the widget, and several structs silence Qt's signals while the
 * program itself makes a change.
 */
#include "ui/Controls.h"

#include "ui/OwnerDraw.h"
#include "ui/Wnd_p.h"
#include "ui/DateTimeCtrls.h"
#include "ui/DC_p.h"
#include "ui/GdiObjects.h"
#include "ui/Resources_p.h"

#include <QPainter>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QAbstractItemView>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <cstring>

// ListImpl::Make passes a list box created with LBS_OWNERDRAWFIXED on to this function, so such a
// window is not a ListImpl and the LISTBOX code below does not apply to it.
CWndImpl* MakeOwnerListImpl(DWORD style, QWidget* parent);   // OwnerListBox.cpp

namespace {

// Copies a text into a caller's buffer of 'size' bytes (WM_GETTEXT); returns the length copied.
LRESULT CopyOut(const CString& s, WPARAM size, LPARAM buffer)
{
    char* buf = reinterpret_cast<char*>(buffer);
    // A size of zero has to leave here: size - 1 below would wrap round to the largest unsigned
    // value and no limit would remain.
    if (!buf || size == 0)
        return 0;
    // One byte is kept for the terminator, so a long text is cut. With "Hello" and a size of 4, n
    // is min(5, 3) = 3; the buffer receives "Hel" and a zero, and the answer is 3.
    const size_t n = std::min<size_t>(static_cast<size_t>(s.GetLength()), size - 1);
    std::memcpy(buf, s.GetString(), n);
    buf[n] = '\0';
    return static_cast<LRESULT>(n);
}

// Copies a whole item text (CB_GETLBTEXT / LB_GETTEXT: the caller sized the buffer).
LRESULT CopyItem(const CString& s, LPARAM buffer)
{
    char* buf = reinterpret_cast<char*>(buffer);
    // -1 is the value of both CB_ERR and LB_ERR, which lets combo boxes and list boxes share this
    // helper.
    if (!buf)
        return -1;
    // The length plus one takes the terminator along, so the buffer must have room for one byte
    // more than CB_GETLBTEXTLEN or LB_GETTEXTLEN answers. The CString overloads of GetLBText and
    // GetText allocate exactly that.
    std::memcpy(buf, s.GetString(), static_cast<size_t>(s.GetLength()) + 1);
    return s.GetLength();
}

// Reads a message's LPARAM as a text and takes a null pointer for the empty text, so that the
// message cases can build strings from it without a test of their own.
const char* TextArg(LPARAM l)
{
    const char* s = reinterpret_cast<const char*>(l);
    return s ? s : "";
}

// Case-insensitive comparison of Windows-1252 texts, as the list controls search.
bool StartsWithNoCase(const QString& item, const QString& prefix)
{
    return item.startsWith(prefix, Qt::CaseInsensitive);
}

// The search behind the find and select messages of combo and list boxes. It begins at the row
// after startAfter, goes round the end and tries startAfter itself last: with 4 items and
// startAfter 2 the rows tried are 3, 0, 1, 2. The answer is the first match, or -1 when there is
// none or the list is empty. Case is ignored for whole texts as well as for prefixes.
int FindInList(const QStringList& items, int startAfter, const QString& text, bool exact)
{
    const int n = static_cast<int>(items.size());
    if (n == 0)
        return -1;
    // An index outside the list counts as -1, which means a search from the first row. The
    // smallest sum below is then -1 + 1 = 0, so the modulo has no negative number to deal with.
    const int start = (startAfter < -1 || startAfter >= n) ? -1 : startAfter;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const QString& it = items[i];
        if (exact ? it.compare(text, Qt::CaseInsensitive) == 0 : StartsWithNoCase(it, text))
            return i;
    }
    return -1;
}

// Finds the place of a new text in a sorted list by a linear scan to the first item that sorts
// after it. Equal texts are passed over, so a duplicate lands behind those already there: "B" into
// "a", "b", "c" gives 2. The result is meaningful only while the items are in order; rows inserted
// at an explicit index may break that order, and the scan then stops at the first larger item.
int SortedPosition(const QStringList& items, const QString& text)
{
    int i = 0;
    while (i < static_cast<int>(items.size()) && items[i].compare(text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// ---------------------------------------------------------------------------------------------
// STATIC

// A static's label offers its paint to the window's object (a preview drawn by the program).
class StaticLabel : public QLabel
{
public:
    using QLabel::QLabel;
protected:
    // The label's own text or picture is painted only when the window's object did not take the
    // paint over; doing both would draw the label on top of the program's picture.
    void paintEvent(QPaintEvent* e) override
    {
        if (!PaintThroughWindow(this, e))
            QLabel::paintEvent(e);
    }
};

// A STATIC is a label, or a bare line frame for SS_ETCHEDHORZ. In the second case label stays
// null, which is why the message cases test it before use.
struct StaticImpl : CWndImpl
{
    QLabel* label = nullptr;
    HBITMAP image = nullptr;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new StaticImpl;
        if ((style & 0x1F) == SS_ETCHEDHORZ) {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::HLine);
            f->setFrameShadow(QFrame::Sunken);
            impl->widget = f;
            return impl;
        }
        impl->label = new StaticLabel(parent);
        impl->label->setTextFormat(Qt::PlainText);
        // The low two bits give the alignment, but only for the text types. SS_BITMAP is 0xE,
        // whose low two bits are 2, the number of SS_RIGHT, so the type has to be tested first or
        // pictures would stand at the right edge.
        const DWORD align = style & 0x3;
        if ((style & SS_TYPEMASK) == SS_BITMAP)
            impl->label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        else
            impl->label->setAlignment((align == SS_CENTER ? Qt::AlignHCenter : align == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                                  Qt::AlignVCenter);
        if (style & SS_SUNKEN)
            impl->label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // SS_EDITCONTROL makes the text wrap and start at the top, like a multi-line edit. The
        // flag has no use for a picture, so bitmaps are left out.
        if ((style & SS_EDITCONTROL) && (style & SS_TYPEMASK) != SS_BITMAP) {
            impl->label->setWordWrap(true);
            // The old vertical bits are masked out first; adding AlignTop to AlignVCenter would
            // leave two vertical alignments set at once.
            impl->label->setAlignment((impl->label->alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignTop);
        }
        impl->widget = impl->label;
        return impl;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT:
            // The text is kept as it was given, because the label gets a form without the mnemonic
            // and WM_GETTEXT has to return the original. It is also the one place where the line
            // frame, which has no label, can keep its text.
            text = TextArg(lParam);
            if (label)
                label->setText(StripMnemonic(ToQString(text)));
            return TRUE;
        case WM_GETTEXT:
            return CopyOut(text, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return text.GetLength();
        case STM_SETIMAGE: {
            // The message works only for a bitmap handle on a static created with SS_BITMAP.
            // Everything else is answered with 0, which a caller cannot tell from "no picture
            // before".
            if (wParam != IMAGE_BITMAP || !label || (style & SS_TYPEMASK) != SS_BITMAP)
                return 0;
            // The previous handle goes back to the caller and nothing is deleted here: both
            // bitmaps stay the caller's, as with the system's control.
            const HBITMAP before = image;
            image = reinterpret_cast<HBITMAP>(lParam);
            // A null handle, or one for which no image is found, clears the label. The pixmap is
            // made from the bitmap's present contents, so drawing into the bitmap later shows only
            // after it has been set again.
            const QImage* img = image ? gdi::BitmapImage(CBitmap::FromHandle(image)) : nullptr;
            if (img) {
                label->setPixmap(QPixmap::fromImage(*img));
            } else {
                label->clear();
            }
            return reinterpret_cast<LRESULT>(before);
        }
        case STM_GETIMAGE:
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(image) : 0;
        case WM_LBUTTONUP:
            // A static reports the mouse only when it was created with SS_NOTIFY; the click is
            // told on the release of the button, the double click on its second press.
            if (style & SS_NOTIFY)
                NotifyCommand(STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (style & SS_NOTIFY)
                NotifyCommand(STN_DBLCLK);
            return 0;
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// EDIT

struct EditImpl;

// Before an edit paints (and when it is shown), it asks its parent for its colours.
class EditColourAsk : public QObject
{
public:
    // The filter is a QObject child of the widget it watches and is deleted with it, so it may
    // live longer than the EditImpl. Its impl pointer is cleared by ~EditImpl and is tested before
    // each use.
    EditColourAsk(EditImpl* impl, QObject* owner) : QObject(owner), impl(impl) {}
    bool eventFilter(QObject* obj, QEvent* ev) override;
    EditImpl* impl;
};

// An EDIT is one of two widgets: Make sets either line or multi according to ES_MULTILINE, the
// other stays null, and no message exchanges them later. The methods branch on line and take multi
// for granted when it is null. Callers speak the Windows form of the text, with CR LF line ends
// and positions that count both characters, while the multi-line widget holds a single LF; Text,
// SetText and the two position functions translate.
struct EditImpl : CWndImpl
{
    QLineEdit* line = nullptr;
    QPlainTextEdit* multi = nullptr;
    // The palette before a parent's colours were applied (an inherited one when unset).
    bool coloured = false, ownPalette = false;
    // Saved when a parent's colours are first applied. Every later answer is worked out from this
    // palette and not from the coloured one, and it is what comes back when the parent stops
    // answering.
    QPalette plain;
    // Above zero while the parent is being asked. The parent's handler may cause another paint or
    // a change of the enabled state, which would ask again from inside the question.
    int asking = 0;
    // The pointer turns null by itself when the widget deletes the filter, so the destructor is
    // right whichever of the two goes first.
    QPointer<EditColourAsk> ask;

    ~EditImpl() override
    {
        if (ask)
            ask->impl = nullptr;
    }

    // WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC when read-only or disabled, as the system's edit
    // asks: the answered brush gives the background, the DC's text colour the text. Without an
    // answer the edit keeps its own look.
    void AskColours()
    {
        // The question goes to the window that hears this control's notifications. Without such a
        // window, or while the edit is being destroyed, the colours stay as they are.
        CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
        if (!widget || destroying || asking || !target || !target->m_hWnd)
            return;
        const HWND self = hwnd;
        ++asking;
        // Once the edit is coloured, the plain palette supplies the colours offered in the DC.
        // Otherwise the parent would be offered its own last answer as the default.
        const QPalette base = coloured ? plain : widget->palette();
        const bool readOnly = (line ? line->isReadOnly() : multi->isReadOnly()) || !widget->isEnabled();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetTextColor(gdi::FromQColor(base.color(QPalette::Active, QPalette::Text)));
        dc.SetBkColor(gdi::FromQColor(base.color(QPalette::Active, QPalette::Base)));
        const LRESULT r = ::SendMessage(target->m_hWnd, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                        reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(hwnd));
        // The parent's handler may have destroyed this edit. The handle was copied to a local
        // before the call, and no member, not even the counter, may be touched until the lookup
        // has shown that this object still belongs to it.
        if (ImplOf(self) != this)
            return;
        --asking;
        if (destroying || !widget)
            return;
        // No brush means no colours wanted. An edit with a palette of its own gets it back; one
        // that had inherited its colours gets an empty QPalette, which makes it inherit again.
        // Setting the saved palette there would freeze the colours of that moment.
        if (!r) {
            if (coloured) {
                coloured = false;
                widget->setPalette(ownPalette ? plain : QPalette());
            }
            return;
        }
        // The palette is saved only on the change from plain to coloured; saving it each time
        // would store the parent's colours as the plain ones. WA_SetPalette tells a palette set on
        // this widget from an inherited one.
        if (!coloured) {
            plain = widget->palette();
            ownPalette = widget->testAttribute(Qt::WA_SetPalette);
        }
        QPalette pal = plain;
        LOGBRUSH lb{};
        // Only a solid brush has a single colour to give. For a pattern, a hollow brush or a
        // handle that GetObject does not describe as a brush, the plain background stays.
        if (GetObject(reinterpret_cast<HGDIOBJ>(r), sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                pal.setColor(group, QPalette::Base, gdi::ToQColor(lb.lbColor));
        // The Disabled group is left out on purpose of this loop's list, so a disabled edit keeps
        // its greyed text while it does take the answered background.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::Text, gdi::ToQColor(dc.GetTextColor()));
        coloured = true;
        // A new palette causes a repaint, and the repaint asks for the colours again. Skipping an
        // equal palette ends that circle after one round.
        if (pal != widget->palette())
            widget->setPalette(pal);
    }

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new EditImpl;
        // The style is read once to build the widget. Multi-line edits let Tab leave the field, as
        // in a dialog, and wrap at the widget's width unless ES_AUTOHSCROLL asks for long lines.
        if (style & ES_MULTILINE) {
            impl->multi = new QPlainTextEdit(parent);
            impl->multi->setTabChangesFocus(true);
            impl->multi->setReadOnly(style & ES_READONLY);
            impl->multi->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            impl->widget = impl->multi;
            // Qt emits textChanged for changes by the program too, so WM_SETTEXT and EM_REPLACESEL
            // lead to EN_UPDATE and EN_CHANGE just as typing does. A handler that sets the text of
            // the same edit has to expect to be called again from within.
            QObject::connect(impl->multi, &QPlainTextEdit::textChanged, impl->multi, [impl]() {
                impl->NotifyCommand(EN_UPDATE);
                impl->NotifyCommand(EN_CHANGE);
            });
        } else {
            impl->line = new QLineEdit(parent);
            impl->line->setReadOnly(style & ES_READONLY);
            if (style & ES_PASSWORD)
                impl->line->setEchoMode(QLineEdit::Password);
            // The pattern also accepts the empty text, so a number can be deleted completely
            // before another is typed.
            if (style & ES_NUMBER)
                impl->line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), impl->line));
            const DWORD align = style & 0x3;
            impl->line->setAlignment(align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
            impl->widget = impl->line;
            QObject::connect(impl->line, &QLineEdit::textChanged, impl->line, [impl](const QString&) {
                impl->NotifyCommand(EN_UPDATE);
                impl->NotifyCommand(EN_CHANGE);
            });
        }
        impl->ask = new EditColourAsk(impl, impl->widget);
        impl->widget->installEventFilter(impl->ask);
        // The text of a multi-line edit is painted on its viewport, which gets its own paint
        // events. A filter on the outer widget alone would see the edit being shown or enabled but
        // not the text area's paints.
        if (impl->multi)
            impl->multi->viewport()->installEventFilter(impl->ask);
        return impl;
    }

    // Windows text of a multi-line edit: CR LF line ends.
    CString Text() const
    {
        if (line)
            return FromQString(line->text());
        // Each LF becomes CR LF, so "a", LF, "b" is 3 characters in the widget and 4 for the
        // caller. WM_GETTEXTLENGTH measures the same converted text, so a buffer sized by it fits
        // WM_GETTEXT.
        CString s = FromQString(multi->toPlainText());
        s.Replace("\n", "\r\n");
        return s;
    }

    // Text put in by the program replaces everything and does not count as the user's change:
    // EM_GETMODIFY answers 0 for a single-line edit afterwards.
    void SetText(const char* t)
    {
        if (line) {
            line->setText(ToQString(t));
            line->setModified(false);
            return;
        }
        CString s(t);
        // The pairs must be folded before the single CRs. In the other order a CR LF would first
        // become two LFs and each line end would turn into an empty line.
        s.Replace("\r\n", "\n");
        s.Replace('\r', '\n');
        multi->setPlainText(ToQString(s));
    }

    // Positions: a multi-line edit counts CR LF as two characters, the widget one.
    int ToWindowsPos(int qtPos) const
    {
        if (line)
            return qtPos;
        // Adds one for each line end before the position. In "ab", LF, "cd" the widget's position
        // 4 (before "d") has one LF in front of it and becomes 5, the place of "d" in "ab", CR,
        // LF, "cd".
        const QString t = multi->toPlainText();
        int extra = 0;
        for (int i = 0; i < qtPos && i < t.size(); ++i)
            if (t[i] == u'\n')
                ++extra;
        return qtPos + extra;
    }

    // The way back from ToWindowsPos, with two additions: a negative position means the end of the
    // text, and one past the end is cut to the end. That is how the pair 0 and -1 comes to select
    // everything.
    int FromWindowsPos(int winPos) const
    {
        const int len = line ? static_cast<int>(line->text().size()) : static_cast<int>(multi->toPlainText().size());
        if (winPos < 0)
            return len;
        if (line)
            return std::min(winPos, len);
        const QString t = multi->toPlainText();
        int w = 0;
        for (int i = 0; i < t.size(); ++i) {
            // Walks the text and counts a line end as 2. For "ab", LF, "cd" and position 5 the
            // counter reaches 1, 2, 4, 5 and stops at index 4, before "d". Position 3 lies between
            // CR and LF; there 2 + 2 exceeds 3, so the index is 2 and the line end stays whole.
            const int step = t[i] == u'\n' ? 2 : 1;
            if (w + step > winPos)
                return i;
            w += step;
        }
        return len;
    }

    // Gives the selection in Windows positions with start not above end, so the side on which the
    // caret stands is not told. Without a selection both are the caret; the single-line case needs
    // its own branch because selectionStart() is -1 then.
    void GetSel(int& start, int& end) const
    {
        if (line) {
            if (line->hasSelectedText()) {
                start = static_cast<int>(line->selectionStart());
                end = start + static_cast<int>(line->selectedText().size());
            } else {
                start = end = static_cast<int>(line->cursorPosition());
            }
            return;
        }
        QTextCursor c = multi->textCursor();
        start = ToWindowsPos(c.selectionStart());
        end = ToWindowsPos(c.selectionEnd());
    }

    // A start of -1 only removes the selection. Any other values go through FromWindowsPos, so an
    // end of -1 means the end of the text: 0 and -1 select all.
    void SetSel(int start, int end)
    {
        if (start == -1) {
            // Removes the selection, the caret stays.
            if (line)
                line->deselect();
            else {
                QTextCursor c = multi->textCursor();
                c.clearSelection();
                multi->setTextCursor(c);
            }
            return;
        }
        const int a = FromWindowsPos(start);
        const int b = FromWindowsPos(end);
        if (line) {
            // The length is negative when end lies before start; setSelection accepts that and
            // puts the caret at the lower end.
            if (a == b)
                line->setCursorPosition(a);
            else
                line->setSelection(a, b - a);
            return;
        }
        QTextCursor c = multi->textCursor();
        c.setPosition(a);
        // The anchor stays at the start position and the caret moves to the end position, which
        // also decides what EM_SCROLLCARET brings into view.
        c.setPosition(b, QTextCursor::KeepAnchor);
        multi->setTextCursor(c);
    }

    // The message being handled comes from a toolkit event.
    bool FromToolkit(UINT message) const
    {
        // Asked before WM_CHAR or WM_KEYDOWN acts on the widget. A real key reaches the widget
        // through Qt anyway; acting on its message as well would enter the character or move the
        // caret twice.
        return !current.empty() && current.back().message == message && current.back().fromToolkit;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT:
            SetText(TextArg(lParam));
            return TRUE;
        case WM_GETTEXT:
            return CopyOut(Text(), wParam, lParam);
        case WM_GETTEXTLENGTH:
            return Text().GetLength();
        case WM_SETFOCUS:
            NotifyCommand(EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyCommand(EN_KILLFOCUS);
            return 0;
        case EM_SETSEL:
            SetSel(static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
            return 0;
        case EM_GETSEL: {
            int s = 0, e = 0;
            GetSel(s, e);
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
            // The packed answer has 16 bits for each end. Positions above 65535 arrive whole only
            // through the two pointers, either of which may be null.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s), static_cast<WORD>(e)));
        }
        case EM_REPLACESEL:
            // Both inserts replace the selected text, or insert at the caret when nothing is
            // selected. The multi-line branch first turns CR LF into the single LF the widget
            // stores.
            if (line)
                line->insert(ToQString(TextArg(lParam)));
            else {
                CString s(TextArg(lParam));
                s.Replace("\r\n", "\n");
                multi->insertPlainText(ToQString(s));
            }
            return 0;
        case EM_SCROLLCARET:
            if (multi)
                multi->ensureCursorVisible();
            return TRUE;
        case EM_LIMITTEXT:
            // Zero stands for the default limit of 32767 characters. A huge value is cut to the
            // largest int before the cast, so it cannot turn into a negative length.
            if (line)
                line->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
            return 0;
        case EM_GETLIMITTEXT:
            return line ? line->maxLength() : 0;
        case EM_SETREADONLY:
            if (line)
                line->setReadOnly(wParam != 0);
            else
                multi->setReadOnly(wParam != 0);
            // The style bit follows the widget, so code that looks at the window's style sees the
            // same state as the user.
            if (wParam)
                style |= ES_READONLY;
            else
                style &= ~ES_READONLY;
            return TRUE;
        case EM_GETMODIFY:
            return line ? line->isModified() : multi->document()->isModified();
        case EM_SETMODIFY:
            if (line)
                line->setModified(wParam != 0);
            else
                multi->document()->setModified(wParam != 0);
            return 0;
        case EM_GETLINECOUNT:
            return line ? 1 : multi->document()->blockCount();
        case WM_GETDLGCODE:
            // Tells the dialog's keyboard handling that characters and arrow keys belong to the
            // edit; otherwise they could serve as mnemonics or move the focus to a neighbour.
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        case WM_CHAR:
            // A character sent by the program; a typed one the widget takes itself.
            if (FromToolkit(message))
                return 0;
            if (line && !line->isReadOnly()) {
                // 8 is the backspace character; the other control characters below the space are
                // dropped. A character is one byte in the program's code page and is converted as
                // a text of length 1.
                if (wParam == 0x08)
                    line->backspace();
                else if (wParam >= 0x20)
                    line->insert(ToQString(CString(static_cast<char>(wParam), 1)));
            }
            return 0;
        case WM_KEYDOWN:
            // Keys sent by the program move the caret or delete as the widget would for real ones.
            // The false arguments mean that moving drops a selection and does not extend it.
            if (line && !FromToolkit(message)) {
                switch (wParam) {
                case VK_LEFT: line->cursorBackward(false); break;
                case VK_RIGHT: line->cursorForward(false); break;
                case VK_HOME: line->home(false); break;
                case VK_END: line->end(false); break;
                case VK_DELETE:
                    if (!line->isReadOnly())
                        line->del();
                    break;
                default: break;
                }
            }
            return 0;
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// The filter runs before the widget gets the event, so the colours are in place for that very
// paint. The event then goes on to the widget in the ordinary way.
bool EditColourAsk::eventFilter(QObject* obj, QEvent* ev)
{
    switch (ev->type()) {
    case QEvent::Paint:
    case QEvent::Show:
    case QEvent::EnabledChange:
        if (impl)
            impl->AskColours();
        break;
    default:
        break;
    }
    return QObject::eventFilter(obj, ev);
}

// ---------------------------------------------------------------------------------------------
// BUTTON

struct ButtonImpl;
// Buttons of any kind can be made owner-drawn (BS_OWNERDRAW, also later by a style change):
// they then paint through WM_DRAWITEM and take clicks anywhere in their rectangle.
bool OwnerDrawn(const ButtonImpl* impl);
// ButtonWidget below needs this function and OwnerDrawn before ButtonImpl is complete, hence the
// declarations here and the bodies after the struct.
void PaintOwnerDrawnButton(ButtonImpl* impl, QWidget* w);

// Gives Qt's push button, check box and radio button the same two overrides. Owner drawing is
// looked up at each paint and each hit test, so a style change by BM_SETSTYLE takes effect without
// a new widget. The impl pointer is set after construction and is tested because Qt may call in
// before that.
template <class Base>
class ButtonWidget : public Base
{
public:
    explicit ButtonWidget(QWidget* parent) : Base(parent) {}
    ButtonImpl* impl = nullptr;
protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (impl && OwnerDrawn(impl))
            PaintOwnerDrawnButton(impl, this);
        else
            Base::paintEvent(e);
    }
    bool hitButton(const QPoint& pos) const override
    {
        // A Qt check box or radio button takes clicks only on its own indicator and text. An owner
        // may draw anything in the rectangle, so all of it has to answer.
        if (impl && OwnerDrawn(impl))
            return this->rect().contains(pos);
        return Base::hitButton(pos);
    }
};

// Holds every kind of BUTTON. The kind is a number in the low style bits, not a set of flags, so
// it is compared whole. A group box sets group and leaves button null; for the other kinds it is
// the reverse, and that is why most methods test button first.
struct ButtonImpl : CWndImpl
{
    QAbstractButton* button = nullptr;
    QGroupBox* group = nullptr;
    // The value last passed to SetCheck. Qt toggles the widget before Clicked runs, and Clicked
    // uses this to put a non-automatic button back.
    int state = BST_UNCHECKED;   // for the non-automatic kinds

    DWORD Type() const { return style & BS_TYPEMASK; }
    bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
    bool IsCheck() const
    {
        const DWORD t = Type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
    }
    bool IsAuto() const
    {
        const DWORD t = Type();
        return t == BS_AUTOCHECKBOX || t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON;
    }

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new ButtonImpl;
        // IsCheck and IsRadio read the kind from impl->style, so the style must be stored before
        // they are asked below.
        impl->style = style;
        const DWORD t = style & BS_TYPEMASK;
        if (t == BS_GROUPBOX) {
            impl->group = new QGroupBox(parent);
            impl->widget = impl->group;
            return impl;
        }
        if ((impl->IsCheck() || impl->IsRadio()) && (style & BS_PUSHLIKE)) {
            // A check box or radio button that looks like a push button, pressed while checked.
            auto* pb = new ButtonWidget<QPushButton>(parent);
            pb->impl = impl;
            pb->setAutoDefault(false);
            pb->setCheckable(true);
            pb->setAutoExclusive(false);
            impl->button = pb;
        } else if (impl->IsCheck()) {
            auto* cb = new ButtonWidget<QCheckBox>(parent);
            cb->impl = impl;
            cb->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
            impl->button = cb;
        } else if (impl->IsRadio()) {
            auto* rb = new ButtonWidget<QRadioButton>(parent);
            rb->impl = impl;
            // Qt's own exclusion would treat all radio buttons of one parent as a single group.
            // Windows groups are bounded by WS_GROUP, so Clicked does the exclusion and Qt's is
            // switched off.
            rb->setAutoExclusive(false);
            impl->button = rb;
        } else {
            auto* pb = new ButtonWidget<QPushButton>(parent);
            pb->impl = impl;
            // Without this a push button in a dialog could become the default button merely by
            // having the focus. Here the default is decided by BS_DEFPUSHBUTTON alone.
            pb->setAutoDefault(false);
            pb->setDefault(t == BS_DEFPUSHBUTTON);
            impl->button = pb;
        }
        impl->widget = impl->button;
        // The text on the left of a check box or a radio button.
        if ((style & BS_LEFTTEXT) && (impl->IsCheck() || impl->IsRadio()))
            impl->button->setLayoutDirection(Qt::RightToLeft);
        // The signal comes for a user's click and for click(), but not for setChecked or
        // setCheckState. SetCheck can therefore be called from Clicked without starting another
        // round.
        QObject::connect(impl->button, &QAbstractButton::clicked, impl->button, [impl](bool) { impl->Clicked(); });
        return impl;
    }

    int GetCheck() const
    {
        // Plain push buttons and group boxes have no check state and report BST_UNCHECKED.
        if (!button || (!IsCheck() && !IsRadio()))
            return BST_UNCHECKED;
        // Only a real check box has the third state; radio buttons and push-like boxes are read as
        // on or off.
        if (auto* cb = qobject_cast<QCheckBox*>(button)) {
            switch (cb->checkState()) {
            case Qt::Checked: return BST_CHECKED;
            case Qt::PartiallyChecked: return BST_INDETERMINATE;
            default: return BST_UNCHECKED;
            }
        }
        return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }

    // Sets the check without telling anyone, since Windows sends no BN_CLICKED for BM_SETCHECK.
    // The value is remembered as it was given, even when the button can only show a simpler one.
    void SetCheck(int check)
    {
        if (!button)
            return;
        QSignalBlocker block(button);
        state = check;
        if (auto* cb = qobject_cast<QCheckBox*>(button)) {
            // A box without a third state shows BST_INDETERMINATE as checked. Passed on as it is,
            // the partial state would make Qt turn the box into a three-state one.
            if (check == BST_INDETERMINATE && !cb->isTristate())
                check = BST_CHECKED;
            cb->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        } else if (IsRadio() || IsCheck()) {
            button->setChecked(check == BST_CHECKED);
        }
    }

    // BM_SETIMAGE: the picture shown on the button (an icon or a bitmap, the caller's).
    void* image = nullptr;
    // Kept so that BM_GETIMAGE answers only a question for the kind that was set; asking for an
    // icon while a bitmap is shown gives 0.
    WPARAM imageKind = IMAGE_BITMAP;
    // Shows an icon or a bitmap and returns the handle that was there before, whatever its kind.
    // Handles are only remembered, not released. A null handle, or one without an image, removes
    // the picture; a group box just stores the handle.
    LRESULT SetImage(WPARAM kind, void* handle)
    {
        void* const before = image;
        image = handle;
        imageKind = kind;
        if (!button)
            return reinterpret_cast<LRESULT>(before);
        const QImage* img = nullptr;
        if (handle && kind == IMAGE_ICON)
            img = IconImage(reinterpret_cast<HICON>(handle));
        else if (handle && kind == IMAGE_BITMAP)
            img = gdi::BitmapImage(CBitmap::FromHandle(reinterpret_cast<HBITMAP>(handle)));
        if (img) {
            button->setIcon(QIcon(QPixmap::fromImage(*img)));
            // The icon size has to follow the picture, as a button otherwise limits its icon to
            // the size the widget style prefers.
            button->setIconSize(img->size());
        } else {
            button->setIcon(QIcon());
        }
        // ShownText depends on whether there is an image, and that has just changed, so the text
        // must be set again.
        button->setText(ShownText());
        return reinterpret_cast<LRESULT>(before);
    }

    // Runs after Qt has toggled the widget and brings the result in line with the Windows rules
    // for the kind. Non-automatic kinds get their old state back, an automatic radio button goes
    // on and its group goes off, and for an automatic check box the toggled state is accepted and
    // recorded.
    void Clicked()
    {
        if (IsCheck() || IsRadio()) {
            if (!IsAuto()) {
                // The owner decides: the click alone does not change the state.
                SetCheck(state);
            } else if (IsRadio()) {
                // Without Qt's exclusion a second click on a radio button that is on would turn it
                // off; setting it again keeps it on.
                SetCheck(BST_CHECKED);
                // The other buttons of the group go off.
                if (parent) {
                    const auto& kids = parent->children;
                    auto it = std::find(kids.begin(), kids.end(), this);
                    if (it != kids.end()) {
                        // The group runs from the nearest child at or before this one with
                        // WS_GROUP, or from the first child, up to the next child with WS_GROUP.
                        // If children 0 and 3 have the flag and child 2 is clicked, first goes 2,
                        // 1, 0, the radio buttons among 0 and 1 go off, and the walk stops at 3.
                        // Other controls inside the group are passed over. Creation order
                        // therefore matters.
                        size_t i = static_cast<size_t>(it - kids.begin());
                        size_t first = i;
                        while (first > 0 && !(kids[first]->style & WS_GROUP))
                            --first;
                        for (size_t k = first; k < kids.size(); ++k) {
                            if (k != first && (kids[k]->style & WS_GROUP))
                                break;
                            auto* b = dynamic_cast<ButtonImpl*>(kids[k]);
                            if (b && b != this && b->IsRadio())
                                b->SetCheck(BST_UNCHECKED);
                        }
                    }
                }
            } else {
                state = GetCheck();
            }
        }
        // The notification comes last, so the owner's handler already reads the new state. The
        // handler may also destroy the window, and nothing of this object is used after the call.
        NotifyCommand(BN_CLICKED);
    }

    // Takes the same path as a later style change, so a button created as owner-drawn and one
    // turned into it afterwards end up alike. Make itself puts no text on the button.
    void Created() override
    {
        StyleChanged();
    }

    // A picture button (BS_ICON, BS_BITMAP) with its picture shows no text.
    QString ShownText() const
    {
        // A picture style alone does not hide the text. As long as no image has been set the text
        // is shown, so the button is not left blank.
        if ((style & (BS_ICON | BS_BITMAP)) && image && Type() != BS_OWNERDRAW)
            return QString();
        return ToQString(text);
    }

    void StyleChanged() override
    {
        if (!button)
            return;
        button->setText(ShownText());
        if (Type() == BS_OWNERDRAW) {
            // Drawn by the owner: the toolkit keeps no check state of its own.
            QSignalBlocker block(button);
            button->setCheckable(false);
            button->setFont(WindowQFont(this));
        }
        button->update();
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT:
            text = TextArg(lParam);
            // The text of a button keeps its ampersand, as Qt's buttons read it as the mnemonic
            // themselves. The group title is set without it.
            if (button)
                button->setText(ShownText());
            else if (group)
                group->setTitle(StripMnemonic(ToQString(text)));
            return TRUE;
        case WM_GETTEXT:
            return CopyOut(text, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return text.GetLength();
        case BM_GETCHECK:
            return GetCheck();
        case BM_SETCHECK:
            SetCheck(static_cast<int>(wParam));
            return 0;
        case BM_GETSTATE:
            // The check state fills the low two bits and 0x4 means held down: a checked box with
            // the mouse button pressed on it gives 1 | 4 = 5.
            return (GetCheck() & 3) | ((button && button->isDown()) ? 0x4 : 0);
        case BM_SETSTATE:
            if (button)
                button->setDown(wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Button styles occupy the low 16 bits. The upper half holds the general window styles
            // such as WS_CHILD and WS_VISIBLE and must survive the change.
            style = (style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
            if (auto* pb = qobject_cast<QPushButton*>(button))
                pb->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            StyleChanged();
            return 0;
        case BM_CLICK:
            // click() goes through Qt's whole click, so the check rules in Clicked and BN_CLICKED
            // follow as for the mouse. A disabled button does nothing.
            if (button && button->isEnabled())
                button->click();
            return 0;
        case BM_SETIMAGE:
            return SetImage(wParam, reinterpret_cast<void*>(lParam));
        case BM_GETIMAGE:
            return wParam == imageKind ? reinterpret_cast<LRESULT>(image) : 0;
        case WM_GETDLGCODE:
            return 0;
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

bool OwnerDrawn(const ButtonImpl* impl) { return impl->Type() == BS_OWNERDRAW; }

// Translates the widget's state into ODS flags and hands the whole rectangle to the owner. No
// frame or text is drawn first, so what the owner leaves out stays empty.
void PaintOwnerDrawnButton(ButtonImpl* impl, QWidget* w)
{
    QPainter painter(w);
    UINT state = 0;
    if (impl->button && impl->button->isDown())
        state |= ODS_SELECTED;
    if (w->hasFocus())
        state |= ODS_FOCUS;
    if (!w->isEnabled())
        state |= ODS_DISABLED;
    SendOwnerDraw(impl, painter, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, w->rect(), 0);
}

// ---------------------------------------------------------------------------------------------
// COMBOBOX

struct ComboImpl;

// Adds to QComboBox what a Windows owner expects to hear and do: it is told when the list opens
// and closes, and it paints the closed field of an owner-drawn combo. The members are defined
// below, after ComboImpl.
class ComboWidget : public QComboBox
{
public:
    ComboWidget(QWidget* parent) : QComboBox(parent) {}
    ComboImpl* impl = nullptr;
    void showPopup() override;
    void hidePopup() override;
protected:
    void paintEvent(QPaintEvent* e) override;
};

// The rows of an owner-drawn combo's list: drawn and sized by the combo's owner.
class OwnerComboDelegate : public QStyledItemDelegate
{
public:
    // The delegate belongs to the combo widget and only borrows the ComboImpl, from which it takes
    // the row data and the heights.
    OwnerComboDelegate(ComboImpl* impl, QObject* parent) : QStyledItemDelegate(parent), m_impl(impl) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
private:
    ComboImpl* m_impl;
};

// The drop-down list of an owner-drawn combo as a window of its own ("ComboLBox", a child of
// the combo, made when the list first drops down): its mouse input and its space bar become
// its messages, so that the combo can take the list over (it is told of the list by
// WM_CTLCOLORLISTBOX, as the system's list asks its combo for colours).
struct ComboListImpl : CWndImpl
{
    ComboImpl* owner = nullptr;
    // Raised when a key message ends in the default handling, that is, when no handler of the list
    // window took it. ComboListKeys lowers it before each message and reads it afterwards.
    bool defaulted = false;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The list's keys go to the view, not to its viewport: the space bar is sent to the list window.
class ComboListKeys : public QObject
{
public:
    // Keeps the window's handle and not a pointer to it, because the list window may be gone by
    // the time a key arrives; the handle is looked up again for each message.
    ComboListKeys(HWND list, QObject* parent) : QObject(parent), m_list(list) {}
    bool eventFilter(QObject* obj, QEvent* ev) override;
private:
    HWND m_list;
};

// A COMBOBOX keeps its rows in QComboBox itself, the texts as item texts and the program's 32 or
// 64 bit values under Qt::UserRole. The struct adds what Qt has no place for: measured heights,
// the requested list width and the window that stands for the drop-down list.
struct ComboImpl : CWndImpl
{
    ComboWidget* combo = nullptr;
    std::unique_ptr<CWnd> listWnd;
    // Makes the list window at most once. A combo that is not owner-drawn, or has no window object
    // yet, gets none.
    void EnsureListWindow()
    {
        if (listWnd || !OwnerDrawn() || !combo->view() || !wnd)
            return;
        auto* list = new ComboListImpl;
        list->owner = this;
        list->className = "COMBOLBOX";
        list->widget = combo->view()->viewport();
        // The viewport belongs to the combo's view, so the list window only borrows it; the widget
        // must outlast that window.
        list->borrowedWidget = true;
        listWnd = std::make_unique<CWnd>();
        // After a failure the pointer is cleared, so the next drop-down tries again and no
        // half-made window is mistaken for a list.
        if (!AttachWidgetImpl(listWnd.get(), list, wnd, 0, WS_CHILD | WS_VSCROLL, 0)) {
            listWnd.reset();
            return;
        }
        combo->view()->installEventFilter(new ComboListKeys(listWnd->m_hWnd, combo->view()));
    }
    ~ComboImpl() override
    {
        // The list's impl points back to this combo, so its window is destroyed here, while the
        // combo is still whole, and not left to the destruction of the members.
        if (listWnd && listWnd->m_hWnd)
            listWnd->DestroyWindow();
    }
    // Owner drawing: the heights of the selection field and of the rows (one for all rows
    // with CBS_OWNERDRAWFIXED, one per row with CBS_OWNERDRAWVARIABLE); 0 not measured yet.
    int editHeight = 0;
    int fixedHeight = 0;
    // Runs parallel to the combo's rows, and only for CBS_OWNERDRAWVARIABLE. Inserting, deleting
    // and clearing rows must change both together, or the heights would belong to the wrong rows.
    std::vector<int> rowHeights;
    int droppedWidth = 0;

    bool OwnerDrawn() const { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    bool Variable() const { return (style & CBS_OWNERDRAWVARIABLE) != 0; }
    std::uintptr_t Data(int i) const
    {
        // An index outside the rows gives 0. That includes -1, which the paint code passes when
        // nothing is selected.
        return i >= 0 && i < combo->count() ? static_cast<std::uintptr_t>(combo->itemData(i, Qt::UserRole).toULongLong()) : 0;
    }
    // WM_MEASUREITEM to the parent (reflected to the combo).
    int Measure(int item)
    {
        // Asks the owner for a height; item -1 stands for the selection field. The struct is
        // filled beforehand with the font's height plus 2, so an owner that does not answer still
        // gets a usable height. Without a parent window the question goes straight to the combo's
        // own object.
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = id;
        mis.itemID = static_cast<UINT>(item);
        mis.itemHeight = static_cast<UINT>(QFontMetrics(WindowQFont(this)).height() + 2);
        mis.itemData = Data(item);
        if (parent && parent->hwnd)
            ::SendMessage(parent->hwnd, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
        else
            ReflectToControl(nullptr, hwnd, OCM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis), nullptr);
        return static_cast<int>(mis.itemHeight);
    }
    // Measures on first need and keeps the answer. With variable rows each row is asked for once,
    // and a row outside the list gets the font's height plus 2 without a question. With fixed rows
    // the answer for item 0 holds for all of them.
    int RowHeight(int row)
    {
        if (Variable()) {
            if (row < 0 || row >= static_cast<int>(rowHeights.size()))
                return QFontMetrics(WindowQFont(this)).height() + 2;
            if (rowHeights[static_cast<size_t>(row)] <= 0)
                rowHeights[static_cast<size_t>(row)] = Measure(row);
            return rowHeights[static_cast<size_t>(row)];
        }
        if (fixedHeight <= 0)
            fixedHeight = Measure(0);
        return fixedHeight;
    }
    int EditHeight()
    {
        if (editHeight <= 0)
            editHeight = Measure(-1);
        return editHeight;
    }
    // The 6 pixels are the frame around the selection field. CB_GETITEMHEIGHT takes the same 6 off
    // for an ordinary combo, so the two numbers have to be changed together.
    void ApplyEditHeight()
    {
        if (OwnerDrawn())
            combo->setFixedHeight(EditHeight() + 6);
    }
    // The view remembers its row positions; a new layout makes it ask the delegate for the sizes
    // again.
    void RowsChanged()
    {
        if (OwnerDrawn() && combo->view())
            combo->view()->doItemsLayout();
    }

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new ComboImpl;
        impl->style = style;
        impl->combo = new ComboWidget(parent);
        impl->combo->impl = impl;
        // The low two bits hold the combo's kind as a number: CBS_SIMPLE and CBS_DROPDOWN have an
        // edit box, CBS_DROPDOWNLIST has none.
        const DWORD kind = style & 0x3;
        impl->combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
        // By default Qt adds the typed text as a new row on Enter. Rows may only come from the
        // messages here, or rowHeights and the program's own idea of the list would no longer
        // agree with it.
        impl->combo->setInsertPolicy(QComboBox::NoInsert);
        impl->combo->setMaxVisibleItems(12);
        impl->widget = impl->combo;
        if (impl->OwnerDrawn())
            impl->combo->setItemDelegate(new OwnerComboDelegate(impl, impl->combo));
        // activated comes only from the user, so CB_SETCURSEL sends no CBN_SELCHANGE, as in
        // Windows. It also comes when the row already selected is chosen again.
        QObject::connect(impl->combo, &QComboBox::activated, impl->combo, [impl](int) {
            impl->NotifyCommand(CBN_SELCHANGE);
            impl->NotifyCommand(CBN_SELENDOK);
        });
        if (QLineEdit* le = impl->combo->lineEdit()) {
            // textEdited reports typing but not texts set by the program, so setting the edit text
            // or the selection does not come back as CBN_EDITCHANGE.
            QObject::connect(le, &QLineEdit::textEdited, le, [impl](const QString&) {
                impl->NotifyCommand(CBN_EDITUPDATE);
                impl->NotifyCommand(CBN_EDITCHANGE);
            });
        }
        return impl;
    }

    QStringList Items() const
    {
        QStringList l;
        for (int i = 0; i < combo->count(); ++i)
            l << combo->itemText(i);
        return l;
    }

    bool Editable() const { return combo->isEditable(); }

    CString Text() const
    {
        if (Editable())
            return FromQString(combo->currentText());
        return combo->currentIndex() >= 0 ? FromQString(combo->itemText(combo->currentIndex())) : CString();
    }

    // Adds a row without disturbing the selection state or the typed text and returns its index. A
    // negative index appends, or finds the sorted place with CBS_SORT; an explicit index is obeyed
    // even in a sorted combo.
    int Insert(int index, const char* t)
    {
        const QString s = ToQString(t);
        QSignalBlocker block(combo);
        // The typed text is read before the insertion and put back at the end, since Qt may
        // replace it when rows or the current index change.
        const QString edit = Editable() ? combo->currentText() : QString();
        int at = index;
        if (index < 0 || index > combo->count())
            at = combo->count();
        if (style & CBS_SORT && index < 0)
            at = SortedPosition(Items(), s);
        combo->insertItem(at, s);
        if (Variable())
            rowHeights.insert(rowHeights.begin() + at, 0);
        // Qt makes the first row of an empty combo current by itself, while a Windows combo stays
        // without a selection until one is set.
        if (combo->count() == 1 || combo->currentIndex() < 0)
            combo->setCurrentIndex(-1);
        if (Editable())
            combo->setEditText(edit);
        return at;
    }

    // Selects a row without a notification. An index outside the list clears the selection and the
    // edit box and answers CB_ERR, so CB_ERR is also the normal answer to -1.
    int SetCurSel(int index)
    {
        QSignalBlocker block(combo);
        if (index < 0 || index >= combo->count()) {
            combo->setCurrentIndex(-1);
            if (Editable())
                combo->setEditText(QString());
            return CB_ERR;
        }
        combo->setCurrentIndex(index);
        if (Editable())
            combo->setEditText(combo->itemText(index));
        return index;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT:
            // A drop-down list has no edit box, so there is no text to set; its text is that of
            // the selected row.
            if (!Editable())
                return CB_ERR;
            {
                QSignalBlocker block(combo);
                combo->setEditText(ToQString(TextArg(lParam)));
            }
            return TRUE;
        case WM_GETTEXT:
            return CopyOut(Text(), wParam, lParam);
        case WM_GETTEXTLENGTH:
            return Text().GetLength();
        case WM_SETFOCUS:
            NotifyCommand(CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyCommand(CBN_KILLFOCUS);
            return 0;
        case CB_ADDSTRING:
            return Insert(-1, TextArg(lParam));
        case CB_INSERTSTRING: {
            const int idx = static_cast<int>(static_cast<LONG_PTR>(wParam));
            // -1 becomes the row count here, so the row goes to the end even with CBS_SORT.
            // CB_ADDSTRING passes the -1 on and gets the sorted place.
            if (idx > combo->count())
                return CB_ERR;
            return Insert(idx < 0 ? combo->count() : idx, TextArg(lParam));
        }
        case CB_SETITEMHEIGHT: {
            const int idx = static_cast<int>(static_cast<LONG_PTR>(wParam));
            const int h = static_cast<int>(LOWORD(lParam));
            // Heights from 1 to 255 are accepted. Index -1 sets the selection field; with fixed
            // rows any other index sets the one height they share.
            if (h <= 0 || h > 255)
                return CB_ERR;
            if (idx == -1) {
                editHeight = h;
                ApplyEditHeight();
                return 0;
            }
            if (Variable()) {
                if (idx < 0 || idx >= static_cast<int>(rowHeights.size()))
                    return CB_ERR;
                rowHeights[static_cast<size_t>(idx)] = h;
            } else {
                fixedHeight = h;
            }
            RowsChanged();
            combo->update();
            return 0;
        }
        case CB_GETITEMHEIGHT: {
            const int idx = static_cast<int>(static_cast<LONG_PTR>(wParam));
            // The selection field. For an owner-drawn combo this may send the first
            // WM_MEASUREITEM; for an ordinary one it is the widget's height without the frame.
            if (idx == -1)
                return OwnerDrawn() ? EditHeight() : combo->height() - 6;
            if (!OwnerDrawn())
                return QFontMetrics(WindowQFont(this)).height() + 2;
            if (Variable() && (idx < 0 || idx >= static_cast<int>(rowHeights.size())))
                return CB_ERR;
            return RowHeight(idx);
        }
        case CB_SETMINVISIBLE:
            if (static_cast<int>(wParam) < 1)
                return FALSE;
            combo->setMaxVisibleItems(static_cast<int>(wParam));
            return TRUE;
        case CB_GETMINVISIBLE:
            return combo->maxVisibleItems();
        case CB_SETDROPPEDWIDTH:
            droppedWidth = static_cast<int>(wParam);
            if (combo->view())
                combo->view()->setMinimumWidth(std::max(droppedWidth, 0));
            // The list is at least as wide as the combo, so the larger value is answered: asking
            // for 80 on a combo 120 wide gives 120.
            return std::max(droppedWidth, combo->width());
        case CB_GETDROPPEDWIDTH:
            return std::max(droppedWidth, combo->width());
        case CB_DELETESTRING: {
            const int idx = static_cast<int>(wParam);
            if (idx < 0 || idx >= combo->count())
                return CB_ERR;
            QSignalBlocker block(combo);
            const QString edit = Editable() ? combo->currentText() : QString();
            // Must be read before the row goes, as Qt then moves the current index to a neighbour.
            // Windows leaves the combo without a selection when its selected row is deleted, which
            // the code below restores.
            const bool wasCurrent = combo->currentIndex() == idx;
            combo->removeItem(idx);
            if (Variable() && idx < static_cast<int>(rowHeights.size()))
                rowHeights.erase(rowHeights.begin() + idx);
            if (wasCurrent)
                combo->setCurrentIndex(-1);
            if (Editable())
                combo->setEditText(edit);
            return combo->count();
        }
        case CB_RESETCONTENT: {
            QSignalBlocker block(combo);
            combo->clear();
            rowHeights.clear();
            if (Editable())
                combo->setEditText(QString());
            // CB_ERR is -1, so the answer is 0, which means success.
            return CB_ERR + 1;
        }
        case CB_GETCOUNT:
            return combo->count();
        case CB_GETCURSEL:
            return combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
        case CB_SETCURSEL:
            return SetCurSel(static_cast<int>(static_cast<LONG_PTR>(wParam)));
        case CB_GETLBTEXT: {
            const int idx = static_cast<int>(wParam);
            if (idx < 0 || idx >= combo->count())
                return CB_ERR;
            return CopyItem(FromQString(combo->itemText(idx)), lParam);
        }
        case CB_GETLBTEXTLEN: {
            const int idx = static_cast<int>(wParam);
            if (idx < 0 || idx >= combo->count())
                return CB_ERR;
            return FromQString(combo->itemText(idx)).GetLength();
        }
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return FindInList(Items(), static_cast<int>(static_cast<LONG_PTR>(wParam)), ToQString(TextArg(lParam)),
                              message == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            // Selects by prefix. When no row matches, the present selection stays as it is.
            const int i = FindInList(Items(), static_cast<int>(static_cast<LONG_PTR>(wParam)), ToQString(TextArg(lParam)), false);
            if (i < 0)
                return CB_ERR;
            return SetCurSel(i);
        }
        case CB_GETITEMDATA: {
            const int idx = static_cast<int>(wParam);
            if (idx < 0 || idx >= combo->count())
                return CB_ERR;
            // A row without data gives 0. A stored value of -1 looks the same as CB_ERR, so a
            // caller that stores such values has to check the index itself.
            return static_cast<LRESULT>(combo->itemData(idx, Qt::UserRole).toULongLong());
        }
        case CB_SETITEMDATA: {
            const int idx = static_cast<int>(wParam);
            if (idx < 0 || idx >= combo->count())
                return CB_ERR;
            combo->setItemData(idx, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)), Qt::UserRole);
            return TRUE;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                combo->showPopup();
            else
                combo->hidePopup();
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return (combo->view() && combo->view()->isVisible()) ? TRUE : FALSE;
        case CB_GETEDITSEL: {
            QLineEdit* le = combo->lineEdit();
            int s = 0, e = 0;
            // Without an edit box both ends are 0. Without a selection both are the caret, because
            // selectionStart() is -1 then.
            if (le) {
                s = le->hasSelectedText() ? static_cast<int>(le->selectionStart()) : static_cast<int>(le->cursorPosition());
                e = le->hasSelectedText() ? s + static_cast<int>(le->selectedText().size()) : s;
            }
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s), static_cast<WORD>(e)));
        }
        case CB_SETEDITSEL: {
            QLineEdit* le = combo->lineEdit();
            if (!le)
                return CB_ERR;
            // Both ends come as signed 16-bit halves. A negative start removes the selection; a
            // negative end, or one past the text, means its end. With 5 characters, 0 and -1
            // select all of them, and 2 and 9 select the last three.
            const int s = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            int e = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            const int len = static_cast<int>(le->text().size());
            if (s < 0) {
                le->deselect();
                return TRUE;
            }
            if (e < 0 || e > len)
                e = len;
            if (s == e)
                le->setCursorPosition(std::min(s, len));
            else
                le->setSelection(std::min(s, len), e - std::min(s, len));
            return TRUE;
        }
        case CB_LIMITTEXT:
            if (QLineEdit* le = combo->lineEdit())
                le->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
            return TRUE;
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

void ComboWidget::paintEvent(QPaintEvent* e)
{
    // A drop-down combo's selection field is its edit box; only the list is the owner's.
    if (!impl || !impl->OwnerDrawn() || !impl->wnd || isEditable()) {
        QComboBox::paintEvent(e);
        return;
    }
    // The frame and the arrow from the style, the selection field from the owner.
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are taken out of the option, so the style draws nothing of the row itself and
    // the field is left to the owner.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    UINT state = ODS_COMBOBOXEDIT;
    // While the list is open the highlight belongs to a row in it, so the closed field is marked
    // as selected only when the combo has the focus and the list is shut.
    if (hasFocus() && !(view() && view()->isVisible()))
        state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled())
        state |= ODS_DISABLED;
    // The index is -1 when nothing is selected. The owner then receives the largest unsigned
    // itemID with data 0 and has to recognise it before it looks up a row.
    const int cur = currentIndex();
    SendOwnerDraw(impl, p, ODT_COMBOBOX, static_cast<UINT>(cur), ODA_DRAWENTIRE, state, field, impl->Data(cur));
}

void OwnerComboDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    UINT state = 0;
    // The row under the mouse counts as selected, because the highlight of a Windows drop-down
    // list follows the mouse.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus)
        state |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled))
        state |= ODS_DISABLED;
    // The view uses one painter for all rows. Pens, fonts or clipping left behind by the owner's
    // drawing would otherwise show in the next row.
    painter->save();
    SendOwnerDraw(m_impl, *painter, ODT_COMBOBOX, static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state, option.rect,
                  m_impl->Data(index.row()));
    painter->restore();
}

// May send WM_MEASUREITEM to the owner from inside the view's layout, the first time a height is
// needed.
QSize OwnerComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.rect.width(), m_impl->RowHeight(index.row()));
}

// Answers list box messages from the combo's view, so the list window stores no rows of its own
// and cannot disagree with the combo. Messages it does not know, and all messages when the view is
// missing, go to the general handling.
LRESULT ComboListImpl::ClassProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QAbstractItemView* view = owner && owner->combo ? owner->combo->view() : nullptr;
    if (!view)
        return CWndImpl::ClassProc(message, wParam, lParam);
    QAbstractItemModel* model = view->model();
    switch (message) {
    case LB_GETCOUNT:
        return owner->combo->count();
    case LB_GETTOPINDEX: {
        // The row under a point just inside the upper left corner is the first visible one. An
        // empty list has none there, and the answer is 0.
        const int row = view->indexAt(QPoint(1, 1)).row();
        return row < 0 ? 0 : row;
    }
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
        return view->currentIndex().isValid() ? view->currentIndex().row() : LB_ERR;
    case LB_GETITEMHEIGHT:
        return owner->RowHeight(static_cast<int>(wParam));
    case LB_GETITEMRECT: {
        const int i = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !model || i < 0 || i >= model->rowCount())
            return LB_ERR;
        // Viewport coordinates are this window's client coordinates, as its widget is the
        // viewport. RECT excludes its right and bottom edge, hence left plus width: QRect::right()
        // would give one pixel less.
        const QRect q = view->visualRect(model->index(i, owner->combo->modelColumn()));
        *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        return TRUE;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
        // Getting here means that no handler of the window took the key, which tells ComboListKeys
        // to let the view have it.
        defaulted = true;
        return 0;
    default:
        return CWndImpl::ClassProc(message, wParam, lParam);
    }
}

// Offers the space bar to the list window as WM_KEYDOWN and then WM_CHAR, before the view sees it.
// If a handler took either of them, the view does not get the key; a program can thus tick rows in
// an open list without closing it.
bool ComboListKeys::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(ev)->key() != Qt::Key_Space)
        return QObject::eventFilter(obj, ev);
    auto* ke = static_cast<QKeyEvent*>(ev);
    // The message's key data: a repeat count of 1, and bit 30 set when the key was already down,
    // which is how a handler recognises auto-repeat.
    const LPARAM lp = 1 | (ke->isAutoRepeat() ? (1 << 30) : 0);
    bool taken = false;
    for (UINT m : {WM_KEYDOWN, WM_CHAR}) {
        // Looked up afresh for each of the two messages, because a handler of the first may have
        // destroyed the list.
        auto* list = dynamic_cast<ComboListImpl*>(ImplOf(m_list));
        if (!list)
            return false;
        list->defaulted = false;
        ::SendMessage(m_list, m, m == WM_CHAR ? static_cast<WPARAM>(' ') : static_cast<WPARAM>(VK_SPACE), lp);
        // The second lookup guards the flag in the same way: a list that vanished during the
        // message does not count as having taken the key.
        if (auto* still = dynamic_cast<ComboListImpl*>(ImplOf(m_list)); still && !still->defaulted)
            taken = true;
    }
    return taken;
}

// The order matters. The list window is made first, then the combo hears of it by
// WM_CTLCOLORLISTBOX, then the owner gets CBN_DROPDOWN, and only then does the list appear. An
// owner can therefore fill the rows in its CBN_DROPDOWN handler before they are seen.
void ComboWidget::showPopup()
{
    if (impl) {
        impl->EnsureListWindow();
        if (impl->listWnd && impl->listWnd->m_hWnd)
            impl->Send(WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(impl->listWnd->m_hWnd));
    }
    if (impl)
        impl->NotifyCommand(CBN_DROPDOWN);
    QComboBox::showPopup();
}

// The list is closed before the owner hears CBN_CLOSEUP, so the handler may open a window or move
// the focus without the list in the way.
void ComboWidget::hidePopup()
{
    QComboBox::hidePopup();
    if (impl)
        impl->NotifyCommand(CBN_CLOSEUP);
}

// ---------------------------------------------------------------------------------------------
// LISTBOX

struct ListImpl : CWndImpl
{
    QListWidget* list = nullptr;
    // Above zero while the program changes rows or the selection. Qt reports those changes like
    // the user's, whereas LBN_SELCHANGE is for the user's only. It is a counter so that changes
    // may nest, and each raise needs its lowering before the method returns.
    int programmatic = 0;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        if (style & LBS_OWNERDRAWFIXED)
            return MakeOwnerListImpl(style, parent);
        auto* impl = new ListImpl;
        impl->style = style;
        impl->list = new QListWidget(parent);
        if (style & LBS_EXTENDEDSEL)
            impl->list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (style & LBS_MULTIPLESEL)
            impl->list->setSelectionMode(QAbstractItemView::MultiSelection);
        else
            impl->list->setSelectionMode(QAbstractItemView::SingleSelection);
        impl->widget = impl->list;
        QObject::connect(impl->list, &QListWidget::itemSelectionChanged, impl->list, [impl]() {
            if (!impl->programmatic && (impl->style & LBS_NOTIFY))
                impl->NotifyCommand(LBN_SELCHANGE);
        });
        QObject::connect(impl->list, &QListWidget::itemDoubleClicked, impl->list, [impl](QListWidgetItem*) {
            if (impl->style & LBS_NOTIFY)
                impl->NotifyCommand(LBN_DBLCLK);
        });
        return impl;
    }

    // True for both multiple-selection modes. Messages that make sense in only one mode use it to
    // answer LB_ERR in the other.
    bool Multi() const { return list->selectionMode() != QAbstractItemView::SingleSelection; }

    QStringList Items() const
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text();
        return l;
    }

    // Adds a row and returns its index, without an LBN_SELCHANGE. LB_ADDSTRING passes -1 and gets
    // the sorted place with LBS_SORT; LB_INSERTSTRING turns -1 into the row count and so appends
    // even in a sorted list.
    int Insert(int index, const char* t)
    {
        const QString s = ToQString(t);
        int at = (index < 0 || index > list->count()) ? list->count() : index;
        if ((style & LBS_SORT) && index < 0)
            at = SortedPosition(Items(), s);
        ++programmatic;
        list->insertItem(at, s);
        --programmatic;
        return at;
    }

    // Clears the old selection first, then makes the row current, selects it and scrolls to it. An
    // index outside the list leaves nothing selected and answers LB_ERR, also for -1, the usual
    // way to clear.
    int SetCurSel(int index)
    {
        ++programmatic;
        list->clearSelection();
        int r = LB_ERR;
        if (index >= 0 && index < list->count()) {
            list->setCurrentRow(index);
            list->item(index)->setSelected(true);
            list->scrollToItem(list->item(index));
            r = index;
        } else {
            list->setCurrentRow(-1);
        }
        --programmatic;
        return r;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // wParam as a signed number. It is the row in most cases below, but the size of the
        // caller's array in LB_GETSELITEMS, and in LB_SETSEL wParam is the on or off flag while
        // the row is in lParam.
        const int idx = static_cast<int>(static_cast<LONG_PTR>(wParam));
        switch (message) {
        case WM_SETFOCUS:
            if (style & LBS_NOTIFY)
                NotifyCommand(LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (style & LBS_NOTIFY)
                NotifyCommand(LBN_KILLFOCUS);
            return 0;
        case LB_ADDSTRING:
            return Insert(-1, TextArg(lParam));
        case LB_INSERTSTRING:
            return Insert(idx < 0 ? list->count() : std::min(idx, list->count()), TextArg(lParam));
        case LB_DELETESTRING:
            if (idx < 0 || idx >= list->count())
                return LB_ERR;
            ++programmatic;
            // takeItem hands the row over to the caller, who has to delete it.
            delete list->takeItem(idx);
            --programmatic;
            return list->count();
        case LB_RESETCONTENT:
            ++programmatic;
            list->clear();
            --programmatic;
            return 0;
        case LB_GETCOUNT:
            return list->count();
        case LB_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || idx < 0 || idx >= list->count())
                return LB_ERR;
            // In the list's client coordinates, as the viewport shows the row.
            QRect q = list->visualItemRect(list->item(idx));
            // visualItemRect counts from the viewport, the message from the whole widget. With a
            // frame of 1 pixel, a row at 0,0 of the viewport is reported at 1,1.
            q.translate(list->viewport()->mapTo(list, QPoint(0, 0)));
            *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
            return TRUE;
        }
        case LB_GETCURSEL:
            // With multiple selection the answer is the row with the focus, selected or not. The
            // single mode looks for the selected row instead, since Qt may have a current row that
            // is not selected.
            if (Multi())
                return list->currentRow() >= 0 ? list->currentRow() : LB_ERR;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected())
                    return i;
            return LB_ERR;
        case LB_SETCURSEL:
            if (Multi())
                return LB_ERR;
            return SetCurSel(idx);
        case LB_GETSEL: {
            if (idx < 0 || idx >= list->count())
                return LB_ERR;
            return list->item(idx)->isSelected() ? 1 : 0;
        }
        case LB_SETSEL: {
            if (!Multi())
                return LB_ERR;
            // -1 applies the flag to all rows. A row outside the list changes nothing and gives
            // LB_ERR.
            const int which = static_cast<int>(lParam);
            ++programmatic;
            if (which == -1) {
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setSelected(wParam != 0);
            } else if (which >= 0 && which < list->count()) {
                list->item(which)->setSelected(wParam != 0);
            }
            --programmatic;
            return (which >= -1 && which < list->count()) ? 0 : LB_ERR;
        }
        case LB_GETSELCOUNT: {
            if (!Multi())
                return LB_ERR;
            int n = 0;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected())
                    ++n;
            return n;
        }
        case LB_GETSELITEMS: {
            if (!Multi())
                return LB_ERR;
            int* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // Writes the selected rows in rising order and stops when the caller's array is full;
            // idx is its size here. With rows 1, 4 and 6 selected and room for 2, the array gets 1
            // and 4 and the answer is 2.
            for (int i = 0; i < list->count() && out && n < idx; ++i)
                if (list->item(i)->isSelected())
                    out[n++] = i;
            return n;
        }
        case LB_GETTEXT:
            if (idx < 0 || idx >= list->count())
                return LB_ERR;
            return CopyItem(FromQString(list->item(idx)->text()), lParam);
        case LB_GETTEXTLEN:
            if (idx < 0 || idx >= list->count())
                return LB_ERR;
            return FromQString(list->item(idx)->text()).GetLength();
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return FindInList(Items(), idx, ToQString(TextArg(lParam)), message == LB_FINDSTRINGEXACT);
        case LB_SELECTSTRING: {
            const int i = FindInList(Items(), idx, ToQString(TextArg(lParam)), false);
            if (i < 0)
                return LB_ERR;
            return Multi() ? i : SetCurSel(i);
        }
        case LB_GETITEMDATA:
            if (idx < 0 || idx >= list->count())
                return LB_ERR;
            return static_cast<LRESULT>(list->item(idx)->data(Qt::UserRole).toULongLong());
        case LB_SETITEMDATA:
            if (idx < 0 || idx >= list->count())
                return LB_ERR;
            list->item(idx)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
            return TRUE;
        case LB_GETTOPINDEX: {
            // A point a little inside the corner meets the first visible row; an empty list
            // answers 0.
            QListWidgetItem* top = list->itemAt(2, 2);
            return top ? list->row(top) : 0;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Up-down control

class SpinWidget : public QWidget
{
public:
    SpinWidget(QWidget* parent, QSize natural) : QWidget(parent), m_natural(natural)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return m_natural; }
    QSize minimumSizeHint() const override { return m_natural; }
private:
    QSize m_natural;
};

// An up-down control is two arrow buttons and a number. The range may run backwards, so
// comparisons use Lo and Hi, while lower and upper keep the direction. With UDS_SETBUDDYINT the
// number is shown in a second window, the buddy, where the user may also type it; ReadPos
// therefore looks there before the position is used.
struct SpinImpl : CWndImpl
{
    int lower = 100;   // the system's default range runs from 100 down to 0
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    std::vector<UDACCEL> accel{{0, 1}};
    QElapsedTimer held;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new SpinImpl;
        impl->style = style;
        const bool horz = style & UDS_HORZ;
        // Its natural size in layouts; placed by its owner, it takes any size.
        auto* w = new SpinWidget(parent, horz ? QSize(28, 18) : QSize(16, 22));
        QBoxLayout* lay = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : static_cast<QBoxLayout*>(new QVBoxLayout(w));
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* up = new QToolButton(w);
        auto* down = new QToolButton(w);
        up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        // The arrows take no focus, so a click leaves the caret in the buddy. Holding one down
        // repeats its click, and each repeat is one Step. The tiny minimum size and the ignored
        // policy let them shrink with the control to whatever rectangle it is given.
        for (QToolButton* b : {up, down}) {
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            b->setMinimumSize(1, 1);
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            b->setIconSize(horz ? QSize(6, 8) : QSize(8, 5));
        }
        // The arrow that means more is at the right in a horizontal control and on top in a
        // vertical one, so the order of adding differs.
        if (horz) {
            lay->addWidget(down);
            lay->addWidget(up);
        } else {
            lay->addWidget(up);
            lay->addWidget(down);
        }
        w->resize(w->sizeHint());
        impl->widget = w;
        for (QToolButton* b : {up, down}) {
            QObject::connect(b, &QToolButton::pressed, w, [impl]() { impl->held.start(); });
            QObject::connect(b, &QToolButton::released, w, [impl]() { impl->held.invalidate(); });
        }
        QObject::connect(up, &QToolButton::clicked, w, [impl]() { impl->Step(true); });
        QObject::connect(down, &QToolButton::clicked, w, [impl]() { impl->Step(false); });
        return impl;
    }

    void Created() override
    {
        // UDS_AUTOBUDDY takes the sibling created just before this control. The edit must
        // therefore be made directly before its arrows; as first child the control finds no buddy.
        if ((style & UDS_AUTOBUDDY) && parent && parent->children.size() >= 2) {
            auto& kids = parent->children;
            auto it = std::find(kids.begin(), kids.end(), this);
            if (it != kids.begin() && it != kids.end())
                buddy = (*(it - 1))->hwnd;
        }
    }

    int Lo() const { return std::min(lower, upper); }
    int Hi() const { return std::max(lower, upper); }

    void ShowInBuddy()
    {
        // Only UDS_SETBUDDYINT makes the buddy show the number. An EDIT answers the new text with
        // its own EN_CHANGE, so an owner may hear of a step there before the scroll message
        // arrives.
        if (!(style & UDS_SETBUDDYINT) || !buddy)
            return;
        CString s;
        s.Format("%d", pos);
        ::SendMessage(buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.GetString()));
    }

    // The position, read back from the buddy when it shows the number.
    int ReadPos(bool* error)
    {
        if (error)
            *error = false;
        // The buddy's text counts only when all of it is a decimal number inside the range. With a
        // range of 0 to 100, " 42 " is trimmed and becomes the position; "12x", "150" and an empty
        // text leave the old position and raise the error flag. The flag pointer may be null.
        if ((style & UDS_SETBUDDYINT) && buddy) {
            CWnd* b = CWnd::FromHandle(buddy);
            if (b) {
                CString s;
                b->GetWindowText(s);
                s.Trim();
                char* end = nullptr;
                const long v = std::strtol(s.GetString(), &end, 10);
                if (!s.IsEmpty() && end && *end == '\0' && v >= Lo() && v <= Hi())
                    pos = static_cast<int>(v);
                else if (error)
                    *error = true;
            }
        }
        return pos;
    }

    // The increment of the acceleration table for the time the arrow has been held.
    int Increment()
    {
        // Starts from the first entry of the table, and a later entry whose time has been reached
        // replaces it, so the table has to be in rising order of nSec. The result is at least 1:
        // an increment of 0 still moves the position.
        int inc = accel.empty() ? 1 : static_cast<int>(accel.front().nInc);
        const qint64 seconds = held.isValid() ? held.elapsed() / 1000 : 0;
        for (const UDACCEL& a : accel)
            if (static_cast<qint64>(a.nSec) <= seconds)
                inc = static_cast<int>(a.nInc);
        return std::max(1, inc);
    }

    void Step(bool upArrow)
    {
        // Takes over a number typed into the buddy, so that the step starts from what the user
        // sees.
        ReadPos(nullptr);
        // A range that runs backwards turns the arrows round. With the default of lower 100 and
        // upper 0, dir is -1 and the up arrow counts down.
        const int dir = upper >= lower ? 1 : -1;
        const int delta = (upArrow ? dir : -dir) * Increment();
        NMUPDOWN nm{};
        nm.iPos = pos;
        nm.iDelta = delta;
        // The owner hears of the step before it happens. A non-zero answer refuses it, and a
        // changed iDelta replaces the step, which is why nm.iDelta and not delta is added below.
        if (NotifyParent(&nm.hdr, UDN_DELTAPOS) != 0)
            return;
        if (!ImplOf(hwnd))
            return;
        // Past an end the position stops there, or jumps to the other end with UDS_WRAP. In a
        // range of 0 to 100, a step from 100 to 101 gives 0 when wrapping; otherwise it gives 100
        // again, and as nothing changed no message follows.
        int next = pos + nm.iDelta;
        if (next > Hi())
            next = (style & UDS_WRAP) ? Lo() : Hi();
        if (next < Lo())
            next = (style & UDS_WRAP) ? Hi() : Lo();
        if (next == pos)
            return;
        pos = next;
        ShowInBuddy();
        // The step ends like a scroll bar's: SB_THUMBPOSITION with the new position, then
        // SB_ENDSCROLL. The position travels in 16 bits, so with a larger range the owner has to
        // ask by UDM_GETPOS32.
        const UINT msg = (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
        if (target && target->m_hWnd) {
            const HWND t = target->m_hWnd;
            ::SendMessage(t, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(static_cast<short>(pos))),
                          reinterpret_cast<LPARAM>(hwnd));
            ::SendMessage(t, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(static_cast<short>(pos))),
                          reinterpret_cast<LPARAM>(hwnd));
        }
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UDM_SETRANGE:
            // The low word is the upper end and the high word the lower one, the reverse of the
            // trackbar and the progress bar. Both are signed, so a range of -10 to 10 works. The
            // position is pulled into the new range without the buddy being told.
            upper = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            lower = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            pos = std::clamp(pos, Lo(), Hi());
            return 0;
        case UDM_SETRANGE32:
            lower = static_cast<int>(static_cast<LONG_PTR>(wParam));
            upper = static_cast<int>(lParam);
            pos = std::clamp(pos, Lo(), Hi());
            return 0;
        case UDM_GETRANGE:
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(upper), static_cast<WORD>(lower)));
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = lower;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = upper;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            const int old = pos;
            const int v = message == UDM_SETPOS ? static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)))
                                                : static_cast<int>(lParam);
            // A position outside the range is moved to the nearer end and not refused; the
            // position before is the answer.
            pos = std::clamp(v, Lo(), Hi());
            ShowInBuddy();
            return old;
        }
        case UDM_GETPOS: {
            bool err = false;
            const int p = ReadPos(&err);
            // The low word is the position and the high word 1 when the buddy's text could not be
            // used. A position of -5 arrives as 0xFFFB in the low word, so the receiver has to
            // read it as signed.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(static_cast<short>(p)), err ? 1 : 0));
        }
        case UDM_GETPOS32: {
            bool err = false;
            const int p = ReadPos(&err);
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = err ? TRUE : FALSE;
            return p;
        }
        case UDM_SETBUDDY: {
            const HWND old = buddy;
            buddy = reinterpret_cast<HWND>(wParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            // The buddy is kept as a handle, and one whose window no longer exists is answered as
            // null.
            return reinterpret_cast<LRESULT>(ImplOf(buddy) ? buddy : nullptr);
        case UDM_SETACCEL: {
            auto* a = reinterpret_cast<const UDACCEL*>(lParam);
            if (!a || wParam == 0)
                return FALSE;
            // The table is copied, so the caller's array may go away afterwards.
            accel.assign(a, a + wParam);
            return TRUE;
        }
        case UDM_GETACCEL: {
            auto* a = reinterpret_cast<UDACCEL*>(lParam);
            // Fills no more entries than the caller has room for, but answers the full number in
            // the table. A call with a null pointer thus tells how large the array must be.
            for (size_t i = 0; a && i < wParam && i < accel.size(); ++i)
                a[i] = accel[i];
            return static_cast<LRESULT>(accel.size());
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Trackbar

struct SliderImpl : CWndImpl
{
    QSlider* slider = nullptr;
    // What the user did last, as told by actionTriggered just before the value changes.
    // valueChanged carries only the new value, and this lets it choose the right scroll code.
    int lastAction = QAbstractSlider::SliderNoAction;
    // Raised during every message, so that a value set by the program is not reported as the
    // user's scrolling.
    int programmatic = 0;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new SliderImpl;
        impl->style = style;
        const bool vert = style & TBS_VERT;
        impl->slider = new QSlider(vert ? Qt::Vertical : Qt::Horizontal, parent);
        // The system's vertical trackbar has its minimum at the top.
        impl->slider->setInvertedAppearance(vert);
        impl->slider->setRange(0, 100);
        impl->slider->setPageStep(20);
        impl->slider->setSingleStep(1);
        if (style & TBS_NOTICKS)
            impl->slider->setTickPosition(QSlider::NoTicks);
        else if (style & TBS_BOTH)
            impl->slider->setTickPosition(QSlider::TicksBothSides);
        else if (style & TBS_AUTOTICKS)
            impl->slider->setTickPosition(QSlider::TicksBelow);
        impl->widget = impl->slider;
        QObject::connect(impl->slider, &QAbstractSlider::actionTriggered, impl->slider,
                         [impl](int action) { impl->lastAction = action; });
        QObject::connect(impl->slider, &QAbstractSlider::valueChanged, impl->slider, [impl](int v) {
            if (impl->programmatic)
                return;
            UINT code = TB_THUMBTRACK;
            // Translates Qt's action into the code a Windows trackbar would send. A change without
            // a known action, such as dragging, counts as TB_THUMBTRACK.
            switch (impl->lastAction) {
            case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
            default: code = TB_THUMBTRACK; break;
            }
            impl->Scroll(code, v);
            // A key or page step is over at once and gets its TB_ENDTRACK here. During a drag only
            // the tracking code is sent; the end follows from sliderReleased, after
            // TB_THUMBPOSITION.
            if (code != TB_THUMBTRACK || !impl->slider->isSliderDown())
                impl->Scroll(TB_ENDTRACK, v);
            // Reset so that the next change is not labelled with an action already reported.
            impl->lastAction = QAbstractSlider::SliderNoAction;
        });
        QObject::connect(impl->slider, &QAbstractSlider::sliderReleased, impl->slider, [impl]() {
            impl->Scroll(TB_THUMBPOSITION, impl->slider->value());
            impl->Scroll(TB_ENDTRACK, impl->slider->value());
        });
        return impl;
    }

    // Sends the scroll message with the trackbar's handle in lParam, by which an owner tells it
    // from a real scroll bar. The position has 16 bits here; a larger one has to be read by
    // TBM_GETPOS.
    void Scroll(UINT code, int value)
    {
        CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
        if (!target || !target->m_hWnd)
            return;
        const UINT msg = (style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        ::SendMessage(target->m_hWnd, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(static_cast<short>(value))),
                      reinterpret_cast<LPARAM>(hwnd));
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Covers the whole switch, since setting the range can move the value as well. Each case
        // must leave by break: a return would skip the lowering at the end, and from then on the
        // user's moves would go unreported.
        ++programmatic;
        LRESULT r = 0;
        switch (message) {
        case TBM_GETPOS: r = slider->value(); break;
        case TBM_GETRANGEMIN: r = slider->minimum(); break;
        case TBM_GETRANGEMAX: r = slider->maximum(); break;
        case TBM_SETPOS: slider->setValue(static_cast<int>(lParam)); break;
        case TBM_SETRANGE:
            slider->setRange(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                             static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))));
            break;
        case TBM_SETRANGEMIN: slider->setMinimum(static_cast<int>(lParam)); break;
        case TBM_SETRANGEMAX: slider->setMaximum(static_cast<int>(lParam)); break;
        case TBM_SETTICFREQ: slider->setTickInterval(static_cast<int>(wParam)); break;
        case TBM_SETTIC: r = TRUE; break;
        // The old size is read before the new one is set, because it is the message's answer. The
        // line size below follows the same order.
        case TBM_SETPAGESIZE: r = slider->pageStep(); slider->setPageStep(static_cast<int>(lParam)); break;
        case TBM_SETLINESIZE: r = slider->singleStep(); slider->setSingleStep(static_cast<int>(lParam)); break;
        default: r = CWndImpl::ClassProc(message, wParam, lParam); break;
        }
        --programmatic;
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Progress bar

struct ProgressImpl : CWndImpl
{
    QProgressBar* bar = nullptr;
    int step = 10;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new ProgressImpl;
        impl->style = style;
        impl->bar = new QProgressBar(parent);
        impl->bar->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        impl->bar->setTextVisible(false);
        impl->bar->setRange(0, 100);
        // A new QProgressBar stands before its minimum, so this makes the first PBM_GETPOS answer
        // 0.
        impl->bar->setValue(0);
        impl->widget = impl->bar;
        return impl;
    }

    // Moves the bar and returns where it was. The value is clamped first, because QProgressBar
    // ignores one outside its range while the Windows bar goes to the nearer end: PBM_DELTAPOS of
    // 10 at 95 of 100 ends at 100.
    int SetPos(int p)
    {
        const int old = bar->value();
        bar->setValue(std::clamp(p, bar->minimum(), bar->maximum()));
        return old;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case PBM_SETRANGE: {
            // The answer is the old range, minimum in the low word and maximum in the high word,
            // and must be taken before the new range is set. Ends that need more than 16 bits are
            // cut; PBM_GETRANGE gives them whole.
            const LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum())));
            bar->setRange(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                          static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))));
            return old;
        }
        case PBM_SETRANGE32: {
            const LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum())));
            const int lo = static_cast<int>(static_cast<LONG_PTR>(wParam));
            const int hi = static_cast<int>(lParam);
            // The ends are put in order, so a caller may pass them either way round.
            bar->setRange(std::min(lo, hi), std::max(lo, hi));
            return old;
        }
        case PBM_GETRANGE:
            return wParam ? bar->minimum() : bar->maximum();
        case PBM_SETPOS:
            return SetPos(static_cast<int>(static_cast<LONG_PTR>(wParam)));
        case PBM_DELTAPOS:
            return SetPos(bar->value() + static_cast<int>(static_cast<LONG_PTR>(wParam)));
        case PBM_GETPOS:
            return bar->value();
        case PBM_SETSTEP: {
            const int old = step;
            step = static_cast<int>(static_cast<LONG_PTR>(wParam));
            return old;
        }
        case PBM_STEPIT: {
            const int old = bar->value();
            // In a range of 0 to 100 with step 10, a bar at 95 reaches 105 and the 5 too many are
            // counted from the minimum, giving 5.
            int next = old + step;
            // Past the end the bar starts again from the beginning.
            if (next > bar->maximum())
                next = bar->minimum() + (next - bar->maximum());
            // A negative step works the same way downwards: from 5 with step -10 the sum is -5,
            // and the bar goes to 100 - 5 = 95. The clamp below catches a step larger than the
            // whole range.
            if (next < bar->minimum())
                next = bar->maximum() - (bar->minimum() - next);
            bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
            return old;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// Changes the ASCII letters only and does not depend on the locale, so a class name compares the
// same everywhere. Null gives an empty string.
std::string Upper(const char* s)
{
    std::string n = s ? s : "";
    for (char& c : n)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return n;
}

} // namespace

// Creating a window by one of these class names leads to the Make function entered here, so this
// has to run before the first such control is made.
void RegisterStandardControls()
{
    RegisterWndClass("STATIC", &StaticImpl::Make);
    RegisterWndClass("EDIT", &EditImpl::Make);
    RegisterWndClass("BUTTON", &ButtonImpl::Make);
    RegisterWndClass("COMBOBOX", &ComboImpl::Make);
    RegisterWndClass("LISTBOX", &ListImpl::Make);
    RegisterWndClass("msctls_updown32", &SpinImpl::Make);
    RegisterWndClass("msctls_trackbar32", &SliderImpl::Make);
    RegisterWndClass("msctls_progress32", &ProgressImpl::Make);
}

CWnd* MakeCommonControlObject(const std::string& upperName);   // ListCtrl.cpp

// Chooses the C++ object for a window class name, for windows that are made from a name rather
// than by a program's own object. The name is upper-cased first, so the texts compared here must
// be in capitals: "msctls_updown32" is found as "MSCTLS_UPDOWN32". Unknown names get a plain CWnd,
// so the result is not null, and the caller takes over the new object.
CWnd* MakeWndObject(const char* className)
{
    const std::string n = Upper(className);
    if (n == "STATIC") return new CStatic;
    if (n == "EDIT") return new CEdit;
    if (n == "BUTTON") return new CButton;
    if (n == "COMBOBOX") return new CComboBox;
    if (n == "LISTBOX") return new CListBox;
    if (n == "MSCTLS_UPDOWN32") return new CSpinButtonCtrl;
    if (n == "MSCTLS_TRACKBAR32") return new CSliderCtrl;
    if (n == "MSCTLS_PROGRESS32") return new CProgressCtrl;
    if (n == "SCROLLBAR") return new CScrollBar;
    if (n == "SYSMONTHCAL32") return new CMonthCalCtrl;
    if (n == "SYSDATETIMEPICK32") return new CDateTimeCtrl;
    if (CWnd* common = MakeCommonControlObject(n))
        return common;
    return new CWnd;
}

// ---------------------------------------------------------------------------------------------
// Members.

namespace {
// Lets the const getters send messages: SendMessage is not const, although these queries only
// read.
LRESULT Msg(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return const_cast<CWnd*>(w)->SendMessage(m, wp, lp); }
// A null text is sent as an empty one, so the wrappers below accept null.
LPARAM Str(LPCTSTR s) { return reinterpret_cast<LPARAM>(s ? s : ""); }
} // namespace

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

// Returns the bitmap shown before, which is still the caller's to delete. The static needs
// SS_BITMAP; without it nothing changes and null comes back.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(const_cast<CStatic*>(this)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("EDIT", "", style, rect, parent, id); }
BOOL CEdit::SetCueBanner(LPCTSTR text)
{
    // The hint is set on the widget directly and not by a message. It needs an existing window and
    // a single-line edit; in other cases the cast gives null and the answer is FALSE.
    auto* edit = m_pImpl ? qobject_cast<QLineEdit*>(m_pImpl->widget) : nullptr;
    if (!edit)
        return FALSE;
    edit->setPlaceholderText(ToQString(text ? text : ""));
    return TRUE;
}
void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
// Start is the low word and end the high word, both signed, so 0xFFFF0000 means 0 and -1 and
// selects everything. Positions above 32767 need the overload with two ints.
void CEdit::SetSel(DWORD sel, BOOL noScroll)
{
    SetSel(static_cast<short>(LOWORD(sel)), static_cast<short>(HIWORD(sel)), noScroll);
}
// Uses the two pointers and not the packed answer, so positions beyond 16 bits stay whole; the
// overload that returns a DWORD has only 16 bits for each end.
void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    Msg(this, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}
DWORD CEdit::GetSel() const { return static_cast<DWORD>(Msg(this, EM_GETSEL)); }
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) { SendMessage(EM_REPLACESEL, canUndo, Str(text)); }
void CEdit::SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(Msg(this, EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(Msg(this, EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, modified); }
int CEdit::GetLineCount() const { return static_cast<int>(Msg(this, EM_GETLINECOUNT)); }

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(Msg(this, BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const { return static_cast<UINT>(Msg(this, BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
// The low byte alone: the kind and the flags next to it. Higher flags such as BS_PUSHLIKE are not
// in the answer.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
HICON CButton::SetIcon(HICON icon)
{
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}

HICON CButton::GetIcon() const
{
    return reinterpret_cast<HICON>(const_cast<CButton*>(this)->SendMessage(BM_GETIMAGE, IMAGE_ICON, 0));
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(const_cast<CButton*>(this)->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0));
}

void CButton::Click() { SendMessage(BM_CLICK); }

void CButton::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    // OCM_DRAWITEM is the parent's WM_DRAWITEM sent back to the control. Turning it into a virtual
    // call lets a derived button draw itself by overriding DrawItem, without a handler of its own.
    table.OnMessage(OCM_DRAWITEM, [this](WPARAM, LPARAM l) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        return LRESULT(TRUE);
    });
}

// The default draws nothing, so an owner-drawn button needs an override or a parent that draws it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("COMBOBOX", "", style, rect, parent, id); }
void CComboBox::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnMessage(OCM_DRAWITEM, [this](WPARAM, LPARAM l) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        return LRESULT(TRUE);
    });
    table.OnMessage(OCM_MEASUREITEM, [this](WPARAM, LPARAM l) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
        return LRESULT(TRUE);
    });
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
// The height in the struct is already filled in when this is called, so the empty default leaves
// the font-based height in force.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CComboBox::SetMinVisibleItems(int count) { return static_cast<BOOL>(SendMessage(CB_SETMINVISIBLE, static_cast<WPARAM>(count))); }
int CComboBox::GetMinVisible() const { return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETMINVISIBLE)); }
int CComboBox::SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height))); }
int CComboBox::GetItemHeight(int index) const { return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
int CComboBox::SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
int CComboBox::GetDroppedWidth() const { return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETDROPPEDWIDTH)); }
int CComboBox::AddString(LPCTSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, Str(text))); }
int CComboBox::InsertString(int index, LPCTSTR text) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), Str(text))); }
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCount() const { return static_cast<int>(Msg(this, CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(Msg(this, CB_GETCURSEL)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
int CComboBox::GetLBText(int index, LPTSTR buffer) const { return static_cast<int>(Msg(this, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer))); }
void CComboBox::GetLBText(int index, CString& text) const
{
    // The length is asked first and gives the buffer its size, with one byte for the terminator. A
    // bad index has a negative length and leaves the text empty, so an empty result may mean an
    // empty row or none.
    const int n = GetLBTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    GetLBText(index, buf.data());
    text = buf.c_str();
}
int CComboBox::GetLBTextLen(int index) const { return static_cast<int>(Msg(this, CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
int CComboBox::FindString(int startAfter, LPCTSTR text) const { return static_cast<int>(Msg(this, CB_FINDSTRING, static_cast<WPARAM>(startAfter), Str(text))); }
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const { return static_cast<int>(Msg(this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), Str(text))); }
int CComboBox::SelectString(int startAfter, LPCTSTR text) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), Str(text))); }
DWORD_PTR CComboBox::GetItemData(int index) const { return static_cast<DWORD_PTR>(Msg(this, CB_GETITEMDATA, static_cast<WPARAM>(index))); }
int CComboBox::SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(Msg(this, CB_GETDROPPEDSTATE)); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(Msg(this, CB_GETEDITSEL)); }
// The two ends travel as 16-bit halves and are read back as signed, so 0 and -1 select the whole
// text.
BOOL CComboBox::SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)))); }
BOOL CComboBox::LimitText(int max) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(max))); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("LISTBOX", "", style, rect, parent, id); }
void CListBox::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnMessage(OCM_DRAWITEM, [this](WPARAM, LPARAM l) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        return LRESULT(TRUE);
    });
    table.OnMessage(OCM_MEASUREITEM, [this](WPARAM, LPARAM l) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
        return LRESULT(TRUE);
    });
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::GetItemRect(int index, LPRECT rect) const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
int CListBox::SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height))); }
int CListBox::GetItemHeight(int index) const { return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& outside) const
{
    // The answer packs the row in the low word and the "outside" flag in the high word, so a row
    // number fits only up to 65535.
    const LRESULT r = const_cast<CListBox*>(this)->SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}
int CListBox::AddString(LPCTSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, Str(text))); }
int CListBox::InsertString(int index, LPCTSTR text) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), Str(text))); }
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetCount() const { return static_cast<int>(Msg(this, LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(Msg(this, LB_GETCURSEL)); }
int CListBox::SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
int CListBox::GetSel(int index) const { return static_cast<int>(Msg(this, LB_GETSEL, static_cast<WPARAM>(index))); }
// The flag goes in wParam and the row in lParam, the reverse of the other calls by index. Row -1
// addresses all rows and works only in a multiple-selection list.
int CListBox::SetSel(int index, BOOL select) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
int CListBox::GetSelCount() const { return static_cast<int>(Msg(this, LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int max, int* items) const { return static_cast<int>(Msg(this, LB_GETSELITEMS, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(items))); }
int CListBox::GetText(int index, LPTSTR buffer) const { return static_cast<int>(Msg(this, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer))); }
void CListBox::GetText(int index, CString& text) const
{
    // Works like the combo's GetLBText: the length sizes the buffer, and an index outside the list
    // empties the text.
    const int n = GetTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    GetText(index, buf.data());
    text = buf.c_str();
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(Msg(this, LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
int CListBox::FindString(int startAfter, LPCTSTR text) const { return static_cast<int>(Msg(this, LB_FINDSTRING, static_cast<WPARAM>(startAfter), Str(text))); }
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const { return static_cast<int>(Msg(this, LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), Str(text))); }
int CListBox::SelectString(int startAfter, LPCTSTR text) { return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), Str(text))); }
DWORD_PTR CListBox::GetItemData(int index) const { return static_cast<DWORD_PTR>(Msg(this, LB_GETITEMDATA, static_cast<WPARAM>(index))); }
int CListBox::SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
int CListBox::GetTopIndex() const { return static_cast<int>(Msg(this, LB_GETTOPINDEX)); }

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("msctls_updown32", "", style, rect, parent, id); }
// UDM_SETRANGE wants the upper end in the low word, hence the swapped order. Ends outside the
// range of a short need SetRange32.
void CSpinButtonCtrl::SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower))); }
void CSpinButtonCtrl::SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    // The 32-bit message is used so that a range set by SetRange32 comes back whole.
    Msg(this, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
int CSpinButtonCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(pos)), 0))); }
// The position alone, sign included (the message packs an error flag in its high word).
int CSpinButtonCtrl::GetPos() const { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(Msg(this, UDM_GETPOS)))); }
int CSpinButtonCtrl::SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
int CSpinButtonCtrl::GetPos32(BOOL* error) const { return static_cast<int>(Msg(this, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    // Null takes the buddy away. The result is the object of the previous buddy.
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
BOOL CSpinButtonCtrl::SetAccel(int count, UDACCEL* accel)
{
    return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel)));
}
UINT CSpinButtonCtrl::GetAccel(int count, UDACCEL* accel) const
{
    return static_cast<UINT>(Msg(this, UDM_GETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel)));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(Msg(this, UDM_GETBUDDY))); }

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("msctls_trackbar32", "", style, rect, parent, id); }
void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL redraw)
{
    // Two messages carry full ints, where TBM_SETRANGE would have 16 bits for each end. The slider
    // keeps its maximum at or above its minimum in between: going from 0..100 to 200..300 it
    // passes through 200..200, and the position moves up to 200.
    SetRangeMin(minPos, FALSE);
    SetRangeMax(maxPos, redraw);
}
void CSliderCtrl::SetRangeMin(int minPos, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
void CSliderCtrl::SetRangeMax(int maxPos, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
void CSliderCtrl::GetRange(int& minPos, int& maxPos) const
{
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(Msg(this, TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(Msg(this, TBM_GETRANGEMAX)); }
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
int CSliderCtrl::GetPos() const { return static_cast<int>(Msg(this, TBM_GETPOS)); }
void CSliderCtrl::SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
BOOL CSliderCtrl::SetTic(int pos) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, pos)); }
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("msctls_progress32", "", style, rect, parent, id); }
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper))); }
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    // The flag chooses the end: TRUE asks for the minimum, FALSE for the maximum. Each answer is a
    // full int and not half of a packed value.
    lower = static_cast<int>(Msg(this, PBM_GETRANGE, TRUE));
    upper = static_cast<int>(Msg(this, PBM_GETRANGE, FALSE));
}
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
int CProgressCtrl::GetPos() const { return static_cast<int>(Msg(this, PBM_GETPOS)); }
int CProgressCtrl::OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
