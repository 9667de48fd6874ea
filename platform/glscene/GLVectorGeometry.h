// Vector and matrix maths of the scene library: 3D vectors, RGBA colours and 4x4 matrices in OpenGL's
// column-major layout, with the rotations the scene objects' orientation rules are built on.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace glscene {

struct TVector3 {
    double X = 0, Y = 0, Z = 0;

    TVector3() = default;
    constexpr TVector3(double x, double y, double z) : X(x), Y(y), Z(z) {}

    TVector3 operator+(const TVector3& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    TVector3 operator-(const TVector3& o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    TVector3 operator-() const { return {-X, -Y, -Z}; }
    TVector3 operator*(double s) const { return {X * s, Y * s, Z * s}; }
    TVector3& operator+=(const TVector3& o) { return *this = *this + o; }
    TVector3& operator-=(const TVector3& o) { return *this = *this - o; }
    bool operator==(const TVector3&) const = default;

    // Sets all three coordinates at once, the way callers give a position or a direction.
    void SetVector(double x, double y, double z) { X = x, Y = y, Z = z; }
};

double Dot(const TVector3& a, const TVector3& b);
TVector3 Cross(const TVector3& a, const TVector3& b);
double Length(const TVector3& v);
// The unit vector along v; a zero vector stays zero so that degenerate input never produces NaN.
TVector3 Normalized(const TVector3& v);
// v rotated right-handedly by angleRad about the axis through the origin along axis (normalised here).
TVector3 RotateVector(const TVector3& v, const TVector3& axis, double angleRad);

// An RGBA colour of four floats, the form materials and lights keep their colours in.
struct TColorVector {
    float R = 0, G = 0, B = 0, A = 1;
    bool operator==(const TColorVector&) const = default;
};

// A Windows colour value (0x00BBGGRR) as an opaque colour vector.
TColorVector ColorFromWin(int32_t color);

// A 4x4 matrix stored column by column, as glMultMatrixd takes it: element (row r, column c) is M[c * 4 + r].
struct TMatrix4 {
    std::array<double, 16> M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& At(int row, int col) { return M[static_cast<size_t>(col * 4 + row)]; }
    double At(int row, int col) const { return M[static_cast<size_t>(col * 4 + row)]; }
    TVector3 Column(int col) const { return {At(0, col), At(1, col), At(2, col)}; }

    TMatrix4 operator*(const TMatrix4& o) const;
    TVector3 TransformPoint(const TVector3& p) const;
    TVector3 TransformVector(const TVector3& v) const;
    // The inverse of a general matrix; the identity when the matrix is singular.
    TMatrix4 Inverted() const;
    static TMatrix4 Identity() { return {}; }
    bool operator==(const TMatrix4&) const = default;
};

constexpr double DegToRad(double deg) {
    return deg * 3.14159265358979323846 / 180.0;
}
constexpr double RadToDeg(double rad) {
    return rad * 180.0 / 3.14159265358979323846;
}

} // namespace glscene
