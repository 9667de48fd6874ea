// 3D points, vectors, unit vectors and rigid transforms of the core library, and its zero test.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>

#include "platform/zorvik/Assert.h"

namespace core {
// True when |v| is below the smallest positive normalised double.
inline bool IsZero(double v) {
    return std::fabs(v) < DBL_MIN;
}
} // namespace core

template <class T> class CVec3D_T {
public:
    CVec3D_T() = default;
    CVec3D_T(T x, T y, T z) : m_v{x, y, z} {}
    T x() const { return m_v[0]; }
    T y() const { return m_v[1]; }
    T z() const { return m_v[2]; }
    T operator[](int i) const { return m_v[i]; }
    T& operator[](int i) { return m_v[i]; }
    T Length() const { return std::sqrt(Dot(*this)); }
    T Dot(const CVec3D_T& o) const { return m_v[0] * o.m_v[0] + m_v[1] * o.m_v[1] + m_v[2] * o.m_v[2]; }
    CVec3D_T Cross(const CVec3D_T& o) const {
        return {m_v[1] * o.m_v[2] - m_v[2] * o.m_v[1], m_v[2] * o.m_v[0] - m_v[0] * o.m_v[2],
                m_v[0] * o.m_v[1] - m_v[1] * o.m_v[0]};
    }
    CVec3D_T operator-() const { return {-m_v[0], -m_v[1], -m_v[2]}; }
    CVec3D_T operator+(const CVec3D_T& o) const {
        return {m_v[0] + o.m_v[0], m_v[1] + o.m_v[1], m_v[2] + o.m_v[2]};
    }
    CVec3D_T operator-(const CVec3D_T& o) const {
        return {m_v[0] - o.m_v[0], m_v[1] - o.m_v[1], m_v[2] - o.m_v[2]};
    }
    CVec3D_T operator*(T s) const { return {m_v[0] * s, m_v[1] * s, m_v[2] * s}; }
    // The row vector times a 3x3 matrix.
    CVec3D_T operator*(const T (&m)[3][3]) const {
        CVec3D_T r;
        for (int c = 0; c < 3; ++c)
            r.m_v[c] = m_v[0] * m[0][c] + m_v[1] * m[1][c] + m_v[2] * m[2][c];
        return r;
    }
    friend bool operator==(const CVec3D_T&, const CVec3D_T&) = default;

protected:
    std::array<T, 3> m_v{};
};

template <class T> class CPos3D_T {
public:
    CPos3D_T() = default;
    CPos3D_T(T x, T y, T z) : m_p{x, y, z} {}
    T x() const { return m_p[0]; }
    T y() const { return m_p[1]; }
    T z() const { return m_p[2]; }
    T operator[](int i) const { return m_p[i]; }
    T& operator[](int i) { return m_p[i]; }
    CVec3D_T<T> operator-(const CPos3D_T& o) const {
        return {m_p[0] - o.m_p[0], m_p[1] - o.m_p[1], m_p[2] - o.m_p[2]};
    }
    CPos3D_T operator+(const CVec3D_T<T>& v) const { return {m_p[0] + v[0], m_p[1] + v[1], m_p[2] + v[2]}; }
    friend bool operator==(const CPos3D_T&, const CPos3D_T&) = default;

private:
    std::array<T, 3> m_p{};
};

// A vector scaled to length 1; a vector of length 0 is reported and stays unscaled.
template <class T> class CUnitVector3D_T : public CVec3D_T<T> {
public:
    CUnitVector3D_T() : CVec3D_T<T>(0, 0, 1) {}
    CUnitVector3D_T(T x, T y, T z) : CUnitVector3D_T(CVec3D_T<T>(x, y, z)) {}
    CUnitVector3D_T(const CVec3D_T<T>& v) : CVec3D_T<T>(v) {
        T norm = v.Length();
        CORE_ASSERT(norm > 0.0);
        if (norm > 0.0)
            for (int i = 0; i < 3; ++i)
                this->m_v[i] /= norm;
    }
};

// A 3x3 matrix whose rows are the local axes in world coordinates, and a translation (the local origin).
// A point transforms as the row vector p times the matrix, plus the translation.
class CTransf3D {
public:
    CTransf3D() = default;
    CTransf3D(const double (&rows)[3][3], const CVec3D_T<double>& translation) : m_t(translation) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m_m[r][c] = rows[r][c];
    }
    const double (&Matrix() const)[3][3] { return m_m; }
    const CVec3D_T<double>& Translation() const { return m_t; }
    CPos3D_T<double> Transform(const CPos3D_T<double>& p) const {
        CVec3D_T<double> v = CVec3D_T<double>(p.x(), p.y(), p.z()) * m_m + m_t;
        return {v.x(), v.y(), v.z()};
    }
    CVec3D_T<double> Transform(const CVec3D_T<double>& v) const { return v * m_m; }
    // Column-major 4x4 (OpenGL order) of the same transform, as floats.
    void GetTransformation4x4Matrix(float (&out)[16]) const {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                out[r * 4 + c] = static_cast<float>(m_m[r][c]);
            out[r * 4 + 3] = 0.0f;
        }
        for (int c = 0; c < 3; ++c)
            out[12 + c] = static_cast<float>(m_t[c]);
        out[15] = 1.0f;
    }
    friend bool operator==(const CTransf3D& a, const CTransf3D& b) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (a.m_m[r][c] != b.m_m[r][c]) return false;
        return a.m_t == b.m_t;
    }

private:
    double m_m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    CVec3D_T<double> m_t;
};

// The frame at origin whose first two axes are u1 and u2 and whose third is u1 x u2.
inline CTransf3D coordinate_transf(const CPos3D_T<double>& origin, const CUnitVector3D_T<double>& u1,
                                   const CUnitVector3D_T<double>& u2) {
    CVec3D_T<double> u3 = u1.Cross(u2);
    const double rows[3][3] = {{u1[0], u1[1], u1[2]}, {u2[0], u2[1], u2[2]}, {u3[0], u3[1], u3[2]}};
    return CTransf3D(rows, {origin.x(), origin.y(), origin.z()});
}
