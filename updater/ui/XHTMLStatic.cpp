#include "updater/ui/XHTMLStatic.h"

#include "updater/ui/XNamedColors.h"

#include "base/process.h"
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/SysUi.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr UINT_PTR kLinkTimer = 1;
constexpr UINT kLinkTimerPeriod = 80;

// The entities, in their table's order, with their Windows-1252 characters.
struct Entity {
    const char* name;
    unsigned char ch;
};
constexpr Entity kEntities[] = {
    {"&amp;", '&'},   {"&bull;", 0x95}, {"&copy;", 0xA9},  {"&euro;", 0x80},  {"&gt;", '>'},
    {"&iquest;", 0xBF}, {"&lt;", '<'},  {"&nbsp;", 0xA0},  {"&para;", 0xB6},  {"&pound;", 0xA3},
    {"&quot;", '"'},  {"&reg;", 0xAE},  {"&trade;", 0x99},
};

using Text = CXHTMLStatic::Text;

// Whether the text at pos begins with the tag, ignoring case (entity characters match nothing).
bool StartsWith(const Text& text, size_t pos, const char* tag)
{
    const size_t n = std::strlen(tag);
    if (text.size() - pos < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[pos + i];
        if (c >= 0x80)
            return false;
        if (std::toupper(static_cast<unsigned char>(c)) != std::toupper(static_cast<unsigned char>(tag[i])))
            return false;
    }
    return true;
}

// Plain bytes of a part of the text (entities as their characters).
std::string Bytes(const Text& text, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to && i < text.size(); ++i)
        s += static_cast<char>(text[i] & 0xFF);
    return s;
}

bool IsTagEnd(char16_t c) { return c == u'>'; }

size_t FindTagEnd(const Text& text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i)
        if (IsTagEnd(text[i]))
            return i;
    return Text::npos;
}

// The value of a FONT attribute: the text between the next two double quotes; false when there
// are not two.
bool QuotedValue(const std::string& attrs, size_t& pos, std::string& value)
{
    const size_t open = attrs.find('"', pos);
    if (open == std::string::npos)
        return false;
    const size_t close = attrs.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    value = attrs.substr(open + 1, close - open - 1);
    pos = close + 1;
    return true;
}

bool WordIs(const std::string& s, size_t pos, const char* prefix)
{
    return strncasecmp(s.c_str() + pos, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

CXHTMLStatic::CXHTMLStatic()
{
    ResetState();
    m_hand = LoadCursor(nullptr, IDC_HAND);
}

CXHTMLStatic::~CXHTMLStatic()
{
    if (m_overLink && m_before)
        ::SetCursor(m_before);
}

void CXHTMLStatic::ResetState()
{
    m_textColor = ::GetSysColor(COLOR_WINDOWTEXT);
    m_bkColor = ::GetSysColor(COLOR_WINDOW);
    m_bold = m_italic = m_underline = m_strike = m_sub = m_sup = 0;
    m_pendingRules = 0;
    m_ruleThickness = 2;
    m_linkTimer = false;
    m_overLink = false;
    m_before = nullptr;
    m_inLink = false;
    m_links.clear();
}

void CXHTMLStatic::SetWindowText(LPCTSTR text)
{
    ResetState();
    CStatic::SetWindowText(text);
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

COLORREF CXHTMLStatic::SetBkColor(LPCTSTR colorText) { return SetBkColor(CXNamedColors(colorText ? colorText : "").Value()); }

COLORREF CXHTMLStatic::SetBkColor(COLORREF color)
{
    const COLORREF before = m_bkColor;
    m_bkColor = color;
    return before;
}

COLORREF CXHTMLStatic::SetTextColor(LPCTSTR colorText)
{
    return SetTextColor(CXNamedColors(colorText ? colorText : "").Value());
}

COLORREF CXHTMLStatic::SetTextColor(COLORREF color)
{
    const COLORREF before = m_textColor;
    m_textColor = color;
    return before;
}

void CXHTMLStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    ModifyStyle(0, SS_NOTIFY);
    CFont* font = GetFont();
    if (!font)
        font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    LOGFONT lf{};
    if (font && font->GetLogFont(&lf)) {
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
    }
}

void CXHTMLStatic::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this]() {
        CPaintDC dc(this);
        Paint(dc);
    });
    table.OnTimer([this](UINT_PTR id) {
        if (id == kLinkTimer)
            OnLinkTimer();
    });
    table.OnMessage(WM_SETCURSOR, [this](WPARAM, LPARAM) { return m_overLink ? LRESULT(TRUE) : Default(); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        KillTimer(kLinkTimer);
        m_linkTimer = false;
        return Default();
    });
    table.OnMessage(WM_MOUSEMOVE, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, GetSafeHwnd(), 1};
        ::TrackMouseEvent(&tme);
        return r;
    });
    // The parent hears that the mouse rests on the text (the notifier holds its count-down).
    table.OnMessage(WM_MOUSEHOVER, [this](WPARAM wParam, LPARAM lParam) {
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_MOUSEHOVER, wParam, lParam);
        return Default();
    });
    table.OnCommandReflect(STN_CLICKED, [this]() {
        OnClicked();
        return TRUE;
    });
}

