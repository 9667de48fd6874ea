// Forms with their modal loop, the application object and the screen.
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/EventLoop.h"

namespace vcl {

namespace {

// Runs the life of forms: creation, showing, modal waiting, closing and deferred freeing, together
// with the message loop that drives them. Forms register with the screen object, which finds the
// active form and confirms that a form still exists before a posted release frees it. The
// application object pumps messages, owns the window that release requests are posted to, and does
// idle work such as updating action lists. A modal form runs a nested loop until its ModalResult
// is set and its close handlers agree. The icon loader stands apart and validates a file's
// directory before taking its bytes.
TApplication& AppInstance() {
    static TApplication app;
    return app;
}

TScreen& ScreenInstance() {
    static TScreen screen;
    return screen;
}

// Form pointers waiting for CM_RELEASE on the application window.
constexpr UINT WM_RELEASEFORM = CM_RELEASE;

// Little-endian: bytes 34 12 give 0x1234. The casts to uint8_t keep a byte above 0x7F from being
// sign-extended where char is signed. The caller must make sure that both bytes exist.
uint16_t ReadU16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t ReadU32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(ReadU16(b, at)) | (static_cast<uint32_t>(ReadU16(b, at + 2)) << 16);
}

} // namespace

// The application object is built before the screen object, so at program end the screen object is
// destroyed first.
TApplication* const Application = &AppInstance();
TScreen* const Screen = &ScreenInstance();

TCustomForm* GetParentForm(const TControl* control) {
    return control ? control->ParentForm() : nullptr;
}

// The part before the first bar: "Open|Opens a file" gives "Open". Without a bar the short and the
// long hint are both the whole text.
std::string GetShortHint(const std::string& hint) {
    const size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

// Only the first bar splits, so "a|b|c" gives "b|c".
std::string GetLongHint(const std::string& hint) {
    const size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// ---- TCustomForm -----------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Stays set until AfterConstruction, so that VisibleChanging raises no OnShow or OnHide on a
    // half-built form.
    FFormState.Include(TFormStateItem::fsCreating);
    FVisible = false;
    FColor = clBtnFace;
    FParentFont = false;
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBoundsFields(0, 0, 320, 240);
    Screen->AddForm(this);
}

// Removes the form once more in case BeforeDestruction did not run; removing an absent form does
// nothing.
TCustomForm::~TCustomForm() {
    Screen->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    // Cleared before OnCreate runs, so a handler that changes the visibility gets the usual show
    // and hide events.
    FFormState.Exclude(TFormStateItem::fsCreating);
    if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
    // When destruction has already been announced, OnDestroy is not raised here.
    if (!ComponentState().Contains(csDestroying)) {
        Destroying();
        if (OnDestroy) {
            try {
                OnDestroy(this);
            } catch (const Exception& e) {
                // The form goes anyway; the fault is reported, not left to stop the freeing half-way.
                Application->HandleException(this, e);
            }
        }
    }
    // The form leaves the list before the base class takes it apart, so a release request still in
    // the queue no longer finds it.
    Screen->RemoveForm(this);
    TWinControl::BeforeDestruction();
}

// Starts from the frame of the border style and only takes bits away: bsSingle without biMaximize
// keeps the caption, the system menu and the minimize box. An icon that the border style does not
// offer cannot be added through BorderIcons.
DWORD TCustomForm::FrameStyle() const {
    DWORD style = BorderStyleFrame();
    // The minimize and maximize boxes need the system menu, so they go with it.
    if (!BorderIcons.Contains(biSystemMenu)) style &= ~DWORD{WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX};
    if (!BorderIcons.Contains(biMinimize)) style &= ~DWORD{WS_MINIMIZEBOX};
    if (!BorderIcons.Contains(biMaximize)) style &= ~DWORD{WS_MAXIMIZEBOX};
    return style;
}

DWORD TCustomForm::BorderStyleFrame() const {
    switch (BorderStyle) {
    case TFormBorderStyle::bsNone:
        return WS_POPUP;
    case TFormBorderStyle::bsSingle:
        return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case TFormBorderStyle::bsDialog:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case TFormBorderStyle::bsToolWindow:
        return WS_CAPTION | WS_SYSMENU;
    case TFormBorderStyle::bsSizeToolWin:
        return WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    case TFormBorderStyle::bsSizeable:
    default:
        return WS_OVERLAPPEDWINDOW;
    }
}

void TCustomForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style = FrameStyle() | WS_CLIPCHILDREN;
    if (!FEnabled) params.Style |= WS_DISABLED;
    params.ExStyle = 0;
    if (BorderStyle == TFormBorderStyle::bsDialog) params.ExStyle |= WS_EX_DLGMODALFRAME;
    if (BorderStyle == TFormBorderStyle::bsToolWindow || BorderStyle == TFormBorderStyle::bsSizeToolWin)
        params.ExStyle |= WS_EX_TOOLWINDOW;
    // Without WS_CHILD this window is the owner, not a parent: the form stays a top-level window
    // and lies above the application window.
    params.WndParent = Application->Handle();
    // A 320 wide form on a 1024 wide screen starts at (1024 - 320) / 2 = 352. A form larger than
    // the screen gets a negative start.
    if (Position == TPosition::poScreenCenter) {
        params.X = (Screen->Width() - FWidth) / 2;
        params.Y = (Screen->Height() - FHeight) / 2;
    }
    params.WinClassName = "TForm";
}

