// Controls over windows: the binding of a window to its control, message dispatch, layout, mouse and key
// plumbing, and graphic controls drawn by their parents.
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <climits>
#include <map>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Errors.h"

namespace vcl {

namespace {

// The map is created on first use, so it does not depend on the order in which static objects are
// built. InitWndProc adds an entry when a window starts its life; MainWndProc on WM_NCDESTROY and
// DestroyHandle take it out, so a handle value reused later cannot lead to an old control.
std::map<HWND, TWinControl*>& Bound() {
    static std::map<HWND, TWinControl*> bound;
    return bound;
}

// The cast to int16_t keeps the sign. A captured mouse can be left of or above the window, and a
// second monitor can have negative screen coordinates: a low word of 0xFFF6 must read as -10, not
// 65526.
int32_t LoX(LPARAM l) {
    return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
}
int32_t HiY(LPARAM l) {
    return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)));
}
// The reverse of LoX and HiY. Each part goes through uint16_t first, because a negative x widened
// directly would fill the high word with ones and destroy y: (-1, 2) packs to 0x0002FFFF and
// unpacks to the same pair.
LPARAM PackPoint(int32_t x, int32_t y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}

// The wheel lies inside the mouse range but is kept out: its point is in screen coordinates and
// its wParam carries the delta, so TWinControl::Dispatch has a case of its own for it.
bool IsMouseMessage(UINT msg) {
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL;
}

LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace

LRESULT BoundWindowProc(TWinControl* control, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return control->MainWndProc(hwnd, msg, wParam, lParam);
}

namespace {

// The procedure each class registered here starts with. On WM_NCCREATE it takes the control from
// the creation parameter, binds it and replaces itself for that window, so later messages go
// straight to the control. Messages that come before WM_NCCREATE, and windows created without a
// control, get the default handling.
LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The pointer travelled as void*, so it must be cast back to TObject* first, the type
        // CreateWindowHandle passed, and only then down to TWinControl*. Casting directly could
        // give a wrong address if the bases are laid out differently.
        if (auto* control = static_cast<TWinControl*>(static_cast<TObject*>(cs->lpCreateParams))) {
            Bound()[hwnd] = control;
            win32::SetWindowProc(hwnd, [control](HWND h, UINT m, WPARAM w, LPARAM l) {
                return BoundWindowProc(control, h, m, w, l);
            });
            // WM_NCCREATE itself is passed on too, so MainWndProc can store the handle while
            // CreateWindowEx is still running.
            return BoundWindowProc(control, hwnd, msg, wParam, lParam);
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Can be called for each new window: a name already registered is returned at once. The first
// registration therefore decides the class style, and a different classStyle in a later call has
// no effect.
std::string RegisterControlClass(const std::string& name, UINT classStyle) {
    WNDCLASSEX existing;
    if (GetClassInfoEx(nullptr, name.c_str(), &existing)) return name;
    WNDCLASSEX wc;
    wc.style = classStyle;
    wc.lpfnWndProc = InitWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    if (!RegisterClassEx(&wc)) throw Exception("Cannot register the window class " + name);
    return name;
}

TWinControl* FindControl(HWND hwnd) {
    auto it = Bound().find(hwnd);
    return it == Bound().end() ? nullptr : it->second;
}

// The MK_ flags in a mouse message have no bit for Alt, so that key is read from the keyboard
// state. GetKeyState returns a negative value while a key is down.
TShiftState MouseShiftState(WPARAM keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyboardShiftState() {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
    return s;
}

// ---- TControl --------------------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // WindowProc is the replaceable entry for messages: Perform and MainWndProc call it in
    // preference to WndProc. The default lambda makes a virtual call when a message arrives, so
    // overrides in derived classes take part.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    FFont.OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TControl::~TControl() {
    // BeforeDestruction has normally cleared the parent by now. This acts only if one is still
    // set, so that the parent's list does not keep a dangling pointer.
    if (FParent) FParent->RemoveControl(this);
}

void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    Application->ControlDestroyed(this);
    // The form is found by climbing the FParent chain, so it has to be told before
    // SetParent(nullptr) cuts the control off.
    if (TCustomForm* form = ParentForm()) form->ControlDestroyed(this);
    FActionLink.reset();
    SetParent(nullptr);
}

// Moving between parents is a removal followed by an insertion. RemoveControl clears FParent and
// InsertControl sets the new one, so FParent and the parents' FControls lists stay in step;
// FParent should not be written elsewhere.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw EInvalidOperation("A control cannot be its own parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// Stores the bounds and does nothing else: no repaint, no layout, no event. Callers do those steps
// themselves. Negative sizes are stored as 0, so a width of -5 becomes 0.
void TControl::SetBoundsFields(int32_t left, int32_t top, int32_t width, int32_t height) {
    FLeft = left;
    FTop = top;
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    const bool resized = width != FWidth || height != FHeight;
    // Invalidate reads the current fields, so this call marks the old place and the one after
    // SetBoundsFields marks the new place. Without the first, the control's old image would stay
    // on the parent.
    Invalidate();
    SetBoundsFields(left, top, width, height);
    Invalidate();
    if (resized) Resize();
    // When the parent is itself placing this control, its FInAlign flag makes this request return
    // at once, so the two do not call each other without end.
    RequestAlign();
}

TRect TControl::ClientRect() const {
    return Rect(0, 0, FWidth, FHeight);
}

// Keeps the frame, the difference between outer and client size, and changes only the inside. With
// an outer width of 200, a client width of 196 and 300 wanted, the new outer width is 200 - 196 +
// 300 = 304.
void TControl::SetClientSize(int32_t width, int32_t height) {
    const TRect c = ClientRect();
    SetBounds(FLeft, FTop, FWidth - c.Width() + width, FHeight - c.Height() + height);
}

// Adds offsets up the chain of parents until it reaches one with a window, whose override asks the
// window system for the true screen position. A chain without any window ends at the topmost
// control's own Left and Top.
TPoint TControl::ClientOrigin() const {
    if (!FParent) return {FLeft, FTop};
    TPoint p = FParent->ClientOrigin();
    return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign align) {
    if (align == FAlign) return;
    FAlign = align;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent) FParent->Realign();
}

