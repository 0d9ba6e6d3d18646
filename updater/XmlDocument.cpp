#include "XmlDocument.h"

#include "base/CString.h"
#include "base/filesys.h"
#include "base/widetext.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

char16_t FoldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

std::u16string W(const std::string& ascii)
{
    return WideFromAscii(ascii);
}

std::string Narrow(const std::u16string& s)
{
    return Utf16ToUtf8(s);
}

std::string Format(const char* fmt, const std::string& a, int b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", b);
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') { out += a; ++p; }
        else if (p[0] == '%' && p[1] == 'd') { out += buf; ++p; }
        else out += *p;
    }
    return out;
}

int Find(const std::u16string& s, int from, const char16_t* what)
{
    const size_t at = s.find(what, static_cast<size_t>(from));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

}  // namespace

CXmlDocument::CXmlDocument()
{
    m_index.resize(1);
}

bool CXmlDocument::SetDoc(const char16_t* text)
{
    return SetDoc(text ? std::u16string(text) : std::u16string());
}

bool CXmlDocument::SetDoc(const std::u16string& text)
{
    m_doc = text;
    m_result.clear();
    return Parse();
}

void CXmlDocument::Error(const std::string& message)
{
    if (!m_index.empty())
        m_index[0].flags |= kIllFormed;
    if (m_result.empty())
        m_result = W(message);
}

int CXmlDocument::NewPos()
{
    m_index.emplace_back();
    return static_cast<int>(m_index.size() - 1);
}

bool CXmlDocument::Parse()
{
    ResetMainPos();
    m_parent = 0;
    m_index.clear();
    m_index.reserve(m_doc.size() / 64 + 8);
    m_index.emplace_back();
    if (m_doc.empty()) {
        m_result = u"Empty document";
        return false;
    }
    ParseElements();
    m_index[0].length = static_cast<int>(m_doc.size());
    const int root = m_index[0].firstChild;
    if (root == 0)
        m_result = u"No root element";
    else if (m_index[static_cast<size_t>(root)].next != 0)
        m_result = u"Root element has sibling";
    return IsWellFormed();
}

bool CXmlDocument::IsWellFormed() const
{
    if (m_index.empty() || (m_index[0].flags & kIllFormed))
        return false;
    const int root = m_index[0].firstChild;
    return root != 0 && m_index[static_cast<size_t>(root)].next == 0;
}

