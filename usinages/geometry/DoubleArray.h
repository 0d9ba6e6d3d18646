// Growable array of doubles on the C heap: first capacity 10, then 10 more at a time.
#pragma once

class CDoubleArray
{
public:
    CDoubleArray() = default;
    CDoubleArray(const CDoubleArray& other);
    CDoubleArray& operator=(const CDoubleArray& other);
    virtual ~CDoubleArray();

    // New zeroed buffer of n doubles; capacity n, count 0.
    void Init(int n);
    // Appends v; returns the new count.
    int Add(double v);
    // Makes the count n; new values are 0, shrinking keeps the buffer.
    void SetSize(int n);
    // Inserts v at index i; an index at or beyond the count appends v.
    void InsertAt(int i, double v);
    // Copies src's values from index 0, growing this array to src's count when shorter.
    void CopyFrom(const CDoubleArray& src);
    // Address of value i (no bounds check).
    double& ElementAt(int i) { return m_items[i]; }
    const double& ElementAt(int i) const { return m_items[i]; }
    double* GetPtr(int i) { return m_items + i; }
    const double* GetPtr(int i) const { return m_items + i; }
    // Frees the buffer; count and capacity 0.
    void Clear();

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    int GetCapacity() const { return m_capacity; }

private:
    bool Reserve(int n, bool zeroNew);

    double* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