// FControls is in z-order with the front control last: ControlAtPos searches it from the end and
// PaintControls draws it from the start. A control with a window must also be moved in the window
// system's order, or the two would disagree.
void TControl::BringToFront() {
    if (!FParent) return;
    auto& c = FParent->FControls;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    c.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) return;
    auto& c = FParent->FControls;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    c.insert(c.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    VisibleChanging();
    // TControl::Invalidate does nothing for a hidden control, so the area is marked before the
    // flag goes down when hiding, and after it goes up when showing.
    if (!v) Invalidate();
    FVisible = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->UpdateShowing();
    if (v) Invalidate();
    // AlignControls skips hidden controls, so a change of visibility frees or claims space and the
    // siblings have to be laid out again.
    RequestAlign();
}

// Visible is the control's own wish, while this asks whether the parents show it too. A chain that
// ends without a window counts as not showing; TWinControl asks the window system once it has a
// handle.
bool TControl::Showing() const {
    if (!FVisible) return false;
    return FParent ? FParent->Showing() : false;
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

void TControl::SetColor(TColor c) {
    // Setting a colour stops the control from following its parent, even when the new colour
    // equals the present one. That is why this stands before the comparison.
    FParentColor = false;
    if (c == FColor) return;
    FColor = c;
    Perform(CM_COLORCHANGED);
    Invalidate();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* child : w->FControls)
            child->ParentColorChanged();
}

// Turning this on takes over the parent's colour at once; turning it off keeps the colour last
// taken.
void TControl::SetParentColor(bool v) {
    FParentColor = v;
    if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent) return;
    if (FColor != FParent->FColor) {
        FColor = FParent->FColor;
        Invalidate();
    }
}

void TControl::SetParentFont(bool v) {
    FParentFont = v;
    if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    // Assign would raise OnChange, and FontChanged would then clear FParentFont, so the control
    // would stop following its parent after the first change. The handler is taken off for the
    // copy and put back afterwards, and the notice is sent by hand.
    FFont.OnChange = nullptr;
    FFont.Assign(&FParent->FFont);
    FFont.OnChange = [this](TObject* sender) { FontChanged(sender); };
    Perform(CM_FONTCHANGED);
    Invalidate();
}

// Runs when the control's own font is changed directly. That makes the font its own, so ParentFont
// goes off, and children that still follow their parent then copy it.
void TControl::FontChanged(TObject*) {
    FParentFont = false;
    Perform(CM_FONTCHANGED);
    Invalidate();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* child : w->FControls)
            child->ParentFontChanged();
}

void TControl::SetText(const std::string& s) {
    if (s == FText) return;
    FText = s;
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowText(w->FHandle, s.c_str());
    Perform(CM_TEXTCHANGED);
    TextChanged();
    Invalidate();
}

// The link is made on first use and kept when one action replaces another. A null action drops the
// link, after which Click raises OnClick again.
void TControl::SetAction(TBasicAction* action) {
    if (!action) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink = std::make_unique<TActionLink>(this);
    FActionLink->SetAction(action);
}

// Copies the action's state through the setters, so each real change brings its own notices,
// repaint and layout. Actions that are not a TCustomAction have none of these properties and are
// ignored.
void TControl::ActionChange(TBasicAction* sender, bool /*checkDefaults*/) {
    auto* a = dynamic_cast<TCustomAction*>(sender);
    if (!a) return;
    SetCaption(a->Caption());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
    Hint = a->Hint();
}

// Delivers a message directly, without the queue, and returns when it has been handled. It needs
// no window, which is how graphic controls get theirs. Result starts at 0, so a message nobody
// answers returns 0.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) {
    Dispatch(message);
}