bool CXmlDocument::ParseNode(int offset, Node& node)
{
    const int n = static_cast<int>(m_doc.size());
    if (offset >= n)
        return false;
    const std::u16string& d = m_doc;
    node = Node();
    node.start = offset;
    auto unterminated = [&](const char* what) {
        Error(Format("%s at offset %d unterminated", what, offset));
        node.length = n - offset;
    };
    if (d[static_cast<size_t>(offset)] != u'<') {
        int end = offset;
        bool blank = true;
        while (end < n && d[static_cast<size_t>(end)] != u'<') {
            blank = blank && IsBlank(d[static_cast<size_t>(end)]);
            ++end;
        }
        node.type = (blank && end < n) ? 4 : 2;
        node.length = end - offset;
        return true;
    }
    const char16_t c1 = offset + 1 < n ? d[static_cast<size_t>(offset + 1)] : 0;
    if (IsNameStart(c1) || c1 == u'/') {
        const bool endTag = c1 == u'/';
        node.type = endTag ? 128 : 1;
        node.nameStart = offset + (endTag ? 2 : 1);
        int p = node.nameStart;
        while (p < n && !IsBlank(d[static_cast<size_t>(p)]) && d[static_cast<size_t>(p)] != u'>'
               && d[static_cast<size_t>(p)] != u'/')
            ++p;
        node.nameLength = p - node.nameStart;
        // Up to the '>', quoted attribute values skipped whole.
        while (p < n && d[static_cast<size_t>(p)] != u'>') {
            const char16_t q = d[static_cast<size_t>(p)];
            if (q == u'"' || q == u'\'') {
                const size_t close = d.find(q, static_cast<size_t>(p + 1));
                p = close == std::u16string::npos ? n : static_cast<int>(close) + 1;
            } else {
                ++p;
            }
        }
        if (p >= n) {
            unterminated(endTag ? "Element end tag" : "Element tag");
            return true;
        }
        node.length = p + 1 - offset;
        node.emptyTag = !endTag && p > offset + 1 && d[static_cast<size_t>(p - 1)] == u'/';
        return true;
    }
    if (c1 == u'?') {
        node.type = 16;
        const int e = Find(d, offset + 2, u"?>");
        if (e < 0)
            unterminated("Processing instruction");
        else
            node.length = e + 2 - offset;
        return true;
    }
    if (c1 == u'!') {
        const std::u16string_view rest(d.data() + offset, static_cast<size_t>(n - offset));
        if (rest.substr(0, 4) == u"<!--") {
            node.type = 32;
            const int e = Find(d, offset + 4, u"-->");
            if (e < 0)
                unterminated("Comment");
            else
                node.length = e + 3 - offset;
            return true;
        }
        if (rest.substr(0, 3) == u"<!-") {
            Error(Format("Incorrect %s at offset %d", "comment tag", offset));
            node.type = 2;
            node.length = 1;
            return true;
        }
        if (rest.substr(0, 9) == u"<![CDATA[") {
            node.type = 8;
            const int e = Find(d, offset + 9, u"]]>");
            if (e < 0)
                unterminated("CDATA Section");
            else
                node.length = e + 3 - offset;
            return true;
        }
        const char16_t c2 = offset + 2 < n ? d[static_cast<size_t>(offset + 2)] : 0;
        if (c2 == u'D' || c2 == u'E' || c2 == u'A' || c2 == u'N') {
            node.type = 64;
            int p = offset + 2;
            bool inSubset = false;
            while (p < n) {
                const char16_t q = d[static_cast<size_t>(p)];
                if (q == u'"' || q == u'\'') {
                    const size_t close = d.find(q, static_cast<size_t>(p + 1));
                    p = close == std::u16string::npos ? n : static_cast<int>(close) + 1;
                    continue;
                }
                if (q == u'[' && c2 == u'D')
                    inSubset = true;
                else if (q == u']')
                    inSubset = false;
                else if (q == u'>' && !inSubset)
                    break;
                ++p;
            }
            if (p >= n)
                unterminated(c2 == u'D' ? "Doctype" : "tag");
            else
                node.length = p + 1 - offset;
            return true;
        }
        Error(Format("Incorrect %s at offset %d", "! tag", offset));
        node.type = 2;
        node.length = 1;
        return true;
    }
    Error(Format("Incorrect %s at offset %d", "tag name character", offset));
    node.type = 2;
    node.length = 1;
    return true;
}

void CXmlDocument::LinkLastChild(int parent, int pos)
{
    ElemPos& p = m_index[static_cast<size_t>(parent)];
    ElemPos& e = m_index[static_cast<size_t>(pos)];
    e.parent = parent;
    e.next = 0;
    if (p.firstChild == 0) {
        p.firstChild = pos;
        e.prev = 0;
        e.flags |= kFirst;
    } else {
        m_index[static_cast<size_t>(p.lastChild)].next = pos;
        e.prev = p.lastChild;
        e.flags &= ~kFirst;
    }
    p.lastChild = pos;
}

void CXmlDocument::CloseWithoutEnd(int pos)
{
    // The element covers only its start tag; its children follow it under its parent.
    ElemPos& e = m_index[static_cast<size_t>(pos)];
    e.flags |= kNoEnd;
    e.length = e.startTagLen;
    e.endTagLen = 0;
    int child = e.firstChild;
    e.firstChild = e.lastChild = 0;
    const int parent = e.parent;
    // Insert the children right after pos in the parent's list.
    int after = pos;
    const int oldNext = m_index[static_cast<size_t>(pos)].next;
    while (child) {
        const int nextChild = m_index[static_cast<size_t>(child)].next;
        ElemPos& c = m_index[static_cast<size_t>(child)];
        c.parent = parent;
        c.flags &= ~kFirst;
        c.prev = after;
        m_index[static_cast<size_t>(after)].next = child;
        after = child;
        // Their subtree moves one level up.
        std::vector<int> stack{child};
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            ElemPos& se = m_index[static_cast<size_t>(s)];
            if (se.level > 0)
                --se.level;
            for (int k = se.firstChild; k; k = m_index[static_cast<size_t>(k)].next)
                stack.push_back(k);
        }
        child = nextChild;
    }
    m_index[static_cast<size_t>(after)].next = oldNext;
    if (oldNext)
        m_index[static_cast<size_t>(oldNext)].prev = after;
    else
        m_index[static_cast<size_t>(parent)].lastChild = after;
}

