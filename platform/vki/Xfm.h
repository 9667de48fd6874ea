// The kit's 4x4 transform object. Matrices are column-major, as OpenGL keeps them: element (row r,
// column c) is m[c * 4 + r], and a point p is transformed as M * p with p a column.
#pragma once

#include <cstdint>

struct vgl_Xfm {
    float m[16];
};

// Purge types: what vgl_XfmPurge removes from an affine transform.
constexpr int32_t VGL_XFM_ROTATION = 1;
constexpr int32_t VGL_XFM_TRANSLATION = 2;
constexpr int32_t VGL_XFM_SCALING = 3;

// Makes a transform (the identity) / frees it (nullptr is allowed).
vgl_Xfm* vgl_XfmBegin();
void vgl_XfmEnd(vgl_Xfm* xfm);

// Each of these replaces the whole transform. Angles are in degrees, counter-clockwise looking down
// the axis towards the origin.
void vgl_XfmIdentity(vgl_Xfm* xfm);
void vgl_XfmTranslate(vgl_Xfm* xfm, float x, float y, float z);
void vgl_XfmScale(vgl_Xfm* xfm, float x, float y, float z);
// Rotation about the axis 'x', 'y' or 'z' (either case).
void vgl_XfmRotate(vgl_Xfm* xfm, float angle, char axis);
// Rotation about an arbitrary axis through the origin; a zero axis gives the identity.
void vgl_XfmRotateVector(vgl_Xfm* xfm, float angle, float x, float y, float z);
// The viewing transform of an eye at (ex, ey, ez) looking at (tx, ty, tz) with the given up direction:
// the eye goes to the origin, the target onto the negative z axis, up into the y-z half plane.
void vgl_XfmLookAt(vgl_Xfm* xfm, float ex, float ey, float ez, float tx, float ty, float tz, float ux,
                   float uy, float uz);

void vgl_XfmGetMatrix(const vgl_Xfm* xfm, float matrix[16]);
void vgl_XfmSetMatrix(vgl_Xfm* xfm, const float matrix[16]);
// xfm = xfm * other: a point is transformed by other first, then by the old xfm.
void vgl_XfmMult(vgl_Xfm* xfm, const vgl_Xfm* other);
void vgl_XfmCopy(vgl_Xfm* xfm, const vgl_Xfm* source);
// Transforms a point (w = 1) with the perspective divide when the bottom row is not (0, 0, 0, 1).
void vgl_XfmPoint(const vgl_Xfm* xfm, const float in[3], float out[3]);

// Removes one part of an affine transform M = T * R * S (translation, rotation, axis scaling):
// VGL_XFM_ROTATION leaves T * S, VGL_XFM_TRANSLATION leaves R * S, VGL_XFM_SCALING leaves T * R.
void vgl_XfmPurge(vgl_Xfm* xfm, int32_t type);
// Replaces the transform by its inverse; false, and the transform untouched, when it has none.
bool vgl_XfmInvert(vgl_Xfm* xfm);

// Column-major 4x4 helpers shared by the kit: r = a * b (r may alias neither), and the inverse in double
// precision (false, and r untouched, for a singular matrix).
void vgl_MatMult(const float a[16], const float b[16], float r[16]);
bool vgl_MatInvert(const float a[16], double r[16]);
void vgl_MatIdentity(float m[16]);