CXHTMLStatic::Text CXHTMLStatic::ReplaceEntities(const CString& text)
{
    Text out;
    const char* s = text.GetString();
    const size_t n = static_cast<size_t>(text.GetLength());
    for (size_t i = 0; i < n;) {
        bool replaced = false;
        if (s[i] == '&') {
            for (const Entity& e : kEntities) {
                const size_t len = std::strlen(e.name);
                if (n - i >= len && std::memcmp(s + i, e.name, len) == 0) {
                    out += static_cast<char16_t>(kEntity | e.ch);
                    i += len;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += static_cast<char16_t>(static_cast<unsigned char>(s[i++]));
    }
    return out;
}

CXHTMLStatic::Text CXHTMLStatic::TakeWord(const Text& run, size_t& pos, bool& lineBreak)
{
    Text word;
    lineBreak = false;
    while (pos < run.size()) {
        const char16_t c = run[pos++];
        if (c == u'\n') {
            word += u' ';
            lineBreak = true;
            break;
        }
        if (c == u'\r') {
            if (pos < run.size() && run[pos] == u'\n') {
                ++pos;
                word += u' ';
                lineBreak = true;
                break;
            }
            continue;
        }
        word += c;
        if (c == u' ')
            break;
    }
    return word;
}

CString CXHTMLStatic::Drawn(const Text& text) const
{
    std::string s;
    s.reserve(text.size());
    for (char16_t c : text)
        s += static_cast<char>(c & 0xFF);
    return CString(s.c_str(), static_cast<int>(s.size()));
}

int CXHTMLStatic::DrawRun(CDC& dc, const Text& run, CRect& rect, int x)
{
    if (rect.top >= rect.bottom - 1)
        return 0;
    const int lineHeight = dc.GetTextExtent("abcdefgABCDEFG", 14).cy;
    size_t pos = 0;
    if (x == 0)
        while (pos < run.size() && run[pos] == u' ')
            ++pos;
    int result = x;
    Text line, word;
    bool pending = false;     // the word did not fit: it starts the next line
    bool wordBreak = false;   // a line feed ended the word
    while (m_y < rect.bottom) {
        if (!pending) {
            if (pos >= run.size())
                break;
            word = TakeWord(run, pos, wordBreak);
        }
        pending = false;
        bool broken = false;
        const Text candidate = line + word;
        if (line.empty() || dc.GetTextExtent(Drawn(candidate)).cx < rect.right - x - 2) {
            line = candidate;
            broken = wordBreak;
            wordBreak = false;
            if (!broken && pos < run.size())
                continue;
        } else {
            pending = true;
        }
        // The line is complete, ended by a line break, or the run is used up.
        if (line.empty())
            break;
        const CString drawn = Drawn(line);
        const bool fits = m_y + lineHeight <= rect.bottom;
        if (fits)
            dc.TextOut(rect.left + x, m_y, drawn);
        const bool more = pending || pos < run.size();
        if (fits && (more || broken))
            m_y += lineHeight;
        result = x + dc.GetTextExtent(drawn).cx;
        x = 0;
        line.clear();
        if (!more)
            break;
    }
    rect.top = m_y > rect.bottom - lineHeight ? rect.bottom : m_y;
    return result;
}

void CXHTMLStatic::Paint(CDC& dc)
{
    // A paint starts its counters, rules and links afresh: the same text, the same picture.
    m_links.clear();
    m_bold = m_italic = m_underline = m_strike = m_sub = m_sup = 0;
    m_pendingRules = 0;
    m_ruleThickness = 2;
    m_inLink = false;
    CString windowText;
    GetWindowText(windowText);
    const Text text = ReplaceEntities(windowText);

    CRect client;
    GetClientRect(&client);
    CRect rect = client;
    m_y = rect.top;
    int x = 0;
    COLORREF color = m_textColor;
    LOGFONT base{};
    CFont* windowFont = GetFont();
    if (!windowFont || !windowFont->GetLogFont(&base)) {
        if (CFont* system = CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))))
            system->GetLogFont(&base);
    }
    LOGFONT work = base;
    bool sizeApplied = false;
    int lastDescent = 0;
    CString target;
    CFont* before = dc.GetCurrentFont();

    auto drawRun = [&](const Text& run, bool lineBreakRun) {
        LOGFONT lf = work;
        lf.lfWeight = m_bold ? 700 : 400;
        lf.lfItalic = m_italic ? 1 : 0;
        lf.lfUnderline = m_underline ? 1 : 0;
        lf.lfStrikeOut = m_strike ? 1 : 0;
        // The run's font becomes the control's own.
        dc.SelectStockObject(SYSTEM_FONT);
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
        dc.SelectObject(&m_font);
        dc.SetTextColor(color);
        dc.SetBkMode(TRANSPARENT);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        lastDescent = tm.tmDescent;
        const int half = tm.tmAscent / 2;
        int shift = 0;
        if (m_sub)
            shift += half;
        if (m_sup)
            shift -= half;
        rect.OffsetRect(0, shift);
        m_y += shift;
        const int end = DrawRun(dc, run, rect, x);
        x = lineBreakRun ? 0 : end;
        rect.OffsetRect(0, -shift);
        m_y -= shift;
        if (m_inLink) {
            const int width = dc.GetTextExtent(Drawn(run)).cx;
            m_links.push_back({CRect(rect.left + end - width, rect.top, rect.left + end, rect.top + tm.tmHeight), target});
            if (!m_linkTimer && GetSafeHwnd()) {
                SetTimer(kLinkTimer, kLinkTimerPeriod);
                m_linkTimer = true;
            }
        }
        if (m_pendingRules > 0) {
            dc.FillSolidRect(client.left, rect.top, client.Width(), m_ruleThickness, color);
            m_y += m_ruleThickness;
            rect.top += m_ruleThickness;
            rect.bottom += m_ruleThickness;
            --m_pendingRules;
            x = 0;
        }
    };
    const Text lineBreak = u"\r\n";

    size_t i = 0;
    while (i < text.size()) {
        struct Simple {
            const char* tag;
            int* counter;
            int step;
        };
        const Simple simple[] = {
            {"<B>", &m_bold, 1},     {"</B>", &m_bold, -1},         {"<I>", &m_italic, 1}, {"</I>", &m_italic, -1},
            {"<U>", &m_underline, 1}, {"</U>", &m_underline, -1},   {"<STRIKE>", &m_strike, 1},
            {"</STRIKE>", &m_strike, -1},
        };
        bool done = false;
        for (const Simple& s : simple) {
            if (StartsWith(text, i, s.tag)) {
                *s.counter = s.step > 0 ? *s.counter + 1 : std::max(0, *s.counter - 1);
                i += std::strlen(s.tag);
                done = true;
                break;
            }
        }
        if (done)
            continue;
        auto larger = [&]() { work.lfHeight = work.lfHeight > 0 ? work.lfHeight + 1 : work.lfHeight - 1; };
        auto smaller = [&]() { work.lfHeight = work.lfHeight > 0 ? work.lfHeight - 1 : work.lfHeight + 1; };
        if (StartsWith(text, i, "<BIG>")) {
            larger();
            i += 5;
        } else if (StartsWith(text, i, "</BIG>")) {
            smaller();
            i += 6;
        } else if (StartsWith(text, i, "<SMALL>")) {
            smaller();
            i += 7;
        } else if (StartsWith(text, i, "</SMALL>")) {
            larger();
            i += 8;
        } else if (StartsWith(text, i, "<SUB>")) {
            ++m_sub;
            i += 5;
        } else if (StartsWith(text, i, "</SUB>")) {
            m_sub = std::max(0, m_sub - 1);
            i += 6;
        } else if (StartsWith(text, i, "<SUP>")) {
            ++m_sup;
            i += 5;
        } else if (StartsWith(text, i, "</SUP>")) {
            m_sup = std::max(0, m_sup - 1);
            i += 6;
        } else if (StartsWith(text, i, "<FONT") && FindTagEnd(text, i) != Text::npos) {
            const size_t end = FindTagEnd(text, i);
            const std::string attrs = Bytes(text, i + 5, end);
            i = end + 1;
            size_t p = 0;
            while (p < attrs.size()) {
                if (attrs[p] == ' ') {
                    ++p;
                    continue;
                }
                std::string value;
                if (WordIs(attrs, p, "COLOR")) {
                    if (!QuotedValue(attrs, p, value))
                        break;
                    color = CXNamedColors(value).Value();
                } else if (WordIs(attrs, p, "BGCOLOR")) {
                    if (!QuotedValue(attrs, p, value))
                        break;
                } else if (WordIs(attrs, p, "FACE")) {
                    if (!QuotedValue(attrs, p, value))
                        break;
                    std::memset(work.lfFaceName, 0, sizeof(work.lfFaceName));
                    std::strncpy(work.lfFaceName, value.c_str(), std::min<size_t>(31, sizeof(work.lfFaceName) - 1));
                } else if (WordIs(attrs, p, "SIZE")) {
                    if (!QuotedValue(attrs, p, value))
                        break;
                    work.lfHeight -= std::atoi(value.c_str());
                    sizeApplied = true;
                } else {
                    const size_t space = attrs.find(' ', p);
                    p = space == std::string::npos ? attrs.size() : space;
                }
            }
        } else if (StartsWith(text, i, "</FONT>")) {
            color = m_textColor;
            work = base;
            if (sizeApplied)
                m_y += lastDescent;
            sizeApplied = false;
            i += 7;
        } else if (StartsWith(text, i, "<CODE>")) {
            std::memset(work.lfFaceName, 0, sizeof(work.lfFaceName));
            std::strncpy(work.lfFaceName, "Courier New", sizeof(work.lfFaceName) - 1);
            i += 6;
        } else if (StartsWith(text, i, "</CODE>")) {
            work = base;
            i += 7;
        } else if (StartsWith(text, i, "<A HREF=") && FindTagEnd(text, i) != Text::npos) {
            const size_t end = FindTagEnd(text, i);
            const std::string t = Bytes(text, i + 8, end);
            target = CString(t.c_str(), static_cast<int>(t.size()));
            m_inLink = true;
            i = end + 1;
        } else if (StartsWith(text, i, "</A>")) {
            m_inLink = false;
            i += 4;
        } else if (StartsWith(text, i, "<HR") && FindTagEnd(text, i) != Text::npos) {
            const size_t end = FindTagEnd(text, i);
            const std::string attrs = Bytes(text, i + 3, end);
            i = end + 1;
            size_t p = 0;
            while (p < attrs.size()) {
                if (attrs[p] == ' ') {
                    ++p;
                    continue;
                }
                const size_t space = attrs.find(' ', p);
                const std::string word = attrs.substr(p, space == std::string::npos ? std::string::npos : space - p);
                if (WordIs(word, 0, "SIZE") && word.find('=') != std::string::npos)
                    m_ruleThickness = std::atoi(attrs.c_str() + p + word.find('=') + 1);
                p = space == std::string::npos ? attrs.size() : space;
            }
            ++m_pendingRules;
            drawRun(lineBreak, true);
        } else if (text[i] == u'<') {
            if (StartsWith(text, i, "<BR>")) {
                i += 4;
                drawRun(lineBreak, true);
            } else {
                // Not a tag of ours (or one never closed): the "<" is text.
                drawRun(Text(1, u'<'), false);
                ++i;
            }
        } else {
            size_t next = i;
            while (next < text.size() && text[next] != u'<')
                ++next;
            drawRun(text.substr(i, next - i), false);
            i = next;
        }
    }
    if (before)
        dc.SelectObject(before);
}

