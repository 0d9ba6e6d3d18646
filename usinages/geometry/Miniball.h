// Smallest enclosing ball of a point set, in a dimension chosen at run time.
#pragma once

#include <cstddef>
#include <list>
#include <vector>

class CMiniballPoint
{
public:
    explicit CMiniballPoint(int d = 0) : m_coord(d > 0 ? static_cast<std::size_t>(d) : 0, 0.0) {}
    CMiniballPoint(int d, const double* coords);

    int GetDim() const { return static_cast<int>(m_coord.size()); }
    double& operator[](int i) { return m_coord[static_cast<std::size_t>(i)]; }
    double operator[](int i) const { return m_coord[static_cast<std::size_t>(i)]; }
    const double* Data() const { return m_coord.data(); }

private:
    std::vector<double> m_coord;
};

// Incremental basis of the support points: the balls through 1, 2, ... pushed points.
class CMiniballBasis
{
public:
    explicit CMiniballBasis(int d);
    CMiniballBasis(const CMiniballBasis&) = delete;
    CMiniballBasis& operator=(const CMiniballBasis&) = delete;

    void Reset();
    // Adds p to the support; false when p is nearly affinely dependent on it.
    bool Push(const double* p);
    void Pop() { --m_m; }
    // Squared distance of p to the current centre minus the current squared radius.
    double Excess(const double* p) const;

    int GetSize() const { return m_m; }
    int GetSupportSize() const { return m_s; }
    const double* GetCenter() const { return m_current_c; }
    double GetSquaredRadius() const { return m_current_sqr_r; }

private:
    double* Row(std::vector<double>& a, int i) { return a.data() + static_cast<std::size_t>(i) * m_d; }

    int m_d;
    int m_m = 0;
    int m_s = 0;
    std::vector<double> m_q0;
    std::vector<double> m_z;
    std::vector<double> m_f;
    std::vector<double> m_v;
    std::vector<double> m_a;
    std::vector<double> m_c;
    std::vector<double> m_sqr_r;
    const double* m_current_c = nullptr;
    double m_current_sqr_r = -1.0;
};

class CMiniball
{
public:
    explicit CMiniball(int d);
    CMiniball(const CMiniball&) = delete;
    CMiniball& operator=(const CMiniball&) = delete;

    // Appends a copy of the point; false (nothing added) when its dimension is not the ball's.
    bool AddPoint(const CMiniballPoint& p);
    void Build();
    // The centre of the last Build (all zero before any point is taken).
    CMiniballPoint GetCenter() const;
    // -1 for the ball of no point.
    double GetSquaredRadius() const { return m_basis.GetSquaredRadius(); }
    int GetDim() const { return m_d; }
    int GetSupportSize() const { return m_basis.GetSupportSize(); }

private:
    using It = std::list<CMiniballPoint>::iterator;

    void MoveToFrontBall(It end);
    void PivotBall(It end);
    void MoveToFront(It j);
    double MaxExcess(It t, It end, It& pivot) const;

    int m_d;
    std::list<CMiniballPoint> m_points;
    CMiniballBasis m_basis;
    It m_support_end;
};