void CXmlDocument::ParseElements()
{
    std::vector<int> open;
    open.reserve(6);
    int offset = 0;
    Node node;
    while (ParseNode(offset, node)) {
        if (node.length <= 0)
            break;
        if (node.type == 1) {
            const int pos = NewPos();
            ElemPos& e = m_index[static_cast<size_t>(pos)];
            e.start = node.start;
            e.startTagLen = node.length;
            e.length = node.length;
            e.level = static_cast<int>(open.size());
            LinkLastChild(open.empty() ? 0 : open.back(), pos);
            if (node.emptyTag)
                m_index[static_cast<size_t>(pos)].flags |= kEmptyTag;
            else
                open.push_back(pos);
        } else if (node.type == 128) {
            int match = -1;
            for (int k = static_cast<int>(open.size()) - 1; k >= 0; --k) {
                const int p = open[static_cast<size_t>(k)];
                const int nameLen = TagNameLength(m_index[static_cast<size_t>(p)].start);
                if (nameLen == node.nameLength) {
                    bool same = true;
                    for (int i = 0; i < nameLen && same; ++i) {
                        char16_t a = m_doc[static_cast<size_t>(m_index[static_cast<size_t>(p)].start + 1 + i)];
                        char16_t b = m_doc[static_cast<size_t>(node.nameStart + i)];
                        if (m_docFlags & kNoCase) { a = FoldCase(a); b = FoldCase(b); }
                        same = a == b;
                    }
                    if (same) { match = k; break; }
                }
            }
            const std::string endName = Narrow(m_doc.substr(static_cast<size_t>(node.nameStart), static_cast<size_t>(node.nameLength)));
            if (match < 0) {
                m_index[0].flags |= kIllFormed;
                Error(Format("No start tag for end tag '%s' at offset %d", endName, node.start));
                if (!open.empty())
                    m_index[static_cast<size_t>(open.back())].flags |= kUnmatchedEnd;
            } else {
                if (match != static_cast<int>(open.size()) - 1) {
                    m_index[0].flags |= kIllFormed;
                    const int left = open.back();
                    const ElemPos& l = m_index[static_cast<size_t>(left)];
                    std::string msg = Format("End tag '%s' at offset %d does not match start tag ", endName, node.start);
                    msg += Format("'%s' at offset %d", Narrow(m_doc.substr(static_cast<size_t>(l.start + 1), static_cast<size_t>(TagNameLength(l.start)))), l.start);
                    Error(msg);
                    while (static_cast<int>(open.size()) - 1 > match) {
                        CloseWithoutEnd(open.back());
                        open.pop_back();
                    }
                }
                ElemPos& e = m_index[static_cast<size_t>(open.back())];
                e.length = node.start + node.length - e.start;
                e.endTagLen = node.length;
                open.pop_back();
            }
        }
        offset = node.start + node.length;
    }
    if (!open.empty()) {
        m_index[0].flags |= kIllFormed;
        while (!open.empty()) {
            const ElemPos& e = m_index[static_cast<size_t>(open.back())];
            Error(Format("Element '%s' at offset %d not ended",
                         Narrow(m_doc.substr(static_cast<size_t>(e.start + 1), static_cast<size_t>(TagNameLength(e.start)))), e.start));
            CloseWithoutEnd(open.back());
            open.pop_back();
        }
    }
}

int CXmlDocument::TagNameLength(int start) const
{
    const int n = static_cast<int>(m_doc.size());
    int p = start + 1;
    while (p < n && !IsBlank(m_doc[static_cast<size_t>(p)]) && m_doc[static_cast<size_t>(p)] != u'>'
           && m_doc[static_cast<size_t>(p)] != u'/')
        ++p;
    return p - start - 1;
}

bool CXmlDocument::NamesEqual(int offset, int length, const std::u16string& name) const
{
    if (static_cast<int>(name.size()) != length)
        return false;
    for (int i = 0; i < length; ++i) {
        char16_t a = m_doc[static_cast<size_t>(offset + i)];
        char16_t b = name[static_cast<size_t>(i)];
        if (m_docFlags & kNoCase) { a = FoldCase(a); b = FoldCase(b); }
        if (a != b)
            return false;
    }
    return true;
}