// Before the window exists the client size is worked out from the frame. Adjusting an empty
// rectangle yields the frame alone: with -4, -23, 4, 4 a form of 320 by 240 has a client area of
// 312 by 213. A form smaller than its frame gives 0, not a negative size.
TRect TCustomForm::ClientRect() const {
    if (FHandle) return TWinControl::ClientRect();
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, FrameStyle(), FALSE, 0);
    return Rect(0, 0, std::max(0, FWidth - (frame.right - frame.left)),
                std::max(0, FHeight - (frame.bottom - frame.top)));
}

TPoint TCustomForm::ClientOrigin() const {
    if (FHandle) return TWinControl::ClientOrigin();
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, FrameStyle(), FALSE, 0);
    // The frame's left and top are negative or zero, so subtracting them moves inwards: 100 - (-4)
    // = 104.
    return {FLeft - frame.left, FTop - frame.top};
}

bool TCustomForm::Showing() const {
    return FVisible && FHandle && IsWindowVisible(FHandle);
}

bool TCustomForm::Active() const {
    return FHandle && GetActiveWindow() == FHandle;
}

// Must run before FVisible changes: the field still holds the old value, so false means that the
// form is about to be shown.
void TCustomForm::VisibleChanging() {
    if (FFormState.Contains(TFormStateItem::fsCreating)) return;
    if (!FVisible)
        DoShow();
    else
        DoHide();
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::UpdateShowing() {
    ShowHandle(FVisible);
}

void TCustomForm::ShowHandle(bool show) {
    if (!show) {
        if (FHandle) ShowWindow(FHandle, SW_HIDE);
        return;
    }
    // Creates the window if there is none yet; the calls below use FHandle directly and depend on
    // it.
    Handle();
    int cmd = SW_SHOWNORMAL;
    if (FWindowState == wsMaximized) cmd = SW_SHOWMAXIMIZED;
    if (FWindowState == wsMinimized) cmd = SW_SHOWMINIMIZED;
    ShowWindow(FHandle, cmd);
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Focus goes to the remembered control if it can take it. Otherwise the form takes the focus
    // itself, unless it is already somewhere inside the form.
    if (FActiveControl && FActiveControl->CanFocus()) {
        FActiveControl->SetFocus();
    } else if (!ContainsControl(FindControl(GetFocus()))) {
        ::SetFocus(FHandle);
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    // Raises the form even when it was visible already and SetVisible had nothing to change.
    if (FHandle) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::Hide() {
    SetVisible(false);
}

// On a hidden form the state is only stored; ShowHandle picks the matching show command later.
void TCustomForm::SetWindowState(TWindowState state) {
    if (state == FWindowState) return;
    FWindowState = state;
    if (FHandle && FVisible)
        ShowWindow(FHandle, state == wsMaximized   ? SW_MAXIMIZE
                            : state == wsMinimized ? SW_MINIMIZE
                                                   : SW_RESTORE);
}

// Null clears the active control. On a form that is not showing the control is just remembered,
// and ShowHandle or WM_ACTIVATE gives it the focus later.
void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control && !ContainsControl(control)) throw EInvalidOperation("The control is not on this form");
    FActiveControl = control;
    if (control && Showing() && control->CanFocus()) control->SetFocus();
}

void TCustomForm::FocusChanged(TWinControl* control) {
    // Focus on the form itself does not overwrite the remembered control, so that control can get
    // the focus back on the next activation.
    if (control != this) FActiveControl = control;
}

// Keeps FActiveControl from pointing to a freed control.
void TCustomForm::ControlDestroyed(TControl* control) {
    if (FActiveControl == control) FActiveControl = nullptr;
}

// Offers the key to the controls depth first, a container before its children, and stops at the
// first that takes it. The stack is filled in reverse so that the first child is popped first: for
// controls A and B it holds B, A, and A is asked before B.
bool TCustomForm::DialogKey(uint16_t key) {
    std::vector<TControl*> stack(FControls.rbegin(), FControls.rend());
    while (!stack.empty()) {
        TControl* c = stack.back();
        stack.pop_back();
        // A hidden or disabled container is skipped together with its children, which are never
        // pushed.
        if (!c->Visible() || !c->Enabled()) continue;
        if (c->HandleDialogKey(key)) return true;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            for (int32_t i = w->ControlCount(); i-- > 0;)
                stack.push_back(w->Controls(i));
    }
    return false;
}

// Without a handler the form may close.
bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A modal form only gets a result here. The loop in ShowModal notices it and calls CloseModal,
    // which asks OnCloseQuery and OnClose, so these are not asked twice.
    if (FFormState.Contains(TFormStateItem::fsModal)) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // For the main form, an action other than caNone ends the program; the form is not hidden or
    // freed here.
    if (this == Application->MainForm) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        SetWindowState(wsMinimized);
        break;
    case TCloseAction::caFree:
        Release();
        break;
    default:
        break;
    }
}

