// The updater's XML component: the whole document as one UTF-16 text with an index of element
// positions into it (no node tree), navigated by a cursor (parent, current element, current
// child) that can also stand on a node of another kind (text, comment, CDATA section, processing
// instruction, DOCTYPE, stray end tag). Also the free text helpers that go with it.
#pragma once

#include <string>
#include <vector>

class CXmlDocument
{
public:
    enum Flags { kNoCase = 0x100 };
    enum NodeTypes { kElement = 1, kText = 2, kWhitespace = 4, kCData = 8, kProcessingInstruction = 16,
                     kComment = 32, kDocType = 64, kLoneEndTag = 128 };
    enum AddFlags { kAddCData = 1, kAddSpaceBeforeSlash = 4, kAddNoEnd = 0x10, kAddChild = 0x4000 };

    CXmlDocument();

    // Replaces the text, clears the result text and parses; whether the document is well formed.
    bool SetDoc(const std::u16string& text);
    bool SetDoc(const char16_t* text);
    bool Parse();
    bool IsWellFormed() const;
    const std::u16string& GetDoc() const { return m_doc; }
    // The first parse error, or the outcome of the last save.
    const std::u16string& GetResult() const { return m_result; }
    void SetDocFlags(int flags) { m_docFlags = flags; }

    bool FindElem(const std::u16string& name = std::u16string());
    // The next node of the parent's content whose type is one of types (0: any): an element
    // becomes the current element, another node the current node (no current element then).
    // False, nothing moved, at the end of the parent's content.
    bool FindNode(int types = 0);
    // The type of the node the cursor stands on (kElement on an element), 0 for none.
    int GetNodeType() const { return m_nodeType ? m_nodeType : (m_pos ? int(kElement) : 0); }
    bool IntoElem();
    bool OutOfElem();
    void ResetMainPos();

    // The current element's tag name; empty without one.
    std::u16string GetTagName() const;
    std::u16string GetElemContent() const;
    std::u16string GetData() const { return GetData(m_pos); }
    // An element's decoded text; position 0 with the cursor on another node gives that node's text.
    std::u16string GetData(int position) const;
    std::u16string GetAttrib(const std::u16string& name) const;
    bool SetAttrib(const std::u16string& name, const std::u16string& value) { return SetAttrib(m_pos, name, value); }
    bool SetAttrib(int position, const std::u16string& name, const std::u16string& value);
    bool AddElem(const std::u16string& name, const std::u16string& value = std::u16string(), int flags = 0);
    int GetCurrentPos() const { return m_pos; }

    // UTF-8 without a mark, the file created or truncated.
    bool Save(const std::string& path);

private:
    struct ElemPos
    {
        int start = 0;
        int length = 0;
        int startTagLen = 0;
        int endTagLen = 0;
        int level = 0;
        int flags = 0;
        int parent = 0;
        int firstChild = 0;
        int lastChild = 0;
        int next = 0;
        int prev = 0;
    };
    enum PosFlags { kFirst = 1, kNoEnd = 2, kUnmatchedEnd = 4, kIllFormed = 8, kEmptyTag = 16 };

    struct Node
    {
        int type = 0;  // 1 element, 2 text, 4 whitespace, 8 CDATA, 16 PI, 32 comment, 64 DOCTYPE, 128 end tag
        int start = 0;
        int length = 0;
        int nameStart = 0;
        int nameLength = 0;
        bool emptyTag = false;
    };

    bool ParseNode(int offset, Node& node);
    void ParseElements();
    void CloseWithoutEnd(int pos);
    void LinkLastChild(int parent, int pos);
    void Error(const std::string& message);
    int NewPos();
    bool NamesEqual(int offset, int length, const std::u16string& name) const;
    bool TagNameMatches(int pos, const std::u16string& name) const;
    int TagNameLength(int start) const;
    // Attribute search inside a start tag: the value's range with its quotes.
    bool FindAttrib(int pos, const std::u16string& name, int& valueStart, int& valueLength, int& insertAt) const;
    // The same inside the tag from start (its '<') to tagEnd (one past its end).
    bool FindAttribIn(int start, int tagEnd, const std::u16string& name, int& valueStart, int& valueLength,
                      int& insertAt) const;
    void ClearNode();
    std::u16string NodeData() const;
    void Replace(int offset, int removeLength, const std::u16string& text);
    void ShiftStarts(int offset, int delta, int except);
    void GrowAncestors(int pos, int delta);
    std::u16string DecodeContent(int from, int to) const;

    std::u16string m_doc;
    std::u16string m_result;
    std::vector<ElemPos> m_index;
    int m_parent = 0;
    int m_pos = 0;
    int m_child = 0;
    int m_docFlags = 0;
    // The node the cursor stands on when it is no element, and the element before it.
    int m_nodeType = 0;
    int m_nodeOffset = 0;
    int m_nodeLength = 0;
    int m_nodePrev = 0;
};

// flags: 0x100 attribute mode (also ' and "), 8 references copied unchanged.
std::u16string EscapeXmlText(const std::u16string& text, int flags = 0);
std::u16string UnescapeXmlText(const char16_t* text, int length);
std::u16string UnescapeXmlText(const std::u16string& text);
std::u16string EncodeCData(const std::u16string& text);
// The whole file as text: UTF-16LE after the mark FF FE; otherwise UTF-8 when the bytes are
// valid UTF-8, else Windows-1252. Empty for an unreadable file and for one whose text is
// shorter than its bytes would make it (a UTF-16 file without its mark, zero bytes inside).
std::u16string ReadTextFile(const std::string& path);
