// Framework collections: doubly linked lists walked by POSITION, and the arrays
// of CArray.h.
//
// Lists: CPtrList (void*), CObList (CObject*), CStringList (CString), and the typed
// CTypedPtrList<CPtrList, T*> / CTypedPtrList<CObList, T*> over them. A POSITION is
// the node of one element: it stays valid while other elements are inserted or
// removed, and becomes invalid when its own element is removed. Nodes are taken from
// blocks owned by the list (block size given at construction) and go back to the
// list when their element is removed, so a POSITION that outlived its element still
// points into the list's memory: it is recognised as invalid until the node is reused.
// Misuse (a null or invalid POSITION, the head of an empty list) is reported through
// ReportMisuse (base/misuse.h); the call then changes nothing and gives a neutral
// value (a null pointer, an empty text, a scratch element for references).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/CArray.h"
#include "base/CObject.h"
#include "base/CString.h"
#include "base/misuse.h"

struct MivoListNodeTag;
typedef MivoListNodeTag* POSITION;

namespace mivo_detail {

template <class TYPE, class ARG_TYPE>
class ListBase : public CObject {
public:
    typedef TYPE ElementType;

    explicit ListBase(int nBlockSize)
        : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
    {
        if (nBlockSize <= 0)
            ReportMisuse("list: block size must be positive");
    }
    ~ListBase() override = default;
    ListBase(const ListBase&) = delete;
    ListBase& operator=(const ListBase&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead()
    {
        if (!m_pHead)
            return Misused<TYPE&>("GetHead on an empty list");
        return m_pHead->data;
    }
    const TYPE& GetHead() const
    {
        if (!m_pHead)
            return Misused<const TYPE&>("GetHead on an empty list");
        return m_pHead->data;
    }
    TYPE& GetTail()
    {
        if (!m_pTail)
            return Misused<TYPE&>("GetTail on an empty list");
        return m_pTail->data;
    }
    const TYPE& GetTail() const
    {
        if (!m_pTail)
            return Misused<const TYPE&>("GetTail on an empty list");
        return m_pTail->data;
    }

    TYPE RemoveHead()
    {
        if (!m_pHead) {
            ReportMisuse("RemoveHead on an empty list");
            return TYPE{};
        }
        return Unlink(m_pHead);
    }
    TYPE RemoveTail()
    {
        if (!m_pTail) {
            ReportMisuse("RemoveTail on an empty list");
            return TYPE{};
        }
        return Unlink(m_pTail);
    }

    POSITION AddHead(ARG_TYPE newElement) { return Pos(Link(nullptr, m_pHead, newElement)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(Link(m_pTail, nullptr, newElement)); }

    // The other list's elements, in their order, before the head or after the tail.
    // Adding a list to itself doubles it. As in the framework, a pointer to a list
    // given to AddHead/AddTail of a CPtrList adds the list's elements, not the pointer.
    void AddHead(const ListBase* pNewList)
    {
        if (!pNewList) {
            ReportMisuse("AddHead: no list");
            return;
        }
        int n = pNewList->m_nCount; // fixed before the loop: the list may be this one
        Node* n0 = pNewList->m_pTail;
        for (; n > 0 && n0; --n, n0 = n0->prev)
            AddHead(n0->data);
    }
    void AddTail(const ListBase* pNewList)
    {
        if (!pNewList) {
            ReportMisuse("AddTail: no list");
            return;
        }
        int n = pNewList->m_nCount;
        Node* n0 = pNewList->m_pHead;
        for (; n > 0 && n0; --n, n0 = n0->next)
            AddTail(n0->data);
    }

    // Empties the list and gives its memory back; every POSITION becomes invalid.
    void RemoveAll()
    {
        m_pHead = m_pTail = m_pFree = nullptr;
        m_nCount = 0;
        m_blocks.clear();
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }

    // The element at rPosition; rPosition moves to the next (previous) one, null after the last.
    TYPE& GetNext(POSITION& rPosition)
    {
        Node* n = Checked(rPosition, "GetNext");
        if (!n) {
            rPosition = nullptr;
            return ScratchElement<TYPE>();
        }
        rPosition = Pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        return const_cast<ListBase*>(this)->GetNext(rPosition);
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        Node* n = Checked(rPosition, "GetPrev");
        if (!n) {
            rPosition = nullptr;
            return ScratchElement<TYPE>();
        }
        rPosition = Pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        return const_cast<ListBase*>(this)->GetPrev(rPosition);
    }

    TYPE& GetAt(POSITION position)
    {
        Node* n = Checked(position, "GetAt");
        return n ? n->data : ScratchElement<TYPE>();
    }
    const TYPE& GetAt(POSITION position) const
    {
        return const_cast<ListBase*>(this)->GetAt(position);
    }
    void SetAt(POSITION pos, ARG_TYPE newElement)
    {
        if (Node* n = Checked(pos, "SetAt"))
            n->data = newElement;
    }
    void RemoveAt(POSITION position)
    {
        if (Node* n = Checked(position, "RemoveAt"))
            Unlink(n);
    }

    // A null position inserts at the head (InsertBefore) or at the tail (InsertAfter).
    // An invalid one inserts nothing and gives null.
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddHead(newElement);
        Node* n = Checked(position, "InsertBefore");
        return n ? Pos(Link(n->prev, n, newElement)) : nullptr;
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddTail(newElement);
        Node* n = Checked(position, "InsertAfter");
        return n ? Pos(Link(n, n->next, newElement)) : nullptr;
    }

    // The first element equal to searchValue after startAfter (from the head when null).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        const Node* n = m_pHead;
        if (startAfter) {
            const Node* s = const_cast<ListBase*>(this)->Checked(startAfter, "Find");
            if (!s)
                return nullptr;
            n = s->next;
        }
        for (; n; n = n->next) {
            if (n->data == searchValue)
                return Pos(n);
        }
        return nullptr;
    }
    // Position of the element of that index from the head; null when out of range.
    POSITION FindIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        const Node* n = m_pHead;
        while (nIndex-- > 0)
            n = n->next;
        return Pos(n);
    }

private:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        const ListBase* owner = nullptr; // null while the node is free
        TYPE data{};
    };

    static POSITION Pos(const Node* n) { return reinterpret_cast<POSITION>(const_cast<Node*>(n)); }

    template <class R>
    static R Misused(const char* message)
    {
        ReportMisuse(message);
        return ScratchElement<TYPE>();
    }

    // The node of a POSITION that belongs to this list and is in use; null (reported) otherwise.
    Node* Checked(POSITION pos, const char* where)
    {
        Node* n = reinterpret_cast<Node*>(pos);
        if (!n) {
            ReportMisuse(where, "null POSITION");
            return nullptr;
        }
        if (n->owner != this) {
            ReportMisuse(where, "POSITION of no element of this list");
            return nullptr;
        }
        return n;
    }

    Node* Link(Node* prev, Node* next, ARG_TYPE value)
    {
        // Copied first: the value may be an element of this list.
        TYPE copy(value);
        if (!m_pFree) {
            std::unique_ptr<Node[]> block(new Node[static_cast<size_t>(m_nBlockSize)]);
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                block[i].next = m_pFree;
                m_pFree = &block[i];
            }
            m_blocks.push_back(std::move(block));
        }
        Node* n = m_pFree;
        m_pFree = n->next;
        n->owner = this;
        n->data = std::move(copy);
        n->prev = prev;
        n->next = next;
        (prev ? prev->next : m_pHead) = n;
        (next ? next->prev : m_pTail) = n;
        ++m_nCount;
        return n;
    }

    TYPE Unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_pHead) = n->next;
        (n->next ? n->next->prev : m_pTail) = n->prev;
        TYPE value(std::move(n->data));
        n->data = TYPE{};
        n->owner = nullptr;
        n->prev = nullptr;
        n->next = m_pFree;
        m_pFree = n;
        --m_nCount;
        return value;
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    Node* m_pFree = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
};

} // namespace mivo_detail

