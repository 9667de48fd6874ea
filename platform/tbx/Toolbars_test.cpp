// Docks, toolbars bound to actions, and the status bar with a control in a panel, on real windows.
#include "platform/tbx/Toolbars.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tbx/StatusBar.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace tbx {
namespace {

using namespace vcl;
using ToolbarTest = win32::testing::HeadlessTest;

// The shared scene: an 800 by 600 form with a top dock and one empty toolbar in it. The form is
// the owner passed to the other components, so they are freed with it when the test's Viewer goes
// out of scope; the raw pointers below just refer to them.
struct Viewer {
    Viewer() {
        form->SetBounds(0, 0, 800, 600);
        images = new TImageList(form.get());
        // With 20-pixel images an image button is 20 + ButtonPadding = 27 wide, the number the
        // tests below rely on.
        images->SetSize(20, 20);
        list = new TActionList(form.get());
        dock = new TDock(form.get());
        dock->SetParent(form.get());
        toolbar = new TToolbar(form.get());
        // Images is a plain field, so assigning it lays nothing out; it is set before items arrive
        // so that their sizes can count on it.
        toolbar->Images = images;
        toolbar->SetCurrentDock(dock);
    }
    // Adds a button whose caption and image come solely from the action. The item itself is not
    // returned: reach it with toolbar->Items(n), where n is its place in the order of adding,
    // separators included.
    TAction* AddAction(const std::string& caption, int image) {
        auto* a = new TAction(form.get());
        a->SetActionList(list);
        a->SetCaption(caption);
        a->SetImageIndex(image);
        auto* item = new TItem(form.get());
        // Binding before Add means the item already carries the action's caption and image when
        // the toolbar first measures it.
        item->SetAction(a);
        toolbar->Add(item);
        return a;
    }
    TOwnedPtr<TForm> form = CreateOwned<TForm>(nullptr);
    TImageList* images;
    TActionList* list;
    TDock* dock;
    TToolbar* toolbar;
};

TEST_F(ToolbarTest, ActionStateReachesItsToolbarItem) {
    Viewer v;
    auto* select = v.AddAction("Select", 15);
    v.toolbar->Add(new TSeparatorItem(v.form.get()));
    auto* pan = v.AddAction("Pan", 19);
    // Select is 0 and the separator 1, which makes Pan 2.
    TItem* item = v.toolbar->Items(2);
    EXPECT_EQ(item->Caption(), "Pan");
    EXPECT_EQ(item->ImageIndex(), 19);

    // From here on the test writes to the action and reads from the item, so a value can get
    // across through the link alone.
    pan->SetChecked(true);
    pan->SetImageIndex(34);
    pan->SetHint("Pause");
    EXPECT_TRUE(item->Checked());
    EXPECT_EQ(item->ImageIndex(), 34);
    EXPECT_EQ(item->Hint(), "Pause");
    pan->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());

    // Hiding an item closes the gap: the toolbar and the dock follow.
    const int32_t before = v.toolbar->Width();
    // Measured while still visible, because a hidden item's rectangle is empty.
    const int32_t selectWidth = v.toolbar->ItemRect(0).Width();
    select->SetVisible(false);
    EXPECT_FALSE(v.toolbar->Items(0)->Visible());
    EXPECT_EQ(v.toolbar->Width(), before - selectWidth);
    // A hidden item keeps its index but gives up its place, so Pan is still found at 2 on the next
    // line.
    EXPECT_EQ(v.toolbar->ItemRect(0), TRect{});
    // With Select gone the separator comes first, at 9 + 2 = 11, and being 6 thick it puts Pan at
    // 17.
    EXPECT_EQ(v.toolbar->ItemRect(2).Left, TToolbar::GripSize + TToolbar::Border + TToolbar::SeparatorSize);
}

