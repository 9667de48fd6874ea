// Transform maths of the kit, written out in plain loops over column-major matrices.
#include "platform/vki/Xfm.h"

#include "platform/vki/Error.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {
// Builds, combines, inverts and applies 4x4 transforms on plain float arrays. The object functions
// check their pointers first, then work on the stored matrix directly or through the array
// helpers, which check nothing. Setters for translation, scaling and rotation start from the
// identity and so discard what was there; transforms are combined only by multiplying. Products
// and inverses are computed in double and rounded to float when stored in a transform.
bool Check(const void* p, const char* function) {
    if (p) return true;
    vut_ErrorRaise(function, VUT_ENULLOBJECT, "null transform");
    return false;
}

float Length3(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

void vgl_MatIdentity(float m[16]) {
    // In a 4x4 array the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void vgl_MatMult(const float a[16], const float b[16], float r[16]) {
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            // Row of a times column of b, summed in double so that rounding to float happens once
            // per element.
            for (int k = 0; k < 4; ++k)
                s += double(a[k * 4 + row]) * b[c * 4 + k];
            r[c * 4 + row] = float(s);
        }
}

bool vgl_MatInvert(const float a[16], double r[16]) {
    // Gauss-Jordan with partial pivoting on [A | I].
    double w[4][8];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            // The work array is indexed by row first, so the column-major input is transposed on
            // the way in and the result is transposed back at the end.
            w[row][c] = a[c * 4 + row];
            w[row][c + 4] = row == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest remaining entry of the column as pivot limits rounding errors and
        // avoids dividing by a zero on the diagonal when a lower row has a usable value.
        int pivot = c;
        for (int row = c + 1; row < 4; ++row)
            if (std::fabs(w[row][c]) > std::fabs(w[pivot][c])) pivot = row;
        // No usable pivot means the matrix is singular. r is written only after the elimination,
        // so it is still untouched here.
        if (std::fabs(w[pivot][c]) < 1e-300) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(w[c][k], w[pivot][k]);
        // The pivot is copied first because the loop overwrites w[c][c] with 1 when k reaches c;
        // the remaining entries still need the old value.
        const double d = w[c][c];
        for (int k = 0; k < 8; ++k)
            w[c][k] /= d;
        for (int row = 0; row < 4; ++row)
            if (row != c) {
                // Saved for the same reason: the loop turns this entry into 0 while later columns
                // still need the factor.
                const double f = w[row][c];
                for (int k = 0; k < 8; ++k)
                    w[row][k] -= f * w[c][k];
            }
    }
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r[c * 4 + row] = w[row][c + 4];
    return true;
}

vgl_Xfm* vgl_XfmBegin() {
    auto* xfm = new vgl_Xfm;
    vgl_MatIdentity(xfm->m);
    return xfm;
}

void vgl_XfmEnd(vgl_Xfm* xfm) {
    delete xfm;
}

void vgl_XfmIdentity(vgl_Xfm* xfm) {
    if (Check(xfm, "vgl_XfmIdentity")) vgl_MatIdentity(xfm->m);
}

void vgl_XfmTranslate(vgl_Xfm* xfm, float x, float y, float z) {
    if (!Check(xfm, "vgl_XfmTranslate")) return;
    vgl_MatIdentity(xfm->m);
    xfm->m[12] = x;
    xfm->m[13] = y;
    xfm->m[14] = z;
}

void vgl_XfmScale(vgl_Xfm* xfm, float x, float y, float z) {
    if (!Check(xfm, "vgl_XfmScale")) return;
    vgl_MatIdentity(xfm->m);
    xfm->m[0] = x;
    xfm->m[5] = y;
    xfm->m[10] = z;
}

// A null transform is caught by vgl_XfmRotateVector, which then appears as the function name in
// the error.
void vgl_XfmRotate(vgl_Xfm* xfm, float angle, char axis) {
    switch (axis) {
    case 'x':
    case 'X':
        vgl_XfmRotateVector(xfm, angle, 1, 0, 0);
        return;
    case 'y':
    case 'Y':
        vgl_XfmRotateVector(xfm, angle, 0, 1, 0);
        return;
    case 'z':
    case 'Z':
        vgl_XfmRotateVector(xfm, angle, 0, 0, 1);
        return;
    default:
        vut_ErrorRaise("vgl_XfmRotate", VUT_EBADENUM, "axis must be x, y or z");
    }
}

void vgl_XfmRotateVector(vgl_Xfm* xfm, float angle, float x, float y, float z) {
    if (!Check(xfm, "vgl_XfmRotateVector")) return;
    vgl_MatIdentity(xfm->m);
    const double len = Length3(x, y, z);
    // The identity is already in place, so a zero axis leaves a valid transform and avoids the
    // division by zero below.
    if (len == 0) return;
    const double ux = x / len, uy = y / len, uz = z / len;
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    float* m = xfm->m;
    // Axis-angle rotation formula, stored by columns. For 90 degrees about z, c is 0 and s is 1,
    // so m[1] = 1 and m[4] = -1: x turns to y and y to -x.
    m[0] = float(t * ux * ux + c);
    m[1] = float(t * ux * uy + s * uz);
    m[2] = float(t * ux * uz - s * uy);
    m[4] = float(t * ux * uy - s * uz);
    m[5] = float(t * uy * uy + c);
    m[6] = float(t * uy * uz + s * ux);
    m[8] = float(t * ux * uz + s * uy);
    m[9] = float(t * uy * uz - s * ux);
    m[10] = float(t * uz * uz + c);
}

