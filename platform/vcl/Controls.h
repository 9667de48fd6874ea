// Controls of the class library over windows of the window system. A windowed control (TWinControl) owns
// one window whose procedure is bound to the object: messages become calls of virtual handlers (mouse,
// keys, focus, paint, size) and events. A graphic control (TGraphicControl) has no window of its own; its
// parent paints it and hands it the mouse messages over its rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Windows.h"

namespace vcl {

class TWinControl;
class TPopupMenu;
class TCustomForm;

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Notifications among the controls themselves (never sent by the window system).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 0;
constexpr UINT CM_COLORCHANGED = CM_BASE + 1;
constexpr UINT CM_FONTCHANGED = CM_BASE + 2;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 3;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 4;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 5;
constexpr UINT CM_MOUSEENTER = CM_BASE + 6;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 7;
constexpr UINT CM_CANCELMODE = CM_BASE + 8;
constexpr UINT CM_RELEASE = CM_BASE + 9;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 10;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 11;
constexpr UINT CM_HINTSHOW = CM_BASE + 12;

// Notifications of a control's window given back to the control itself (WM_NOTIFY as CN_NOTIFY).
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
constexpr auto ssShift = TShiftStateItem::ssShift;
constexpr auto ssAlt = TShiftStateItem::ssAlt;
constexpr auto ssCtrl = TShiftStateItem::ssCtrl;
constexpr auto ssLeft = TShiftStateItem::ssLeft;
constexpr auto ssRight = TShiftStateItem::ssRight;
constexpr auto ssMiddle = TShiftStateItem::ssMiddle;
constexpr auto ssDouble = TShiftStateItem::ssDouble;

// The shift state of a mouse message's key flags (MK_*), with Alt read from the key state.
TShiftState MouseShiftState(WPARAM keys);
// The shift state of the keyboard right now (as of the last input message).
TShiftState KeyboardShiftState();

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
constexpr auto mbLeft = TMouseButton::mbLeft;
constexpr auto mbRight = TMouseButton::mbRight;
constexpr auto mbMiddle = TMouseButton::mbMiddle;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
constexpr auto alNone = TAlign::alNone;
constexpr auto alTop = TAlign::alTop;
constexpr auto alBottom = TAlign::alBottom;
constexpr auto alLeft = TAlign::alLeft;
constexpr auto alRight = TAlign::alRight;
constexpr auto alClient = TAlign::alClient;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
constexpr auto taLeftJustify = TAlignment::taLeftJustify;
constexpr auto taRightJustify = TAlignment::taRightJustify;
constexpr auto taCenter = TAlignment::taCenter;

// Whether a control draws a border around its client area.
enum class TBorderStyle { bsNone, bsSingle };
constexpr auto bsNone = TBorderStyle::bsNone;
constexpr auto bsSingle = TBorderStyle::bsSingle;

// Which scroll bars a control shows.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
constexpr auto ssNone = TScrollStyle::ssNone;
constexpr auto ssHorizontal = TScrollStyle::ssHorizontal;
constexpr auto ssVertical = TScrollStyle::ssVertical;
constexpr auto ssBoth = TScrollStyle::ssBoth;

enum class TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csNoStdEvents,
    csReplicatable,
    csNeedsBorderPaint,
};
using TControlStyle = TSet<TControlStyleItem>;
constexpr auto csAcceptsControls = TControlStyleItem::csAcceptsControls;
constexpr auto csCaptureMouse = TControlStyleItem::csCaptureMouse;
constexpr auto csClickEvents = TControlStyleItem::csClickEvents;
constexpr auto csFramed = TControlStyleItem::csFramed;
constexpr auto csSetCaption = TControlStyleItem::csSetCaption;
constexpr auto csOpaque = TControlStyleItem::csOpaque;
constexpr auto csDoubleClicks = TControlStyleItem::csDoubleClicks;
constexpr auto csNoStdEvents = TControlStyleItem::csNoStdEvents;
constexpr auto csNeedsBorderPaint = TControlStyleItem::csNeedsBorderPaint;
constexpr auto csReplicatable = TControlStyleItem::csReplicatable;