// Called from the modal loop once a result is set. If OnCloseQuery refuses or OnClose answers
// caNone, the result returns to mrNone and the loop goes on.
void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) ModalResult = mrNone;
    // Release only posts a request, so the form still exists when ShowModal reads ModalResult
    // afterwards.
    if (action == caFree) Release();
}

// Frees the form later, from the message loop, so a form can ask for it inside its own event
// handler without being deleted under the running code. The flag keeps a second call from posting
// a second request.
void TCustomForm::Release() {
    if (FReleasePending) return;
    FReleasePending = true;
    PostMessage(Application->Handle(), WM_RELEASEFORM, 0, reinterpret_cast<LPARAM>(this));
}

TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || FFormState.Contains(TFormStateItem::fsModal))
        throw EInvalidOperation("Cannot make a visible window modal");
    // Otherwise a window behind the modal form would go on receiving the mouse.
    if (GetCapture()) ReleaseCapture();
    const HWND activeBefore = GetActiveWindow();
    // The window is created before the enumeration, so that it can be recognised and left enabled.
    const HWND self = Handle();

    // Every other window of the program waits while the form is up.
    std::vector<HWND> disabled;
    // EnumWindows takes a plain function pointer, so the lambda cannot capture; its data travels
    // through the LPARAM.
    struct Walk {
        HWND Self;
        std::vector<HWND>* Disabled;
    } walk{self, &disabled};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            // Only windows enabled at this moment are noted. Those an outer modal form has
            // disabled are left out, so the inner form does not enable them again when it ends.
            if (hwnd != w->Self && IsWindowEnabled(hwnd)) w->Disabled->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    for (HWND h : disabled)
        EnableWindow(h, FALSE);

    FFormState.Include(TFormStateItem::fsModal);
    ModalResult = mrNone;
    // Used on both the normal and the failing way out. Windows may have been destroyed while the
    // form was up, hence the IsWindow checks. Enabling comes before activating, because the window
    // to activate may be among the disabled ones.
    auto restore = [&] {
        FFormState.Exclude(TFormStateItem::fsModal);
        for (HWND h : disabled)
            if (IsWindow(h)) EnableWindow(h, TRUE);
        if (activeBefore && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
    };
    try {
        Show();
        win32::WaitRequest request;
        request.Kind = win32::WaitKind::ModalLoop;
        request.Caption = FText;
        request.Owner = self;
        request.Detail = "modal form " + Name();
        // Decides whether the loop may end. The result is tested again at the return because
        // CloseModal can set it back to mrNone. Idle work runs only when no result is set and the
        // queue is empty.
        const win32::LoopEnd end = win32::RunModal(request, [this] {
            // Ending the program counts as cancelling the form.
            if (ModalResult == mrNone && Application->Terminated()) ModalResult = mrCancel;
            if (ModalResult != mrNone) {
                CloseModal();
            } else if (win32::QueuedMessageCount() == 0) {
                Application->Idle();
            }
            return ModalResult != mrNone;
        });
        // The loop can also end by a quit before a result was set; the caller then gets mrCancel.
        if (end == win32::LoopEnd::Quit && ModalResult == mrNone) ModalResult = mrCancel;
        Hide();
    } catch (...) {
        restore();
        // Hides the window directly instead of through Hide, so OnHide does not run while an
        // exception is on its way out.
        if (FVisible) {
            FVisible = false;
            if (FHandle) ShowWindow(FHandle, SW_HIDE);
        }
        throw;
    }
    restore();
    return ModalResult;
}

void TCustomForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case WM_CLOSE:
        // The message does not reach the default handler, which would destroy the window without
        // regard to the close action.
        Close();
        m.Result = 0;
        return;
    case WM_SIZE:
        if (m.WParam == SIZE_MAXIMIZED)
            FWindowState = wsMaximized;
        else if (m.WParam == SIZE_MINIMIZED)
            FWindowState = wsMinimized;
        else if (m.WParam == SIZE_RESTORED && FVisible)
            FWindowState = wsNormal;
        TWinControl::Dispatch(m);
        return;
    case WM_ACTIVATE:
        // The default handling goes first because it may put the focus on the form's window; the
        // code below then moves it to the active control.
        DefaultHandler(m);
        // Only the low word holds the activation state; the high word tells whether the window is
        // minimized.
        if (LOWORD(static_cast<uint32_t>(m.WParam)) != WA_INACTIVE) {
            FFormState.Include(TFormStateItem::fsActivated);
            if (FActiveControl && FActiveControl->CanFocus() && FActiveControl->HandleAllocated())
                ::SetFocus(FActiveControl->Handle());
            if (OnActivate) OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        return;
    default:
        TWinControl::Dispatch(m);
    }
}

// ---- TIcon -----------------------------------------------------------------------------------------------

void TIcon::LoadFromFile(const std::string& fileName) {
    // A folder opens as a stream on this system and only fails when read, with a stream error: every
    // way the file cannot be read is the graphic error.
    std::error_code error;
    // The overload with an error code returns false instead of throwing, so a missing file, a
    // folder and a failed query all end in EInvalidGraphic.
    if (!std::filesystem::is_regular_file(fileName, error))
        throw EInvalidGraphic("Cannot open the icon file " + fileName);
    std::string bytes;
    try {
        std::ifstream in(fileName, std::ios::binary);
        if (!in) throw EInvalidGraphic("Cannot open the icon file " + fileName);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw EInvalidGraphic("Cannot read the icon file " + fileName);
    } catch (const std::ios_base::failure&) {
        throw EInvalidGraphic("Cannot read the icon file " + fileName);
    }
    LoadFromBytes(bytes);
}

// Checks the header and each directory entry, but does not look into the image data. The fields
// are set only after all checks, so a refused file leaves the previous icon in place and raises no
// OnChange.
void TIcon::LoadFromBytes(const std::string& bytes) {
    if (bytes.size() < 6 || ReadU16(bytes, 0) != 0 || (ReadU16(bytes, 2) != 1 && ReadU16(bytes, 2) != 2))
        throw EInvalidGraphic("Not an icon");
    const uint32_t count = ReadU16(bytes, 4);
    // A 6 byte header and 16 bytes per entry: two images give 6 + 32 = 38, the lowest offset at
    // which image data may start.
    const uint64_t directoryEnd = 6 + 16ull * count;
    if (count == 0 || directoryEnd > bytes.size()) throw EInvalidGraphic("The icon directory is cut short");
    int32_t width = 0;
    int32_t height = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        const uint32_t size = ReadU32(bytes, e + 8);
        const uint32_t offset = ReadU32(bytes, e + 12);
        // The sum is formed in 64 bits. In 32 bits, offset 0xFFFFFFF0 with size 0x20 would wrap to
        // 0x10 and pass as lying inside the file.
        if (size == 0 || offset < directoryEnd || static_cast<uint64_t>(offset) + size > bytes.size())
            throw EInvalidGraphic("An icon image lies outside the file");
        // One byte cannot hold 256, so the format stores that size as 0.
        const int32_t w = static_cast<uint8_t>(bytes[e]) == 0 ? 256 : static_cast<uint8_t>(bytes[e]);
        const int32_t h = static_cast<uint8_t>(bytes[e + 1]) == 0 ? 256 : static_cast<uint8_t>(bytes[e + 1]);
        // The first entry gives the icon its size, even if later ones are larger.
        if (i == 0) {
            width = w;
            height = h;
        }
    }
    FBytes = bytes;
    FWidth = width;
    FHeight = height;
    FImageCount = static_cast<int32_t>(count);
    if (OnChange) OnChange(this);
}

