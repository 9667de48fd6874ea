// Docks, toolbars and their items.
#include "platform/tbx/Toolbars.h"

#include "platform/win32/WindowParts.h"

#include <algorithm>

#include "platform/vcl/Forms.h"

namespace tbx {

using namespace vcl;

// ---- TItem -----------------------------------------------------------------------------------------------

TItem::TItem(TComponent* AOwner) : TComponent(AOwner) {}

// After BeforeDestruction has run, FToolbar is already null and this does nothing; otherwise it
// takes the item off, so the toolbar keeps no pointer to a dead item.
TItem::~TItem() {
    if (FToolbar) FToolbar->Remove(this);
}

void TItem::BeforeDestruction() {
    TComponent::BeforeDestruction();
    if (FToolbar) FToolbar->Remove(this);
}

// With layout true the toolbar is measured again, otherwise just repainted. An item that is on no
// toolbar has nothing to tell.
void TItem::Changed(bool layout) {
    if (FToolbar) FToolbar->ItemChanged(this, layout);
}

void TItem::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    // A button without an image is as wide as its caption.
    Changed(true);
}

// Nothing is drawn from the hint, so no repaint is asked for; the toolbar reads it when the mouse
// moves over the item.
void TItem::SetHint(const std::string& v) {
    FHint = v;
}

void TItem::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Changed(false);
}

void TItem::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    // A hidden item takes up no room, so the items after it move.
    Changed(true);
}

void TItem::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    Changed(false);
}

void TItem::SetImageIndex(int32_t v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    // The size can change as well as the picture: a valid index gives a plain button, while
    // without an image the caption sets the width.
    Changed(true);
}

// Copies the action's state over the item's own values. The setters for drawn properties return
// early on an equal value, so an action that changed one property causes no needless layouts.
// Actions that are not a TCustomAction are ignored.
void TItem::ActionChange(TBasicAction* sender, bool /*checkDefaults*/) {
    auto* a = dynamic_cast<TCustomAction*>(sender);
    if (!a) return;
    SetCaption(a->Caption());
    SetHint(a->Hint());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
    SetChecked(a->Checked());
    SetImageIndex(a->ImageIndex());
}

// An action takes precedence: when one is linked, OnClick is not called. A disabled item ignores
// the click, also when Click is called from code.
void TItem::Click() {
    if (!FEnabled) return;
    if (FActionLink.Action()) {
        FActionLink.Execute(this);
        return;
    }
    if (OnClick) OnClick(this);
}

// ---- TDock -----------------------------------------------------------------------------------------------

TDock::TDock(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clBtnFace;
    ControlStyle.Include(csAcceptsControls);
    // Starts with no height; ArrangeToolbars gives the dock the thickness its toolbars need.
    SetBoundsFields(0, 0, 150, 0);
    SetAlign(alTop);
}

void TDock::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
    params.WinClassName = "TDock";
}

void TDock::SetPosition(TDockPosition position) {
    FPosition = position;
    switch (position) {
    case TDockPosition::dpTop:
        SetAlign(alTop);
        break;
    case TDockPosition::dpBottom:
        SetAlign(alBottom);
        break;
    case TDockPosition::dpLeft:
        SetAlign(alLeft);
        break;
    case TDockPosition::dpRight:
        SetAlign(alRight);
        break;
    }
    // A change between a horizontal and a vertical dock alters what NeededSize returns, so the
    // toolbars are measured again.
    ArrangeToolbars();
}

// Counts the hidden toolbars too; child controls of other kinds are passed over.
int32_t TDock::ToolbarCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolbar*>(Controls(i))) ++n;
    return n;
}

TToolbar* TDock::Toolbars(int32_t index) const {
    int32_t n = 0;
    // n steps forward only at a toolbar, so with a toolbar, another control and a toolbar as
    // children, index 1 finds the third child. A negative index matches nothing and ends in the
    // exception.
    for (int32_t i = 0; i < ControlCount(); ++i)
        if (auto* t = dynamic_cast<TToolbar*>(Controls(i)); t && n++ == index) return t;
    throw EListError("Toolbar index out of bounds (" + IntToStr(index) + ")");
}

// The usual alignment is replaced altogether: the dock alone decides where its toolbars stand.
void TDock::AlignControls(TControl* /*control*/, TRect& /*rect*/) {
    ArrangeToolbars();
}