// Cursors by number: the standard ones are negative, an application adds its own from 1 on.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// The control's end of an action link: caption, enabled, visible and hint follow the action.
class TControl : public TComponent, public TActionClient {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // ---- Tree and geometry
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // The client area in the control's own coordinates.
    virtual TRect ClientRect() const;
    int32_t ClientWidth() const { return ClientRect().Width(); }
    int32_t ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int32_t v) { SetClientSize(v, ClientHeight()); }
    void SetClientHeight(int32_t v) { SetClientSize(ClientWidth(), v); }
    virtual void SetClientSize(int32_t width, int32_t height);
    // Screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);
    void BringToFront();
    void SendToBack();

    // ---- State
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    // Caption and Text are the same string.
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& s) { SetText(s); }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& s);
    std::string Hint;
    bool ShowHint = false;
    TCursor Cursor = crDefault;
    TPopupMenu* PopupMenu = nullptr;
    TControlStyle ControlStyle;

    TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
    void SetAction(TBasicAction* action);
    void ActionChange(TBasicAction* sender, bool checkDefaults) override;

    // ---- Messages
    // Delivers a message to the control at once, through WindowProc.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Replaceable, like a window procedure; defaults to WndProc.
    std::function<void(TMessage&)> WindowProc;
    virtual void WndProc(TMessage& message);
    // Calls the handler of the message's id; unknown ids go to DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // ---- Painting
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();

    // ---- Events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;

    // What a click does: executes the linked action, else OnClick.
    virtual void Click();
    virtual void DblClick();
    bool MouseCapture() const;
    void SetMouseCapture(bool v);
    // The form this control sits on (the top of its parent chain when that is a form).
    TCustomForm* ParentForm() const;

    // Enter or Escape pressed somewhere on the form: true when this control took it (default and cancel
    // buttons).
    virtual bool HandleDialogKey(uint16_t /*key*/) { return false; }

    // Hands the mouse wheel to the control as the window system would; true when handled.
    virtual bool DoMouseWheel(TShiftState shift, int32_t wheelDelta, TPoint mousePos);

    void BeforeDestruction() override;

protected:
    virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    virtual void Resize();
    virtual void TextChanged() {}
    // Shows the popup menu at a screen point; true when there was one.
    virtual bool DoContextPopup(TPoint mousePos);
    virtual void ParentColorChanged();
    virtual void ParentFontChanged();
    virtual void VisibleChanging() {}

    // Mouse message handlers shared by windowed and graphic controls.
    void WMMouse(TMessage& message);
    virtual void RequestAlign();
    void SetBoundsFields(int32_t left, int32_t top, int32_t width, int32_t height);
    void FontChanged(TObject*);

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TFont FFont;
    bool FParentFont = true;
    std::string FText;
    bool FClicked = false;
    bool FMouseInControl = false;
    std::unique_ptr<TActionLink> FActionLink;

    friend class TWinControl;
};

using TControlClass = TControl;

