/*
 * Keeps doubles in one C heap block owned by the object, with the first m_count of m_capacity
 * slots in use. Growth goes through Reserve, which on failure leaves the old block and both
 * counters alone, so Add and SetSize show a lack of memory only by an unchanged count.
 */
#include "geometry/DoubleArray.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

CDoubleArray::CDoubleArray(const CDoubleArray& other)
{
    CopyFrom(other);
}

CDoubleArray& CDoubleArray::operator=(const CDoubleArray& other)
{
    if (this != &other) {
        // CopyFrom never shrinks the target, so without this a longer array would keep its old
        // tail.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CDoubleArray::~CDoubleArray()
{
    Clear();
}

void CDoubleArray::Clear()
{
    std::free(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

// Makes the buffer hold n doubles (n > capacity); zeroes the new part when asked.
bool CDoubleArray::Reserve(int n, bool zeroNew)
{
    if (m_capacity == 0) {
        double* p = static_cast<double*>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
        if (!p)
            return false;
        std::free(m_items);
        m_items = p;
        m_capacity = n;
        return true;
    }
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated.
    double* p = static_cast<double*>(std::realloc(m_items, static_cast<std::size_t>(n) * sizeof(double)));
    if (!p)
        return false;
    if (zeroNew)
        std::memset(p + m_capacity, 0, static_cast<std::size_t>(n - m_capacity) * sizeof(double));
    m_items = p;
    m_capacity = n;
    return true;
}

void CDoubleArray::Init(int n)
{
    Clear();
    if (n > 0)
        Reserve(n, true);
}

int CDoubleArray::Add(double v)
{
    if (m_capacity == 0) {
        if (!Reserve(10, true))
            return m_count;
    } else if (m_count >= m_capacity) {
        // Capacity 10 becomes 20; after Init(3) it goes from 3 to 13.
        if (!Reserve(m_capacity + 10, false))
            return m_count;
    }
    m_items[m_count] = v;
    return ++m_count;
}

void CDoubleArray::SetSize(int n)
{
    if (n < 0)
        n = 0;
    if (n > m_capacity && !Reserve(n, true))
        return;
    // Values that come back into use read 0, as the callers expect of new values (a part that
    // Add grew, or values dropped by an earlier shrink, may hold anything).
    if (n > m_count)
        std::memset(m_items + m_count, 0, static_cast<std::size_t>(n - m_count) * sizeof(double));
    m_count = n;
}

void CDoubleArray::InsertAt(int i, double v)
{
    if (i < 0)
        i = 0;
    if (i >= m_count) {
        Add(v);
        return;
    }
    const int oldCount = m_count;
    // The count grows first, by Add when the buffer is nearly full; the value Add puts at the end
    // is then overwritten by the shift.
    if (m_count + 1 < m_capacity)
        ++m_count;
    else if (Add(v) == oldCount)
        return;
    std::memmove(m_items + i + 1, m_items + i, static_cast<std::size_t>(oldCount - i) * sizeof(double));
    m_items[i] = v;
}

void CDoubleArray::CopyFrom(const CDoubleArray& src)
{
    if (&src == this)
        return;
    if (m_count < src.m_count)
        SetSize(src.m_count);
    // Still shorter means that SetSize got no memory, so nothing is copied.
    if (m_count < src.m_count)
        return;
    if (src.m_count > 0)
        std::memcpy(m_items, src.m_items, static_cast<std::size_t>(src.m_count) * sizeof(double));
}