void TControl::Dispatch(TMessage& message) {
    if (IsMouseMessage(message.Msg)) {
        WMMouse(message);
        return;
    }
    switch (message.Msg) {
    case CM_MOUSEENTER:
        FMouseInControl = true;
        if (OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        FMouseInControl = false;
        if (OnMouseLeave) OnMouseLeave(this);
        return;
    default:
        DefaultHandler(message);
    }
}

void TControl::DefaultHandler(TMessage& /*message*/) {}

// Turns raw mouse messages into MouseDown, MouseMove, MouseUp, Click and DblClick. It serves
// window controls, with their own client coordinates, and graphic controls, whose parent has
// already converted the point in RouteMouseToGraphic.
void TControl::WMMouse(TMessage& m) {
    const int32_t x = LoX(m.LParam);
    const int32_t y = HiY(m.LParam);
    TShiftState shift = MouseShiftState(m.WParam);
    // Capture is taken first so that the release arrives even if the pointer leaves the control.
    // FClicked arms a click for the next left release, but a double press disarms it: press,
    // release, double press, release gives Click, DblClick and no second Click.
    auto down = [&](TMouseButton b, bool dbl) {
        if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
        if (b == mbLeft && ControlStyle.Contains(csClickEvents)) FClicked = !dbl;
        if (dbl) {
            if (b == mbLeft && ControlStyle.Contains(csClickEvents)) DblClick();
            shift.Include(ssDouble);
        }
        MouseDown(b, shift, x, y);
    };
    // Capture is given back before Click, so a handler that opens another window does not run with
    // the mouse still captured. A release outside the control disarms FClicked without a click,
    // which lets the user back out by dragging away. Click comes before MouseUp.
    auto up = [&](TMouseButton b) {
        if (ControlStyle.Contains(csCaptureMouse) && MouseCapture()) SetMouseCapture(false);
        if (b == mbLeft && FClicked) {
            FClicked = false;
            if (ClientRect().Contains({x, y})) Click();
        }
        MouseUp(b, shift, x, y);
    };
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        // A request for WM_MOUSELEAVE is used up once the message is sent, so it is made anew at
        // each entry. Graphic controls fail the cast on purpose: their parent tracks the pointer
        // and sends them CM_MOUSEENTER itself.
        if (!FMouseInControl) {
            if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) {
                TRACKMOUSEEVENT t;
                t.dwFlags = TME_LEAVE;
                t.hwndTrack = w->FHandle;
                TrackMouseEvent(&t);
                Perform(CM_MOUSEENTER);
            }
        }
        Application->HintMouseMessage(this);
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDOWN:
        down(mbLeft, false);
        break;
    case WM_LBUTTONDBLCLK:
        // Without csDoubleClicks the second of two quick presses counts as an ordinary one, so it
        // arms a click of its own and fast clicking loses none.
        down(mbLeft, !ControlStyle.Contains(csDoubleClicks) ? false : true);
        break;
    case WM_RBUTTONDOWN:
        down(mbRight, false);
        break;
    case WM_RBUTTONDBLCLK:
        down(mbRight, true);
        break;
    case WM_MBUTTONDOWN:
        down(mbMiddle, false);
        break;
    case WM_MBUTTONDBLCLK:
        down(mbMiddle, true);
        break;
    case WM_LBUTTONUP:
        up(mbLeft);
        break;
    case WM_RBUTTONUP:
        up(mbRight);
        // The window system turns the release into WM_CONTEXTMENU.
        DefaultHandler(m);
        break;
    case WM_MBUTTONUP:
        up(mbMiddle);
        break;
    default:
        DefaultHandler(m);
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// The general handler goes first and can end the matter by setting handled. Otherwise the sign of
// the delta picks the direction: -120 goes to DoMouseWheelDown, 120 to DoMouseWheelUp. The result
// tells Dispatch whether default handling is still needed.
bool TControl::DoMouseWheel(TShiftState shift, int32_t wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (!handled)
        handled = wheelDelta < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// mousePos is in screen coordinates, as Popup receives it, and only the event gets it converted to
// client coordinates. True means the request is settled, so Dispatch stops looking for another
// taker.
bool TControl::DoContextPopup(TPoint mousePos) {
    bool handled = false;
    if (OnContextPopup) OnContextPopup(this, ScreenToClient(mousePos), handled);
    if (handled) return true;
    if (PopupMenu && PopupMenu->AutoPopup) {
        PopupMenu->PopupComponent = this;
        PopupMenu->Popup(mousePos.X, mousePos.Y);
        return true;
    }
    return false;
}

// A linked action takes the place of OnClick: while one is set, the control's own handler is not
// called from here.
void TControl::Click() {
    if (FActionLink && FActionLink->Action()) {
        FActionLink->Execute(this);
        return;
    }
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// A graphic control has no window to capture with, so it holds the mouse only when its parent's
// window has the capture and the parent's FMouseControl names this control.
bool TControl::MouseCapture() const {
    if (auto* w = dynamic_cast<const TWinControl*>(this)) return w->FHandle && GetCapture() == w->FHandle;
    return FParent && FParent->FMouseControl == this && FParent->FHandle && GetCapture() == FParent->FHandle;
}

// A window control captures for itself; Handle creates the window if it does not exist yet. A
// graphic control borrows its parent's window and leaves its name in FMouseControl, which
// RouteMouseToGraphic puts before the pointer's position. Releasing checks the holder first, so
// another window's capture is not taken away.
void TControl::SetMouseCapture(bool v) {
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        if (v)
            SetCapture(w->Handle());
        else if (w->FHandle && GetCapture() == w->FHandle)
            ReleaseCapture();
        return;
    }
    if (!FParent || !FParent->HandleAllocated()) return;
    if (v) {
        FParent->FMouseControl = this;
        SetCapture(FParent->FHandle);
    } else if (FParent->FMouseControl == this) {
        FParent->FMouseControl = nullptr;
        if (GetCapture() == FParent->FHandle) ReleaseCapture();
    }
}

// Climbs to the topmost parent and returns it only if it is a form. A form without a parent
// returns itself, and a control not yet placed on a form gives null, so callers have to test the
// result.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->FParent)
        c = c->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// A control without a window is part of its parent's surface, so the area is marked there, in the
// parent's client coordinates. The background is erased as well, because the control may not cover
// all its pixels.
void TControl::Invalidate() {
    if (FParent && FParent->HandleAllocated() && FVisible) {
        RECT r{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
        InvalidateRect(FParent->FHandle, &r, TRUE);
    }
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

// ---- TWinControl -----------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        // The child is detached before it is freed. That shortens the list, so the loop ends, and
        // keeps the child's own destruction from reaching back into this parent.
        RemoveControl(c);
        c->Free();
    }
    DestroyHandle();
}

void TWinControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    // Children that someone else owns go with their parent, as the window system destroys child windows.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        RemoveControl(c);
        c->Free();
    }
    // The window goes while the object is still whole. Destroying it sends messages, and overrides
    // in derived classes can still answer them here; by the time ~TWinControl runs, those parts of
    // the object are gone.
    DestroyHandle();
    TControl::BeforeDestruction();
}

TControl* TWinControl::Controls(int32_t index) const {
    if (index < 0 || index >= ControlCount())
        throw EComponentError("Control index out of bounds (" + IntToStr(index) + ")");
    return FControls[index];
}

