// The drawing calls: lines (one-pixel pens by Bresenham with their dash patterns, wide pens stroked by
// cairo), shapes filled from cairo coverage masks, pixels, rectangles, classic edges and frame controls,
// blits with ternary raster operations, DIB transfers, region painting and scrolling.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/win32/GdiObjects.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;
using win32::Region;

namespace {

// Sorts two corners so that left <= right and top <= bottom. Negative sizes and mirrored mappings
// give swapped corners, and the box loops below would then run zero times. Ordered(10, 5, 2, 8)
// gives {2, 5, 10, 8}.
RECT Ordered(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// A DC opened for one call.
struct Target {
    // Not owned. Open sets it, and At and Box dereference it, so those two may be called only
    // after the handle was found.
    DeviceContext* Dc = nullptr;
    Canvas C;
    // False has two meanings: the handle is unknown, or its canvas can't be opened. Callers that
    // must tell them apart call FindDC themselves, fail for the first and report success with
    // nothing drawn for the second.
    bool Open(HDC hdc) {
        Dc = FindDC(hdc);
        return Dc && OpenCanvas(*Dc, C);
    }
    // Logical point to surface pixel.
    POINT At(int x, int y) const {
        // Two steps: the DC's mapping gives a device point, then the canvas origin shifts it onto
        // the surface. Device point (3, 4) with origin (100, 50) is surface pixel (103, 54). Plot,
        // FillBox and the masks all work in surface pixels.
        const POINT d = ToDevice(*Dc, POINT{x, y});
        return {d.x + C.Origin.x, d.y + C.Origin.y};
    }
    // Converts the corners without sorting them. A mapping that flips an axis leaves left > right,
    // which is why the shape functions run the result through Ordered again.
    RECT Box(const RECT& r) const {
        const POINT a = At(r.left, r.top), b = At(r.right, r.bottom);
        return {a.x, a.y, b.x, b.y};
    }
};

void Plot(Canvas& c, int x, int y, uint32_t colour, int rop2) {
    // The clip test has to come first because it also guards the row index. The old pixel is
    // masked to its low 24 bits before mixing, and MonoOf is applied to the mixed result rather
    // than to the pen colour.
    if (!c.InClip(x, y)) return;
    uint32_t& d = c.Row(y)[x];
    d = MonoOf(c, Rop2Mix(rop2, colour, d & 0xFFFFFF));
}

// ---- Pens ------------------------------------------------------------------------------------------------

struct PenPaint {
    bool Null = false;
    // Chooses the drawing path: cairo strokes when set, Bresenham otherwise. Width may be above 1
    // while this is false, when the pen is not geometric, and the line is then still one pixel
    // thick.
    bool Wide = false;
    int Width = 1;
    int Style = PS_SOLID;
    uint32_t Colour = 0;
    uint32_t Back = 0;
    // When set, the gaps between dashes are painted in Back; otherwise they leave the surface as
    // it is.
    bool Opaque = false;
    int Rop2 = R2_COPYPEN;
    int Cap = PS_ENDCAP_ROUND;
    int Join = PS_JOIN_ROUND;
    std::vector<int> Dashes; // on, off, on, off ... in pixels; empty for solid
    int Phase = 0;           // position in the dash pattern, kept from segment to segment
};

// Snapshots the DC's pen for one drawing call. A missing or PS_NULL pen returns early with Null
// set and the colour, width and dashes at their defaults, so callers test Null before they draw an
// outline.
PenPaint PaintOfPen(const DeviceContext& dc) {
    PenPaint p;
    const GdiObject* pen = dc.St.Pen.get();
    p.Rop2 = dc.St.Rop2;
    p.Back = ToPixel(dc.St.BkColour);
    p.Opaque = dc.St.BkMode == OPAQUE;
    if (!pen || pen->Pen.Style == PS_NULL) {
        p.Null = true;
        return p;
    }
    // A pen marked DcPen takes its colour from the DC at drawing time, so a changed DC pen colour
    // shows in the next call without selecting the pen again.
    p.Colour = ToPixel(pen->Pen.DcPen ? dc.St.DcPenColour : pen->Pen.Colour);
    p.Width = pen->Pen.Width;
    p.Wide = pen->Pen.Geometric && pen->Pen.Width > 1;
    p.Style = pen->Pen.Style;
    // Only extended pens carry their own cap and join; for others both are round.
    p.Cap = pen->Pen.Extended ? pen->Pen.EndCap : PS_ENDCAP_ROUND;
    p.Join = pen->Pen.Extended ? pen->Pen.Join : PS_JOIN_ROUND;
    // Each list has an even number of entries, on first, because DashOn reads on or off from the
    // parity of the index. Styles that fall to the default, such as PS_SOLID and PS_INSIDEFRAME,
    // keep an empty list and draw solid.
    switch (p.Style) {
    case PS_DASH:
        p.Dashes = {18, 6};
        break;
    case PS_DOT:
        p.Dashes = {3, 3};
        break;
    case PS_DASHDOT:
        p.Dashes = {9, 6, 3, 6};
        break;
    case PS_DASHDOTDOT:
        p.Dashes = {9, 3, 3, 3, 3, 3};
        break;
    case PS_ALTERNATE:
        p.Dashes = {1, 1};
        break;
    default:
        break;
    }
    return p;
}

// Zero for a solid pen. DashOn divides by this, so it may be called only when Dashes is not empty,
// which CosmeticLine checks first.
int PatternLength(const PenPaint& p) {
    int n = 0;
    for (int d : p.Dashes)
        n += d;
    return n;
}

// Finds the entry that the current phase falls in. For PS_DASH {18, 6} at phase 20, 20 % 24 is 20;
// the first entry takes 18 and leaves 2, which lies in entry 1, an odd one, so the pixel is a gap.
bool DashOn(const PenPaint& p) {
    int at = p.Phase % PatternLength(p);
    for (size_t i = 0; i < p.Dashes.size(); ++i) {
        if (at < p.Dashes[i]) return i % 2 == 0;
        at -= p.Dashes[i];
    }
    return true;
}

// One-pixel line from a to b (surface pixels), b left out.
void CosmeticLine(Canvas& c, POINT a, POINT b, PenPaint& pen) {
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // The error term decides which axis steps next. From (0, 0) to (4, 2) it starts at 4 - 2 = 2
    // and the loop plots (0, 0), (1, 0), (2, 1) and (3, 1).
    int err = dx - dy;
    // One pixel for each step along the longer axis, which leaves the end point out, so two equal
    // points draw nothing. Joined segments thus plot their shared point once, which matters for
    // XOR mixes.
    const int steps = std::max(dx, dy);
    for (int i = 0; i < steps; ++i) {
        if (pen.Dashes.empty() || DashOn(pen))
            Plot(c, x, y, pen.Colour, pen.Rop2);
        else if (pen.Opaque)
            Plot(c, x, y, pen.Back, pen.Rop2);
        // The phase advances for gaps and for clipped pixels too, so a dash pattern keeps its
        // place whatever part of the line is visible.
        ++pen.Phase;
        // Read once before either update so that both tests judge the same error. Both can be true
        // in one pass, which makes a diagonal step.
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// A coverage mask of what `draw` paints on a cairo context whose user space is surface pixels, limited to
// `box` and the clip.
Mask BuildMask(const Canvas& c, RECT box, const std::function<void(cairo_t*)>& draw) {
    Mask m;
    box = {std::max(box.left, c.ClipBox.left), std::max(box.top, c.ClipBox.top),
           std::min(box.right, c.ClipBox.right), std::min(box.bottom, c.ClipBox.bottom)};
    // Nothing visible gives a default mask with no coverage, and no cairo surface is made. Callers
    // hand it to FillMask without a test.
    if (box.left >= box.right || box.top >= box.bottom) return m;
    const int w = box.right - box.left, h = box.bottom - box.top;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    // Without antialiasing a pixel is either covered or not, so raster operations get hard edges
    // instead of partly covered pixels.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Puts the surface pixel at the box's corner into mask cell (0, 0), so `draw` can use surface
    // coordinates. With box.left at 100, a path point at x = 103 lands in column 3.
    cairo_translate(cr, -box.left, -box.top);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    draw(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(s);
    m.Box = box;
    m.Stride = w;
    m.Cover.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Cairo pads its rows, so its stride may exceed the width, while Cover is packed with Stride
    // equal to the width. One copy of the whole block would slant the mask; hence the copy row by
    // row.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(m.Cover.data() + static_cast<ptrdiff_t>(y) * w, data + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(w));
    cairo_surface_destroy(s);
    return m;
}

// Needs at least one point, since pts[0] seeds the box. Right and bottom are exclusive, hence the
// + 1: the single point (5, 5) with grow 3 gives {2, 2, 9, 9}.
RECT BoundsOf(const std::vector<POINT>& pts, int grow) {
    RECT r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (const POINT& p : pts) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    return {r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
}

// `colour` is a surface pixel value, not a COLORREF; callers convert with ToPixel first.
BrushPaint SolidPaint(uint32_t colour) {
    BrushPaint p;
    p.Style = BS_SOLID;
    p.Colour = colour;
    return p;
}

// Cairo's context is only translated here, so the width counts surface pixels. Caps and joins
// other than the two named in each chain become round.
void SetupStroke(cairo_t* cr, const PenPaint& pen) {
    cairo_set_line_width(cr, pen.Width);
    cairo_set_line_cap(cr, pen.Cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                           : pen.Cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, pen.Join == PS_JOIN_MITER   ? CAIRO_LINE_JOIN_MITER
                            : pen.Join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_ROUND);
}

// Strokes open or closed figures of surface points with a wide pen, all figures in one mask so that an
// XOR mix touches every pixel once.
void WideStroke(Canvas& c, const std::vector<std::vector<POINT>>& figures, bool closed, const PenPaint& pen) {
    // Gathered only to size the mask. The empty test below has to stay ahead of BoundsOf, which
    // reads the first point.
    std::vector<POINT> all;
    for (const auto& f : figures)
        all.insert(all.end(), f.begin(), f.end());
    if (all.empty()) return;
    // Half the stroke lies outside the points on each side, and square caps reach further, so the
    // box grows by the full width plus two.
    const Mask m = BuildMask(c, BoundsOf(all, pen.Width + 2), [&](cairo_t* cr) {
        SetupStroke(cr, pen);
        for (const auto& f : figures) {
            if (f.empty()) continue;
            // Whole numbers are pixel corners in cairo, so half a pixel moves the line to pixel
            // centres. A pen 3 wide at y = 10 then runs from 9 to 12 and covers rows 9, 10 and 11.
            cairo_move_to(cr, f[0].x + 0.5, f[0].y + 0.5);
            for (size_t i = 1; i < f.size(); ++i)
                cairo_line_to(cr, f[i].x + 0.5, f[i].y + 0.5);
            if (closed) cairo_close_path(cr);
        }
        cairo_stroke(cr);
    });
    FillMask(c, m, SolidPaint(pen.Colour), pen.Rop2);
}

// Draws one figure by either path. The pen is passed by reference so that the dash phase runs on
// from segment to segment. Each segment leaves its end to the next, and the closing one leaves out
// the first point, so a closed outline plots its vertices once. A single point draws nothing with
// a one-pixel pen.
void StrokeFigure(Canvas& c, const std::vector<POINT>& pts, bool closed, PenPaint& pen) {
    if (pen.Null || pts.empty()) return;
    if (pen.Wide) {
        WideStroke(c, {pts}, closed, pen);
        return;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        CosmeticLine(c, pts[i], pts[i + 1], pen);
    if (closed && pts.size() > 1) CosmeticLine(c, pts.back(), pts.front(), pen);
}

// The count is clamped for reserve because a negative one would turn into a huge size; the loop
// then adds nothing and the result is empty.
std::vector<POINT> ToSurface(const Target& t, const POINT* pts, int count) {
    std::vector<POINT> out;
    out.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        out.push_back(t.At(pts[i].x, pts[i].y));
    return out;
}

BrushPaint BrushOf(const Target& t) {
    return PaintOfBrush(*t.Dc, t.C, t.Dc->St.Brush.get());
}

// Fills and outlines a shape given as a cairo path (for the fill) and a path of pixel centres (outline).
void Shape(Target& t, RECT bounds, const std::function<void(cairo_t*)>& fillPath,
           const std::function<void(cairo_t*)>& outlinePath) {
    // Both callbacks run inside BuildMask and only add a path; the fill or stroke is done here.
    // The fill path follows pixel edges and the outline path pixel centres.
    PenPaint pen = PaintOfPen(*t.Dc);
    const BrushPaint brush = BrushOf(t);
    // Outline and fill share one box, grown so that the part of the stroke outside the bounds fits
    // into the mask.
    const int grow = pen.Null ? 1 : pen.Width + 1;
    const RECT box{bounds.left - grow, bounds.top - grow, bounds.right + grow, bounds.bottom + grow};
    // The fill goes first so that the outline lies on top of it. Each has its own mask because
    // each has its own colour and is mixed separately.
    if (brush.Style != BS_NULL) {
        const Mask m = BuildMask(t.C, box, [&](cairo_t* cr) {
            fillPath(cr);
            cairo_fill(cr);
        });
        FillMask(t.C, m, brush, t.Dc->St.Rop2);
    }
    if (!pen.Null) {
        const Mask m = BuildMask(t.C, box, [&](cairo_t* cr) {
            SetupStroke(cr, pen);
            // A pen that is not wide is drawn one pixel thick whatever its Width says, as
            // CosmeticLine does for straight lines.
            if (!pen.Wide) cairo_set_line_width(cr, 1);
            outlinePath(cr);
            cairo_stroke(cr);
        });
        FillMask(t.C, m, SolidPaint(pen.Colour), pen.Rop2);
    }
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Scaling by zero would put the cairo context into an error state. Returning leaves the path
    // empty, and the caller's fill or stroke then paints nothing.
    if (rx <= 0 || ry <= 0) return;
    // The scale turns the unit circle into the ellipse and is undone before the caller strokes. If
    // it were still in force, the line would be thicker along one axis.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
    // Radii are limited to half the side so that opposite corners meet at most: a box 10 wide with
    // rx 20 uses 5. If either radius is zero the path is a plain rectangle, which also avoids a
    // zero scale.
    rx = std::min(rx, (r - l) / 2);
    ry = std::min(ry, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    // A quarter turn starting at a0. Cairo joins each arc to the current point with a straight
    // line, so the sides need no calls of their own. That works only when the corners are called
    // in order around the box.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    // Drops any current point, so no line is drawn to the first corner from an earlier path.
    cairo_new_sub_path(cr);
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

} // namespace

// ---- Lines -----------------------------------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->St.Position;
    // Kept in logical units, so a later change of the mapping moves where the next line starts on
    // the surface. The old value has to be handed out before this line.
    dc->St.Position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* position) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !position) return FALSE;
    *position = dc->St.Position;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    const POINT from = dc->St.Position;
    // Moves before the canvas is opened, so the position stays right even when nothing can be
    // drawn.
    dc->St.Position = {x, y};
    Target t;
    if (!t.Open(hdc)) return TRUE;
    PenPaint pen = PaintOfPen(*dc);
    // One-pixel pens leave the target point out: under a plain mapping a line from (0, 0) to (4,
    // 0) paints x = 0 to 3, and a following LineTo starts by painting x = 4. The dash pattern
    // begins anew with each call, since the pen is read anew.
    StrokeFigure(t.C, {t.At(from.x, from.y), t.At(x, y)}, false, pen);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!FindDC(hdc) || !points || count < 2) return FALSE;
    Target t;
    if (!t.Open(hdc)) return TRUE;
    PenPaint pen = PaintOfPen(*t.Dc);
    StrokeFigure(t.C, ToSurface(t, points, count), false, pen);
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !points || count == 0) return FALSE;
    // The current position becomes the first point, so one given point is enough to reach
    // Polyline's minimum of two.
    std::vector<POINT> all{dc->St.Position};
    all.insert(all.end(), points, points + count);
    dc->St.Position = points[count - 1];
    return Polyline(hdc, all.data(), static_cast<int>(all.size()));
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
    if (!FindDC(hdc) || !points || !counts) return FALSE;
    size_t at = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        // Lines are drawn as the loop goes, so a count below two fails the call with the earlier
        // polylines already painted. PolyPolygon instead checks its counts before painting.
        if (counts[i] < 2) return FALSE;
        Polyline(hdc, points + at, static_cast<int>(counts[i]));
        at += counts[i];
    }
    return TRUE;
}

// ---- Shapes ----------------------------------------------------------------------------------------------

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!FindDC(hdc)) return FALSE;
    if (!t.Open(hdc)) return TRUE;
    // Sorted before the mapping for swapped arguments and after it for mappings that flip an axis.
    RECT r = t.Box(Ordered(left, top, right, bottom));
    r = Ordered(r.left, r.top, r.right, r.bottom);
    PenPaint pen = PaintOfPen(*t.Dc);
    const BrushPaint brush = BrushOf(t);
    if (pen.Null) {
        // With no outline the fill stops one pixel earlier at the right and bottom. Surface box
        // {0, 0, 10, 10} fills 0 to 8 here; with a pen, the outline takes 0 and 9 and the inside
        // is 1 to 8.
        FillBox(t.C, {r.left, r.top, r.right - 1, r.bottom - 1}, brush, t.Dc->St.Rop2);
        return TRUE;
    }
    const bool insideFrame = pen.Style == PS_INSIDEFRAME && pen.Wide;
    if (insideFrame) {
        const int in = pen.Width / 2;
        // Moves the centre line in so that the whole stroke stays within the box. For width 5 and
        // box {0, 0, 20, 20}, `in` is 2 and r becomes {2, 2, 18, 18}; the strokes around 2.5 and
        // 17.5 then cover 0 to 5 and 15 to 20.
        r = {r.left + in, r.top + in, r.right - (pen.Width - in) + 1, r.bottom - (pen.Width - in) + 1};
    }
    FillBox(t.C, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush, t.Dc->St.Rop2);
    // The inset for a wide pen can use up a small box, and then there is no outline to draw.
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    const std::vector<POINT> outline{
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    if (r.right - r.left == 1 || r.bottom - r.top == 1) {
        // A one-pixel-wide rectangle is a line; the closed outline would go over it twice.
        pen.Wide = false;
        // CosmeticLine leaves its end out, so the end is set one pixel further along the line. For
        // r = {3, 0, 4, 5} the line goes from (3, 0) to (3, 5) and paints rows 0 to 4. A 1 by 1
        // box paints one pixel.
        CosmeticLine(
            t.C, outline[0],
            {outline[2].x + (r.right - r.left == 1 ? 0 : 1), outline[2].y + (r.right - r.left == 1 ? 1 : 0)},
            pen);
        return TRUE;
    }
    // Round joins would cut the corners of the rectangle, so they become mitred; a bevel asked for
    // by the pen stays.
    if (pen.Wide && pen.Join == PS_JOIN_ROUND) pen.Join = PS_JOIN_MITER;
    StrokeFigure(t.C, outline, true, pen);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!FindDC(hdc)) return FALSE;
    if (!t.Open(hdc)) return TRUE;
    RECT r = t.Box(Ordered(left, top, right, bottom));
    r = Ordered(r.left, r.top, r.right, r.bottom);
    // Dividing by 2.0 keeps the half pixel when the box has an odd size; integer division would
    // move the centre off.
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    Shape(
        t, r,
        [&](cairo_t* cr) { EllipsePath(cr, cx, cy, (r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0); },
        [&](cairo_t* cr) {
            // Half a pixel smaller on each side than the fill, so the line runs through pixel
            // centres. A box from 0 to 10 fills with radius 5 and is outlined with radius 4.5,
            // from 0.5 to 9.5.
            EllipsePath(cr, cx, cy, (r.right - r.left - 1) / 2.0, (r.bottom - r.top - 1) / 2.0);
        });
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    Target t;
    if (!FindDC(hdc)) return FALSE;
    if (!t.Open(hdc)) return TRUE;
    RECT r = t.Box(Ordered(left, top, right, bottom));
    r = Ordered(r.left, r.top, r.right, r.bottom);
    // Width and height are the full axes of the corner ellipse, so they are halved, and their
    // signs are ignored. RoundRectPath limits values too large for the box.
    const double rx = std::abs(width) / 2.0, ry = std::abs(height) / 2.0;
    Shape(
        t, r, [&](cairo_t* cr) { RoundRectPath(cr, r.left, r.top, r.right, r.bottom, rx, ry); },
        [&](cairo_t* cr) {
            RoundRectPath(cr, r.left + 0.5, r.top + 0.5, r.right - 0.5, r.bottom - 0.5, rx, ry);
        });
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
    if (!FindDC(hdc) || !points || !counts || polygons <= 0) return FALSE;
    Target t;
    if (!t.Open(hdc)) return TRUE;
    std::vector<std::vector<POINT>> figures;
    size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
        // Counts are checked while the figures are gathered and before anything is painted, so a
        // bad one leaves the surface unchanged. It also ensures that f[0] and BoundsOf below have
        // points to read.
        if (counts[i] < 2) return FALSE;
        figures.push_back(ToSurface(t, points + at, counts[i]));
        at += static_cast<size_t>(counts[i]);
    }
    std::vector<POINT> all;
    for (const auto& f : figures)
        all.insert(all.end(), f.begin(), f.end());
    PenPaint pen = PaintOfPen(*t.Dc);
    const BrushPaint brush = BrushOf(t);
    if (brush.Style != BS_NULL) {
        const Mask m = BuildMask(t.C, BoundsOf(all, 1), [&](cairo_t* cr) {
            // All polygons go into one path, so the fill rule works across them. In alternate mode
            // a polygon lying inside another cuts a hole in it; filling them one at a time would
            // cover it.
            cairo_set_fill_rule(cr, t.Dc->St.PolyFill == WINDING ? CAIRO_FILL_RULE_WINDING
                                                                 : CAIRO_FILL_RULE_EVEN_ODD);
            for (const auto& f : figures) {
                cairo_move_to(cr, f[0].x, f[0].y);
                for (size_t k = 1; k < f.size(); ++k)
                    cairo_line_to(cr, f[k].x, f[k].y);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
        });
        FillMask(t.C, m, brush, t.Dc->St.Rop2);
    }
    if (pen.Null) return TRUE;
    if (pen.Wide) {
        // Passed together rather than one by one, so that crossing outlines of different polygons
        // are mixed once.
        WideStroke(t.C, figures, true, pen);
        return TRUE;
    }
    for (const auto& f : figures)
        StrokeFigure(t.C, f, true, pen);
    return TRUE;
}

// The address of `count` serves as a list of one, and all argument checks are left to PolyPolygon.
BOOL Polygon(HDC hdc, const POINT* points, int count) {
    return PolyPolygon(hdc, points, &count, 1);
}

// ---- Pixels and rectangles -------------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    Target t;
    if (!t.Open(hdc)) return CLR_INVALID;
    const POINT p = t.At(x, y);
    if (!t.C.InClip(p.x, p.y)) return CLR_INVALID;
    t.C.Row(p.y)[p.x] = MonoOf(t.C, ToPixel(colour));
    // Read back from the surface, so the caller learns the colour really stored, which on a
    // monochrome canvas can differ from the one asked for. SetPixelV relies on CLR_INVALID to mean
    // that nothing was written.
    return ToColorRef(t.C.Row(p.y)[p.x]);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
    return SetPixel(hdc, x, y, colour) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Target t;
    if (!t.Open(hdc)) return CLR_INVALID;
    const POINT p = t.At(x, y);
    // The clip applies to reading as well: a clipped pixel gives CLR_INVALID even if it exists on
    // the surface. The test also keeps the row index in range.
    if (!t.C.InClip(p.x, p.y)) return CLR_INVALID;
    return ToColorRef(t.C.Row(p.y)[p.x]);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    ObjectPtr b = BrushFromHandle(brush);
    if (!FindDC(hdc) || !rect || !b) return 0;
    Target t;
    if (!t.Open(hdc)) return 1;
    // The mix is fixed to a plain copy, so the DC's Rop2 has no effect here, unlike in Rectangle.
    FillBox(t.C, t.Box(*rect), PaintOfBrush(*t.Dc, t.C, b.get()), R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    ObjectPtr b = BrushFromHandle(brush);
    if (!FindDC(hdc) || !rect || !b) return 0;
    Target t;
    if (!t.Open(hdc)) return 1;
    const RECT r = t.Box(*rect);
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    const BrushPaint p = PaintOfBrush(*t.Dc, t.C, b.get());
    // The top and bottom strips take the full width and the two side strips leave out the corners.
    // The frame is one surface pixel thick whatever the mapping.
    FillBox(t.C, {r.left, r.top, r.right, r.top + 1}, p, R2_COPYPEN);
    FillBox(t.C, {r.left, r.bottom - 1, r.right, r.bottom}, p, R2_COPYPEN);
    FillBox(t.C, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, p, R2_COPYPEN);
    FillBox(t.C, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, p, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    if (!FindDC(hdc) || !rect) return FALSE;
    Target t;
    if (!t.Open(hdc)) return TRUE;
    // R2_NOT works on the surface pixel alone, so the colour given to SolidPaint does not matter.
    FillBox(t.C, t.Box(*rect), SolidPaint(0), R2_NOT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!FindDC(hdc) || !rect) return FALSE;
    Target t;
    if (!t.Open(hdc)) return TRUE;
    const RECT r = t.Box(*rect);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    auto dot = [&](int x, int y) {
        // XOR with white makes a second call with the same rectangle erase the first. The chequer
        // is counted from the canvas origin, not from the surface corner, so the dots keep their
        // place in the DC when its origin moves.
        if (((x - t.C.Origin.x) + (y - t.C.Origin.y)) % 2 == 0) Plot(t.C, x, y, 0xFFFFFF, R2_XORPEN);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both edges are the same row, and a second XOR would undo
        // the first. The test in the loop for the sides does the same for width, and that loop
        // skips the corner rows already done.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

namespace {

void Box(Target& t, const RECT& r, COLORREF c) {
    FillBox(t.C, r, SolidPaint(ToPixel(c)), R2_COPYPEN);
}

// One ring of an edge: top and left in `lt`, bottom and right in `rb`.
void Ring(Target& t, const RECT& r, UINT flags, COLORREF lt, COLORREF rb) {
    // Top and left stop one pixel short, which gives the top-right and bottom-left corners to
    // `rb`. For {0, 0, 10, 10} the top strip covers x = 0 to 8 and the right strip the whole of
    // column 9.
    if (flags & BF_TOP) Box(t, {r.left, r.top, r.right - 1, r.top + 1}, lt);
    if (flags & BF_LEFT) Box(t, {r.left, r.top, r.left + 1, r.bottom - 1}, lt);
    if (flags & BF_BOTTOM) Box(t, {r.left, r.bottom - 1, r.right, r.bottom}, rb);
    if (flags & BF_RIGHT) Box(t, {r.right - 1, r.top, r.right, r.bottom}, rb);
}

// Only sides that were drawn move in, so a side left out of the flags keeps its full extent for
// the next ring and for the middle.
RECT Shrink(RECT r, UINT flags) {
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
    return r;
}

} // namespace

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
    if (!FindDC(hdc) || !rect) return FALSE;
    Target t;
    // A canvas that can't be opened does not end the call: the rings are still counted off so that
    // BF_ADJUST returns the same rectangle.
    const bool open = t.Open(hdc);
    RECT r = *rect;
    RECT box = open ? t.Box(r) : r;
    // The shift from logical to surface coordinates, taken at the top-left corner and subtracted
    // again for BF_ADJUST. If r.left is 10 and lands at 110, back.x is 100.
    const POINT back = open ? POINT{box.left - r.left, box.top - r.top} : POINT{};
    const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    // Draws one ring and shrinks `box`, so the outer ring has to be called before the inner one.
    // BF_MONO wins over BF_FLAT, and both override the colours of the ring's kind.
    auto ring = [&](UINT kind) {
        COLORREF lt = 0, rb = 0;
        if (flags & BF_MONO) {
            lt = rb = GetSysColor(COLOR_WINDOWFRAME);
        } else if (flags & BF_FLAT) {
            lt = rb = GetSysColor(COLOR_BTNSHADOW);
        } else {
            switch (kind) {
            case BDR_RAISEDOUTER:
                lt = GetSysColor(COLOR_3DLIGHT), rb = GetSysColor(COLOR_3DDKSHADOW);
                break;
            case BDR_SUNKENOUTER:
                lt = GetSysColor(COLOR_BTNSHADOW), rb = GetSysColor(COLOR_BTNHIGHLIGHT);
                break;
            case BDR_RAISEDINNER:
                lt = GetSysColor(COLOR_BTNHIGHLIGHT), rb = GetSysColor(COLOR_BTNSHADOW);
                break;
            default:
                lt = GetSysColor(COLOR_3DDKSHADOW), rb = GetSysColor(COLOR_3DLIGHT);
                break;
            }
        }
        if (open) Ring(t, box, flags, lt, rb);
        // Outside the `open` test on purpose, since the adjusted rectangle must not depend on
        // whether anything was drawn.
        box = Shrink(box, flags);
    };
    // If both the raised and the sunken bit are set, raised wins; the inner ring follows the same
    // rule.
    if (outer) ring((outer & BDR_RAISEDOUTER) ? BDR_RAISEDOUTER : BDR_SUNKENOUTER);
    if (inner) ring((inner & BDR_RAISEDINNER) ? BDR_RAISEDINNER : BDR_SUNKENINNER);
    if ((flags & BF_MIDDLE) && open)
        Box(t, box, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    // What is left inside the rings, back in logical units. With both rings on all four sides, {0,
    // 0, 20, 20} becomes {2, 2, 18, 18}.
    if (flags & BF_ADJUST)
        *rect = {box.left - back.x, box.top - back.y, box.right - back.x, box.bottom - back.y};
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
    if (!FindDC(hdc) || !rect) return FALSE;
    Target t;
    if (!t.Open(hdc)) return TRUE;
    const RECT r = *rect;
    const bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE;
    // The low five bits of `state` name the kind of button; pushed, inactive and checked are flags
    // above them. The whole value would fail the comparison as soon as one flag was set.
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH) {
        RECT e = r;
        DrawEdge(hdc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
        return TRUE;
    }
    if (type == DFC_BUTTON) {
        // Check and radio boxes fill a square in the middle of the rectangle.
        const int side = std::min(r.right - r.left, r.bottom - r.top);
        // The two rings of a sunken edge take two pixels from each side, so a square of four or
        // less would have no inside.
        if (side <= 4) return TRUE;
        const int l = r.left + (r.right - r.left - side) / 2, tp = r.top + (r.bottom - r.top - side) / 2;
        RECT box{l, tp, l + side, tp + side};
        const COLORREF inside = GetSysColor(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
        const bool checked = state & DFCS_CHECKED;
        const bool grey = (state & 0x1F) == DFCS_BUTTON3STATE;
        const COLORREF mark = GetSysColor(inactive || grey ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
        const RECT dev = t.Box(box);
        if ((state & 0x1F) == DFCS_BUTTONRADIO) {
            const double cx = (dev.left + dev.right) / 2.0, cy = (dev.top + dev.bottom) / 2.0;
            // Discs are painted from the largest to the smallest, each over the last. For a side
            // of 12 the radii are 6, 5 and 3: a rim one pixel wide, the inside, then the mark.
            auto disc = [&](double radius, COLORREF c) {
                const Mask m = BuildMask(t.C, dev, [&](cairo_t* cr) {
                    EllipsePath(cr, cx, cy, radius, radius);
                    cairo_fill(cr);
                });
                FillMask(t.C, m, SolidPaint(ToPixel(c)), R2_COPYPEN);
            };
            disc(side / 2.0, GetSysColor(COLOR_BTNSHADOW));
            disc(side / 2.0 - 1, inside);
            if (checked) disc(side / 4.0, mark);
            return TRUE;
        }
        // BF_ADJUST leaves `box` as the area within the edge, which the fill and the tick below
        // depend on.
        DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillBox(t.C, t.Box(box), SolidPaint(ToPixel(inside)), R2_COPYPEN);
        if (checked || grey) {
            // A tick three pixels thick: down-right to the low point, then up-right.
            const RECT in = t.Box(box);
            const int w = in.right - in.left;
            // For an inside 9 by 9 at (0, 0): w = 9, x0 = 1, low = 6 and leg = 2. The first stroke
            // goes from (1, 4) down to (3, 6), and the second rises from (4, 5) to (7, 2), each
            // with two more pixels above.
            const int x0 = in.left + w / 5, low = in.top + (in.bottom - in.top) * 3 / 4;
            const int leg = std::max(1, w / 4);
            for (int i = 0; i <= leg; ++i)
                for (int k = 0; k < 3; ++k)
                    Plot(t.C, x0 + i, low - leg + i - k, ToPixel(mark), R2_COPYPEN);
            // Starts at 1 because the first stroke already painted the low column, and stops a
            // sixth of the width before the right side.
            for (int i = 1; x0 + leg + i < in.right - w / 6; ++i)
                for (int k = 0; k < 3; ++k)
                    Plot(t.C, x0 + leg + i, low - i - k, ToPixel(mark), R2_COPYPEN);
        }
        return TRUE;
    }
    if (type == DFC_SCROLL) {
        RECT e = r;
        DrawEdge(hdc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | (pushed ? BF_FLAT : 0));
        const RECT dev = t.Box(r);
        const double cx = (dev.left + dev.right) / 2.0, cy = (dev.top + dev.bottom) / 2.0;
        // Half the base of the arrow, with the height equal to it, and at least 2 so that a small
        // button still shows one. A 17 by 17 button gives 17 / 4 = 4: a triangle 8 wide and 4
        // high.
        const double s = std::max(2, std::min(dev.right - dev.left, dev.bottom - dev.top) / 4);
        const UINT dir = state & 0x1F;
        const Mask m = BuildMask(t.C, dev, [&](cairo_t* cr) {
            // A combo box button shows the down arrow. The default case draws the right arrow.
            switch (dir == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : dir) {
            case DFCS_SCROLLUP:
                cairo_move_to(cr, cx - s, cy + s / 2), cairo_line_to(cr, cx + s, cy + s / 2),
                    cairo_line_to(cr, cx, cy - s / 2);
                break;
            case DFCS_SCROLLDOWN:
                cairo_move_to(cr, cx - s, cy - s / 2), cairo_line_to(cr, cx + s, cy - s / 2),
                    cairo_line_to(cr, cx, cy + s / 2);
                break;
            case DFCS_SCROLLLEFT:
                cairo_move_to(cr, cx + s / 2, cy - s), cairo_line_to(cr, cx + s / 2, cy + s),
                    cairo_line_to(cr, cx - s / 2, cy);
                break;
            default:
                cairo_move_to(cr, cx - s / 2, cy - s), cairo_line_to(cr, cx - s / 2, cy + s),
                    cairo_line_to(cr, cx + s / 2, cy);
                break;
            }
            cairo_close_path(cr);
            cairo_fill(cr);
        });
        FillMask(t.C, m, SolidPaint(ToPixel(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT))),
                 R2_COPYPEN);
        return TRUE;
    }
    // Other control types are not drawn, and the caller is told so.
    return FALSE;
}

// ---- Blits -----------------------------------------------------------------------------------------------

namespace {

// The third byte of the code is a truth table indexed by pattern, source and destination bits. If
// swapping the source bit changes no entry, the source is not needed. SRCCOPY: 0xCC gives (0x33 ^
// 0xCC) & 0x33 = 0x33, so it is used; PATCOPY: 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so it is not.
bool UsesSource(DWORD rop) {
    const unsigned t = (rop >> 16) & 0xFF;
    return (((t >> 2) ^ t) & 0x33) != 0;
}

// The same test for the pattern bit, which selects the upper half of the table. PATCOPY gives
// (0x0F ^ 0xF0) & 0x0F = 0x0F, so the pattern matters; SRCCOPY gives (0x0C ^ 0xCC) & 0x0F = 0.
bool UsesPattern(DWORD rop) {
    const unsigned t = (rop >> 16) & 0xFF;
    return (((t >> 4) ^ t) & 0x0F) != 0;
}

// Source pixels copied out before anything is written, with a flag for pixels that exist.
struct Source {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    // One flag for each entry in Pixels. Zero means there was no source pixel at that place, and
    // the destination is then left untouched.
    std::vector<uint8_t> Valid;
    bool Mono = false;
    uint32_t MonoBack = 0xFFFFFF; // the source DC's background colour, for colour-to-mono
};

// `r` has to be ordered, since a negative size would turn into a huge allocation. Reading is
// bounded by the canvas size, not by its clip. The copy lets source and destination overlap on the
// same surface.
Source CopySource(const Canvas& c, RECT r, uint32_t back) {
    Source s;
    s.Width = r.right - r.left;
    s.Height = r.bottom - r.top;
    s.Mono = c.Mono;
    s.MonoBack = back;
    s.Pixels.assign(static_cast<size_t>(s.Width) * static_cast<size_t>(s.Height), 0);
    s.Valid.assign(s.Pixels.size(), 0);
    for (int y = 0; y < s.Height; ++y) {
        const int sy = r.top + y;
        if (sy < 0 || sy >= c.Height) continue;
        for (int x = 0; x < s.Width; ++x) {
            const int sx = r.left + x;
            if (sx < 0 || sx >= c.Width) continue;
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(s.Width) + static_cast<size_t>(x);
            // Only the 24 colour bits are kept, so that Blit can compare the value with MonoBack
            // directly.
            s.Pixels[i] = c.Row(sy)[sx] & 0xFFFFFF;
            s.Valid[i] = 1;
        }
    }
    return s;
}

// Maps `dest` (surface box, width/height as given) onto the source picture, mirrored where asked.
void Blit(Target& t, RECT dest, bool mirrorX, bool mirrorY, const Source* src, DWORD rop) {
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // Expects an ordered box, with mirroring given by the flags alone. The test also keeps dw and
    // dh from being zero in the divisions below.
    if (dw <= 0 || dh <= 0) return;
    const BrushPaint pattern = BrushOf(t);
    const uint32_t fore = ToPixel(t.Dc->St.TextColour), back = ToPixel(t.Dc->St.BkColour);
    // Each clip rectangle is cut to the destination, which saves a clip test for each pixel. They
    // must not overlap, or operations that read the destination would be applied twice.
    for (const RECT& c : t.C.ClipRects) {
        const int l = std::max(c.left, dest.left), r = std::min(c.right, dest.right);
        const int tp = std::max(c.top, dest.top), b = std::min(c.bottom, dest.bottom);
        for (int y = tp; y < b; ++y) {
            uint32_t* row = t.C.Row(y);
            int sy = 0;
            if (src) {
                const int ty = mirrorY ? dh - 1 - (y - dest.top) : y - dest.top;
                // Samples at the centre of the destination row. Stretching 2 source rows to 4
                // gives 0, 0, 1, 1; shrinking 4 to 2 picks rows 1 and 3. The result stays below
                // the source height, and 64 bits keep the product from overflowing.
                sy = static_cast<int>((int64_t{2} * ty + 1) * src->Height / (int64_t{2} * dh));
            }
            for (int x = l; x < r; ++x) {
                uint32_t s = 0, p = 0;
                if (src) {
                    const int tx = mirrorX ? dw - 1 - (x - dest.left) : x - dest.left;
                    const int sx = static_cast<int>((int64_t{2} * tx + 1) * src->Width / (int64_t{2} * dw));
                    const size_t i =
                        static_cast<size_t>(sy) * static_cast<size_t>(src->Width) + static_cast<size_t>(sx);
                    if (!src->Valid[i]) continue;
                    s = src->Pixels[i];
                    // From monochrome to colour, set pixels take the destination's background
                    // colour and clear ones its text colour. In the other direction only pixels
                    // equal to the source's background become white.
                    if (src->Mono && !t.C.Mono)
                        s = s ? back : fore;
                    else if (!src->Mono && t.C.Mono)
                        s = s == src->MonoBack ? 0xFFFFFF : 0;
                }
                // The pattern is asked only when the operation needs it. When At returns false the
                // pixel stays as it was.
                if (UsesPattern(rop) && !pattern.At(x, y, p)) continue;
                row[x] = MonoOf(t.C, Rop3Mix(rop, p, s, row[x] & 0xFFFFFF));
            }
        }
    }
}

} // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
    Target t;
    if (!FindDC(dest)) return FALSE;
    const bool needSource = UsesSource(rop);
    // The source handle is looked up only when the operation reads it, which is how PatBlt can
    // pass a null one.
    DeviceContext* sdc = needSource ? FindDC(src) : nullptr;
    if (needSource && !sdc) return FALSE;
    if (width == 0 || height == 0 || (needSource && (srcWidth == 0 || srcHeight == 0))) return TRUE;
    if (!t.Open(dest)) return TRUE;
    Source source;
    if (needSource) {
        Canvas sc;
        if (!OpenCanvas(*sdc, sc, false)) return TRUE;
        const POINT a = ToDevice(*sdc, POINT{xSrc, ySrc}),
                    b = ToDevice(*sdc, POINT{xSrc + srcWidth, ySrc + srcHeight});
        // The source box is sorted here, which loses the direction, so mirroring is worked out
        // below from the signs of the sizes.
        const RECT sr = Ordered(a.x + sc.Origin.x, a.y + sc.Origin.y, b.x + sc.Origin.x, b.y + sc.Origin.y);
        // All source pixels are taken before the first write, so scrolling within one DC does not
        // read pixels already changed.
        source = CopySource(sc, sr, ToPixel(sdc->St.BkColour));
    }
    const POINT a = t.At(x, y), b = t.At(x + width, y + height);
    const RECT d = Ordered(a.x, a.y, b.x, b.y);
    // One negative width mirrors the picture; two cancel out. Without a source there is nothing to
    // mirror.
    const bool mirrorX = needSource && ((width < 0) != (srcWidth < 0));
    const bool mirrorY = needSource && ((height < 0) != (srcHeight < 0));
    Blit(t, d, mirrorX, mirrorY, needSource ? &source : nullptr, rop);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    // Negative sizes are refused here because StretchBlt would take them as a request to mirror.
    if (width < 0 || height < 0) return FALSE;
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    // An operation that reads a source can't be served, since none is passed on.
    if (UsesSource(rop)) return FALSE;
    return StretchBlt(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

// ---- DIBs ------------------------------------------------------------------------------------------------

namespace {

struct DibLayout {
    int Width = 0, Height = 0;
    bool BottomUp = true;
    int Bits = 0;
    size_t RowBytes = 0;
    std::vector<uint32_t> Table; // colour table as pixels
    // Red, green, blue, in that order. They are read for 16 and 32 bits per pixel only.
    DWORD Masks[3] = {0, 0, 0};
};

// Bounds both sides of a DIB, so row sizes and pixel counts can't overflow and unsigned sizes fit
// an int after the check.
constexpr int MaxDibSide = 32768;

// Checks a header the caller gives (it may come from a file or the clipboard) and reads its colour table.
bool Layout(const BITMAPINFO* info, UINT usage, DibLayout& out, const DeviceContext* dc) {
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // INT32_MIN is tested before std::abs because its negative doesn't fit in an int. A failed
    // check may leave `out` partly filled, so callers use it only on success.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biWidth > MaxDibSide || std::abs(h.biHeight) > MaxDibSide)
        return false;
    out.Width = h.biWidth;
    out.Height = std::abs(h.biHeight);
    out.BottomUp = h.biHeight > 0;
    out.Bits = h.biBitCount;
    if (out.Bits != 1 && out.Bits != 4 && out.Bits != 8 && out.Bits != 16 && out.Bits != 24 && out.Bits != 32)
        return false;
    if (h.biCompression == BI_BITFIELDS) {
        if (out.Bits != 16 && out.Bits != 32) return false;
        // With BI_BITFIELDS the three channel masks stand where the colour table would begin.
        std::memcpy(out.Masks, info->bmiColors, sizeof out.Masks);
    } else if (h.biCompression != BI_RGB) {
        return false;
    } else if (out.Bits == 16) {
        out.Masks[0] = 0x7C00, out.Masks[1] = 0x03E0, out.Masks[2] = 0x001F;
    } else if (out.Bits == 32) {
        out.Masks[0] = 0xFF0000, out.Masks[1] = 0xFF00, out.Masks[2] = 0xFF;
    }
    // DIB rows are padded to four bytes. Five pixels of 24 bits are 120 bits: (120 + 31) / 32 = 4
    // units, so 16 bytes.
    out.RowBytes = ((static_cast<size_t>(out.Width) * static_cast<size_t>(out.Bits) + 31) / 32) * 4;
    if (out.Bits <= 8) {
        // Zero means a full table, and a larger count than the depth can address is cut: a 4-bit
        // header that claims 1000 colours reads 16. A shorter table is kept as it is, and
        // ReadPixel handles indexes beyond it.
        const DWORD entries = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 1u << out.Bits) : (1u << out.Bits);
        const GdiObject* pal = dc && dc->St.Palette ? dc->St.Palette.get() : nullptr;
        for (DWORD i = 0; i < entries; ++i) {
            // The table then holds 16-bit palette indexes, two bytes apart, instead of RGBQUADs.
            // An index the palette lacks, or no palette at all, gives equal red, green and blue
            // made from the index.
            if (usage == DIB_PAL_COLORS) {
                WORD index = 0;
                std::memcpy(&index, reinterpret_cast<const BYTE*>(info->bmiColors) + i * 2, 2);
                out.Table.push_back(pal && index < pal->Palette.size() ? pal->Palette[index]
                                                                       : PixelRGB(index, index, index));
            } else {
                const RGBQUAD q = info->bmiColors[i];
                out.Table.push_back(PixelRGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            }
        }
    }
    return true;
}

// Moves the masked bits down and stretches them to 0 to 255. With mask 0x7C00 the shift is 10 and
// the maximum 31, so 0x4000 gives 16 * 255 / 31 = 131. The zero test is needed because the search
// for the lowest set bit would not end.
uint32_t Channel(uint32_t v, DWORD mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return ((v & mask) >> shift) * 255 / max;
}

uint32_t ReadPixel(const DibLayout& l, const uint8_t* row, int x) {
    switch (l.Bits) {
    case 1:
    case 4:
    case 8: {
        const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(l.Bits);
        const unsigned byte = row[bit / 8];
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; at 1 bit, x = 10 is in byte 1 and shifts by 5. Indexes past a short table give 0.
        const unsigned index = (byte >> (8 - l.Bits - bit % 8)) & ((1u << l.Bits) - 1);
        return index < l.Table.size() ? l.Table[index] : 0;
    }
    case 16: {
        const uint32_t v = row[x * 2] | (row[x * 2 + 1] << 8);
        return PixelRGB(static_cast<uint8_t>(Channel(v, l.Masks[0])),
                        static_cast<uint8_t>(Channel(v, l.Masks[1])),
                        static_cast<uint8_t>(Channel(v, l.Masks[2])));
    }
    case 24:
        return PixelRGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    default: {
        uint32_t v = 0;
        // Copied rather than read through a pointer, since the caller's buffer need not be aligned
        // for 32-bit access.
        std::memcpy(&v, row + x * 4, 4);
        return PixelRGB(static_cast<uint8_t>(Channel(v, l.Masks[0])),
                        static_cast<uint8_t>(Channel(v, l.Masks[1])),
                        static_cast<uint8_t>(Channel(v, l.Masks[2])));
    }
    }
}

// Scan line k of the DIB (0 = first in memory) as a row of the top-down picture.
int PictureRow(const DibLayout& l, int scan) {
    // In a bottom-up DIB of 3 rows, scan 0 is picture row 2 and scan 2 is row 0.
    return l.BottomUp ? l.Height - 1 - scan : scan;
}

// Decodes scans [first, first + count) into a top-down source of the whole image.
Source Decode(const DibLayout& l, const void* bits, int first, int count) {
    // Sized for the whole image even when only some scans are given. The others stay invalid, so a
    // caller drawing in bands paints only the rows it supplied.
    Source s;
    s.Width = l.Width;
    s.Height = l.Height;
    s.Pixels.assign(static_cast<size_t>(l.Width) * static_cast<size_t>(l.Height), 0);
    s.Valid.assign(s.Pixels.size(), 0);
    const auto* base = static_cast<const uint8_t*>(bits);
    for (int k = 0; k < count; ++k) {
        const int scan = first + k;
        if (scan < 0 || scan >= l.Height) continue;
        // `bits` begins at scan `first`, so the memory row is k while the picture row comes from
        // `scan`. Scans outside the image are passed over.
        const uint8_t* row = base + static_cast<size_t>(k) * l.RowBytes;
        const int y = PictureRow(l, scan);
        for (int x = 0; x < l.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(l.Width) + static_cast<size_t>(x);
            s.Pixels[i] = ReadPixel(l, row, x);
            s.Valid[i] = 1;
        }
    }
    return s;
}

// The 8-bit colour table GetDIBits writes: three bits of red, three of green, two of blue.
uint32_t Palette332(unsigned i) {
    return PixelRGB(static_cast<uint8_t>((i >> 5) * 255 / 7), static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                    static_cast<uint8_t>((i & 3) * 255 / 3));
}

} // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    DeviceContext* dc = FindDC(hdc);
    DibLayout l;
    if (!dc || !bits || !Layout(info, usage, l, dc)) return 0;
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
    Target t;
    // Nothing can be drawn, but the scans count as handled, so the result is the same as after a
    // drawn call.
    if (!t.Open(hdc)) return static_cast<int>(l.Height);
    const Source whole = Decode(l, bits, 0, l.Height);
    // Source rectangles of bottom-up DIBs count rows from the bottom.
    const RECT sr0 = Ordered(xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight);
    // Decode has already turned the picture top-down, so the rectangle is turned too. With a
    // height of 100, ySrc 0 and srcHeight 20 it covers rows 80 to 100.
    const RECT sr = l.BottomUp ? RECT{sr0.left, l.Height - sr0.bottom, sr0.right, l.Height - sr0.top} : sr0;
    // Keeps the default Mono and MonoBack, so on a monochrome target only pure white source pixels
    // come out white.
    Source part;
    part.Width = sr.right - sr.left;
    part.Height = sr.bottom - sr.top;
    part.Pixels.assign(static_cast<size_t>(part.Width) * static_cast<size_t>(part.Height), 0);
    part.Valid.assign(part.Pixels.size(), 0);
    for (int y = 0; y < part.Height; ++y)
        for (int x = 0; x < part.Width; ++x) {
            const int sx = sr.left + x, sy = sr.top + y;
            // Parts of the source rectangle outside the image stay invalid, and Blit leaves their
            // destination pixels alone.
            if (sx < 0 || sy < 0 || sx >= whole.Width || sy >= whole.Height) continue;
            const size_t from =
                static_cast<size_t>(sy) * static_cast<size_t>(whole.Width) + static_cast<size_t>(sx);
            const size_t to =
                static_cast<size_t>(y) * static_cast<size_t>(part.Width) + static_cast<size_t>(x);
            part.Pixels[to] = whole.Pixels[from];
            part.Valid[to] = whole.Valid[from];
        }
    const POINT a = t.At(xDest, yDest), b = t.At(xDest + destWidth, yDest + destHeight);
    Blit(t, Ordered(a.x, a.y, b.x, b.y), (destWidth < 0) != (srcWidth < 0),
         (destHeight < 0) != (srcHeight < 0), UsesSource(rop) ? &part : nullptr, rop);
    return static_cast<int>(l.Height);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    DeviceContext* dc = FindDC(hdc);
    DibLayout l;
    // Width and height are unsigned, so this limit has to come before their casts to int below.
    if (!dc || !bits || !Layout(info, usage, l, dc) || width > MaxDibSide || height > MaxDibSide) return 0;
    Target t;
    if (!t.Open(hdc)) return static_cast<int>(lines);
    const Source whole =
        Decode(l, bits, static_cast<int>(startScan), static_cast<int>(std::min<UINT>(lines, MaxDibSide)));
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // For bottom-up DIBs ySrc counts from the bottom. With a height of 100, ySrc 10 and h 20, the
    // top row is 70.
    const int top = l.BottomUp ? l.Height - ySrc - h : ySrc;
    // Only the corner goes through the mapping. The size is used directly in surface pixels, so
    // the image is never scaled here.
    const POINT at = t.At(xDest, yDest);
    for (const RECT& c : t.C.ClipRects)
        for (int y = std::max(c.top, at.y); y < std::min(c.bottom, at.y + h); ++y)
            for (int x = std::max(c.left, at.x); x < std::min(c.right, at.x + w); ++x) {
                const int sx = xSrc + x - at.x, sy = top + y - at.y;
                if (sx < 0 || sy < 0 || sx >= whole.Width || sy >= whole.Height) continue;
                const size_t i =
                    static_cast<size_t>(sy) * static_cast<size_t>(whole.Width) + static_cast<size_t>(sx);
                if (whole.Valid[i]) t.C.Row(y)[x] = MonoOf(t.C, whole.Pixels[i]);
            }
    return static_cast<int>(lines);
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT) {
    ObjectPtr o = FindObject(bitmap, OBJ_BITMAP);
    if (!FindDC(hdc) || !o || !info) return 0;
    const BitmapData& b = *o->Bitmap;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    // Fills in the header and returns before any colour table or pixels are written, so a caller
    // can learn the size before it allocates.
    if (h.biBitCount == 0) {
        // Only the header is asked for.
        h.biWidth = b.Width;
        h.biHeight = b.Height;
        h.biPlanes = 1;
        h.biBitCount = b.BitsPixel == 1 ? 1 : 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(((b.Width * h.biBitCount + 31) / 32) * 4 * b.Height);
        h.biClrUsed = 0;
        return b.Height;
    }
    const int bpp = h.biBitCount;
    if ((bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) ||
        (h.biCompression != BI_RGB && !(bpp == 32 && h.biCompression == BI_BITFIELDS)))
        return 0;
    // The caller must ask for the bitmap's own size; a negative height asks for top-down rows.
    if (h.biWidth != b.Width || (h.biHeight != b.Height && h.biHeight != -b.Height)) return 0;
    const bool bottomUp = h.biHeight > 0;
    const size_t rowBytes = ((static_cast<size_t>(b.Width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(b.Height));
    h.biPlanes = 1;
    // The table or masks are written even when `bits` is null. bmiColors is declared with one
    // entry, so the caller must provide room behind the header: 2 entries for 1 bit, 256 for 8
    // bits, or three masks.
    if (bpp == 1) {
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        (&info->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bpp == 8) {
        for (unsigned i = 0; i < 256; ++i) {
            const uint32_t p = Palette332(i);
            (&info->bmiColors[0])[i] = RGBQUAD{PixelBlue(p), PixelGreen(p), PixelRed(p), 0};
        }
        h.biClrUsed = 256;
    } else if (h.biCompression == BI_BITFIELDS) {
        const DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
        std::memcpy(info->bmiColors, masks, sizeof masks);
    }
    if (!bits) return b.Height;
    if (start >= static_cast<UINT>(b.Height)) return 0;
    // Cut to what remains: start 90 with 50 lines on a bitmap of height 100 gives 10. The test
    // above keeps the subtraction from wrapping.
    const UINT count = std::min<UINT>(lines, static_cast<UINT>(b.Height) - start);
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT k = 0; k < count; ++k) {
        const int scan = static_cast<int>(start + k);
        const int y = bottomUp ? b.Height - 1 - scan : scan;
        uint8_t* row = out + static_cast<size_t>(k) * rowBytes;
        // The 1-bit case only sets bits, so the row has to start at zero. This also gives the
        // padding bytes a fixed value.
        std::memset(row, 0, rowBytes);
        const uint32_t* src = b.Row(y);
        for (int x = 0; x < b.Width; ++x) {
            const uint32_t p = src[x] & 0xFFFFFF;
            switch (bpp) {
            case 1:
                // White from half of the largest sum, 765, upwards: grey 128 adds up to 384 and is
                // white, while grey 127 adds up to 381 and stays black. SetDIBits uses the same
                // limit.
                if (PixelRed(p) + PixelGreen(p) + PixelBlue(p) >= 384)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                break;
            case 8:
                // Packs the index that Palette332 unpacks: red in bits 5 to 7, green in 2 to 4,
                // blue in 0 and 1. White gives 0xE0 | 0x1C | 0x03 = 0xFF.
                row[x] = static_cast<uint8_t>((PixelRed(p) & 0xE0) | ((PixelGreen(p) >> 3) & 0x1C) |
                                              (PixelBlue(p) >> 6));
                break;
            case 24:
                row[x * 3] = PixelBlue(p), row[x * 3 + 1] = PixelGreen(p), row[x * 3 + 2] = PixelRed(p);
                break;
            default:
                std::memcpy(row + x * 4, &p, 4);
                break;
            }
        }
    }
    return static_cast<int>(count);
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    ObjectPtr o = FindObject(bitmap, OBJ_BITMAP);
    DibLayout l;
    // The DC serves only to look up a palette, so an unknown one does not fail the call.
    if (!o || !bits || !Layout(info, usage, l, FindDC(hdc))) return 0;
    BitmapData& b = *o->Bitmap;
    if (start >= static_cast<UINT>(l.Height)) return 0;
    const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(l.Height) - start));
    const auto* base = static_cast<const uint8_t*>(bits);
    for (int k = 0; k < count; ++k) {
        const int scan = static_cast<int>(start) + k;
        // The DIB's rows map onto the bitmap's from the same edge: the bottom for bottom-up DIBs.
        const int y = l.BottomUp ? b.Height - 1 - scan : scan;
        // A DIB taller than the bitmap has rows with no place in it. They are passed over but
        // still included in the returned count.
        if (y < 0 || y >= b.Height) continue;
        const uint8_t* row = base + static_cast<size_t>(k) * l.RowBytes;
        // The narrower of the two widths limits the copy; pixels of a wider bitmap keep their old
        // value.
        for (int x = 0; x < std::min(l.Width, b.Width); ++x) {
            const uint32_t p = ReadPixel(l, row, x);
            b.Row(y)[x] =
                b.BitsPixel == 1 ? (PixelRed(p) + PixelGreen(p) + PixelBlue(p) >= 384 ? 0xFFFFFF : 0) : p;
        }
    }
    return count;
}

// ---- Regions on a DC -------------------------------------------------------------------------------------

namespace {

BOOL PaintRegion(HDC hdc, HRGN region, const GdiObject* brush, int rop2, bool invert) {
    ObjectPtr r = FindObject(region, OBJ_REGION);
    // A null brush is allowed only when inverting, where the brush is not read.
    if (!FindDC(hdc) || !r || (!brush && !invert)) return FALSE;
    Target t;
    if (!t.Open(hdc)) return TRUE;
    // Resolved once for all rectangles. Each of them is mapped from logical to surface coordinates
    // on its own.
    const BrushPaint p = invert ? SolidPaint(0) : PaintOfBrush(*t.Dc, t.C, brush);
    for (const RECT& rc : r->Rgn.Rects())
        FillBox(t.C, t.Box(rc), p, invert ? R2_NOT : rop2);
    return TRUE;
}

} // namespace

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    ObjectPtr b = BrushFromHandle(brush);
    return b ? PaintRegion(hdc, region, b.get(), R2_COPYPEN, false) : FALSE;
}

// Uses the DC's own brush and Rop2, whereas FillRgn takes the given brush and plainly copies it.
BOOL PaintRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = FindDC(hdc);
    return dc ? PaintRegion(hdc, region, dc->St.Brush.get(), dc->St.Rop2, false) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
    return PaintRegion(hdc, region, nullptr, R2_NOT, true);
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    ObjectPtr r = FindObject(region, OBJ_REGION);
    if (!r || width < 0 || height < 0) return FALSE;
    Region inner = r->Rgn;
    // A point stays in `inner` only if the points `width` to its left and right and `height` above
    // and below it are in the region too. For {0, 0, 10, 10} with width 2 and height 1 that leaves
    // {2, 1, 8, 9}, and the frame is the rest.
    for (const POINT d : {POINT{width, 0}, POINT{-width, 0}, POINT{0, height}, POINT{0, -height}}) {
        Region moved = r->Rgn;
        moved.Offset(d.x, d.y);
        inner.Intersect(moved);
    }
    Region frame = r->Rgn;
    frame.Subtract(inner);
    // FillRgn takes a handle, so the frame is put into a temporary region object, which must be
    // deleted again after the fill.
    HRGN tmp = CreateRectRgn(0, 0, 0, 0);
    FindObject(tmp, OBJ_REGION)->Rgn = frame;
    const BOOL ok = FillRgn(hdc, tmp, brush);
    DeleteObject(tmp);
    return ok;
}

// ---- Scrolling -------------------------------------------------------------------------------------------

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    Target t;
    RECT area{};
    if (scroll)
        area = *scroll;
    else
        GetClipBox(hdc, &area);
    // The area that may change: the scroll rectangle cut to the clip rectangle.
    Region all(Ordered(area.left, area.top, area.right, area.bottom));
    if (clip) all.Intersect(Ordered(clip->left, clip->top, clip->right, clip->bottom));
    Region moved = Region(Ordered(area.left, area.top, area.right, area.bottom));
    moved.Offset(dx, dy);
    // The places that receive scrolled pixels. For an area 100 high and dy = -10 this is rows 0 to
    // 90, and rows 90 to 100 are uncovered.
    moved.Intersect(all);
    if (t.Open(hdc)) {
        // Pixels land only inside the clip rectangle; they come from the scroll rectangle.
        const RECT src = t.Box(Ordered(area.left, area.top, area.right, area.bottom));
        // Copied before the loop writes, because source and destination overlap whenever the shift
        // is smaller than the area.
        const Source s = CopySource(t.C, src, 0);
        for (const RECT& m : moved.Rects()) {
            const RECT dev = t.Box(m);
            for (int y = dev.top; y < dev.bottom; ++y)
                for (int x = dev.left; x < dev.right; ++x) {
                    // Goes back from a target pixel to where it came from, then makes it relative
                    // to the copied box.
                    const int sx = x - dx - src.left, sy = y - dy - src.top;
                    if (sx < 0 || sy < 0 || sx >= s.Width || sy >= s.Height || !t.C.InClip(x, y)) continue;
                    const size_t i =
                        static_cast<size_t>(sy) * static_cast<size_t>(s.Width) + static_cast<size_t>(sx);
                    if (s.Valid[i]) t.C.Row(y)[x] = s.Pixels[i];
                }
        }
    }
    // Worked out from the regions alone, so the update region and rectangle are reported even when
    // the canvas could not be opened.
    Region uncovered = all;
    uncovered.Subtract(moved);
    if (update)
        if (ObjectPtr u = FindObject(update, OBJ_REGION)) u->Rgn = uncovered;
    if (updateRect) *updateRect = uncovered.Bounds();
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT area = scroll ? *scroll : client;
    HDC dc = GetDC(hwnd);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT clipped = clip ? *clip : client;
    ScrollDC(dc, dx, dy, &area, &clipped, update, nullptr);
    ReleaseDC(hwnd, dc);
    // Looked up again by handle rather than trusting the pointer from before the calls above. This
    // shift has to come before InvalidateRgn, or the newly uncovered strip would be moved along
    // with the older update area.
    if (Window* again = Find(hwnd)) {
        // What was waiting to be painted moves with the pixels.
        if (!again->Update.IsEmpty()) {
            Region moved = again->Update;
            moved.Offset(dx, dy);
            moved.Intersect(client);
            again->Update = moved;
        }
    }
    InvalidateRgn(hwnd, update, TRUE);
    DeleteObject(update);
    // Children move only when the whole client area scrolls; with a scroll rectangle they stay
    // where they are.
    if (!scroll)
        if (Window* again = Find(hwnd)) {
            // A copy of the list, with each child looked up again, so the loop holds even if
            // SetWindowPos changes the children or a window goes away.
            const std::vector<HWND> children = again->Children;
            for (HWND c : children)
                if (Window* cw = Find(c))
                    SetWindowPos(c, nullptr, cw->Rect.left + dx, cw->Rect.top + dy, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    // No region means the whole window. An existing but empty region is different: it has no
    // rectangles, so nothing is invalidated, which ScrollWindow relies on when nothing was
    // uncovered.
    if (!region) return InvalidateRect(hwnd, nullptr, erase);
    ObjectPtr r = FindObject(region, OBJ_REGION);
    if (!r) return FALSE;
    if (!Find(hwnd)) return FALSE;
    for (const RECT& rc : r->Rgn.Rects())
        InvalidateRect(hwnd, &rc, erase);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
    // Follows the same rule as InvalidateRgn: null validates everything, an empty region nothing.
    if (!region) return ValidateRect(hwnd, nullptr);
    ObjectPtr r = FindObject(region, OBJ_REGION);
    if (!r || !Find(hwnd)) return FALSE;
    for (const RECT& rc : r->Rgn.Rects())
        ValidateRect(hwnd, &rc);
    return TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
    ObjectPtr r = FindObject(region, OBJ_REGION);
    if (!r || !Find(hwnd)) return ERROR;
    // Erasing is left to GetUpdateRect, which is called for that effect alone, before the region
    // is read.
    if (erase) GetUpdateRect(hwnd, nullptr, TRUE);
    // Replaces the contents of the caller's region object, so the handle stays the same. The
    // return value then tells whether it is empty, one rectangle or more.
    r->Rgn = win32::GetUpdateRegion(hwnd);
    if (r->Rgn.IsEmpty()) return NULLREGION;
    return r->Rgn.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
