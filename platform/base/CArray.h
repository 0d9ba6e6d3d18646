// Framework arrays: CArray<TYPE, ARG_TYPE> and the typed arrays CByteArray,
// CWordArray, CUIntArray, CDWordArray, CPtrArray, CObArray and CStringArray.
//
// Invalid indexes never touch memory outside the array. They are reported through
// ReportMisuse (base/misuse.h) and then:
//   GetAt, ElementAt, operator[]  give a scratch element (reads give TYPE(), writes are lost);
//   SetAt                         changes nothing;
//   RemoveAt                      removes nothing unless the whole range lies in the array;
//   InsertAt, SetAtGrow, SetSize  with a negative index, count or size change nothing.
// InsertAt and SetAtGrow at or past the end grow the array (new elements are TYPE()).
// Elements added by SetSize are value-initialised (zero for numbers and pointers).
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "base/CObject.h"
#include "base/CString.h"
#include "base/misuse.h"

namespace mivo_detail {

// Element given where a reference must be returned for a misused call: writes to it are lost.
template <class T>
T& ScratchElement()
{
    static T scratch{};
    scratch = T{};
    return scratch;
}

} // namespace mivo_detail

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
    static_assert(!std::is_same_v<TYPE, bool>, "CArray<bool> would have no element storage");

public:
    CArray() = default;
    ~CArray() override = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int GetSize() const { return Count(); }
    int GetCount() const { return Count(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    int GetUpperBound() const { return Count() - 1; }

    // New size; nGrowBy >= 0 also sets how many elements storage grows by beyond
    // what is needed (-1 keeps the current choice; by default it grows by an eighth,
    // between 4 and 1024 elements). Size 0 frees the storage.
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        if (nNewSize < 0) {
            ReportMisuse("CArray::SetSize: negative size");
            return;
        }
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize == 0) {
            RemoveAll();
            return;
        }
        Reserve(nNewSize);
        m_data.resize(static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll()
    {
        m_data.clear();
        m_data.shrink_to_fit();
    }

    const TYPE& GetAt(int nIndex) const { return Element(nIndex, "CArray::GetAt"); }
    TYPE& GetAt(int nIndex) { return Element(nIndex, "CArray::GetAt"); }
    const TYPE& ElementAt(int nIndex) const { return Element(nIndex, "CArray::ElementAt"); }
    TYPE& ElementAt(int nIndex) { return Element(nIndex, "CArray::ElementAt"); }
    const TYPE& operator[](int nIndex) const { return Element(nIndex, "CArray::operator[]"); }
    TYPE& operator[](int nIndex) { return Element(nIndex, "CArray::operator[]"); }

    void SetAt(int nIndex, ARG_TYPE newElement)
    {
        if (!InRange(nIndex)) {
            ReportMisuse("CArray::SetAt: index out of range");
            return;
        }
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }

    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    // Sets element nIndex, growing the array when the index is at or past the end.
    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0 || nIndex == INT_MAX) {
            ReportMisuse("CArray::SetAtGrow: index out of range");
            return;
        }
        TYPE value(newElement); // the argument may be an element of this array
        if (nIndex >= Count())
            SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = std::move(value);
    }

    // Index of the new element.
    int Add(ARG_TYPE newElement)
    {
        const int nIndex = Count();
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

    // Appends src's elements; returns the index of the first one.
    int Append(const CArray& src)
    {
        const int nOldSize = Count();
        if (src.m_data.empty())
            return nOldSize;
        if (src.Count() > INT_MAX - nOldSize) {
            ReportMisuse("CArray::Append: too many elements");
            return nOldSize;
        }
        if (&src == this) {
            const std::vector<TYPE> copy(m_data);
            AppendRange(copy);
        } else {
            AppendRange(src.m_data);
        }
        return nOldSize;
    }

    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data.assign(src.m_data.begin(), src.m_data.end());
    }

    // nCount copies of newElement at nIndex; the elements from nIndex on move up.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nCount > INT_MAX - std::max(nIndex, Count())) {
            ReportMisuse("CArray::InsertAt: index or count out of range");
            return;
        }
        if (nCount == 0)
            return;
        TYPE value(newElement);
        if (nIndex >= Count()) {
            SetSize(nIndex + nCount);
            std::fill(m_data.begin() + nIndex, m_data.end(), value);
        } else {
            Reserve(Count() + nCount);
            m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
        }
    }

    // All elements of pNewArray at nStartIndex, in their order.
    void InsertAt(int nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0 || pNewArray->Count() > INT_MAX - std::max(nStartIndex, Count())) {
            ReportMisuse("CArray::InsertAt: no array or index out of range");
            return;
        }
        if (pNewArray->m_data.empty())
            return;
        const std::vector<TYPE> copy(pNewArray->m_data);
        if (nStartIndex > Count())
            SetSize(nStartIndex);
        Reserve(Count() + static_cast<int>(copy.size()));
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }

    // Removes nCount elements from nIndex; the range must lie inside the array.
    void RemoveAt(int nIndex, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex > Count() - nCount) {
            ReportMisuse("CArray::RemoveAt: range outside the array");
            return;
        }
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

private:
    int Count() const { return static_cast<int>(m_data.size()); }
    bool InRange(int nIndex) const { return nIndex >= 0 && nIndex < Count(); }

    TYPE& Element(int nIndex, const char* where)
    {
        if (!InRange(nIndex)) {
            ReportMisuse(where, "index out of range");
            return mivo_detail::ScratchElement<TYPE>();
        }
        return m_data[static_cast<size_t>(nIndex)];
    }
    const TYPE& Element(int nIndex, const char* where) const
    {
        return const_cast<CArray*>(this)->Element(nIndex, where);
    }

    // Storage for at least nSize elements, grown by the grow-by step.
    void Reserve(int nSize)
    {
        const size_t need = static_cast<size_t>(nSize);
        if (need <= m_data.capacity())
            return;
        size_t step = m_nGrowBy >= 0 ? static_cast<size_t>(m_nGrowBy)
                                     : std::clamp<size_t>(m_data.size() / 8, 4, 1024);
        m_data.reserve(std::max(need, m_data.capacity() + step));
    }

    void AppendRange(const std::vector<TYPE>& src)
    {
        Reserve(Count() + static_cast<int>(src.size()));
        m_data.insert(m_data.end(), src.begin(), src.end());
    }

    std::vector<TYPE> m_data;
    int m_nGrowBy = -1;
};

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_DYNAMIC(CByteArray)
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_DYNAMIC(CWordArray)
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_DYNAMIC(CDWordArray)
};

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObArray)
};

class CStringArray : public CArray<CString, const CString&> {
    DECLARE_DYNAMIC(CStringArray)
};