void TWinControl::InsertControl(TControl* control) {
    if (!control || control->FParent == this) return;
    FControls.push_back(control);
    // FParent must be set before the next two calls, which read the parent's colour and font
    // through it.
    control->FParent = this;
    control->ParentColorChanged();
    control->ParentFontChanged();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        // A child window can be made only inside an existing parent window. If this control has
        // none yet, the child waits until CreateHandles runs here and creates the windows of the
        // whole branch.
        if (HandleAllocated() && !ComponentState().Contains(csDestroying)) w->CreateHandles();
    } else {
        control->Invalidate();
    }
    Realign();
}

void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end()) return;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        w->DestroyHandle();
    } else {
        control->Invalidate();
    }
    // The list is searched again rather than reusing the iterator from above: destroying the
    // window sends messages, and their handlers may have changed the list in between.
    FControls.erase(std::find(FControls.begin(), FControls.end(), control));
    control->FParent = nullptr;
    // RouteMouseToGraphic calls through these two pointers, so they must not outlive the child's
    // stay in the list.
    if (FMouseControl == control) FMouseControl = nullptr;
    if (FHoverControl == control) FHoverControl = nullptr;
    if (!ComponentState().Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

// Searches from the last control to the first, so where controls overlap the front one wins.
// Window controls are skipped unless asked for, since the window system sends them their mouse
// messages directly. The loop tests before it decrements because an unsigned index never falls
// below zero.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) const {
    for (size_t i = FControls.size(); i-- > 0;) {
        TControl* c = FControls[i];
        if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (!c->FVisible || (!allowDisabled && !c->FEnabled)) continue;
        if (c->BoundsRect().Contains(pos)) return c;
    }
    return nullptr;
}

HWND TWinControl::Handle() {
    if (!FHandle) {
        // Creating the parent's window also creates the windows of its children, this one
        // included, so FHandle is tested again before CreateHandles is called. Without that test
        // the work would be done twice.
        if (FParent) FParent->Handle();
        if (!FHandle) CreateHandles();
    }
    return FHandle;
}

// Creates the windows from the top down, because CreateParams puts the parent's handle into each
// child's parameters. It walks a copy of the list, since creation runs handlers that may add or
// remove controls, and lays out once all the windows are there.
void TWinControl::CreateHandles() {
    if (!FHandle) CreateWnd();
    for (TControl* c : std::vector<TControl*>(FControls))
        if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->FHandle) w->CreateHandles();
    Realign();
}

// Describes the window from the present state of the fields. Derived classes call this first and
// then change what they need, as THintWindow does. Whatever is set only here takes effect at the
// next creation, so a live window needs RecreateWnd.
void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = FText;
    params.Style = FParent ? (WS_CHILD | WS_CLIPSIBLINGS) : WS_POPUP;
    if (FVisible) params.Style |= WS_VISIBLE;
    if (!FEnabled) params.Style |= WS_DISABLED;
    if (TabStop) params.Style |= WS_TABSTOP;
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    params.WndParent = FParent ? FParent->FHandle : nullptr;
    params.WinClassName = "TWinControl";
    params.ClassStyle = CS_DBLCLKS;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    // The bitwise test binds tighter than the logical one, so this reads as: a child style and no
    // parent window. Failing here gives an error that names the control.
    if (params.Style & WS_CHILD && !params.WndParent)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    RegisterControlClass(params.WinClassName, params.ClassStyle);
    CreateWindowHandle(params);
}

// The control travels as the creation parameter for InitWndProc, which expects exactly a TObject*.
// The bounds are read back afterwards because the window system may give the window another size
// than the one asked for.
void TWinControl::CreateWindowHandle(const TCreateParams& params) {
    const HWND h = CreateWindowEx(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                                  params.Style, params.X, params.Y, params.Width, params.Height,
                                  params.WndParent, nullptr, nullptr, static_cast<TObject*>(this));
    if (!h) throw EInvalidOperation("Error creating window for '" + Name() + "'");
    FHandle = h;
    UpdateBoundsFromWindow();
}

void TWinControl::DestroyWnd() {
    if (FHandle && IsWindow(FHandle)) DestroyWindow(FHandle);
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    DestroyWnd();
    // DestroyWindow normally brings WM_NCDESTROY, where MainWndProc has already cleared FHandle
    // and the map. This covers the case where the window was gone before and no such message came.
    if (FHandle) {
        Bound().erase(FHandle);
        FHandle = nullptr;
    }
}

// Does nothing for a control that has no window, as its next creation will use the current
// settings anyway. Child windows die with this one and clear their own handles, so CreateHandles
// builds them again too.
void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    DestroyHandle();
    CreateHandles();
}

// A window is created only when it is first to be shown, and only if the parent has one to hold
// it. SW_SHOWNA shows it without taking the activation from the present window.
void TWinControl::UpdateShowing() {
    if (FVisible && !FHandle && (!FParent || FParent->HandleAllocated())) CreateHandles();
    if (FHandle) ShowWindow(FHandle, FVisible ? SW_SHOWNA : SW_HIDE);
}

bool TWinControl::Showing() const {
    if (FHandle) return IsWindowVisible(FHandle) != FALSE;
    return TControl::Showing();
}

// Once a window exists, it decides the bounds and the fields follow it. A child's corner is
// converted from screen to parent coordinates: (110, 220) in a parent whose client area starts at
// (100, 200) becomes (10, 20). Only the fields are written, so nothing is sent back to the window.
void TWinControl::UpdateBoundsFromWindow() {
    if (!FHandle) return;
    RECT r;
    GetWindowRect(FHandle, &r);
    POINT tl{r.left, r.top};
    if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
        if (HWND p = GetParent(FHandle)) ::ScreenToClient(p, &tl);
    }
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    const bool resized = w != FWidth || h != FHeight;
    SetBoundsFields(tl.x, tl.y, w, h);
    if (resized) {
        Realign();
        Resize();
    }
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    if (FHandle) {
        // The fields are not touched here. SetWindowPos brings WM_SIZE and WM_MOVE, and Dispatch
        // then reads the bounds back, so a move by the user and a move by the program take the
        // same path.
        SetWindowPos(FHandle, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const bool resized = width != FWidth || height != FHeight;
        SetBoundsFields(left, top, width, height);
        if (resized) {
            Realign();
            Resize();
        }
    }
    RequestAlign();
}

