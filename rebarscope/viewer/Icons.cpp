// The icon form and the pictures of its lists, drawn here pixel by pixel: no image file is read.
#include "rebarscope/viewer/Icons.h"

#include <algorithm>
#include <cstdlib>

#include "rebarscope/model/PropCodes.h"
#include "rebarscope/viewer/PixelPicture.h"

namespace rebarscope {

// Draws small pictures from boxes, lines and fills and loads them into three image lists owned by
// a form. A picture's index is its place in the order of the AddPixels calls, so the loops in the
// constructor and the cases of the picture functions must stay in step. The global pointer is set
// by the first form built and cleared only when that same form is destroyed.
TIconsForm* IconsForm = nullptr;

namespace {

constexpr int32_t Size = 16;

// Opaque colours, 0xAARRGGBB.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    // Each channel must lie in 0 to 255, as a larger value would spill into its neighbour. Rgb(40,
    // 40, 40) gives 0xFF282828.
    return 0xFF000000u | r << 16 | g << 8 | b;
}
constexpr uint32_t Ink = Rgb(40, 40, 40);
constexpr uint32_t Concrete = Rgb(170, 170, 170);
constexpr uint32_t Earth = Rgb(150, 110, 60);
constexpr uint32_t Brick = Rgb(190, 80, 50);
constexpr uint32_t Timber = Rgb(160, 100, 40);
constexpr uint32_t Glass = Rgb(110, 180, 230);
constexpr uint32_t Red = Rgb(210, 40, 40);
constexpr uint32_t Blue = Rgb(40, 90, 200);
constexpr uint32_t Green = Rgb(40, 150, 60);
constexpr uint32_t Yellow = Rgb(230, 190, 40);
constexpr uint32_t White = Rgb(255, 255, 255);

using TPicture = TPixelPicture;

// The face of a slab seen from above and in front: a parallelogram.
void Plate(TPicture& P, int32_t Top, int32_t Bottom, uint32_t C) {
    for (int32_t y = Top; y <= Bottom; ++y) {
        // Each row moves right by half its distance from the bottom. With Top 5 and Bottom 11 the
        // bottom row starts at x 1 and the top row at 1 + 6 / 2 = 4. The outline below uses the
        // same halving, so its corners meet the face.
        const int32_t shift = (Bottom - y) / 2;
        P.Line(1 + shift, y, 10 + shift, y, C);
    }
    P.Line(1 + (Bottom - Top) / 2, Top, 10 + (Bottom - Top) / 2, Top, Ink);
    P.Line(1, Bottom, 10, Bottom, Ink);
    P.Line(1, Bottom, 1 + (Bottom - Top) / 2, Top, Ink);
    P.Line(10, Bottom, 10 + (Bottom - Top) / 2, Top, Ink);
}

void Bricks(TPicture& P, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    P.Fill(x0, y0, x1, y1, Brick);
    // Mortar lines every three rows, none on the bottom edge: from 2 to 14 they lie at 5, 8 and
    // 11.
    for (int32_t y = y0 + 3; y < y1; y += 3)
        P.Line(x0, y, x1, y, White);
    // Upright joints are staggered by row. With x0 = 1 and x1 = 14, even rows have them at 5, 9
    // and 13, odd rows at 3, 7 and 11. The min stops a last, shorter row from drawing below y1.
    for (int32_t y = y0, row = 0; y < y1; y += 3, ++row)
        for (int32_t x = x0 + (row % 2 ? 2 : 4); x < x1; x += 4)
            P.Line(x, y, x, std::min(y + 2, y1), White);
    // The frame comes last because the mortar lines run right to the edges and would cut through
    // it.
    P.Frame(x0, y0, x1, y1, Ink);
}

std::vector<uint32_t> Picture(uint8_t T) {
    TPicture p;
    switch (T) {
    case EntType::Door:
        p.Box(4, 1, 11, 15, Timber);
        p.Fill(9, 8, 9, 9, Yellow);
        break;
    case EntType::Window:
        p.Box(2, 2, 13, 13, Glass);
        p.Line(7, 2, 7, 13, Ink);
        p.Line(2, 7, 13, 7, Ink);
        break;
    case EntType::WallHole:
        Bricks(p, 1, 2, 14, 14);
        p.Box(5, 5, 10, 10, Ink);
        break;
    // Both link beam types share one picture, so the two cannot be told apart by icon.
    case EntType::LinkBeamAlt:
    case EntType::LinkBeam:
        p.Box(0, 2, 3, 14, Concrete);
        p.Box(12, 2, 15, 14, Concrete);
        p.Box(3, 4, 12, 7, Blue);
        break;
    case EntType::Column:
        p.Box(5, 1, 10, 14, Red);
        p.Line(4, 15, 11, 15, Ink);
        break;
    case EntType::Beam:
        p.Box(1, 5, 14, 9, Blue);
        p.Box(1, 10, 3, 14, Concrete);
        p.Box(12, 10, 14, 14, Concrete);
        break;
    case EntType::Slab:
        Plate(p, 5, 11, Concrete);
        break;
    case EntType::SlabHole:
        Plate(p, 5, 11, Concrete);
        p.Fill(6, 7, 8, 9, Ink);
        break;
    case EntType::StripFooting:
        p.Box(5, 3, 10, 9, Concrete);
        p.Box(1, 10, 14, 14, Earth);
        break;
    case EntType::IsolatedFooting:
        p.Box(6, 2, 9, 8, Red);
        p.Box(4, 8, 11, 11, Earth);
        p.Box(2, 11, 13, 14, Earth);
        break;
    case EntType::Raft:
        p.Box(0, 8, 15, 14, Earth);
        p.Line(0, 11, 15, 11, Ink);
        break;
    case EntType::Pile:
        p.Box(6, 1, 9, 11, Concrete);
        p.Line(6, 12, 7, 15, Ink);
        p.Line(9, 12, 8, 15, Ink);
        break;
    case EntType::PileCap:
        p.Box(1, 2, 14, 8, Earth);
        p.Box(3, 9, 5, 15, Concrete);
        p.Box(10, 9, 12, 15, Concrete);
        break;
    case EntType::Axis:
        p.Circle(7, 4, 4, Green);
        p.Fill(7, 3, 7, 5, Green);
        for (int32_t y = 9; y < Size; y += 3)
            p.Line(7, y, 7, y + 1, Green);
        break;
    case EntType::Sump:
        p.Box(0, 4, 15, 14, Earth);
        p.Fill(4, 4, 11, 10, Rgb(60, 120, 200));
        p.Frame(4, 3, 11, 10, Ink);
        break;
    case EntType::Wall:
        Bricks(p, 1, 2, 14, 14);
        break;
    // The wall is drawn first and the blue band laid over its upper rows; in the other order the
    // bricks would cover the band.
    case EntType::EmbeddedBeam:
        Bricks(p, 1, 2, 14, 14);
        p.Fill(2, 3, 13, 5, Blue);
        break;
    case EntType::RingBeam:
        p.Frame(1, 3, 14, 12, Blue);
        p.Frame(2, 4, 13, 11, Blue);
        p.Frame(0, 2, 15, 13, Ink);
        break;
    // T % 8 * 12 gives greys from 120 to 204: type 1 gets 132 and type 200 gets 120. Types eight
    // apart look the same.
    default:
        // A type the viewer does not build: a plain block, shaded by the type so neighbours differ.
        p.Box(3, 3, 12, 12, Rgb(120 + T % 8 * 12, 120 + T % 8 * 12, 120 + T % 8 * 12));
        break;
    }
    return p.Pixels;
}

void Folder(TPicture& P, bool Open) {
    P.Box(1, 3, 6, 5, Yellow);
    if (Open) {
        P.Box(1, 5, 13, 13, Yellow);
        // The front flap leans right as it rises: row 13 runs from 3 to 13 and row 8 from 5 to 15.
        // The - 1 keeps the upper rows inside the 16 columns.
        for (int32_t y = 8; y <= 13; ++y)
            P.Line(3 + (13 - y) / 2, y, 14 + (13 - y) / 2 - 1, y, Rgb(250, 220, 110));
    } else {
        P.Box(1, 5, 14, 13, Yellow);
    }
}

std::vector<uint32_t> StandardPicture(int32_t Index) {
    TPicture p;
    switch (Index) {
    case 0:
        Folder(p, false);
        break;
    case 1:
        Folder(p, true);
        break;
    case 2: // a storey: a slab on two columns
        p.Box(1, 3, 14, 5, Concrete);
        p.Box(2, 6, 4, 14, Red);
        p.Box(11, 6, 13, 14, Red);
        break;
    default: // a sub-floor: a smaller storey indented
        p.Box(5, 6, 14, 8, Concrete);
        p.Box(6, 9, 7, 14, Red);
        p.Box(12, 9, 13, 14, Red);
        p.Line(1, 1, 1, 7, Ink);
        p.Line(1, 7, 4, 7, Ink);
        break;
    }
    return p.Pixels;
}

std::vector<uint32_t> MainPicture(int32_t Index) {
    TPicture p;
    switch (Index) {
    case 0: // the building
        p.Box(2, 4, 13, 15, Concrete);
        // Nine panes, starting at y 6, 9 and 12 and at x 4, 7 and 10.
        for (int32_t y = 6; y < 14; y += 3)
            for (int32_t x = 4; x < 12; x += 3)
                p.Fill(x, y, x + 1, y + 1, Glass);
        p.Line(1, 4, 7, 0, Ink);
        p.Line(14, 4, 8, 0, Ink);
        break;
    case 1: // a camera
        p.Box(1, 5, 11, 13, Rgb(80, 80, 80));
        p.Circle(6, 9, 3, White);
        p.Line(12, 7, 15, 5, Ink);
        p.Line(12, 11, 15, 13, Ink);
        p.Line(15, 5, 15, 13, Ink);
        break;
    case 2: // a light
        p.Circle(7, 6, 5, Ink);
        p.Fill(5, 4, 9, 8, Yellow);
        p.Box(5, 11, 9, 14, Concrete);
        break;
    default: // the floors
        for (int32_t y = 2; y < 15; y += 4)
            p.Box(1, y, 14, y + 2, Concrete);
        break;
    }
    return p.Pixels;
}

// The list belongs to Owner, which frees it, so callers keep a plain pointer and must not delete
// it.
vcl::TImageList* MakeList(vcl::TComponent* Owner) {
    auto* list = new vcl::TImageList(Owner);
    list->SetSize(Size, Size);
    return list;
}

} // namespace

// Draws the picture afresh instead of reading the list, so it works with no icon form alive.
std::vector<uint32_t> EntTypePicture(uint8_t EntType) {
    return Picture(EntType);
}

TIconsForm::TIconsForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetCaption("Icons");
    ilStandard = MakeList(this);
    for (int32_t i = 0; i < 4; ++i)
        ilStandard->AddPixels(StandardPicture(i));
    ilEntType = MakeList(this);
    // The counter is wider than a byte on purpose: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (int32_t t = 0; t < 256; ++t)
        ilEntType->AddPixels(Picture(static_cast<uint8_t>(t)));
    ilMain = MakeList(this);
    for (int32_t i = 0; i < 4; ++i)
        ilMain->AddPixels(MainPicture(i));
    // A second form leaves the pointer on the first one, and the test in the destructor keeps that
    // second form from clearing it.
    if (!IconsForm) IconsForm = this;
}

TIconsForm::~TIconsForm() {
    if (IconsForm == this) IconsForm = nullptr;
}

} // namespace rebarscope
