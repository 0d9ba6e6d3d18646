// Small helpers of the main frame used across the geometry code.
#pragma once

class CVector;

// Brings value into [low - 5e-7, high + 5e-7] by whole periods (period > 0).
double AngleInRange(double low, double value, double high, double period);
// Exchanges the coordinates of two points.
void SwapPoint3d(CVector& a, CVector& b);
void SwapInts(int& a, int& b);
void SwapValues(double& a, double& b);
// True when the case-sensitive comparison finds the two texts different.
bool StringsDiffer(const char* a, const char* b);
