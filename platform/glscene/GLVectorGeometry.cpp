// Vector and matrix maths of the scene library.
#include "platform/glscene/GLVectorGeometry.h"

#include <cstdint>

namespace glscene {

double Dot(const TVector3& a, const TVector3& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1). Swapping the operands flips the sign, and
// RotateVector relies on this order for its direction of turn.
TVector3 Cross(const TVector3& a, const TVector3& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

double Length(const TVector3& v) {
    return std::sqrt(Dot(v, v));
}

TVector3 Normalized(const TVector3& v) {
    const double len = Length(v);
    // An infinite or NaN length gives the zero vector too, as does a vector so short that its
    // squares underflow to 0.
    if (len == 0 || !std::isfinite(len)) return {};
    return v * (1.0 / len);
}

// Turning (1, 0, 0) by 90 degrees about +Z has c = 0 and s = 1, so only Cross(k, v) remains: (0,
// 1, 0).
TVector3 RotateVector(const TVector3& v, const TVector3& axis, double angleRad) {
    const TVector3 k = Normalized(axis);
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    // Rodrigues' formula.
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

// Red sits in the lowest byte and the top byte is ignored: 0x000080FF gives R 1.0, G about 0.502,
// B 0.
TColorVector ColorFromWin(int32_t color) {
    const auto c = static_cast<uint32_t>(color);
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f};
}

// The product applied to a point acts as o first, then this matrix.
TMatrix4 TMatrix4::operator*(const TMatrix4& o) const {
    TMatrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += At(row, k) * o.At(k, col);
            r.At(row, col) = sum;
        }
    return r;
}

TVector3 TMatrix4::TransformPoint(const TVector3& p) const {
    const double x = At(0, 0) * p.X + At(0, 1) * p.Y + At(0, 2) * p.Z + At(0, 3);
    const double y = At(1, 0) * p.X + At(1, 1) * p.Y + At(1, 2) * p.Z + At(1, 3);
    const double z = At(2, 0) * p.X + At(2, 1) * p.Y + At(2, 2) * p.Z + At(2, 3);
    const double w = At(3, 0) * p.X + At(3, 1) * p.Y + At(3, 2) * p.Z + At(3, 3);
    // A w of 0 has no finite point to divide out, so the coordinates are then returned undivided.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Leaves out the fourth column, so a translation does not change a direction.
TVector3 TMatrix4::TransformVector(const TVector3& v) const {
    return {At(0, 0) * v.X + At(0, 1) * v.Y + At(0, 2) * v.Z,
            At(1, 0) * v.X + At(1, 1) * v.Y + At(1, 2) * v.Z,
            At(2, 0) * v.X + At(2, 1) * v.Y + At(2, 2) * v.Z};
}

TMatrix4 TMatrix4::Inverted() const {
    // Gauss-Jordan elimination with partial pivoting on [A | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = At(r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // The largest entry on or below the diagonal becomes the pivot, which limits rounding
        // error and copes with a zero on the diagonal.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-300) return {};
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        const double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            // Copied before the loop, because the loop overwrites a[r][c] itself when k reaches c.
            const double f = a[r][c];
            if (f == 0) continue;
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    // The left half has been reduced to the identity, so the right half now holds the inverse.
    TMatrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.At(row, col) = a[row][col + 4];
    return r;
}

} // namespace glscene
