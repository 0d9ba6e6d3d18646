// A static text control that draws a small subset of HTML: <B>, <I>, <U>, <STRIKE>, <BIG>,
// <SMALL>, <SUB>, <SUP>, <FONT COLOR BGCOLOR FACE SIZE>, <CODE>, <A HREF=...>, <BR>, <HR SIZE=n>
// and thirteen entities, wrapped to the control's width. The pointer becomes a hand over a
// link; a click opens the link when it is a web address (http or https, handed to the
// desktop's opener as one argument). Every paint parses the whole text anew.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

#include <string>
#include <vector>

class CDC;

class CXHTMLStatic : public CStatic
{
public:
    CXHTMLStatic();
    ~CXHTMLStatic() override;

    // Resets the state (colours included), sets the text and redraws at once: colours are
    // set after the text.
    void SetWindowText(LPCTSTR text);
    // Each answers the colour before.
    virtual COLORREF SetBkColor(LPCTSTR colorText);
    virtual COLORREF SetBkColor(COLORREF color);
    virtual COLORREF SetTextColor(LPCTSTR colorText);
    virtual COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }
    // System colours, counters and rules at their start, the link list emptied.
    void ResetState();

    // The whole text drawn into the device context over the client rectangle (what the
    // window's paint does); the link list is rebuilt.
    void Paint(CDC& dc);

    // The hot rectangles (client coordinates) and their targets, in drawing order.
    struct Link {
        CRect rect;
        CString target;
    };
    const std::vector<Link>& Links() const { return m_links; }
    // The target of the first hot rectangle holding the client point; false when none does.
    bool LinkAt(CPoint client, CString& target) const;

    // Opens a link target: only an http or https address (one pair of surrounding double quotes
    // taken off), through the desktop's opener as one argument. "APP:" targets name commands
    // of a table that this program does not fill: they do nothing. True when it was opened.
    static bool OpenLinkTarget(const CString& target);
    // An address that may be opened: "http://" or "https://" and a host, no blank, control
    // character or double quote.
    static bool IsWebAddress(const std::string& address);

    // A character of the parsed text: a byte, or an entity's character (kEntity set), which is
    // a word character and never opens a tag.
    using Char = char16_t;
    static constexpr Char kEntity = 0x100;
    using Text = std::u16string;
    // The text with its entities replaced (names matched exactly, lower case).
    static Text ReplaceEntities(const CString& text);
    // One word of the run from pos (pos moves past it): up to and including the next space;
    // a line feed (alone or after a carriage return) ends the word and the line and is kept
    // as one space; a carriage return alone is dropped. lineBreak tells whether a line feed
    // ended it.
    static Text TakeWord(const Text& run, size_t& pos, bool& lineBreak);

protected:
    void PreSubclassWindow() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Draws the run from the x offset with word wrap; answers the x offset where its last line
    // ended. The rectangle's top follows the current vertical position.
    int DrawRun(CDC& dc, const Text& run, CRect& rect, int x);

private:
    void OnLinkTimer();
    void OnClicked();
    CString Drawn(const Text& text) const;

    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0;
    CFont m_font;
    int m_bold = 0, m_italic = 0, m_underline = 0, m_strike = 0, m_sub = 0, m_sup = 0;
    int m_pendingRules = 0;
    int m_ruleThickness = 2;
    int m_y = 0;   // the current vertical position while painting
    bool m_inLink = false;
    std::vector<Link> m_links;
    bool m_linkTimer = false;
    bool m_overLink = false;
    HCURSOR m_hand = nullptr;
    HCURSOR m_before = nullptr;
};
