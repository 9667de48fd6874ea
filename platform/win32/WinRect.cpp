// Rectangle and point arithmetic.
#include "platform/win32/WinRect.h"

#include <algorithm>

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

// A null pointer and a rectangle with swapped edges both count as empty.
BOOL IsRectEmpty(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE;
}

// Compares the edges, so two empty rectangles at different places are not equal; a null is equal
// to nothing, not even another null.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && *a == *b ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    *r = {r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
    return TRUE;
}

// Negative amounts shrink. Nothing is clamped: {0, 0, 10, 10} with dx = -6 gets left 6 and right
// 4, which IsRectEmpty reports as empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    *r = {r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
    return TRUE;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Worked out in a local first, so dst may be the same rectangle as a or b.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = {};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(dst) ? FALSE : TRUE;
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // One strip can go only if the overlap spans the full width or height and touches an edge.
        // {0, 0, 10, 10} without {0, 0, 10, 4} gives {0, 4, 10, 10}; cutting out a corner changes
        // nothing. A full cover takes the first branch, which moves top down to bottom and leaves
        // an empty result.
        const bool fullWidth = i.left == a->left && i.right == a->right;
        const bool fullHeight = i.top == a->top && i.bottom == a->bottom;
        if (fullWidth && i.top == a->top)
            r.top = i.bottom;
        else if (fullWidth && i.bottom == a->bottom)
            r.bottom = i.top;
        else if (fullHeight && i.left == a->left)
            r.left = i.right;
        else if (fullHeight && i.right == a->right)
            r.right = i.left;
    }
    *dst = r;
    return IsRectEmpty(&r) ? FALSE : TRUE;
}