bool CXmlDocument::TagNameMatches(int pos, const std::u16string& name) const
{
    if (name.empty())
        return true;
    const int start = m_index[static_cast<size_t>(pos)].start;
    const int len = TagNameLength(start);
    if (static_cast<int>(name.size()) < len)
        return false;
    if (!NamesEqual(start + 1, len, name.substr(0, static_cast<size_t>(len))))
        return false;
    if (static_cast<int>(name.size()) == len)
        return true;
    const char16_t c = name[static_cast<size_t>(len)];
    return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

bool CXmlDocument::FindElem(const std::u16string& name)
{
    if (m_index.empty())
        return false;
    const int from = m_pos ? m_pos : (m_nodeType ? m_nodePrev : 0);
    int p = from ? m_index[static_cast<size_t>(from)].next : m_index[static_cast<size_t>(m_parent)].firstChild;
    for (; p; p = m_index[static_cast<size_t>(p)].next) {
        if (TagNameMatches(p, name)) {
            m_pos = p;
            m_child = 0;
            ClearNode();
            return true;
        }
    }
    return false;
}

bool CXmlDocument::FindNode(int types)
{
    if (m_index.empty() || m_doc.empty())
        return false;
    const ElemPos& parent = m_index[static_cast<size_t>(m_parent)];
    int end = static_cast<int>(m_doc.size());
    int offset = 0;
    if (m_parent) {
        offset = parent.start + parent.startTagLen;
        end = parent.endTagLen ? parent.start + parent.length - parent.endTagLen : offset;
    }
    int prev = m_pos;
    if (m_nodeType) {
        offset = m_nodeOffset + m_nodeLength;
        prev = m_nodePrev;
    } else if (m_pos) {
        const ElemPos& e = m_index[static_cast<size_t>(m_pos)];
        offset = e.start + e.length;
    }
    // The nodes were read once by the parse: reading them again records nothing.
    const std::u16string result = m_result;
    const int rootFlags = m_index[0].flags;
    bool found = false;
    Node node;
    while (offset < end && ParseNode(offset, node) && node.length > 0) {
        if (node.type == kElement) {
            const int next = prev ? m_index[static_cast<size_t>(prev)].next : parent.firstChild;
            if (!next || m_index[static_cast<size_t>(next)].start != offset)
                break;  // not an element of this parent
            if (types == 0 || (types & kElement)) {
                m_pos = next;
                m_child = 0;
                ClearNode();
                found = true;
                break;
            }
            prev = next;
            offset += std::max(1, m_index[static_cast<size_t>(next)].length);
            continue;
        }
        if (types == 0 || (types & node.type)) {
            m_pos = 0;
            m_child = 0;
            m_nodeType = node.type;
            m_nodeOffset = node.start;
            m_nodeLength = std::min(node.length, end - node.start);
            m_nodePrev = prev;
            found = true;
            break;
        }
        offset += node.length;
    }
    m_result = result;
    m_index[0].flags = rootFlags;
    return found;
}

bool CXmlDocument::IntoElem()
{
    if (!m_pos)
        return false;
    m_parent = m_pos;
    m_pos = m_child;
    m_child = 0;
    ClearNode();
    return true;
}

bool CXmlDocument::OutOfElem()
{
    if (!m_parent)
        return false;
    m_child = m_pos;
    m_pos = m_parent;
    m_parent = m_index[static_cast<size_t>(m_parent)].parent;
    ClearNode();
    return true;
}

void CXmlDocument::ResetMainPos()
{
    m_pos = 0;
    m_child = 0;
    ClearNode();
}

void CXmlDocument::ClearNode()
{
    m_nodeType = 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    m_nodePrev = 0;
}

std::u16string CXmlDocument::NodeData() const
{
    const int from = m_nodeOffset;
    const int to = m_nodeOffset + m_nodeLength;
    // The text between the node's opening and closing marks (a mark missing at the text's end).
    auto between = [&](int open, const char16_t* close) {
        const int closeLen = static_cast<int>(std::char_traits<char16_t>::length(close));
        int stop = to;
        if (to - from >= open + closeLen
            && m_doc.compare(static_cast<size_t>(to - closeLen), static_cast<size_t>(closeLen), close) == 0)
            stop = to - closeLen;
        return stop > from + open ? m_doc.substr(static_cast<size_t>(from + open), static_cast<size_t>(stop - from - open))
                                  : std::u16string();
    };
    switch (m_nodeType) {
    case kText:
    case kWhitespace:
        return UnescapeXmlText(m_doc.data() + from, to - from);
    case kComment:
        return between(4, u"-->");
    case kProcessingInstruction:
        return between(2, u"?>");
    case kCData:
        return between(9, u"]]>");
    case kLoneEndTag: {
        int p = from + 2;
        while (p < to && !IsBlank(m_doc[static_cast<size_t>(p)]) && m_doc[static_cast<size_t>(p)] != u'>')
            ++p;
        return m_doc.substr(static_cast<size_t>(from + 2), static_cast<size_t>(std::max(0, p - from - 2)));
    }
    default:
        return std::u16string();
    }
}

std::u16string CXmlDocument::GetTagName() const
{
    if (!m_pos)
        return std::u16string();
    const int start = m_index[static_cast<size_t>(m_pos)].start;
    return m_doc.substr(static_cast<size_t>(start + 1), static_cast<size_t>(TagNameLength(start)));
}

std::u16string CXmlDocument::GetElemContent() const
{
    if (!m_pos)
        return std::u16string();
    const ElemPos& e = m_index[static_cast<size_t>(m_pos)];
    if (e.endTagLen == 0)
        return std::u16string();
    const int from = e.start + e.startTagLen;
    const int to = e.start + e.length - e.endTagLen;
    return to > from ? m_doc.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)) : std::u16string();
}