TRect TWinControl::ClientRect() const {
    if (FHandle) {
        RECT r;
        GetClientRect(FHandle, &r);
        return Rect(r.left, r.top, r.right, r.bottom);
    }
    return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle) {
        POINT p{0, 0};
        ::ClientToScreen(FHandle, &p);
        return {p.x, p.y};
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetClientSize(int32_t width, int32_t height) {
    TControl::SetClientSize(width, height);
}

// Pauses can be nested: only the call that brings FAlignLevel back to 0 lays out, and only if a
// request came meanwhile. With a level of 2 and three calls to Realign, the first EnableAlign does
// nothing and the second lays out once.
void TWinControl::EnableAlign() {
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignPending) {
        FAlignPending = false;
        Realign();
    }
}

void TWinControl::Realign() {
    if (FAlignLevel > 0) {
        FAlignPending = true;
        return;
    }
    // Placing a child calls RequestAlign, which comes back here, so requests during a layout are
    // dropped. Unlike those held back by FAlignLevel, they are not remembered.
    if (FInAlign || ComponentState().Contains(csDestroying)) return;
    FInAlign = true;
    try {
        TRect r = ClientRect();
        AdjustClientRect(r);
        AlignControls(nullptr, r);
    } catch (...) {
        // If the flag stayed set after an exception, this control would never lay out its children
        // again.
        FInAlign = false;
        throw;
    }
    FInAlign = false;
}

void TWinControl::RequestAlign() {
    if (FParent) FParent->Realign();
}

void TWinControl::AdjustClientRect(TRect& /*rect*/) {}

// Each pass takes strips off what is left of r, so top and bottom bars span the full width and
// side bars fit between them. In 200 by 100, a top bar 20 high leaves 80; a left bar 50 wide gets
// (0, 20) to (50, 100), and the client control gets (50, 20) to (200, 100). Within one alignment,
// list order decides who is outermost.
void TWinControl::AlignControls(TControl* /*control*/, TRect& r) {
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : std::vector<TControl*>(FControls)) {
            if (c->FAlign != a || !c->FVisible) continue;
            switch (a) {
            case TAlign::alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), c->FHeight);
                // The height is read again after SetBounds, so if the control settles on another
                // height, the next one still starts where this one ends.
                r.Top += c->FHeight;
                break;
            case TAlign::alBottom:
                c->SetBounds(r.Left, r.Bottom - c->FHeight, r.Width(), c->FHeight);
                r.Bottom -= c->FHeight;
                break;
            case TAlign::alLeft:
                c->SetBounds(r.Left, r.Top, c->FWidth, r.Height());
                r.Left += c->FWidth;
                break;
            case TAlign::alRight:
                c->SetBounds(r.Right - c->FWidth, r.Top, c->FWidth, r.Height());
                r.Right -= c->FWidth;
                break;
            case TAlign::alClient:
                // Nothing is taken off r here, so several client controls share the same area.
                // Bars larger than the parent can leave a negative rest, which is held at 0.
                c->SetBounds(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
                break;
            default:
                break;
            }
        }
    }
}

// Passes the notice down the tree; each control decides by its own ParentColor whether to take the
// colour, and a child compares only with its direct parent.
void TWinControl::ParentColorChanged() {
    TControl::ParentColorChanged();
    for (TControl* c : FControls)
        c->ParentColorChanged();
}

void TWinControl::ParentFontChanged() {
    TControl::ParentFontChanged();
    for (TControl* c : FControls)
        c->ParentFontChanged();
}

// A single hidden or disabled control anywhere up the chain is enough to rule out the focus.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    TControl::SetEnabled(v);
    if (FHandle) EnableWindow(FHandle, v ? TRUE : FALSE);
}

// Marks the control's own window, not an area of the parent as the base class does, and does
// nothing until there is a window.
void TWinControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// The key is passed by reference through the key handlers: setting it to 0 marks it as used, and
// Dispatch then skips the remaining steps, the default handling included.
void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

LRESULT TWinControl::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    // The first message comes before CreateWindowEx has returned, and handlers already need the
    // handle.
    if (!FHandle) FHandle = hwnd;
    try {
        if (WindowProc)
            WindowProc(m);
        else
            WndProc(m);
    } catch (const win32::Error&) {
        // Faults of the test script or the watchdog are not the user's business: they end the run.
        throw;
    } catch (const Exception& e) {
        Application->HandleException(this, e);
    } catch (const std::exception& e) {
        // Ordinary exceptions end here, because above this call lies the window system, which
        // cannot be unwound in an orderly way. The result stays as the handler left it, which is 0
        // if it had not set one.
        Application->HandleException(this, Exception(e.what()));
    }
    // This is the last message a window gets, so the binding is dropped only after the handlers
    // have seen it. The path also serves windows destroyed from outside, such as children going
    // down with their parent.
    if (msg == WM_NCDESTROY) {
        Bound().erase(hwnd);
        if (FHandle == hwnd) FHandle = nullptr;
        FMouseControl = nullptr;
        FHoverControl = nullptr;
    }
    return m.Result;
}

