// The viewer window's button pictures.
#include "rebarscope/viewer/ToolbarPictures.h"

#include "rebarscope/viewer/PixelPicture.h"

namespace rebarscope {

namespace {

constexpr int32_t N = ToolbarPictureSize;
constexpr uint32_t Ink = PictureInk;
constexpr uint32_t Grey = PictureRgb(170, 170, 170);
constexpr uint32_t Blue = PictureRgb(40, 90, 200);
constexpr uint32_t Sky = PictureRgb(140, 190, 240);
constexpr uint32_t Red = PictureRgb(210, 40, 40);
constexpr uint32_t Green = PictureRgb(40, 150, 60);
constexpr uint32_t Yellow = PictureRgb(240, 200, 40);
constexpr uint32_t White = PictureRgb(255, 255, 255);
constexpr uint32_t Glass = PictureRgb(200, 230, 250);

// The building's plan, and the eye's arrow pointing at it from (Fx, Fy) towards (Tx, Ty).
void View(TPixelPicture& P, int32_t Fx, int32_t Fy, int32_t Tx, int32_t Ty) {
    P.Box(6, 6, 13, 13, Grey);
    P.Line(Fx, Fy, Tx, Ty, Blue);
    P.Disc(Fx, Fy, 2, Blue);
}

// A magnifier with its lens at (7, 7).
void Lens(TPixelPicture& P) {
    P.Disc(7, 7, 5, Glass);
    P.Circle(7, 7, 6, Ink);
    for (int32_t k = 0; k < 3; ++k)
        P.Line(11 + k, 12, 17 + k, 18, Ink);
}

// An arrow head at (X, Y) pointing along (Dx, Dy), one of the eight directions.
void Head(TPixelPicture& P, int32_t X, int32_t Y, int32_t Dx, int32_t Dy, uint32_t C) {
    for (int32_t k = 1; k <= 3; ++k) {
        P.Line(X - Dx * k - Dy * k, Y - Dy * k + Dx * k, X, Y, C);
        P.Line(X - Dx * k + Dy * k, Y - Dy * k - Dx * k, X, Y, C);
    }
}

// A slab seen from above and in front.
void Slab(TPixelPicture& P, int32_t Top, uint32_t C) {
    for (int32_t y = Top; y <= Top + 3; ++y)
        P.Line(3 + (Top + 3 - y), y, 14 + (Top + 3 - y), y, C);
    P.Line(6, Top, 17, Top, Ink);
    P.Line(3, Top + 3, 14, Top + 3, Ink);
    P.Line(3, Top + 3, 6, Top, Ink);
    P.Line(14, Top + 3, 17, Top, Ink);
}

} // namespace

std::vector<uint32_t> ToolbarPicture(int32_t Index) {
    TPixelPicture p(N);
    switch (Index) {
    case 0: // top: the eye above the plan's middle
        p.Box(4, 4, 15, 15, Grey);
        p.Disc(9, 9, 2, Blue);
        break;
    case 1: // bottom: the plan seen through, from below
        p.Frame(4, 4, 15, 15, Ink);
        p.Line(4, 4, 15, 15, Blue);
        p.Line(15, 4, 4, 15, Blue);
        break;
    case 2:
        View(p, 1, 9, 5, 9);
        break;
    case 3:
        View(p, 18, 9, 14, 9);
        break;
    case 4:
        View(p, 9, 18, 9, 14);
        break;
    case 5:
        View(p, 9, 1, 9, 5);
        break;
    case 6:
        View(p, 2, 17, 5, 14);
        break;
    case 7:
        View(p, 17, 17, 14, 14);
        break;
    case 8:
        View(p, 17, 2, 14, 5);
        break;
    case 9:
        View(p, 2, 2, 5, 5);
        break;
    case 15: // select: the pointer
        for (int32_t y = 2; y <= 14; ++y)
            p.Line(4, y, 4 + (y - 2) * 2 / 3, y, White);
        p.Line(4, 2, 4, 14, Ink);
        p.Line(4, 2, 12, 10, Ink);
        p.Line(4, 14, 12, 10, Ink);
        p.Line(8, 12, 11, 18, Ink);
        break;
    case 16: // a step in: plus
        Lens(p);
        p.Line(4, 7, 10, 7, Ink);
        p.Line(7, 4, 7, 10, Ink);
        break;
    case 17: // free zoom: up and down
        Lens(p);
        Head(p, 7, 3, 0, -1, Red);
        Head(p, 7, 11, 0, 1, Red);
        break;
    case 18: // a step out: minus
        Lens(p);
        p.Line(4, 7, 10, 7, Ink);
        break;
    case 19: // pan: four ways
        p.Line(2, 10, 17, 10, Ink);
        p.Line(10, 2, 10, 17, Ink);
        Head(p, 2, 10, -1, 0, Ink);
        Head(p, 17, 10, 1, 0, Ink);
        Head(p, 10, 2, 0, -1, Ink);
        Head(p, 10, 17, 0, 1, Ink);
        break;
    case 20: // zoom all: the whole frame
        Lens(p);
        p.Frame(4, 4, 10, 10, Blue);
        break;
    case 21: // zoom window: a band
        for (int32_t x = 1; x <= 17; x += 2) {
            p.Dot(x, 1, Ink);
            p.Dot(x, 12, Ink);
        }
        for (int32_t y = 1; y <= 12; y += 2) {
            p.Dot(1, y, Ink);
            p.Dot(17, y, Ink);
        }
        p.Box(10, 10, 18, 18, Glass);
        break;
    case 22: // about the vertical axis
        p.Line(10, 1, 10, 18, Ink);
        p.Circle(10, 10, 7, Blue);
        p.Fill(3, 6, 17, 8, 0);
        p.Fill(3, 12, 17, 14, 0);
        Head(p, 17, 10, 0, 1, Red);
        break;
    case 23: // about the horizontal axis
        p.Line(1, 10, 18, 10, Ink);
        p.Circle(10, 10, 7, Blue);
        p.Fill(6, 3, 8, 17, 0);
        p.Fill(12, 3, 14, 17, 0);
        Head(p, 10, 3, 1, 0, Red);
        break;
    case 24: // free rotation: a ring with its arrow
        p.Circle(10, 10, 7, Blue);
        p.Circle(10, 10, 6, Blue);
        Head(p, 17, 10, 0, 1, Red);
        p.Disc(10, 10, 1, Ink);
        break;
    case 25: // turn: about the line of sight
        p.Circle(10, 10, 6, Green);
        p.Fill(10, 2, 17, 9, 0);
        Head(p, 10, 4, 1, 0, Green);
        p.Disc(10, 10, 2, Ink);
        break;
    case 26: // the current floor
        Slab(p, 8, Yellow);
        break;
    case 27: // the whole building
        for (int32_t top : {2, 8, 14})
            Slab(p, top, Grey);
        break;
    case 28: // materials: samples of colour
        p.Box(1, 1, 8, 8, Red);
        p.Box(11, 1, 18, 8, Blue);
        p.Box(1, 11, 8, 18, Green);
        p.Box(11, 11, 18, 18, Yellow);
        break;
    case 29: // hints: a note with text
        p.Box(2, 3, 17, 14, PictureRgb(255, 250, 200));
        for (int32_t y : {6, 9})
            p.Line(5, y, 14, y, Ink);
        p.Line(6, 15, 4, 18, Ink);
        break;
    case 30: // lights: a bulb
        p.Disc(10, 8, 6, Yellow);
        p.Circle(10, 8, 6, Ink);
        p.Box(7, 14, 13, 18, Grey);
        break;
    case 31: // choose floors: slabs and a tick
        Slab(p, 3, Grey);
        Slab(p, 9, Grey);
        p.Line(10, 16, 13, 19, Green);
        p.Line(13, 19, 19, 12, Green);
        break;
    case 32: // close
        for (int32_t k = 0; k < 2; ++k) {
            p.Line(3 + k, 3, 16 + k, 16, Red);
            p.Line(16 + k, 3, 3 + k, 16, Red);
        }
        break;
    case 33: // camera path: a camera
        p.Box(2, 6, 14, 15, Grey);
        p.Disc(8, 10, 3, Blue);
        p.Fill(15, 8, 18, 13, Ink);
        break;
    case 34: // play
        for (int32_t y = 3; y <= 16; ++y)
            p.Line(5, y, 5 + (y <= 9 ? y - 3 : 16 - y) * 2, y, Green);
        break;
    case 35: // pause
        p.Fill(5, 3, 8, 16, Blue);
        p.Fill(11, 3, 14, 16, Blue);
        break;
    case 36: // print: a printer and its sheet
        p.Box(5, 1, 14, 8, White);
        p.Box(1, 8, 18, 15, Grey);
        p.Box(5, 13, 14, 18, White);
        p.Dot(15, 10, Green);
        break;
    default:
        break;
    }
    return p.Pixels;
}

void AddToolbarPictures(vcl::TCustomImageList* List) {
    for (int32_t i = 0; i < ToolbarPictureCount; ++i)
        List->AddPixels(ToolbarPicture(i));
}

} // namespace rebarscope
