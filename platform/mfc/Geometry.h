// Points, sizes and rectangles of the class library over the window system's records. A rectangle is taken
// as given: nothing normalises it unless NormalizeRect is called, because the graphics kit's rectangles have
// their top above their bottom (a larger y at the top).
#pragma once

#include <utility>

#include "platform/win32/WinTypes.h"

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const SIZE& s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return {cx + s.cx, cy + s.cy}; }
    CSize operator-(SIZE s) const { return {cx - s.cx, cy - s.cy}; }
    CSize operator-() const { return {-cx, -cy}; }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // A point packed into a message parameter: signed 16-bit x in the low word, y in the high word.
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    CPoint& operator+=(SIZE s) {
        Offset(s.cx, s.cy);
        return *this;
    }
    CPoint& operator+=(POINT p) {
        Offset(p.x, p.y);
        return *this;
    }
    CPoint& operator-=(SIZE s) {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator-=(POINT p) {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(SIZE s) const { return {x + s.cx, y + s.cy}; }
    CPoint operator+(POINT p) const { return {x + p.x, y + p.y}; }
    CPoint operator-(SIZE s) const { return {x - s.cx, y - s.cy}; }
    // The difference of two points is a size.
    CSize operator-(POINT p) const { return {x - p.x, y - p.y}; }
    CPoint operator-() const { return {-x, -y}; }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(const RECT* r) : RECT(r ? *r : RECT{}) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Signed: an upside-down rectangle has a negative height.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    // Empty: no area (width or height zero or negative), as the window system's IsRectEmpty.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool EqualRect(const RECT* r) const { return r && *this == *r; }

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) {
        if (r) *static_cast<RECT*>(this) = *r;
    }
    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(const RECT* r) {
        if (r) InflateRect(r->left, r->top, r->right, r->bottom);
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* r) {
        if (r) InflateRect(-r->left, -r->top, -r->right, -r->bottom);
    }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // Both follow the window system: empty inputs give an empty result (and false).
    bool IntersectRect(const RECT* a, const RECT* b);
    bool UnionRect(const RECT* a, const RECT* b);

    bool operator==(const RECT& r) const { return ::operator==(*static_cast<const RECT*>(this), r); }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator+=(POINT p) {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(POINT p) {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
};

inline bool CRect::IntersectRect(const RECT* a, const RECT* b) {
    if (!a || !b) return false;
    CRect r(a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
            a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom);
    if (CRect(a).IsRectEmpty() || CRect(b).IsRectEmpty() || r.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    *this = r;
    return true;
}

inline bool CRect::UnionRect(const RECT* a, const RECT* b) {
    if (!a || !b) return false;
    const bool ea = CRect(a).IsRectEmpty(), eb = CRect(b).IsRectEmpty();
    if (ea && eb) {
        SetRectEmpty();
        return false;
    }
    if (ea) return *this = *b, true;
    if (eb) return *this = *a, true;
    SetRect(a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
            a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom);
    return true;
}
