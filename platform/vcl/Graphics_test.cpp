// Canvases, their drawing objects and bitmaps drawn for real, image lists blended onto a canvas, and the
// plain faces of the standard controls on a captured form.
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

using GraphicsTest = win32::testing::HeadlessTest;

uint32_t Rgb(TColor c) {
    const uint32_t v = ColorToRGB(c);
    return PixelRGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

uint32_t At(TBitmap& b, int x, int y) {
    return b.ScanLine(y)[x] & 0xFFFFFF;
}

int CountOf(const Picture& p, const TRect& r, uint32_t pixel) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += p.Pixel(x, y) == pixel;
    return n;
}

TEST_F(GraphicsTest, DrawingObjectsRaiseOnChangeAndRemakeTheirHandles) {
    TPen pen;
    TBrush brush;
    TFont font;
    int changes = 0;
    const TNotifyEvent count = [&](TObject*) { ++changes; };
    pen.OnChange = brush.OnChange = font.OnChange = count;

    const HPEN firstPen = pen.Handle();
    ASSERT_NE(firstPen, nullptr);
    EXPECT_EQ(pen.Handle(), firstPen); // kept while nothing changes
    pen.SetColor(clRed);
    pen.SetWidth(0); // at least one pixel
    EXPECT_EQ(pen.Width(), 1);
    pen.SetWidth(3);
    LOGPEN lp;
    ASSERT_EQ(GetObject(pen.Handle(), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    pen.SetColor(clRed); // no change, no event
    EXPECT_EQ(changes, 2);

    brush.SetStyle(bsClear);
    brush.SetColor(clBlue); // a colour makes the brush solid again
    EXPECT_EQ(brush.Style(), bsSolid);
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(brush.Handle(), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    EXPECT_EQ(lb.lbColor, RGB(0, 0, 255));
    EXPECT_EQ(changes, 4);

    font.SetName("Test Fixed");
    font.SetHeight(-20);
    font.SetStyle({fsBold});
    LOGFONTA lf;
    ASSERT_EQ(GetObject(font.Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Test Fixed");
    EXPECT_EQ(changes, 7);

    TFont copy;
    copy.Assign(&font);
    EXPECT_TRUE(copy.SameAs(font));
    EXPECT_NE(copy.Handle(), font.Handle());
}

TEST_F(GraphicsTest, CanvasDrawsWithItsPenBrushAndFontOnABitmap) {
    TBitmap bmp;
    bmp.SetSize(60, 40);
    EXPECT_EQ(At(bmp, 0, 0), 0xFFFFFFu); // new bitmaps are white
    TCanvas* c = bmp.Canvas();
    int changes = 0;
    c->OnChange = [&](TObject*) { ++changes; };

    c->Brush()->SetColor(clYellow);
    c->Pen()->SetColor(clBlue);
    c->Rectangle(10, 10, 30, 20);
    EXPECT_EQ(At(bmp, 10, 10), PixelRGB(0, 0, 255));   // outline
    EXPECT_EQ(At(bmp, 29, 19), PixelRGB(0, 0, 255));   // right and bottom edges are inside
    EXPECT_EQ(At(bmp, 30, 20), 0xFFFFFFu);             // ... and the corner beyond is not
    EXPECT_EQ(At(bmp, 20, 15), PixelRGB(255, 255, 0)); // inside

    c->MoveTo(0, 30);
    c->LineTo(10, 30);
    EXPECT_EQ(c->PenPos(), (TPoint{10, 30}));
    EXPECT_EQ(At(bmp, 9, 30), PixelRGB(0, 0, 255));
    EXPECT_EQ(At(bmp, 10, 30), 0xFFFFFFu); // the end point is left out

    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(20, 15);
    c->LineTo(22, 15);
    EXPECT_EQ(At(bmp, 20, 15), PixelRGB(0, 0, 255)); // yellow xor white

    c->Font()->SetName("Test Fixed");
    c->Font()->SetHeight(-16);
    c->Font()->SetColor(clRed);
    EXPECT_EQ(c->TextExtent("AB"), (TSize{16, 16}));
    c->Brush()->SetStyle(bsClear);
    c->TextOut(40, 0, "A");
    EXPECT_EQ(c->PenPos(), (TPoint{48, 0}));
    int red = 0, yellow = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 40; x < 48; ++x) {
            red += At(bmp, x, y) == PixelRGB(255, 0, 0);
            yellow += At(bmp, x, y) == PixelRGB(255, 255, 0);
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(yellow, 0); // a clear brush leaves the cell alone
    c->Brush()->SetColor(clLime);
    c->TextOut(40, 20, "A");
    EXPECT_EQ(At(bmp, 40, 20), PixelRGB(0, 255, 0)); // a solid brush fills the cell first
    EXPECT_EQ(c->Pixels(40, 20), clLime);
    EXPECT_EQ(c->Pixels(-1, 0), clNone);
    EXPECT_EQ(changes, 5); // one per drawing call

    // Taking the context away puts the originals back, so the bitmap's own objects can go.
    const HDC dc = c->Handle();
    const HGDIOBJ before = GetCurrentObject(dc, OBJ_PEN);
    EXPECT_EQ(before, c->Pen()->Handle());
    c->SetHandle(nullptr);
    EXPECT_NE(GetCurrentObject(dc, OBJ_PEN), before);
}

TEST_F(GraphicsTest, BitmapsKeepPixelsOnResizeAndCopyBetweenCanvases) {
    TBitmap a;
    a.SetSize(4, 3);
    a.ScanLine(1)[2] = 0x123456;
    a.SetSize(8, 2);
    EXPECT_EQ(At(a, 2, 1), 0x123456u);
    EXPECT_EQ(At(a, 7, 1), 0xFFFFFFu);
    EXPECT_THROW(a.ScanLine(2), ERangeError);
    EXPECT_THROW(a.SetSize(-1, 4), EInvalidGraphic);
    EXPECT_THROW(a.SetSize(1 << 20, 1 << 20), EInvalidGraphic);
    EXPECT_EQ(a.Width(), 8);

    TBitmap b;
    b.SetSize(10, 10);
    b.Canvas()->Draw(3, 4, &a);
    EXPECT_EQ(At(b, 5, 5), 0x123456u);
    b.Canvas()->StretchDraw({0, 0, 16, 4}, &a); // twice the size
    EXPECT_EQ(At(b, 4, 2), 0x123456u);
    EXPECT_EQ(At(b, 5, 3), 0x123456u);

    TBitmap c;
    c.Assign(&a);
    EXPECT_EQ(c.Width(), 8);
    EXPECT_EQ(At(c, 2, 1), 0x123456u);
    EXPECT_NE(c.Handle(), a.Handle());
    c.SetSize(0, 0);
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(c.Handle(), nullptr);
    b.Canvas()->Draw(0, 0, &c); // an empty bitmap draws nothing
    EXPECT_EQ(At(b, 5, 5), 0x123456u);
}

TEST_F(GraphicsTest, ImageListBlendsByAlphaAndGreysDisabledImages) {
    TImageList images(nullptr);
    images.SetSize(2, 1);
    // Opaque red, and a green at half strength.
    images.AddPixels({0xFFFF0000u, 0x8000FF00u});
    TBitmap b;
    b.SetSize(6, 2);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect({0, 0, 6, 2});
    images.Draw(b.Canvas(), 1, 0, 0);
    EXPECT_EQ(At(b, 0, 0), PixelRGB(0, 0, 255));
    EXPECT_EQ(At(b, 1, 0), PixelRGB(255, 0, 0));
    EXPECT_EQ(At(b, 2, 0), PixelRGB(0, 128, 127));
    EXPECT_EQ(At(b, 1, 1), PixelRGB(0, 0, 255));

    images.Draw(b.Canvas(), 3, 1, 0, false);
    // Red's grey (76) at half strength over blue.
    EXPECT_EQ(At(b, 3, 1), PixelRGB(38, 38, 166));
    images.Draw(b.Canvas(), 0, 0, 5); // no such image
    EXPECT_EQ(At(b, 0, 0), PixelRGB(0, 0, 255));
}

TEST_F(GraphicsTest, StandardControlsPaintTheirFacesOnTheForm) {
    auto form = CreateOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 320, 240);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 140, 60);
    panel->SetCaption("Plan");
    auto* label = new TLabel(form.get());
    label->SetParent(panel);
    label->SetBounds(4, 4, 30, 14);
    label->SetColor(clYellow);
    label->SetCaption("A long label clipped to its box");
    auto* check = new TCheckBox(form.get());
    check->SetParent(form.get());
    check->SetBounds(10, 80, 120, 17);
    check->SetCaption("Walls");
    check->SetChecked(true);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 110, 120, 21);
    edit->SetText("3.50");
    auto* progress = new TProgressBar(form.get());
    progress->SetParent(form.get());
    progress->SetBounds(10, 150, 102, 16);
    progress->SetPosition(50);
    form->Show();
    win32::ProcessMessages();

    const Picture shot = win32::CaptureClient(form->Handle());
    WritePng("vcl_standard_controls.png", shot);
    const uint32_t face = Rgb(clBtnFace);

    // The panel's raised bevel and its caption in the middle; the label inside is offset onto the panel
    // and clipped to its own rectangle.
    EXPECT_EQ(shot.Pixel(50, 10), Rgb(clBtnHighlight));
    EXPECT_EQ(shot.Pixel(50, 69), Rgb(clBtnShadow));
    EXPECT_GT(CountOf(shot, {60, 30, 100, 50}, Rgb(clBtnText)), 10);
    EXPECT_EQ(shot.Pixel(14, 14), PixelRGB(255, 255, 0));
    EXPECT_EQ(shot.Pixel(43, 17), PixelRGB(255, 255, 0));
    EXPECT_EQ(CountOf(shot, {44, 14, 80, 28}, PixelRGB(255, 255, 0)), 0);
    EXPECT_EQ(CountOf(shot, {44, 14, 80, 28}, Rgb(clBtnText)), 0); // the label's text stops at its edge

    // The check box: a white box with a dark mark, then the caption.
    EXPECT_GT(CountOf(shot, {12, 82, 21, 93}, Rgb(clWindowText)), 5);
    EXPECT_GT(CountOf(shot, {12, 82, 21, 93}, PixelRGB(255, 255, 255)), 20);
    EXPECT_GT(CountOf(shot, {27, 80, 80, 97}, Rgb(clBtnText)), 10);
    check->SetChecked(false);
    win32::ProcessMessages();
    EXPECT_EQ(CountOf(win32::CaptureClient(form->Handle()), {12, 82, 21, 93}, Rgb(clWindowText)), 0);

    // The edit: a white field with its text inside a sunken edge; the progress bar half filled in the
    // highlight colour.
    EXPECT_EQ(shot.Pixel(50, 110), Rgb(clBtnShadow));
    EXPECT_EQ(shot.Pixel(50, 111), Rgb(cl3DDkShadow));
    EXPECT_EQ(shot.Pixel(50, 130), Rgb(clBtnHighlight));
    EXPECT_GT(CountOf(shot, {14, 113, 126, 128}, PixelRGB(255, 255, 255)), 1000);
    EXPECT_GT(CountOf(shot, {14, 113, 60, 128}, Rgb(clWindowText)), 10);
    const uint32_t highlight = Rgb(clHighlight);
    EXPECT_EQ(shot.Pixel(30, 158), highlight);
    EXPECT_EQ(shot.Pixel(90, 158), face);
    EXPECT_EQ(CountOf(shot, {11, 158, 111, 159}, highlight), 50);
}

} // namespace
} // namespace vcl