// Gives a mouse message to a child that has no window. A child holding the capture gets it
// wherever the pointer is; otherwise the front child under the pointer does. On a move to another
// child, the old one gets CM_MOUSELEAVE before the new one gets CM_MOUSEENTER.
void TWinControl::RouteMouseToGraphic(TMessage& m, bool& handled) {
    handled = false;
    const TPoint p{LoX(m.LParam), HiY(m.LParam)};
    TControl* target = FMouseControl;
    if (!target) {
        TControl* under = ControlAtPos(p, false);
        if (m.Msg == WM_MOUSEMOVE && under != FHoverControl) {
            if (FHoverControl) FHoverControl->Perform(CM_MOUSELEAVE);
            FHoverControl = under;
            if (under) under->Perform(CM_MOUSEENTER);
        }
        target = under;
    }
    if (!target) return;
    handled = true;
    // The child expects coordinates from its own corner: (50, 30) in a window with the child at
    // (40, 25) becomes (10, 5). Under capture the result can be negative, which PackPoint carries
    // through.
    const LPARAM local = PackPoint(p.X - target->FLeft, p.Y - target->FTop);
    target->Perform(m.Msg, m.WParam, local);
    // A graphic control's DefaultHandler is empty, so the window has to do the default step for
    // it, or no WM_CONTEXTMENU would follow. It uses the original message, whose point belongs to
    // this window.
    if (m.Msg == WM_RBUTTONUP) DefaultHandler(m);
}

void TWinControl::WndProc(TMessage& m) {
    if (IsMouseMessage(m.Msg)) {
        bool handled = false;
        RouteMouseToGraphic(m, handled);
        // A message taken by a graphic child does not reach this control's own mouse handlers.
        if (handled) return;
        if (m.Msg == WM_MOUSEMOVE && FHoverControl) {
            FHoverControl->Perform(CM_MOUSELEAVE);
            FHoverControl = nullptr;
        }
    }
    TControl::WndProc(m);
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case WM_PAINT:
        PaintHandler(m);
        return;
    case WM_ERASEBKGND:
        // Opaque controls paint every pixel themselves; the others start from their colour.
        if (m.WParam && !ControlStyle.Contains(csOpaque)) {
            const HDC dc = reinterpret_cast<HDC>(m.WParam);
            const HBRUSH brush = CreateSolidBrush(ColorToRGB(FColor));
            RECT client{};
            GetClientRect(FHandle, &client);
            ::FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
        // A result of 1 tells the window system that the background is done, so it does not erase
        // it again.
        m.Result = 1;
        return;
    case WM_SIZE:
    case WM_MOVE:
        DefaultHandler(m);
        // Runs for a move or resize from any source, the user's dragging as well as SetBounds, and
        // keeps the fields equal to the window.
        if (!FSettingBounds) UpdateBoundsFromWindow();
        return;
    case WM_SETFOCUS:
        DefaultHandler(m);
        if (TCustomForm* form = ParentForm()) form->FocusChanged(this);
        DoEnter();
        return;
    case WM_KILLFOCUS:
        DefaultHandler(m);
        DoExit();
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        uint16_t key = static_cast<uint16_t>(m.WParam);
        const TShiftState shift = KeyboardShiftState();
        TCustomForm* form = ParentForm();
        // The key passes through up to four stages and stops where it becomes 0: the form if it
        // has KeyPreview, this control, the form's DialogKey for Return and Escape, then the
        // window system. A form that has the focus itself is left out of the preview, or it would
        // see the key twice.
        if (form && form != this && form->KeyPreview) form->KeyDown(key, shift);
        if (key) KeyDown(key, shift);
        if (key && form && (key == VK_RETURN || key == VK_ESCAPE) && form->DialogKey(key)) key = 0;
        if (key) DefaultHandler(m);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        uint16_t key = static_cast<uint16_t>(m.WParam);
        const TShiftState shift = KeyboardShiftState();
        TCustomForm* form = ParentForm();
        if (form && form != this && form->KeyPreview) form->KeyUp(key, shift);
        if (key) KeyUp(key, shift);
        if (key) DefaultHandler(m);
        return;
    }
    case WM_CHAR: {
        char key = static_cast<char>(m.WParam);
        TCustomForm* form = ParentForm();
        if (form && form != this && form->KeyPreview) form->KeyPress(key);
        if (key) KeyPress(key);
        if (key) DefaultHandler(m);
        return;
    }
    case WM_MOUSEWHEEL: {
        // The high word is signed: 0xFF88 is -120, one notch towards the user. The low word holds
        // the same key flags as other mouse messages. The point is passed on in screen
        // coordinates.
        const int32_t delta = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(m.WParam)));
        const TShiftState shift = MouseShiftState(LOWORD(static_cast<uint32_t>(m.WParam)));
        if (DoMouseWheel(shift, delta, {LoX(m.LParam), HiY(m.LParam)})) {
            m.Result = 1;
            return;
        }
        DefaultHandler(m);
        return;
    }
    case WM_CONTEXTMENU: {
        TPoint p{LoX(m.LParam), HiY(m.LParam)};
        // A position of -1 means the menu was asked for by keyboard, so the control's top left
        // corner stands in for the pointer. The graphic child at the point is asked first, then
        // this control; the default handling offers the request to the parent window.
        if (m.LParam == -1) p = ClientToScreen({0, 0});
        if (TControl* g = ControlAtPos(ScreenToClient(p), false); g && g->DoContextPopup(p)) return;
        if (DoContextPopup(p)) return;
        DefaultHandler(m);
        return;
    }
    case WM_SETCURSOR: {
        // Only the client area of this very window is handled here, so the sizing arrows of the
        // frame stay with the window system. A cursor set for the whole screen comes first, then
        // the graphic child under the pointer, even a disabled one, then this control.
        if (reinterpret_cast<HWND>(m.WParam) == FHandle &&
            LOWORD(static_cast<uintptr_t>(m.LParam)) == HTCLIENT) {
            TCursor cursor = Screen->Cursor();
            if (cursor == crDefault) {
                POINT sp;
                GetCursorPos(&sp);
                const TPoint cp = ScreenToClient({sp.x, sp.y});
                TControl* g = ControlAtPos(cp, true);
                cursor = g && g->Cursor != crDefault ? g->Cursor : Cursor;
            }
            if (cursor != crDefault) {
                ::SetCursor(Screen->Cursors(cursor));
                m.Result = TRUE;
                return;
            }
        }
        DefaultHandler(m);
        return;
    }
    case WM_MOUSELEAVE:
        // The pointer has left the window and no further move will come to show it, so the child
        // under it is told here, before the control itself.
        if (FHoverControl) {
            FHoverControl->Perform(CM_MOUSELEAVE);
            FHoverControl = nullptr;
        }
        Perform(CM_MOUSELEAVE);
        return;
    default:
        TControl::Dispatch(m);
    }
}