TEST_F(ToolbarTest, ClickingAnItemExecutesItsActionOnlyWhenEnabled) {
    Viewer v;
    auto* zoom = v.AddAction("Zoom", 16);
    // One item goes through an action and the other has just OnClick, which covers both routes of
    // TItem::Click.
    auto* plain = new TItem(v.form.get());
    v.toolbar->Add(plain);
    int zooms = 0;
    int plains = 0;
    zoom->OnExecute = [&](TObject*) { ++zooms; };
    plain->OnClick = [&](TObject*) { ++plains; };
    v.form->Show();
    const HWND h = v.toolbar->Handle();
    // Works in the toolbar's client coordinates, as the mouse calls expect. The first button runs
    // from 11 to 38, so its centre is x = 49 / 2 = 24.
    auto centre = [&](int i) {
        const TRect r = v.toolbar->ItemRect(i);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    TPoint p = centre(0);
    win32::Click(h, win32::MouseButton::Left, p.X, p.Y);
    win32::ProcessMessages();
    win32::Advance(1000);
    p = centre(1);
    win32::Click(h, win32::MouseButton::Left, p.X, p.Y);
    win32::ProcessMessages();
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(plains, 1);
    // The action records which item set it off, so a handler shared by several controls can tell
    // them apart.
    EXPECT_EQ(zoom->ActionComponent, v.toolbar->Items(0));

    // Pressed on one item and released on another is no click.
    win32::Advance(1000);
    const TPoint a = centre(0);
    const TPoint b = centre(1);
    win32::MouseDown(h, win32::MouseButton::Left, a.X, a.Y);
    win32::MouseUp(h, win32::MouseButton::Left, b.X, b.Y);
    win32::ProcessMessages();
    zoom->SetEnabled(false);
    // The next click lands where the last press did, and Windows pairs presses close in time and
    // place into a double-click; the pause keeps them apart.
    win32::Advance(1000);
    win32::Click(h, win32::MouseButton::Left, a.X, a.Y);
    win32::ProcessMessages();
    // Covers both steps above: the drag could have raised either counter, the click on the
    // disabled item the first one.
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(plains, 1);

    // Hovering shows the item's hint as the application's hint.
    zoom->SetHint("Zoom|Zooms the view");
    // The action is still disabled, so this also shows that a hint does not depend on the enabled
    // state. Application->Hint gets the long part, after the bar; the short part before it is for
    // the tooltip.
    win32::MouseMove(h, a.X, a.Y);
    win32::ProcessMessages();
    EXPECT_EQ(Application->Hint(), "Zooms the view");
    // Application is shared by the tests in this process, so its hint state is not left for the
    // next one.
    Application->CancelHint();
}

TEST_F(ToolbarTest, DocksLineUpTheirToolbarsAlongTheirEdge) {
    Viewer v;
    v.AddAction("a", 0);
    v.AddAction("b", 1);
    auto* second = new TToolbar(v.form.get());
    second->Images = v.images;
    second->SetCurrentDock(v.dock);
    // This item has neither caption nor image.
    second->Add(new TItem(v.form.get()));
    auto* right = new TDock(v.form.get());
    right->SetParent(v.form.get());
    right->SetPosition(TDockPosition::dpRight);
    auto* views = new TToolbar(v.form.get());
    views->Images = v.images;
    views->SetCurrentDock(right);
    for (int i = 0; i < 3; ++i)
        views->Add(new TItem(v.form.get()));
    v.form->Show();

    // Along a horizontal bar a button is 27 wide but one less high: 26, plus a border of 2 above
    // and below, makes 30.
    const int32_t height = 27 - 1 + 2 * TToolbar::Border;
    EXPECT_EQ(v.dock->Height(), height);
    EXPECT_EQ(v.dock->Width(), v.form->ClientWidth());
    EXPECT_EQ(second->Left(), v.toolbar->Width());
    EXPECT_EQ(right->Width(), 27 + 2 * TToolbar::Border);
    // The top dock takes the full width first, and the right dock gets what remains below it.
    EXPECT_EQ(right->Top(), height);
    EXPECT_EQ(right->Left(), v.form->ClientWidth() - right->Width());
    // In a vertical dock the grip and the buttons stack downwards: 9 + 4 + 78 = 91.
    EXPECT_EQ(views->Height(), TToolbar::GripSize + 2 * TToolbar::Border + 3 * 26);
    // The second button starts below the grip, the border and one button: 9 + 2 + 26 = 37.
    EXPECT_EQ(views->ItemRect(1),
              Bounds(TToolbar::Border, TToolbar::GripSize + TToolbar::Border + 26, 27, 26));
}

TEST_F(ToolbarTest, StatusBarPanelsShareTheWidthAndHoldAControl) {
    auto form = CreateOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* bar = new TStatusBar(form.get());
    bar->SetParent(form.get());
    // The first four add up to 490, which is where the last panel must begin.
    const int sizes[] = {250, 90, 100, 50, 20};
    for (int s : sizes)
        bar->AddPanel()->SetSize(s);
    bar->Panels(0)->SetCaption("Floors:");
    bar->Panels(2)->SetAlignment(taCenter);
    // The one panel given a stretch priority takes the width left over, so its own size of 20 does
    // not show in the result.
    bar->Panels(4)->SetStretchPriority(1);
    auto* progress = new TProgressBar(form.get());
    // The progress bar has no parent yet; handing it to the panel must make it a child window of
    // the status bar, as checked below.
    bar->Panels(4)->SetControl(progress);
    form->Show();

    const int32_t width = form->ClientWidth();
    EXPECT_EQ(bar->Top(), form->ClientHeight() - bar->Height());
    // Panels follow one another without a gap: 250 to 250 + 90 = 340.
    EXPECT_EQ(bar->PanelRect(1), Rect(250, 0, 340, bar->ClientHeight()));
    const TRect last = bar->PanelRect(4);
    EXPECT_EQ(last.Left, 490);
    EXPECT_EQ(last.Right, width - TStatusBar::GripWidth);
    EXPECT_EQ(progress->BoundsRect(), Rect(last.Left + 2, 2, last.Right - 2, bar->ClientHeight() - 2));
    EXPECT_EQ(GetParent(progress->Handle()), bar->Handle());

    // Widening the form stretches the last panel, and the control has to follow, still 2 pixels in
    // on both sides.
    form->SetBounds(0, 0, 900, 600);
    EXPECT_EQ(progress->Width(), bar->PanelRect(4).Width() - 4);

    // The progress bar keeps its position within its range.
    progress->SetMax(10);
    progress->SetPosition(12);
    EXPECT_EQ(progress->Position(), 10);
    progress->SetPosition(0);
    progress->Step = 3;
    progress->StepIt();
    EXPECT_EQ(progress->Position(), 3);

    // A panel whose control is freed forgets it.
    progress->Free();
    // Changing the size straight after the free makes the panel work again without its control, so
    // a pointer left behind would show up here.
    bar->Panels(4)->SetSize(30);
    EXPECT_EQ(bar->Panels(4)->Control(), nullptr);
}

// The box around the pixels of a captured area that differ from its face colour.
struct Ink {
    int Count = 0;
    // Starts inside out so that the first differing pixel sets all four sides. While Count is 0
    // the box means nothing, so check Count before using it.
    vcl::TRect Box{1 << 30, 1 << 30, -1, -1};
};
// Compares colours exactly, in the picture's own coordinates; the right and bottom edges of the
// area are left out.
Ink InkIn(const ::Picture& p, const vcl::TRect& r, uint32_t face) {
    Ink ink;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (p.Pixel(x, y) != face) {
                ++ink.Count;
                // Right and Bottom lie one past the ink: a single pixel at (5, 7) gives {5, 7, 6,
                // 8}, which is 1 wide and 1 high.
                ink.Box = {std::min(ink.Box.Left, x), std::min(ink.Box.Top, y),
                           std::max(ink.Box.Right, x + 1), std::max(ink.Box.Bottom, y + 1)};
            }
    return ink;
}

// Resolves system colours such as clBtnFace first, then turns the byte order round: a TColor holds
// red in its lowest byte, so 0x0000FF is pure red.
uint32_t Rgb(vcl::TColor c) {
    const uint32_t v = vcl::ColorToRGB(c);
    return ::PixelRGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TEST_F(ToolbarTest, AButtonWithoutAnImageIsAsLargeAsItsCaptionAndShowsAllOfIt) {
    Viewer v;
    v.images->AddPixels(std::vector<uint32_t>(20 * 20, 0xFFFF0000u));
    v.toolbar->Font()->SetName("宋体");
    // A negative height asks for the character height in pixels, without the internal leading.
    v.toolbar->Font()->SetHeight(-12);
    v.toolbar->Font()->SetCharset(GB2312_CHARSET);
    v.AddAction("Red", 0);
    // Index -1 means no image, so the caption decides the button's size.
    TAction* shown = v.AddAction("显示全图", -1);
    // Vertical bars take their width from the widest caption too.
    auto* right = new TDock(v.form.get());
    right->SetParent(v.form.get());
    right->SetPosition(TDockPosition::dpRight);
    auto* views = new TToolbar(v.form.get());
    views->Images = v.images;
    views->SetCurrentDock(right);
    views->Font()->Assign(v.toolbar->Font());
    auto* view = new TItem(v.form.get());
    view->SetCaption("西南视图");
    views->Add(view);
    v.form->Show();
    win32::ProcessMessages();

    const int32_t text = MeasureText(v.toolbar->Font(), "显示全图").cx;
    const TRect image = v.toolbar->ItemRect(0), caption = v.toolbar->ItemRect(1);
    // A button with an image stays at 20 + 7, whatever its caption.
    EXPECT_EQ(image.Width(), 27);
    EXPECT_GE(caption.Width(), text + 8);
    EXPECT_EQ(caption.Left, image.Right);
    EXPECT_GE(views->ItemRect(0).Width(), MeasureText(views->Font(), "西南视图").cx + 8);
    EXPECT_EQ(right->Width(), views->Width());

    // The caption's ink lies inside its button, with a blank column on each side.
    const ::Picture shot = win32::CaptureClient(v.toolbar->Handle());
    // -1 stands for no ink found yet.
    int32_t first = -1, last = -1;
    // Runs on to the toolbar's edge rather than the button's, so that text spilling over on the
    // right is caught. Columns are visited left to right, so the first hit is the leftmost one and
    // the last hit the rightmost.
    for (int32_t x = image.Right; x < v.toolbar->ClientWidth(); ++x)
        for (int32_t y = caption.Top + 2; y < caption.Bottom - 2; ++y)
            if (shot.Pixel(x, y) == ::PixelRGB(0, 0, 0)) {
                if (first < 0) first = x;
                last = x;
            }
    ASSERT_GE(first, 0);
    EXPECT_GT(first, caption.Left + 1);
    EXPECT_LT(last, caption.Right - 1);
    // The outer glyphs may leave a little blank space of their own, hence the 2 pixels; a clipped
    // caption would fall shorter.
    EXPECT_GE(last - first + 1, text - 2);
    // A new caption lays the bar out again.
    shown->SetCaption("全");
    // The caption rectangle is a copy taken before the change, so it still holds the width for
    // four characters.
    EXPECT_LT(v.toolbar->ItemRect(1).Width(), caption.Width());
}

TEST_F(ToolbarTest, CapturedWindowShowsToolbarStatusTextsAndButton) {
    Viewer v;
    v.form->SetCaption("Viewer");
    // Three solid images: red, green and a half-transparent blue.
    for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu})
        v.images->AddPixels(std::vector<uint32_t>(20 * 20, colour));
    v.AddAction("Red", 0);
    v.toolbar->Add(new TSeparatorItem(v.form.get()));
    v.AddAction("Green", 1);
    auto* blue = v.AddAction("Blue", 2);
    blue->SetChecked(true);
    auto* bar = new TStatusBar(v.form.get());
    bar->SetParent(v.form.get());
    bar->AddPanel()->SetSize(120);
    bar->AddPanel()->SetSize(120);
    bar->Panels(0)->SetCaption("Ready");
    bar->Panels(1)->SetCaption("Floor 3 of 12");
    auto* ok = new TButton(v.form.get());
    ok->SetParent(v.form.get());
    ok->SetBounds(150, 150, 90, 30);
    ok->SetCaption("Apply");
    v.form->Show();
    // Lets the pending paint messages run before the window is captured.
    win32::ProcessMessages();

    const ::Picture shot = win32::CaptureClient(v.form->Handle());
    ::WritePng("tbx_viewer_window.png", shot);
    ASSERT_EQ(shot.Width, v.form->ClientWidth());
    const uint32_t face = Rgb(clBtnFace);

    // Toolbar: each image sits centred on its button, the blue one blended with the checked face.
    const auto itemCentre = [&](int index) {
        const TRect r = v.toolbar->ItemRect(index);
        // Item rectangles are relative to the toolbar, which sits in the dock, which sits in the
        // form; both offsets are needed to reach the form's picture.
        return TPoint{v.dock->Left() + v.toolbar->Left() + (r.Left + r.Right) / 2,
                      v.dock->Top() + v.toolbar->Top() + (r.Top + r.Bottom) / 2};
    };
    const TPoint red = itemCentre(0), green = itemCentre(2), checked = itemCentre(3);
    EXPECT_EQ(shot.Pixel(red.X, red.Y), ::PixelRGB(255, 0, 0));
    EXPECT_EQ(shot.Pixel(green.X, green.Y), ::PixelRGB(0, 255, 0));
    const uint32_t light = Rgb(cl3DLight);
    const uint32_t mixed = shot.Pixel(checked.X + 1, checked.Y + 1); // checked buttons are drawn pressed in
    // The image's alpha is 0x80, or 128 of 255, and the face supplies the other 127. For a face
    // blue of 200 that is (32640 + 25400) / 255 = 227; the margin of 1 allows for rounding.
    EXPECT_NEAR(::PixelBlue(mixed), (255 * 128 + ::PixelBlue(light) * 127) / 255, 1);
    // The image has no red, so what is left is the face's share.
    EXPECT_NEAR(::PixelRed(mixed), ::PixelRed(light) * 127 / 255, 1);
    // The separator between red and green is a sunken ridge in the face colour's shadow.
    const TRect sep = v.toolbar->ItemRect(1);
    // The separator is 6 wide, so this is its column 6 / 2 - 1 = 2; the dark and light lines fill
    // the middle columns, 2 and 3.
    const int sepX = v.toolbar->Left() + sep.Left + sep.Width() / 2 - 1;
    EXPECT_EQ(shot.Pixel(sepX, red.Y), Rgb(clBtnShadow));
    EXPECT_EQ(shot.Pixel(sepX + 1, red.Y), Rgb(clBtnHighlight));

    // Status bar: each panel's text is ink at its left, one line tall, as wide as the text measures.
    TBitmap scratch;
    // Nothing is drawn on this bitmap; it lends a canvas to measure text with.
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(bar->Font());
    for (int i = 0; i < 2; ++i) {
        const TRect pr = bar->PanelRect(i);
        // Leaves out the one-pixel sunken border, which would otherwise count as ink.
        const TRect inside{pr.Left + 1, bar->Top() + pr.Top + 1, pr.Right - 1, bar->Top() + pr.Bottom - 1};
        const Ink ink = InkIn(shot, inside, face);
        const std::string& text = bar->Panels(i)->Caption();
        const TSize size = scratch.Canvas()->TextExtent(text);
        SCOPED_TRACE(text);
        // Stops here if the text is missing, as the box would then be meaningless.
        ASSERT_GT(ink.Count, 20);
        EXPECT_GE(ink.Box.Left, inside.Left + 1);
        EXPECT_LE(ink.Box.Left, inside.Left + 4);
        EXPECT_NEAR(ink.Box.Width(), size.cx, 3);
        EXPECT_LE(ink.Box.Height(), size.cy);
        // The glyphs are drawn one bit deep in the text colour: no other colour is in the ink.
        int inText = 0;
        for (int y = ink.Box.Top; y < ink.Box.Bottom; ++y)
            for (int x = ink.Box.Left; x < ink.Box.Right; ++x)
                inText += shot.Pixel(x, y) == Rgb(clBtnText);
        // Equal counts rule out smoothed edges, whose in-between shades would count as ink but not
        // as text colour.
        EXPECT_EQ(inText, ink.Count);
    }
    // The sunken panel border: shadow on top, highlight at the bottom.
    const TRect p0 = bar->PanelRect(0);
    EXPECT_EQ(shot.Pixel(p0.Left + 10, bar->Top() + p0.Top), Rgb(clBtnShadow));
    EXPECT_EQ(shot.Pixel(p0.Left + 10, bar->Top() + p0.Bottom - 1), Rgb(clBtnHighlight));

    // Button: a raised frame (light top-left, shadow inside a dark outline at the bottom right), the face,
    // and its caption centred.
    const TRect b = ok->BoundsRect();
    EXPECT_EQ(shot.Pixel(b.Left + 40, b.Top + 1), Rgb(clBtnHighlight));
    EXPECT_EQ(shot.Pixel(b.Left + 40, b.Bottom - 2), Rgb(clBtnShadow));
    EXPECT_EQ(shot.Pixel(b.Left + 40, b.Bottom - 1), Rgb(cl3DDkShadow));
    EXPECT_EQ(shot.Pixel(b.Left + 6, b.Top + 15), face);
    // The 4-pixel inset keeps the frame's lines out of the caption's ink.
    const Ink caption = InkIn(shot, {b.Left + 4, b.Top + 4, b.Right - 4, b.Bottom - 4}, face);
    // The scratch canvas still has the status bar's font, so the comparison holds as long as the
    // button uses the same one.
    const TSize captionSize = scratch.Canvas()->TextExtent("Apply");
    ASSERT_GT(caption.Count, 20);
    EXPECT_NEAR((caption.Box.Left + caption.Box.Right) / 2, (b.Left + b.Right) / 2, 2);
    EXPECT_NEAR(caption.Box.Width(), captionSize.cx, 3);
    // Nothing is drawn on the form's face between the controls.
    EXPECT_EQ(InkIn(shot, {20, 100, 140, 140}, face).Count, 0);
}

} // namespace
} // namespace tbx
