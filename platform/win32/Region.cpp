// Regions over pixman's 32-bit regions. Rectangles with right <= left or bottom <= top are empty and add
// nothing, as in the window system's rectangle rules.
#include "platform/win32/Region.h"

#include <pixman.h>

namespace win32 {

namespace {

// Keeps a set of pixels as one heap-allocated pixman region per object, and turns RECT values into
// pixman's boxes and sizes. Each constructor ends with an initialised region of its own, which the
// other methods change in place and the destructor releases. The rectangle overloads test for
// emptiness first, because pixman takes a width and height as unsigned numbers and a negative one
// would turn into a huge size.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

Region::Region() : FRegion(new pixman_region32_t) {
    pixman_region32_init(FRegion);
}

// Starts empty and adds the rectangle, so an empty rectangle gives an empty region.
Region::Region(const RECT& r) : Region() {
    Unite(r);
}

// pixman's copy needs an initialised destination, hence the delegation to the default constructor.
Region::Region(const Region& other) : Region() {
    pixman_region32_copy(FRegion, other.FRegion);
}

// Moving copies the contents and leaves the source its own region, so a moved-from object can
// still be used and destroyed.
Region::Region(Region&& other) noexcept : Region() {
    pixman_region32_copy(FRegion, other.FRegion);
}

Region& Region::operator=(const Region& other) {
    if (this != &other) pixman_region32_copy(FRegion, other.FRegion);
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    if (this != &other) pixman_region32_copy(FRegion, other.FRegion);
    return *this;
}

Region::~Region() {
    // Frees the rectangle storage held by the region; the structure itself was allocated
    // separately and is deleted next.
    pixman_region32_fini(FRegion);
    delete FRegion;
}

bool Region::IsEmpty() const {
    return !pixman_region32_not_empty(FRegion);
}

RECT Region::Bounds() const {
    if (IsEmpty()) return {};
    const pixman_box32_t* b = pixman_region32_extents(FRegion);
    return {b->x1, b->y1, b->x2, b->y2};
}

std::vector<RECT> Region::Rects() const {
    int n = 0;
    // The boxes belong to the region and the next change may invalidate them, so they are copied
    // out.
    const pixman_box32_t* boxes = pixman_region32_rectangles(FRegion, &n);
    std::vector<RECT> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

bool Region::Contains(const POINT& p) const {
    return pixman_region32_contains_point(FRegion, p.x, p.y, nullptr) != 0;
}

bool Region::Intersects(const RECT& r) const {
    if (Empty(r)) return false;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    // A partial overlap counts as well as full containment; only a rectangle wholly outside
    // answers false.
    return pixman_region32_contains_rectangle(FRegion, &box) != PIXMAN_REGION_OUT;
}

void Region::Clear() {
    pixman_region32_clear(FRegion);
}

void Region::Unite(const RECT& r) {
    if (Empty(r)) return;
    pixman_region32_union_rect(FRegion, FRegion, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                               static_cast<unsigned>(r.bottom - r.top));
}

void Region::Unite(const Region& other) {
    pixman_region32_union(FRegion, FRegion, other.FRegion);
}

void Region::Intersect(const RECT& r) {
    // Nothing is common with an empty rectangle, so the region becomes empty, whereas Unite leaves
    // it as it was.
    if (Empty(r)) {
        Clear();
        return;
    }
    pixman_region32_intersect_rect(FRegion, FRegion, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                                   static_cast<unsigned>(r.bottom - r.top));
}

void Region::Intersect(const Region& other) {
    pixman_region32_intersect(FRegion, FRegion, other.FRegion);
}

void Region::Subtract(const RECT& r) {
    // An empty rectangle becomes an empty region here, and subtracting that removes nothing.
    Subtract(Region(r));
}

void Region::Subtract(const Region& other) {
    pixman_region32_subtract(FRegion, FRegion, other.FRegion);
}

void Region::Offset(int dx, int dy) {
    pixman_region32_translate(FRegion, dx, dy);
}

bool Region::operator==(const Region& other) const {
    return pixman_region32_equal(FRegion, other.FRegion) != 0;
}

} // namespace win32