bool CXHTMLStatic::LinkAt(CPoint client, CString& target) const
{
    for (const Link& link : m_links)
        if (link.rect.PtInRect(client)) {
            target = link.target;
            return true;
        }
    return false;
}

void CXHTMLStatic::OnLinkTimer()
{
    POINT screen{};
    ::GetCursorPos(&screen);
    CPoint client(screen);
    ScreenToClient(&client);
    CString target;
    if (LinkAt(client, target)) {
        if (m_hand) {
            const HCURSOR shown = ::SetCursor(m_hand);
            if (!m_before)
                m_before = shown;
            m_overLink = true;
        }
    } else if (m_before) {
        ::SetCursor(m_before);
        m_before = nullptr;
        m_overLink = false;
        Invalidate(TRUE);
        UpdateWindow();
    } else {
        m_overLink = false;
    }
}

void CXHTMLStatic::OnClicked()
{
    POINT screen{};
    ::GetCursorPos(&screen);
    CPoint client(screen);
    ScreenToClient(&client);
    CString target;
    if (LinkAt(client, target))
        OpenLinkTarget(target);
}

bool CXHTMLStatic::IsWebAddress(const std::string& address)
{
    size_t host = 0;
    if (strncasecmp(address.c_str(), "http://", 7) == 0)
        host = 7;
    else if (strncasecmp(address.c_str(), "https://", 8) == 0)
        host = 8;
    else
        return false;
    if (address.size() <= host || address[host] == '/')
        return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '"')
            return false;
    return true;
}

bool CXHTMLStatic::OpenLinkTarget(const CString& target)
{
    std::string t(target.GetString(), static_cast<size_t>(target.GetLength()));
    // "APP:" names a command of the application's table, which this program leaves empty.
    if (strncasecmp(t.c_str(), "APP:", 4) == 0 || strncasecmp(t.c_str(), "\"APP:", 5) == 0)
        return false;
    if (!t.empty() && t.front() == '"')
        t.erase(0, 1);
    if (!t.empty() && t.back() == '"')
        t.pop_back();
    // Only a web address goes out, to the desktop's opener as one argument; never a file, a
    // program or a command line.
    if (!IsWebAddress(t))
        return false;
    const INT_PTR r = reinterpret_cast<INT_PTR>(::ShellExecute(nullptr, "open", t.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;
}
