// A set of pixels made of rectangles (backed by pixman regions): the update region of a window, and the clip
// regions of the drawing half.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/WinTypes.h"

struct pixman_region32;

namespace win32 {

class Region {
public:
    Region();
    explicit Region(const RECT& r);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    bool IsEmpty() const;
    // Smallest rectangle holding the region; all zero when empty.
    RECT Bounds() const;
    std::vector<RECT> Rects() const;
    bool Contains(const POINT& p) const;
    bool Intersects(const RECT& r) const;

    void Clear();
    void Unite(const RECT& r);
    void Unite(const Region& other);
    void Intersect(const RECT& r);
    void Intersect(const Region& other);
    void Subtract(const RECT& r);
    void Subtract(const Region& other);
    void Offset(int dx, int dy);

    bool operator==(const Region& other) const;

    pixman_region32* Native() { return FRegion; }
    const pixman_region32* Native() const { return FRegion; }

private:
    pixman_region32* FRegion;
};

} // namespace win32