void vgl_XfmLookAt(vgl_Xfm* xfm, float ex, float ey, float ez, float tx, float ty, float tz, float ux,
                   float uy, float uz) {
    if (!Check(xfm, "vgl_XfmLookAt")) return;
    float f[3] = {tx - ex, ty - ey, tz - ez};
    const float fl = Length3(f[0], f[1], f[2]);
    // s is the view direction crossed with up and points to the viewer's right. Its length is 0
    // when the two are parallel or up is zero.
    float s[3] = {f[1] * uz - f[2] * uy, f[2] * ux - f[0] * uz, f[0] * uy - f[1] * ux};
    const float sl = Length3(s[0], s[1], s[2]);
    // Checked before the matrix is touched, so a refused call keeps the old transform.
    if (fl == 0 || sl == 0) {
        vut_ErrorRaise("vgl_XfmLookAt", VUT_EVALUE, "eye equals target or up is parallel to the view");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        f[i] /= fl;
        s[i] /= sl;
    }
    // Already of unit length, since s and f are perpendicular unit vectors. It replaces the given
    // up direction, which need not be perpendicular to the view.
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    float* m = xfm->m;
    vgl_MatIdentity(m);
    for (int c = 0; c < 3; ++c) {
        m[c * 4 + 0] = s[c];
        m[c * 4 + 1] = u[c];
        m[c * 4 + 2] = -f[c];
    }
    // The translation is the rotated eye position negated, which brings the eye to the origin. The
    // third row holds -f, so its sign cancels: for an eye at (0, 0, 5) looking at the origin, f is
    // (0, 0, -1) and m[14] is -5.
    m[12] = -(s[0] * ex + s[1] * ey + s[2] * ez);
    m[13] = -(u[0] * ex + u[1] * ey + u[2] * ez);
    m[14] = f[0] * ex + f[1] * ey + f[2] * ez;
}

void vgl_XfmGetMatrix(const vgl_Xfm* xfm, float matrix[16]) {
    if (Check(xfm, "vgl_XfmGetMatrix") && Check(matrix, "vgl_XfmGetMatrix"))
        std::memcpy(matrix, xfm->m, sizeof xfm->m);
}

void vgl_XfmSetMatrix(vgl_Xfm* xfm, const float matrix[16]) {
    if (Check(xfm, "vgl_XfmSetMatrix") && Check(matrix, "vgl_XfmSetMatrix"))
        std::memcpy(xfm->m, matrix, sizeof xfm->m);
}

void vgl_XfmMult(vgl_Xfm* xfm, const vgl_Xfm* other) {
    if (!Check(xfm, "vgl_XfmMult") || !Check(other, "vgl_XfmMult")) return;
    // The product needs its own buffer because vgl_MatMult still reads its inputs while writing r.
    // This also lets xfm and other be the same transform.
    float r[16];
    vgl_MatMult(xfm->m, other->m, r);
    std::memcpy(xfm->m, r, sizeof r);
}

void vgl_XfmCopy(vgl_Xfm* xfm, const vgl_Xfm* source) {
    if (Check(xfm, "vgl_XfmCopy") && Check(source, "vgl_XfmCopy"))
        std::memcpy(xfm->m, source->m, sizeof xfm->m);
}

void vgl_XfmPoint(const vgl_Xfm* xfm, const float in[3], float out[3]) {
    if (!Check(xfm, "vgl_XfmPoint") || !Check(in, "vgl_XfmPoint") || !Check(out, "vgl_XfmPoint")) return;
    const float* m = xfm->m;
    // All rows are computed before out is written, so in and out may be the same array.
    double r[4];
    for (int row = 0; row < 4; ++row)
        r[row] =
            double(m[row]) * in[0] + double(m[4 + row]) * in[1] + double(m[8 + row]) * in[2] + m[12 + row];
    // A point with w = 0 has no finite image; it is returned undivided.
    const double w = r[3] != 0 ? r[3] : 1.0;
    for (int i = 0; i < 3; ++i)
        out[i] = float(r[i] / w);
}

void vgl_XfmPurge(vgl_Xfm* xfm, int32_t type) {
    if (!Check(xfm, "vgl_XfmPurge")) return;
    float* m = xfm->m;
    if (type == VGL_XFM_TRANSLATION) {
        m[12] = m[13] = m[14] = 0;
        return;
    }
    if (type != VGL_XFM_ROTATION && type != VGL_XFM_SCALING) {
        vut_ErrorRaise("vgl_XfmPurge", VUT_EBADENUM, "purge type must be 1, 2 or 3");
        return;
    }
    for (int c = 0; c < 3; ++c) {
        // For M = T * R * S the length of a column is the size of that axis's scale factor,
        // because the columns of R have length 1.
        const float len = Length3(m[c * 4], m[c * 4 + 1], m[c * 4 + 2]);
        if (type == VGL_XFM_SCALING) {
            // Each column of R * S is a rotated axis stretched by its scale: normalising it drops the scale.
            if (len > 0)
                for (int row = 0; row < 3; ++row)
                    m[c * 4 + row] /= len;
        } else {
            // Putting the length on the diagonal and clearing the rest drops the rotation; the
            // translation in m[12] to m[14] stays.
            for (int row = 0; row < 3; ++row)
                m[c * 4 + row] = row == c ? len : 0.0f;
        }
    }
}

// Unlike its neighbours it reports a null transform only through the return value, without raising
// an error.
bool vgl_XfmInvert(vgl_Xfm* xfm) {
    if (!xfm) return false;
    // Inverting into a separate array keeps the transform intact when the inversion fails.
    double inverse[16];
    if (!vgl_MatInvert(xfm->m, inverse)) return false;
    for (int i = 0; i < 16; ++i)
        xfm->m[i] = static_cast<float>(inverse[i]);
    return true;
}
