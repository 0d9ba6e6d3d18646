// Owning handles for the objects and arrays that the SISL spline library hands out, so that
// no curve, parameter array or intersection curve leaks on an early return.
#pragma once

#include <utility>

struct SISLCurve;
struct SISLIntcurve;

// One SISL curve, freed with SISL's curve destructor.
class CSislCurve {
public:
    CSislCurve() = default;
    explicit CSislCurve(SISLCurve* curve) : m_Curve(curve) {}
    ~CSislCurve() { Reset(); }
    CSislCurve(CSislCurve&& other) noexcept : m_Curve(other.Release()) {}
    CSislCurve& operator=(CSislCurve&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    CSislCurve(const CSislCurve&) = delete;
    CSislCurve& operator=(const CSislCurve&) = delete;

    SISLCurve* Get() const { return m_Curve; }
    explicit operator bool() const { return m_Curve != nullptr; }
    // Gives up ownership.
    SISLCurve* Release() { return std::exchange(m_Curve, nullptr); }
    // Frees the held curve (unless it is the new one) and holds the new one.
    void Reset(SISLCurve* curve = nullptr);
    // Frees the held curve and gives its slot for a SISL output argument.
    SISLCurve** Out()
    {
        Reset();
        return &m_Curve;
    }
    // An independent copy (SISL's curve copy); empty when there is nothing to copy.
    CSislCurve Copy() const;

    // First and last knot of the curve's parameter interval (order - 1 and vertex count).
    double StartParam() const;
    double EndParam() const;

private:
    SISLCurve* m_Curve = nullptr;
};

// An array of doubles allocated by SISL, freed with the C library's free.
class CSislDoubles {
public:
    CSislDoubles() = default;
    ~CSislDoubles() { Reset(); }
    CSislDoubles(const CSislDoubles&) = delete;
    CSislDoubles& operator=(const CSislDoubles&) = delete;

    double* Get() const { return m_Values; }
    double operator[](int i) const { return m_Values[i]; }
    void Reset();
    double** Out()
    {
        Reset();
        return &m_Values;
    }

private:
    double* m_Values = nullptr;
};

// The intersection curves of a SISL intersection or closest-point call, freed with SISL's
// list destructor.
class CSislIntcurves {
public:
    CSislIntcurves() = default;
    ~CSislIntcurves() { Reset(); }
    CSislIntcurves(const CSislIntcurves&) = delete;
    CSislIntcurves& operator=(const CSislIntcurves&) = delete;

    void Reset();
    // Slots for the list and its count.
    SISLIntcurve*** OutList()
    {
        Reset();
        return &m_List;
    }
    int* OutCount() { return &m_Count; }
    int Count() const { return m_List ? m_Count : 0; }

private:
    SISLIntcurve** m_List = nullptr;
    int m_Count = 0;
};