void TWinControl::DefaultHandler(TMessage& m) {
    if (FHandle) m.Result = DefWindowProc(FHandle, m.Msg, m.WParam, m.LParam);
}

void TWinControl::PaintHandler(TMessage& m) {
    // A device context in wParam means the caller wants the control drawn there. BeginPaint must
    // not be used then, as it would supply its own context and mark the window's area as painted.
    if (m.WParam) {
        const HDC dc = reinterpret_cast<HDC>(m.WParam);
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        return;
    }
    PaintClientEdge();
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(FHandle, &ps);
    try {
        PaintWindow(dc);
        PaintControls(dc, nullptr);
    } catch (...) {
        // BeginPaint and EndPaint must come in pairs even when a handler throws, so the exception
        // goes on only after the painting has been closed.
        EndPaint(FHandle, &ps);
        throw;
    }
    EndPaint(FHandle, &ps);
}

void TWinControl::PaintWindow(HDC /*dc*/) {}

void TWinControl::PaintClientEdge() {
    // The window system leaves the frame outside the client area to its windows: the sunken edge of a
    // field is drawn here, with the window's painting.
    if ((GetWindowLongPtr(FHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0) return;
    const HDC dc = GetWindowDC(FHandle);
    if (!dc) return;
    RECT r{0, 0, FWidth, FHeight};
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    ReleaseDC(FHandle, dc);
}

// Draws the graphic children from back to front over the control's own face, starting with first,
// or with all of them when first is null. Children with windows are left out, as they get their
// own WM_PAINT.
void TWinControl::PaintControls(HDC dc, TControl* first) {
    bool started = first == nullptr;
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (c == first) started = true;
        if (!started) continue;
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (g && g->FVisible && g->FWidth > 0 && g->FHeight > 0) g->PaintTo(dc);
    }
}

// ---- TCustomControl / TGraphicControl --------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

namespace {

// Hands a canvas a context for one paint and takes it back however the paint ends.
class CanvasSession {
public:
    // The canvas lives as long as its control, so pen settings left by the last paint would show
    // up in the next one. Setting font, brush and pen here gives each paint the same start.
    CanvasSession(TCanvas* canvas, HDC dc, const TFont* font, TColor color) : FCanvas(canvas) {
        FCanvas->SetHandle(dc);
        FCanvas->Font()->Assign(const_cast<TFont*>(font));
        FCanvas->Brush()->SetColor(color);
        FCanvas->Pen()->SetColor(clBlack);
        FCanvas->Pen()->SetWidth(1);
        FCanvas->Pen()->SetStyle(psSolid);
        FCanvas->Pen()->SetMode(pmCopy);
    }
    ~CanvasSession() { FCanvas->SetHandle(nullptr); }
    CanvasSession(const CanvasSession&) = delete;
    CanvasSession& operator=(const CanvasSession&) = delete;

private:
    TCanvas* FCanvas;
};

} // namespace

void TCustomControl::PaintWindow(HDC dc) {
    CanvasSession session(FCanvas.get(), dc, &FFont, FColor);
    // FPaintDC is set only while Paint runs and is cleared on both ways out, so it does not keep a
    // context that is no longer valid.
    FPaintDC = dc;
    try {
        Paint();
    } catch (...) {
        FPaintDC = nullptr;
        throw;
    }
    FPaintDC = nullptr;
}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintTo(HDC dc) {
    const int saved = SaveDC(dc);
    // Moves the origin to the control's corner, so Paint draws from (0, 0). The clip comes second
    // because it is given in the moved coordinates, and it keeps the control from drawing over its
    // neighbours.
    OffsetViewportOrgEx(dc, FLeft, FTop, nullptr);
    IntersectClipRect(dc, 0, 0, FWidth, FHeight);
    FPaintDC = dc;
    try {
        // The inner block makes the canvas let go of the context before RestoreDC puts back the
        // origin, the clip and the tools the parent was using.
        CanvasSession session(FCanvas.get(), dc, &FFont, FColor);
        Paint();
    } catch (...) {
        FPaintDC = nullptr;
        RestoreDC(dc, saved);
        throw;
    }
    FPaintDC = nullptr;
    RestoreDC(dc, saved);
}

// ---- Shared faces -----------------------------------------------------------------------------------------

void DrawBevel(TCanvas* canvas, TRect r, bool raised, int32_t width) {
    TPen* pen = canvas->Pen();
    const TColor saved = pen->Color();
    for (int32_t i = 0; i < width; ++i) {
        // Light from the top left: the lit edges are top and left on a raised face.
        pen->SetColor(raised ? clBtnHighlight : clBtnShadow);
        canvas->MoveTo(r.Left, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Top);
        pen->SetColor(raised ? clBtnShadow : clBtnHighlight);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        // LineTo leaves out its end point, so the line runs one pixel past the corner to cover it.
        // For (0, 0, 10, 10) the lit edges run from (0, 9) up and across to (8, 0); the other
        // colour starts at (9, 0), turns at (9, 9) and ends by repainting (0, 9).
        canvas->LineTo(r.Left - 1, r.Bottom - 1);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    pen->SetColor(saved);
}

void DrawBorder(TCanvas* canvas, TRect& r, bool sunken, bool thick) {
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    const UINT edge =
        thick ? (sunken ? EDGE_SUNKEN : EDGE_RAISED) : (sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
    // BF_ADJUST shrinks the rectangle by the edge drawn, and the caller gets it back through r as
    // the space left inside. A thick edge takes two pixels a side, so (0, 0, 100, 20) comes back
    // as (2, 2, 98, 18).
    DrawEdge(canvas->Handle(), &rc, edge, BF_RECT | BF_ADJUST);
    r = {rc.left, rc.top, rc.right, rc.bottom};
}

void DrawCaption(TCanvas* canvas, TRect r, const std::string& text, UINT format, bool enabled) {
    if (text.empty()) return;
    TBrush* brush = canvas->Brush();
    const TBrushStyle style = brush->Style();
    const TColor color = brush->Color();
    // With a solid brush the text would be drawn on a filled box and cover the face behind it.
    brush->SetStyle(bsClear);
    TFont* font = canvas->Font();
    const TColor fontColor = font->Color();
    if (enabled) {
        canvas->DrawText(r, text, format);
    } else {
        // Disabled text looks engraved: a light copy one pixel right and down, then the dark text
        // over it. The order matters, as the light copy would otherwise cover part of the dark
        // one.
        TRect lit{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        font->SetColor(clBtnHighlight);
        canvas->DrawText(lit, text, format);
        font->SetColor(clBtnShadow);
        canvas->DrawText(r, text, format);
        font->SetColor(fontColor);
    }
    // The colour is put back before the style, so that the saved style is what stands at the end.
    // A brush that was clear gets only its style.
    if (style == bsClear) {
        brush->SetStyle(bsClear);
    } else {
        brush->SetColor(color);
        brush->SetStyle(style);
    }
}

// ---- THintWindow -----------------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FColor = clInfoBk;
    // The handler is off while the colour is set, so the constructor does not send font notices.
    // FParentFont is then cleared by hand, which keeps the hint's colour if it is ever given a
    // parent.
    FFont.OnChange = nullptr;
    FFont.SetColor(clInfoText);
    FFont.OnChange = [this](TObject* sender) { FontChanged(sender); };
    FParentFont = false;
}

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // The inherited style is replaced, not extended, so the window is created hidden and appears
    // only when ActivateHint shows it. The application's window becomes its owner, and the
    // extended styles keep it on top and off the taskbar.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = Application->Handle();
    params.WinClassName = "THintWindow";
    params.ClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
    SetCaption(hint);
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    // Handle creates the window here if there is none yet, already with the bounds and text set
    // above. SWP_NOACTIVATE leaves the focus where the user is typing.
    SetWindowPos(Handle(), HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FVisible = true;
    Invalidate();
}

// Destroys the window but keeps the object, so the next ActivateHint creates a new window through
// Handle.
void THintWindow::ReleaseHandle() {
    FVisible = false;
    DestroyHandle();
}

void THintWindow::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->FillRect(r);
    // A border the window frame may not draw: the hint is a plain box.
    c->Brush()->SetColor(clBlack);
    c->FrameRect(r);
    r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    DrawCaption(c, r, FText,
                DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | (BiDiModeRightToLeft ? DT_RTLREADING : 0u));
}

TRect THintWindow::CalcHintRect(int32_t maxWidth, const std::string& hint, void*) {
    // Measured on a memory device context, so it works before the window exists.
    TCanvas canvas;
    HDC dc = CreateCompatibleDC(nullptr);
    canvas.SetHandle(dc);
    canvas.Font()->Assign(&FFont);
    // Paint leaves two pixels round the text inside the client area, and the window's border takes one
    // more on each side.
    constexpr int32_t margin = 3;
    // The text may wrap within maxWidth less both margins, and at least 1 pixel remains for a very
    // small limit. For 200 the text gets 194; if it then measures 120 by 13, the result is 126 by
    // 19.
    TRect r{0, 0, std::max(maxWidth - 2 * margin, 1), 0};
    canvas.DrawText(r, hint,
                    DT_CALCRECT | DT_LEFT | DT_NOPREFIX | DT_WORDBREAK |
                        (BiDiModeRightToLeft ? DT_RTLREADING : 0u));
    // The canvas has to let go of the context before it is deleted.
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
    return {0, 0, r.Width() + 2 * margin, r.Height() + 2 * margin};
}

// ---- Shared helpers --------------------------------------------------------------------------------------

int32_t ScrolledRow(HWND hwnd, WPARAM wParam, int32_t top, int32_t page) {
    // Returns the row asked for without limiting it: a line up from row 0 gives -1, and SB_BOTTOM
    // gives the largest integer. The caller has to bring it into its own range. Other codes, such
    // as the end of scrolling, leave the row as it is.
    switch (LOWORD(static_cast<uintptr_t>(wParam))) {
    case SB_LINEUP:
        return top - 1;
    case SB_LINEDOWN:
        return top + 1;
    case SB_PAGEUP:
        return top - page;
    case SB_PAGEDOWN:
        return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries the thumb position in only 16 bits, so the full value is fetched
        // from the scroll bar; otherwise lists with more than 65535 rows would jump to wrong
        // places.
        SCROLLINFO si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_VERT, &si);
        return si.nTrackPos;
    }
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return INT32_MAX;
    default:
        return top;
    }
}

TSize MeasureText(const TFont* font, const std::string& text) {
    // Measures on the screen's context, so no window is needed. The canvas is detached before the
    // context is released, in that order, so that it does not hold on to a handle that has been
    // given back.
    const HDC dc = GetDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(const_cast<TFont*>(font));
    const TSize size = c.TextExtent(text);
    c.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    return size;
}

} // namespace vcl