std::u16string CXmlDocument::DecodeContent(int from, int to) const
{
    std::u16string out;
    int p = from;
    while (p < to) {
        if (m_doc[static_cast<size_t>(p)] != u'<') {
            int e = p;
            while (e < to && m_doc[static_cast<size_t>(e)] != u'<')
                ++e;
            out += UnescapeXmlText(m_doc.data() + p, e - p);
            p = e;
            continue;
        }
        const std::u16string_view rest(m_doc.data() + p, static_cast<size_t>(to - p));
        const char16_t* endMark = nullptr;
        int skip = 0;
        bool keep = false;
        if (rest.substr(0, 9) == u"<![CDATA[") { endMark = u"]]>"; skip = 9; keep = true; }
        else if (rest.substr(0, 4) == u"<!--") { endMark = u"-->"; skip = 4; }
        else if (rest.substr(0, 2) == u"<?") { endMark = u"?>"; skip = 2; }
        else { endMark = u">"; skip = 1; }
        const int e = Find(m_doc, p + skip, endMark);
        const int stop = (e < 0 || e >= to) ? to : e;
        if (keep)
            out += m_doc.substr(static_cast<size_t>(p + skip), static_cast<size_t>(stop - p - skip));
        p = (e < 0 || e >= to) ? to : e + static_cast<int>(std::char_traits<char16_t>::length(endMark));
    }
    return out;
}

std::u16string CXmlDocument::GetData(int position) const
{
    if (position == 0 && m_nodeType)
        return NodeData();
    if (position <= 0 || position >= static_cast<int>(m_index.size()))
        return std::u16string();
    const ElemPos& e = m_index[static_cast<size_t>(position)];
    if (e.firstChild || e.endTagLen == 0)
        return std::u16string();
    return DecodeContent(e.start + e.startTagLen, e.start + e.length - e.endTagLen);
}

bool CXmlDocument::FindAttrib(int pos, const std::u16string& name, int& valueStart, int& valueLength, int& insertAt) const
{
    const ElemPos& e = m_index[static_cast<size_t>(pos)];
    // To one past '>', or the text's end.
    return FindAttribIn(e.start, e.start + e.startTagLen, name, valueStart, valueLength, insertAt);
}