// Lines the visible toolbars up in one row or column, in child order, and makes the dock as thick
// as the thickest. Toolbars of 100 by 26 and 60 by 30 in a horizontal dock stand at 0 and 100, and
// the dock becomes 30 high; with none visible it shrinks to 0.
void TDock::ArrangeToolbars() {
    // Setting bounds here can lead back through AlignControls, and the flag stops that second
    // pass.
    if (FArranging) return;
    FArranging = true;
    int32_t along = 0;
    int32_t across = 0;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        auto* t = dynamic_cast<TToolbar*>(Controls(i));
        if (!t || !t->Visible()) continue;
        const TPoint size = t->NeededSize();
        if (Horizontal()) {
            t->SetBounds(along, 0, size.X, size.Y);
            along += size.X;
            across = std::max(across, size.Y);
        } else {
            t->SetBounds(0, along, size.X, size.Y);
            along += size.Y;
            across = std::max(across, size.X);
        }
    }
    if (Horizontal()) {
        if (FHeight != across) SetHeight(across);
    } else if (FWidth != across) {
        SetWidth(across);
    }
    FArranging = false;
}

void TDock::Paint() {
    Canvas()->FillRect(ClientRect());
}

// ---- TToolbar --------------------------------------------------------------------------------------------

TToolbar::TToolbar(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clBtnFace;
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque};
    SetBoundsFields(0, 0, 23, 22);
    // The buttons are published by their names, or by their actions' names when they have none.
    win32::PublishWindowParts(this, {[this]() -> HWND { return HandleAllocated() ? Handle() : nullptr; },
                                     [this] {
                                         std::vector<win32::WindowPart> parts;
                                         for (int32_t k = 0; k < Count(); ++k) {
                                             TItem* item = FItems[k];
                                             if (item->IsSeparator()) continue;
                                             win32::WindowPart p;
                                             // An item without a name takes its action's, and one
                                             // with neither is left out below. Hidden items are
                                             // listed too, with an empty rectangle and Visible
                                             // false.
                                             p.Name = !item->Name().empty() ? item->Name()
                                                      : item->Action()      ? item->Action()->Name()
                                                                            : "";
                                             p.Text = item->Caption();
                                             const TRect r = ItemRect(k);
                                             p.Rect = RECT{r.Left, r.Top, r.Right, r.Bottom};
                                             p.Enabled = item->Enabled();
                                             p.Checked = item->Checked();
                                             p.Visible = item->Visible();
                                             if (!p.Name.empty()) parts.push_back(std::move(p));
                                         }
                                         return parts;
                                     }});
}

TToolbar::~TToolbar() {
    win32::WithdrawWindowParts(this);
    // The items are not owned, so they are only unlinked. One that outlives the toolbar must not
    // call Remove on it later.
    for (TItem* i : FItems)
        i->FToolbar = nullptr;
}

void TToolbar::BeforeDestruction() {
    win32::WithdrawWindowParts(this);
    // Unlinked before the base's teardown, so an item destroyed during it finds no toolbar to
    // call. FHot and FPressed point into the same items and are cleared with them.
    for (TItem* i : FItems)
        i->FToolbar = nullptr;
    FItems.clear();
    FHot = FPressed = nullptr;
    TCustomControl::BeforeDestruction();
}

void TToolbar::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.WinClassName = "TToolbar";
}

void TToolbar::SetCurrentDock(TDock* dock) {
    SetParent(dock);
    if (dock) dock->ArrangeToolbars();
}

// A toolbar without a dock lies horizontally.
bool TToolbar::Horizontal() const {
    const TDock* d = CurrentDock();
    return !d || d->Horizontal();
}

TItem* TToolbar::Items(int32_t index) const {
    if (index < 0 || index >= Count()) throw EListError("Item index out of bounds (" + IntToStr(index) + ")");
    return FItems[index];
}

// Takes a pointer without owning the item. An item must leave its old toolbar through Remove
// before it can be inserted; an index equal to Count() appends.
void TToolbar::Insert(int32_t index, TItem* item) {
    if (!item) return;
    if (item->FToolbar) throw EInvalidOperation("The item is already on a toolbar");
    if (index < 0 || index > Count()) throw EListError("Item index out of bounds (" + IntToStr(index) + ")");
    FItems.insert(FItems.begin() + index, item);
    item->FToolbar = this;
    UpdateSize();
}