// ---- TApplication ----------------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

// Creates the window on first use, and again if the earlier one has been destroyed, so callers
// should ask each time and not keep the handle.
HWND TApplication::Handle() {
    if (FHandle && IsWindow(FHandle)) return FHandle;
    static const char* const className = "TApplication";
    WNDCLASSEX existing;
    // The class outlives the window, so it is registered only if it is not known yet.
    if (!GetClassInfoEx(nullptr, className, &existing)) {
        WNDCLASSEX wc;
        wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_RELEASEFORM) {
                // The pointer may be stale. It is only compared with the listed forms and not
                // followed until a match is found.
                auto* form = reinterpret_cast<TCustomForm*>(lParam);
                // Only a form that still exists: it may have been freed some other way meanwhile.
                for (int32_t i = 0; i < Screen->FormCount(); ++i)
                    if (Screen->Forms(i) == form) {
                        form->Free();
                        break;
                    }
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        };
        wc.lpszClassName = className;
        RegisterClassEx(&wc);
    }
    // Zero size and no WS_VISIBLE: the window serves as the owner of forms and message boxes and
    // as the target of release requests.
    FHandle = CreateWindowEx(0, className, Title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                             0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    FOwnHandle = true;
    return FHandle;
}

void TApplication::SetHandle(HWND handle) {
    FHandle = handle;
    FOwnHandle = false;
}

// Returns whether a message was taken from the queue, which includes WM_QUIT. That one sets
// FTerminated and is not dispatched.
bool TApplication::ProcessMessage(MSG& msg) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    bool handled = false;
    // A handler that sets handled keeps the message from being translated and dispatched.
    if (OnMessage) OnMessage(msg, handled);
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (ProcessMessage(msg)) {
        if (msg.message == WM_QUIT) {
            // The loop that runs beneath this one must see the end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
    }
}

// Handles one message, or does idle work if there is none. The queue is checked again before
// sleeping, since idle handlers may have posted messages that should not wait.
void TApplication::HandleMessage() {
    MSG msg;
    if (ProcessMessage(msg)) return;
    Idle();
    if (win32::QueuedMessageCount() == 0) WaitMessage();
}

void TApplication::Run() {
    if (MainForm && !MainForm->Visible()) MainForm->Show();
    while (!FTerminated)
        HandleMessage();
}

// Only posts the quit message. FTerminated turns true when ProcessMessage takes it, so the code
// after this call still runs.
void TApplication::Terminate() {
    PostQuitMessage(0);
}

void TApplication::Idle() {
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    // Works on a copy because an update handler may create or destroy action lists. Each entry is
    // looked up in the live list before use, so one destroyed by an earlier handler is skipped.
    const std::vector<TActionList*> lists = TActionList::All();
    for (TActionList* list : lists) {
        const auto& all = TActionList::All();
        if (std::find(all.begin(), all.end(), list) != all.end()) list->UpdateActions();
    }
}

void TApplication::SetHint(const std::string& hint) {
    if (hint == FHint) return;
    FHint = hint;
    if (OnHint) OnHint(this);
}

void TApplication::CancelHint() {
    // Forgetting the control lets the next mouse message over the same control show its hint
    // again.
    FHintControl = nullptr;
    SetHint("");
}