bool CXmlDocument::FindAttribIn(int start, int tagEnd, const std::u16string& name, int& valueStart, int& valueLength,
                                int& insertAt) const
{
    int p = start + 1 + TagNameLength(start);
    insertAt = p;
    auto at = [&](int i) { return i < tagEnd ? m_doc[static_cast<size_t>(i)] : u'\0'; };
    while (p < tagEnd) {
        while (p < tagEnd && IsBlank(at(p)))
            ++p;
        const char16_t c = at(p);
        if (p >= tagEnd || c == u'>' || c == u'/' || c == u'?')
            break;
        const int nameStart = p;
        while (p < tagEnd && !IsBlank(at(p)) && at(p) != u'=' && at(p) != u'>' && at(p) != u'/')
            ++p;
        const int nameLen = p - nameStart;
        if (nameLen == 0) { ++p; continue; }
        int q = p;
        while (q < tagEnd && IsBlank(at(q)))
            ++q;
        int vStart = -1, vLen = 0;
        if (at(q) == u'=') {
            ++q;
            while (q < tagEnd && IsBlank(at(q)))
                ++q;
            const char16_t quote = at(q);
            vStart = q;
            if (quote == u'"' || quote == u'\'') {
                int r = q + 1;
                while (r < tagEnd && at(r) != quote)
                    ++r;
                p = r < tagEnd ? r + 1 : tagEnd;
            } else {
                int r = q;
                while (r < tagEnd && !IsBlank(at(r)) && at(r) != u'>')
                    ++r;
                // "/>" closes the tag, not the value.
                if (r > q && at(r) == u'>' && at(r - 1) == u'/')
                    --r;
                p = r;
            }
            vLen = p - vStart;
        }
        insertAt = p;
        if (NamesEqual(nameStart, nameLen, name)) {
            valueStart = vStart;
            valueLength = vLen;
            return vStart >= 0;
        }
    }
    return false;
}

std::u16string CXmlDocument::GetAttrib(const std::u16string& name) const
{
    if (name.empty())
        return std::u16string();
    int vs = 0, vl = 0, ins = 0;
    if (m_pos) {
        if (!FindAttrib(m_pos, name, vs, vl, ins))
            return std::u16string();
    } else if (m_nodeType == kProcessingInstruction) {
        if (!FindAttribIn(m_nodeOffset, m_nodeOffset + m_nodeLength, name, vs, vl, ins))
            return std::u16string();
    } else {
        return std::u16string();
    }
    const char16_t q = m_doc[static_cast<size_t>(vs)];
    if ((q == u'"' || q == u'\'') ) {
        const bool closed = vl >= 2 && m_doc[static_cast<size_t>(vs + vl - 1)] == q;
        return UnescapeXmlText(m_doc.data() + vs + 1, vl - (closed ? 2 : 1));
    }
    return UnescapeXmlText(m_doc.data() + vs, vl);
}

void CXmlDocument::Replace(int offset, int removeLength, const std::u16string& text)
{
    const size_t need = m_doc.size() - static_cast<size_t>(removeLength) + text.size();
    if (need > m_doc.capacity())
        m_doc.reserve(need + need / 2 + 128);
    m_doc.replace(static_cast<size_t>(offset), static_cast<size_t>(removeLength), text);
}

void CXmlDocument::ShiftStarts(int offset, int delta, int except)
{
    if (m_nodeType && m_nodeOffset >= offset)
        m_nodeOffset += delta;
    for (size_t i = 1; i < m_index.size(); ++i)
        if (static_cast<int>(i) != except && m_index[i].start >= offset)
            m_index[i].start += delta;
}

void CXmlDocument::GrowAncestors(int pos, int delta)
{
    for (int p = pos; p; p = m_index[static_cast<size_t>(p)].parent)
        m_index[static_cast<size_t>(p)].length += delta;
    m_index[0].length = static_cast<int>(m_doc.size());
}

bool CXmlDocument::SetAttrib(int position, const std::u16string& name, const std::u16string& value)
{
    if (position <= 0 || position >= static_cast<int>(m_index.size()) || name.empty())
        return false;
    const std::u16string quoted = u"\"" + EscapeXmlText(value, 0x100) + u"\"";
    int vs = 0, vl = 0, ins = 0;
    int offset, removed;
    std::u16string text;
    if (FindAttrib(position, name, vs, vl, ins)) {
        offset = vs;
        removed = vl;
        text = quoted;
    } else {
        ElemPos& e = m_index[static_cast<size_t>(position)];
        if (e.startTagLen < 2 || m_doc[static_cast<size_t>(e.start + e.startTagLen - 1)] != u'>')
            return false;  // an unterminated tag takes no attribute
        offset = ins;
        removed = 0;
        text = u" " + name + u"=" + quoted;
    }
    const int delta = static_cast<int>(text.size()) - removed;
    Replace(offset, removed, text);
    ShiftStarts(offset + 1, delta, position);
    m_index[static_cast<size_t>(position)].startTagLen += delta;
    GrowAncestors(position, delta);
    return true;
}

