// Rectangle and point arithmetic. A rectangle holds the pixels with left <= x < right and top <= y < bottom.
#pragma once

#include "platform/win32/WinTypes.h"

BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* r, POINT p);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
// FALSE (and an empty result) when the rectangles do not overlap.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
// An empty rectangle adds nothing to the union.
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
// `a` without `b` when `b` cuts a whole side off it; otherwise `a`.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