void TApplication::HintMouseMessage(TControl* control) {
    // Mouse messages come in great numbers; only a change of control alters the hint. Null, for no
    // control, clears it.
    if (control == FHintControl) return;
    FHintControl = control;
    SetHint(control ? GetLongHint(control->Hint) : std::string());
}

// Drops the pointers to a control that is going away, so neither later hint handling nor Run
// follows them.
void TApplication::ControlDestroyed(TControl* control) {
    if (FHintControl == control) FHintControl = nullptr;
    if (MainForm == control) MainForm = nullptr;
}

// An OnException handler replaces the message box; it does not run in addition to it.
void TApplication::HandleException(TObject* sender, const Exception& e) {
    if (OnException) {
        OnException(sender, e);
        return;
    }
    ShowException(e);
}

void TApplication::ShowException(const Exception& e) {
    std::string text = e.Message;
    // "Not an icon" is shown as "Not an icon."; an empty text stays empty.
    if (!text.empty() && text.back() != '.') text += '.';
    MessageBox(text, Title, MB_OK | MB_ICONSTOP);
}

// The active form owns the box, so the box stays in front of it; without one the application
// window does.
int32_t TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    HWND owner = nullptr;
    if (TCustomForm* f = Screen->ActiveForm()) owner = f->HandleAllocated() ? f->Handle() : nullptr;
    if (!owner) owner = Handle();
    return ::MessageBox(owner, text.c_str(), caption.c_str(), flags);
}

// ---- TScreen ---------------------------------------------------------------------------------------------

TScreen::TScreen() : TComponent(nullptr) {}

int32_t TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int32_t TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == FCursor) return;
    FCursor = cursor;
    // With crDefault only the field changes, and the cursor on screen is not touched here.
    if (cursor != crDefault) ::SetCursor(Cursors(cursor));
}

HCURSOR TScreen::Cursors(TCursor index) const {
    // Registered cursors come first, so SetCursors can also replace a built-in one.
    if (auto it = FCursors.find(index); it != FCursors.end()) return it->second;
    switch (index) {
    case crNone:
        return nullptr;
    case crCross:
        return LoadCursor(nullptr, IDC_CROSS);
    case crIBeam:
        return LoadCursor(nullptr, IDC_IBEAM);
    case crSizeNESW:
        return LoadCursor(nullptr, IDC_SIZENESW);
    case crSizeNS:
        return LoadCursor(nullptr, IDC_SIZENS);
    case crSizeNWSE:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case crSizeWE:
        return LoadCursor(nullptr, IDC_SIZEWE);
    case crUpArrow:
        return LoadCursor(nullptr, IDC_UPARROW);
    case crHourGlass:
        return LoadCursor(nullptr, IDC_WAIT);
    case crNo:
        return LoadCursor(nullptr, IDC_NO);
    case crAppStart:
        return LoadCursor(nullptr, IDC_APPSTARTING);
    case crHelp:
        return LoadCursor(nullptr, IDC_HELP);
    case crHandPoint:
        return LoadCursor(nullptr, IDC_HAND);
    case crSizeAll:
        return LoadCursor(nullptr, IDC_SIZEALL);
    case crDrag:
        return LoadCursor(nullptr, "DRAG");
    case crNoDrop:
        return LoadCursor(nullptr, "NODROP");
    case crHSplit:
        return LoadCursor(nullptr, "HSPLIT");
    case crVSplit:
        return LoadCursor(nullptr, "VSPLIT");
    // crDefault and unknown numbers end up as the arrow.
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

// Null removes the entry, after which Cursors falls back to the built-in shape.
void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
    if (cursor)
        FCursors[index] = cursor;
    else
        FCursors.erase(index);
}

TCustomForm* TScreen::Forms(int32_t index) const {
    if (index < 0 || index >= FormCount())
        throw EComponentError("Form index out of bounds (" + IntToStr(index) + ")");
    return FForms[index];
}

TCustomForm* TScreen::ActiveForm() const {
    const HWND active = GetActiveWindow();
    // HandleAllocated is tested first because asking for Handle would create windows for forms
    // that have none.
    for (TCustomForm* f : FForms)
        if (f->HandleAllocated() && f->Handle() == active) return f;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    TCustomForm* f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

// A form is listed once, however often it is added.
void TScreen::AddForm(TCustomForm* form) {
    if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
}

} // namespace vcl
