// Points sorted into square plan-view cells twice a tolerance wide, for the searches of ends
// that meet: every point within the tolerance of a query point lies in one of the (at most
// four) cells that the query's tolerance square meets. Cells are found through a hash table
// of their indices; the points of a cell are linked through their ids.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Vector.h"

class CPointGrid {
public:
    explicit CPointGrid(double tolerance) : m_Tol(tolerance), m_Cell(2.0 * tolerance) {}

    // Adds the point and returns its id (the number of points added before).
    int Add(const CVector& p)
    {
        if (2 * (m_Points.size() + 1) > m_Heads.size())
            Rehash(std::max<size_t>(64, 4 * (m_Points.size() + 1)));
        const int id = static_cast<int>(m_Points.size());
        const long long cx = Cell(p.x), cy = Cell(p.y);
        m_Points.push_back(p);
        m_CellX.push_back(cx);
        m_CellY.push_back(cy);
        const size_t h = Slot(cx, cy);
        m_Next.push_back(m_Heads[h]);
        m_Heads[h] = id;
        return id;
    }
    // Room for count points: no table grows while they are added.
    void Reserve(size_t count)
    {
        m_Points.reserve(count);
        m_CellX.reserve(count);
        m_CellY.reserve(count);
        m_Next.reserve(count);
        if (2 * count > m_Heads.size())
            Rehash(std::max<size_t>(64, 4 * count));
    }
    const CVector& At(int id) const { return m_Points[static_cast<size_t>(id)]; }
    int Count() const { return static_cast<int>(m_Points.size()); }

    // Calls f(id) for every point of the cells that the square of the tolerance about p
    // meets (a superset of the points within the tolerance), each once, in no order.
    template <class F>
    void ForNear(const CVector& p, F&& f) const
    {
        if (m_Points.empty())
            return;
        const long long x0 = Cell(p.x - m_Tol), x1 = Cell(p.x + m_Tol);
        const long long y0 = Cell(p.y - m_Tol), y1 = Cell(p.y + m_Tol);
        for (long long cx = x0; cx <= x1; ++cx)
            for (long long cy = y0; cy <= y1; ++cy)
                for (int id = m_Heads[Slot(cx, cy)]; id >= 0; id = m_Next[static_cast<size_t>(id)])
                    if (m_CellX[static_cast<size_t>(id)] == cx && m_CellY[static_cast<size_t>(id)] == cy)
                        f(id);
    }

private:
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_Cell)); }
    size_t Slot(long long cx, long long cy) const
    {
        const unsigned long long k = static_cast<unsigned long long>(cx) * 0x9E3779B97F4A7C15ull
            ^ (static_cast<unsigned long long>(cy) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(k ^ (k >> 29)) & (m_Heads.size() - 1);
    }
    void Rehash(size_t size)
    {
        size_t n = 1;
        while (n < size)
            n <<= 1;
        m_Heads.assign(n, -1);
        for (size_t id = 0; id < m_Points.size(); ++id) {
            const size_t h = Slot(m_CellX[id], m_CellY[id]);
            m_Next[id] = m_Heads[h];
            m_Heads[h] = static_cast<int>(id);
        }
    }

    double m_Tol;
    double m_Cell;
    std::vector<CVector> m_Points;
    std::vector<long long> m_CellX, m_CellY;
    std::vector<int> m_Next;
    std::vector<int> m_Heads;
};