bool CXmlDocument::AddElem(const std::u16string& name, const std::u16string& value, int flags)
{
    if (name.empty() || !IsNameStart(name[0]))
        return false;
    const bool asChild = (flags & kAddChild) != 0;
    if (asChild && !m_pos)
        return false;
    if ((flags & kAddNoEnd) && !value.empty())
        return false;
    const int parent = asChild ? m_pos : m_parent;
    const int after = asChild ? m_child : m_pos;

    // The element's text.
    std::u16string elem = u"<" + name;
    int startTagLen, endTagLen;
    if (value.empty() && !(flags & kAddNoEnd)) {
        elem += (flags & kAddSpaceBeforeSlash) ? u" />" : u"/>";
        startTagLen = static_cast<int>(elem.size());
        endTagLen = 0;
    } else {
        elem += u">";
        startTagLen = static_cast<int>(elem.size());
        if (flags & kAddNoEnd) {
            endTagLen = 0;
        } else {
            elem += (flags & kAddCData) ? EncodeCData(value) : EscapeXmlText(value);
            const std::u16string endTag = u"</" + name + u">";
            elem += endTag;
            endTagLen = static_cast<int>(endTag.size());
        }
    }
    const int elemLen = static_cast<int>(elem.size());

    int offset;
    std::u16string before, afterText = u"\r\n";
    int removed = 0;
    bool openParent = false;
    if (after) {
        const ElemPos& a = m_index[static_cast<size_t>(after)];
        offset = a.start + a.length;
    } else if (parent) {
        const ElemPos& p = m_index[static_cast<size_t>(parent)];
        if (p.endTagLen > 0) {
            offset = p.start + p.length - p.endTagLen;
            if (offset == p.start + p.startTagLen)
                before = u"\r\n";
        } else if (p.flags & kEmptyTag) {
            // "<P/>" or "<P />": the "/>" becomes ">", the end tag follows the new element.
            offset = p.start + p.startTagLen - 2;
            removed = 2;
            openParent = true;
            before = u">\r\n";
            afterText = u"\r\n</" + m_doc.substr(static_cast<size_t>(p.start + 1), static_cast<size_t>(TagNameLength(p.start))) + u">";
        } else {
            offset = p.start + p.length;
        }
    } else {
        offset = static_cast<int>(m_doc.size());
    }
    if (!openParent) {
        int q = offset;
        while (q < static_cast<int>(m_doc.size()) && IsBlank(m_doc[static_cast<size_t>(q)]))
            ++q;
        if (q >= static_cast<int>(m_doc.size()) || m_doc[static_cast<size_t>(q)] == u'<')
            offset = q;
    }
    const std::u16string text = before + elem + afterText;
    const int delta = static_cast<int>(text.size()) - removed;
    Replace(offset, removed, text);
    ShiftStarts(openParent ? offset + 1 : offset, delta, -1);

    const int pos = NewPos();
    ElemPos& e = m_index[static_cast<size_t>(pos)];
    e.start = offset + static_cast<int>(before.size());
    e.length = elemLen;
    e.startTagLen = startTagLen;
    e.endTagLen = endTagLen;
    if (!value.empty() || (flags & kAddNoEnd))
        e.flags = (flags & kAddNoEnd) ? kNoEnd : 0;
    else
        e.flags = kEmptyTag;
    e.level = parent ? m_index[static_cast<size_t>(parent)].level + 1 : 0;
    if (after) {
        ElemPos& a = m_index[static_cast<size_t>(after)];
        e.parent = parent;
        e.prev = after;
        e.next = a.next;
        if (a.next)
            m_index[static_cast<size_t>(a.next)].prev = pos;
        else
            m_index[static_cast<size_t>(parent)].lastChild = pos;
        m_index[static_cast<size_t>(after)].next = pos;
    } else {
        LinkLastChild(parent, pos);
    }
    if (openParent) {
        ElemPos& p = m_index[static_cast<size_t>(parent)];
        p.startTagLen -= 1;
        p.endTagLen = static_cast<int>(afterText.size()) - 2;
        p.flags &= ~kEmptyTag;
    }
    GrowAncestors(parent, delta);
    if (asChild) {
        m_child = pos;
    } else {
        m_pos = pos;
        m_child = 0;
    }
    ClearNode();
    return true;
}