class CPtrList : public mivo_detail::ListBase<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int nBlockSize = 10) : ListBase(nBlockSize) {}
};

class CObList : public mivo_detail::ListBase<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObList)
public:
    explicit CObList(int nBlockSize = 10) : ListBase(nBlockSize) {}
};

class CStringList : public mivo_detail::ListBase<CString, const CString&> {
    DECLARE_DYNAMIC(CStringList)
public:
    explicit CStringList(int nBlockSize = 10) : ListBase(nBlockSize) {}
};

// List of T* over CPtrList or CObList. Over CPtrList the getters return references
// to the stored pointer, as the framework does; over CObList they return the pointer
// itself (converted back from CObject*, which is exact under multiple inheritance).
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
    static_assert(std::is_pointer_v<TYPE>, "CTypedPtrList holds pointers");
    typedef typename BASE_CLASS::ElementType BaseElement;
    static constexpr bool kByReference = std::is_same_v<BaseElement, void*>;
    static_assert(kByReference || std::is_same_v<BaseElement, CObject*>,
                  "CTypedPtrList is built over CPtrList or CObList");
    typedef std::conditional_t<kByReference, TYPE&, TYPE> Ref;

    static Ref Cast(BaseElement& e)
    {
        if constexpr (kByReference)
            return reinterpret_cast<TYPE&>(e);
        else
            return static_cast<TYPE>(e);
    }
    static TYPE CastValue(BaseElement e) { return static_cast<TYPE>(e); }

public:
    explicit CTypedPtrList(int nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    Ref GetHead() { return Cast(BASE_CLASS::GetHead()); }
    TYPE GetHead() const { return CastValue(BASE_CLASS::GetHead()); }
    Ref GetTail() { return Cast(BASE_CLASS::GetTail()); }
    TYPE GetTail() const { return CastValue(BASE_CLASS::GetTail()); }

    TYPE RemoveHead() { return CastValue(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return CastValue(BASE_CLASS::RemoveTail()); }

    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    void AddHead(const CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(const CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }

    Ref GetNext(POSITION& rPosition) { return Cast(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetNext(POSITION& rPosition) const { return CastValue(BASE_CLASS::GetNext(rPosition)); }
    Ref GetPrev(POSITION& rPosition) { return Cast(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return CastValue(BASE_CLASS::GetPrev(rPosition)); }

    Ref GetAt(POSITION position) { return Cast(BASE_CLASS::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return CastValue(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
};