// What CreateParams fills in before the window is made.
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    HWND WndParent = nullptr;
    std::string WinClassName;
    UINT ClassStyle = CS_DBLCLKS;
    TObject* Param = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // Creates the window (and those of the parents it needs) when it does not exist yet.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    // Makes the window again, for a change that needs other styles.
    void RecreateWnd();

    // Child controls, in the order they were put on this control.
    int32_t ControlCount() const { return static_cast<int32_t>(FControls.size()); }
    TControl* Controls(int32_t index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The visible (and, unless allowDisabled, enabled) child at a client point; graphic children only
    // unless allowWinControls.
    TControl* ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls = false) const;

    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void SetClientSize(int32_t width, int32_t height) override;
    // Lays out the children that have an alignment.
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();

    // ---- Focus and keys
    bool TabStop = false;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    void SetEnabled(bool v) override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void WndProc(TMessage& message) override;
    bool Showing() const override;
    void BeforeDestruction() override;

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    // Children's windows are made after this control's.
    void CreateHandles();
    virtual void AlignControls(TControl* control, TRect& rect);
    // The part of the client area that aligned children share.
    virtual void AdjustClientRect(TRect& rect);
    void RequestAlign() override;
    void ParentColorChanged() override;
    void ParentFontChanged() override;

    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    // The paint of the window: the control's own face (PaintWindow), then its graphic children.
    virtual void PaintHandler(TMessage& message);
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc, TControl* first);
    // The sunken edge of a window with WS_EX_CLIENTEDGE, around its client area.
    void PaintClientEdge();
    // Makes the window's visibility follow the control's.
    virtual void UpdateShowing();

    HWND FHandle = nullptr;
    std::vector<TControl*> FControls;
    int32_t FAlignLevel = 0;
    bool FAlignPending = false;
    bool FInAlign = false;
    bool FSettingBounds = false;
    TControl* FMouseControl = nullptr; // graphic child that holds the mouse while a button is down
    TControl* FHoverControl = nullptr; // graphic child under the mouse

private:
    friend LRESULT BoundWindowProc(TWinControl*, HWND, UINT, WPARAM, LPARAM);
    friend class TControl;
    LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void RouteMouseToGraphic(TMessage& message, bool& handled);
    void UpdateBoundsFromWindow();
};

// A windowed control that paints itself: Paint draws the face.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    // Draws on the window while Paint runs; its font and brush start as the control's font and colour.
    TCanvas* Canvas() { return FCanvas.get(); }

protected:
    void PaintWindow(HDC dc) override;
    virtual void Paint() {}
    // The device context while Paint runs (null otherwise).
    HDC FPaintDC = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

// A control without a window of its own, drawn by its parent.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    // Draws the control with the parent's device context, its origin at the control's top-left corner and
    // clipped to its rectangle.
    void PaintTo(HDC dc);
    TCanvas* Canvas() { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    HDC FPaintDC = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

// Plain faces shared by the controls: a three-dimensional border (raised or sunken, one or two pixels)
// and a text laid out in a rectangle in a control's font.
void DrawBevel(TCanvas* canvas, TRect r, bool raised, int32_t width = 1);
void DrawBorder(TCanvas* canvas, TRect& r, bool sunken, bool thick);
// DT_* formats; a disabled text is drawn embossed in the shadow and highlight colours.
void DrawCaption(TCanvas* canvas, TRect r, const std::string& text, UINT format, bool enabled = true);

// The hint window: a small top-level window without caption that shows a text near the mouse.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);

    // Places the window on the screen rectangle and shows the text without taking activation.
    virtual void ActivateHint(const TRect& rect, const std::string& hint);
    // The rectangle at the origin that shows the hint in the window's font: lines broken at words to fit
    // maxWidth, with the border and the margin round the text that Paint leaves.
    virtual TRect CalcHintRect(int32_t maxWidth, const std::string& hint, void* data);
    // Hides the window and frees its handle.
    void ReleaseHandle();
    // Right-to-left reading order, from the control's bidirectional mode.
    bool BiDiModeRightToLeft = false;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

// The first row a WM_VSCROLL asks of a control that scrolls by rows: `top` is the first row now, `page` the
// rows of a page; the thumb codes read the bar's track position. The caller clamps the answer.
int32_t ScrolledRow(HWND hwnd, WPARAM wParam, int32_t top, int32_t page);
// Text measured in a font on the screen's device context, for layouts made outside a paint.
TSize MeasureText(const TFont* font, const std::string& text);

// The window class name a control's windows are made with (registered on first use).
std::string RegisterControlClass(const std::string& name, UINT classStyle);

// The control bound to a window of this library, or null.
TWinControl* FindControl(HWND hwnd);

} // namespace vcl