bool CXmlDocument::Save(const std::string& path)
{
    const std::string bytes = Utf16ToUtf8(m_doc);
    errno = 0;
    if (!WriteFileReplacing(path.c_str(), bytes)) {
        const int err = errno ? errno : EIO;
        m_result = W(std::strerror(err));
        return false;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d wide chars to %s%d bytes", static_cast<int>(m_doc.size()), "",
                  static_cast<int>(bytes.size()));
    m_result = W(buf);
    return true;
}

std::u16string EscapeXmlText(const std::u16string& text, int flags)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'&': {
            if (flags & 8) {
                size_t k = i + 1;
                if (k < text.size() && (IsNameStart(text[k]) || text[k] == u'#')) {
                    ++k;
                    while (k < text.size() && IsNameChar(text[k]))
                        ++k;
                    if (k < text.size() && text[k] == u';') {
                        out += u'&';
                        break;
                    }
                }
            }
            out += u"&amp;";
            break;
        }
        case u'\'':
            out += (flags & 0x100) ? u"&apos;" : u"'";
            break;
        case u'"':
            out += (flags & 0x100) ? u"&quot;" : u"\"";
            break;
        default: out += c;
        }
    }
    return out;
}

std::u16string UnescapeXmlText(const std::u16string& text)
{
    return UnescapeXmlText(text.data(), static_cast<int>(text.size()));
}

std::u16string UnescapeXmlText(const char16_t* text, int length)
{
    std::u16string out;
    if (!text || length <= 0)
        return out;
    out.reserve(static_cast<size_t>(length));
    const std::u16string_view s(text, static_cast<size_t>(length));
    static const struct { const char16_t* name; char16_t c; } kNamed[] = {
        {u"&lt;", u'<'}, {u"&amp;", u'&'}, {u"&gt;", u'>'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != u'&') {
            out += s[i++];
            continue;
        }
        bool done = false;
        for (const auto& n : kNamed) {
            const std::u16string_view name(n.name);
            if (s.substr(i, name.size()) == name) {
                out += n.c;
                i += name.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (i + 2 < s.size() && s[i + 1] == u'#') {
            const bool hex = s[i + 2] == u'x';
            size_t k = i + (hex ? 3 : 2);
            const size_t digitsStart = k;
            char32_t value = 0;
            while (k < s.size() && k - digitsStart <= 6) {
                const char16_t c = s[k];
                int d = -1;
                if (c >= u'0' && c <= u'9') d = c - u'0';
                else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
                if (d < 0)
                    break;
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
                ++k;
            }
            const size_t digits = k - digitsStart;
            if (digits >= 1 && digits <= 6 && k < s.size() && s[k] == u';' && value != 0
                && value <= 0x10FFFF && !(value >= 0xD800 && value < 0xE000)) {
                if (value >= 0x10000) {
                    value -= 0x10000;
                    out += static_cast<char16_t>(0xD800 + (value >> 10));
                    out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
                } else {
                    out += static_cast<char16_t>(value);
                }
                i = k + 1;
                continue;
            }
        }
        out += u'&';
        ++i;
    }
    return out;
}

std::u16string EncodeCData(const std::u16string& text)
{
    std::u16string out = u"<![CDATA[";
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(u"]]>", from);
        if (at == std::u16string::npos) {
            out += text.substr(from);
            break;
        }
        out += text.substr(from, at - from);
        out += u"]]]]><![CDATA[>";
        from = at + 3;
    }
    out += u"]]>";
    return out;
}

std::u16string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::u16string();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::u16string();
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return Utf16LeBytesToText(std::string_view(bytes).substr(2));
    // The conversion stops at the first zero byte; a text much shorter than the file is no
    // single-byte text (a UTF-16 file without its mark).
    const size_t zero = bytes.find('\0');
    const std::string_view head = std::string_view(bytes).substr(0, zero == std::string::npos ? bytes.size() : zero);
    if (static_cast<long long>(head.size()) < static_cast<long long>(bytes.size() / 2) - 20)
        return std::u16string();
    bool utf8 = false;
    std::u16string text = Utf8ToUtf16(head, &utf8);
    if (!utf8)
        text = Cp1252ToUtf16(head);
    return text;
}
