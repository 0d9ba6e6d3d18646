// Least-squares plane of a point set and point distances.
#pragma once

// Plane of n points (x, y, z doubles, 'stride' bytes apart) through their centroid, weighted by
// 'weights' ('wstride' bytes apart) when not null. out = (nx, ny, nz, d), unit normal, n.x + d = 0,
// always written. True when the points span a plane (not coincident, not collinear).
bool PlaneFromPoints(unsigned n, const double* points, unsigned stride, const double* weights,
                     unsigned wstride, double out[4]);

double Point_Distance(double x1, double y1, double z1, double x2, double y2, double z2);

// Eigen decomposition of a symmetric 3x3 matrix: a = q.diag(d).q^T, eigenvectors in q's columns.
// Householder reduction to tridiagonal form: d the diagonal, e[0], e[1] the off-diagonal (e[2] = 0).
void Eigen3_Tridiagonalize(const double a[3][3], double d[3], double e[3], double q[3][3]);
// QL iteration with implicit shifts; false when an eigenvalue needed more than 32 iterations
// (the values found so far are kept).
bool Eigen3_QL(double d[3], double e[3], double q[3][3]);
// Eigenvalues in decreasing order, with their eigenvector columns.
void Eigen3_SortDecreasing(double d[3], double q[3][3]);