// Also called from the item's own destruction, so the hot and pressed pointers must let go of it
// here. An item that is not on this toolbar is ignored.
void TToolbar::Remove(TItem* item) {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    item->FToolbar = nullptr;
    if (FHot == item) FHot = nullptr;
    if (FPressed == item) FPressed = nullptr;
    // A toolbar being destroyed is not measured or moved any more.
    if (!ComponentState().Contains(csDestroying)) UpdateSize();
}

int32_t TToolbar::IndexOf(const TItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

// The size of a button that shows an image; without an image list, 16 by 16 is assumed. For a
// square image the button is one pixel less high than wide.
TPoint TToolbar::ButtonSize() const {
    const int32_t w = Images ? Images->Width() : 16;
    const int32_t h = Images ? Images->Height() : 16;
    return {w + ButtonPadding, h + ButtonPadding - 1};
}

TPoint TToolbar::ItemSize(const TItem* item) const {
    if (item->IsSeparator()) return {SeparatorSize, SeparatorSize};
    const TPoint button = ButtonSize();
    // An index outside the list counts as no image, the same test Paint makes, so the measured
    // size fits what is drawn.
    const bool image = Images && item->ImageIndex() >= 0 && item->ImageIndex() < Images->Count();
    if (image || item->Caption().empty()) return button;
    // Room for the caption and the bevel on each side, so that no character is cut.
    const TSize text = MeasureText(&FFont, item->Caption());
    // A caption measuring 40 by 13 asks for 48 by 19, but the item never gets smaller than a plain
    // button.
    return {std::max(button.X, text.cx + 8), std::max(button.Y, text.cy + 6)};
}

// The thickness shared by the items: the largest one visible, and at least a plain button, so an
// empty toolbar still has a body. Separators do not count, as they are stretched to this measure.
int32_t TToolbar::Across() const {
    const bool horizontal = Horizontal();
    const TPoint button = ButtonSize();
    int32_t across = horizontal ? button.Y : button.X;
    for (const TItem* item : FItems)
        if (item->Visible() && !item->IsSeparator())
            across = std::max(across, horizontal ? ItemSize(item).Y : ItemSize(item).X);
    return across;
}

// Adds up the lengths of the visible items before the target, starting behind the grip and the
// border. If the first item is 23 long, the second starts at GripSize + Border + 23. A hidden item
// gets an empty rectangle, and a bad index throws in Items.
TRect TToolbar::ItemRect(int32_t index) const {
    const TItem* target = Items(index);
    if (!target->Visible()) return {};
    const bool horizontal = Horizontal();
    const int32_t across = Across();
    int32_t at = GripSize + Border;
    for (const TItem* item : FItems) {
        if (!item->Visible()) continue;
        const TPoint size = ItemSize(item);
        const int32_t length = horizontal ? size.X : size.Y;
        if (item == target) {
            if (horizontal) return Bounds(at, Border, length, across);
            return Bounds(Border, at, across, length);
        }
        at += length;
    }
    return {};
}

// Separators and disabled items are found too, so callers sort them out themselves.
TItem* TToolbar::ItemAt(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[i]->Visible() && ItemRect(i).Contains({x, y})) return FItems[i];
    return nullptr;
}

TPoint TToolbar::NeededSize() const {
    const bool horizontal = Horizontal();
    // Must agree with ItemRect: the grip and one border come before the first item, the other
    // border after the last.
    int32_t along = GripSize + 2 * Border;
    for (const TItem* item : FItems)
        if (item->Visible()) along += horizontal ? ItemSize(item).X : ItemSize(item).Y;
    if (horizontal) return {along, Across() + 2 * Border};
    return {Across() + 2 * Border, along};
}

// In a dock, the dock sets the bounds, since a new size here moves the toolbars after this one.
// Elsewhere the toolbar resizes itself and keeps its top left corner.
void TToolbar::UpdateSize() {
    if (TDock* d = CurrentDock()) {
        d->ArrangeToolbars();
    } else {
        const TPoint size = NeededSize();
        SetBounds(FLeft, FTop, size.X, size.Y);
    }
    Invalidate();
}

void TToolbar::ItemChanged(TItem* /*item*/, bool layout) {
    if (layout)
        UpdateSize();
    else
        Invalidate();
}

// Null means no item is under the mouse, and the toolbar's own hint is shown. A disabled item may
// be hot, so that its hint can still be read; Paint then gives it no raised edge.
void TToolbar::SetHot(TItem* item) {
    // The item's hint may have changed while the mouse rested on it.
    Application->SetHint(item ? GetLongHint(item->Hint()) : GetLongHint(Hint));
    if (item == FHot) return;
    FHot = item;
    Invalidate();
}

void TToolbar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    TItem* item = ItemAt(x, y);
    // A press on a separator, a disabled item or empty space is not remembered, so its release
    // clicks nothing.
    FPressed = item && item->Enabled() && !item->IsSeparator() ? item : nullptr;
    Invalidate();
}

void TToolbar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    TCustomControl::MouseMove(shift, x, y);
    TItem* item = ItemAt(x, y);
    SetHot(item && !item->IsSeparator() ? item : nullptr);
}

void TToolbar::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    // Releasing any button ends the press. The item is kept in a local and FPressed cleared before
    // the base and the click run their handlers, so these find no press pending.
    TItem* pressed = FPressed;
    FPressed = nullptr;
    Invalidate();
    TCustomControl::MouseUp(button, shift, x, y);
    // A press counts as a click only when released over the same item, as with any button.
    if (button == mbLeft && pressed && ItemAt(x, y) == pressed) pressed->Click();
}

void TToolbar::Dispatch(TMessage& m) {
    // No mouse move arrives once the pointer is outside, so the hot item has to be dropped here.
    if (m.Msg == CM_MOUSELEAVE) SetHot(nullptr);
    TCustomControl::Dispatch(m);
}

void TToolbar::Paint() {
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    c->FillRect(client);
    DrawBevel(c, client, true);
    const bool horizontal = Horizontal();
    // The grip: two raised ridges across the toolbar's start.
    for (int32_t i = 0; i < 2; ++i) {
        // The ridges are 3 pixels thick and touch: they start at Border + 1 and Border + 4.
        const int32_t at = Border + 1 + i * 3;
        const TRect ridge = horizontal ? TRect{at, Border + 1, at + 3, client.Bottom - Border - 1}
                                       : TRect{Border + 1, at, client.Right - Border - 1, at + 3};
        DrawBevel(c, ridge, true);
    }
    for (int32_t i = 0; i < Count(); ++i) {
        TItem* item = FItems[i];
        if (!item->Visible()) continue;
        const TRect r = ItemRect(i);
        if (item->IsSeparator()) {
            const int32_t mid = horizontal ? r.Left + r.Width() / 2 - 1 : r.Top + r.Height() / 2 - 1;
            DrawBevel(c,
                      horizontal ? TRect{mid, r.Top + 1, mid + 2, r.Bottom - 1}
                                 : TRect{r.Left + 1, mid, r.Right - 1, mid + 2},
                      false);
            continue;
        }
        // Sunken only while the mouse is over the pressed item: dragging off lets the button come
        // up, and dragging back pushes it down again, matching what MouseUp will count as a click.
        const bool down = item == FPressed && item == FHot;
        const bool sunken = down || item->Checked();
        if (item->Checked() && !down) {
            // A checked button shows a lighter face, as a latched switch.
            c->Brush()->SetColor(cl3DLight);
            c->FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
            // The brush belongs to the canvas, so the face colour is put back for whatever is
            // filled next.
            c->Brush()->SetColor(FColor);
        }
        // A checked item keeps its sunken edge even when disabled; the raised edge is for an
        // enabled item under the mouse.
        if (sunken || (item == FHot && item->Enabled())) DrawBevel(c, r, !sunken);
        // A sunken button's image or caption moves one pixel right and down, as if pushed in.
        const int32_t shift = sunken ? 1 : 0;
        if (Images && item->ImageIndex() >= 0 && item->ImageIndex() < Images->Count()) {
            // Centred in the item: a 16 pixel image in a width of 23 leaves 7, so it starts 3 from
            // the left, or 4 when sunken.
            const int32_t x = r.Left + (r.Width() - Images->Width()) / 2 + shift;
            const int32_t y = r.Top + (r.Height() - Images->Height()) / 2 + shift;
            Images->Draw(c, x, y, item->ImageIndex(), item->Enabled());
        } else {
            // Without an image the button shows its caption.
            const TRect text{r.Left + shift, r.Top + shift, r.Right + shift, r.Bottom + shift};
            DrawCaption(c, text, item->Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, item->Enabled());
        }
    }
}

} // namespace tbx
