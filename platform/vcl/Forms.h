// Forms, the application object and the screen. A form is a top-level window owned by the application's
// window; ShowModal runs a modal loop of the window system until the form's modal result is set, with
// the other windows of the program disabled meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
constexpr auto wsNormal = TWindowState::wsNormal;
constexpr auto wsMinimized = TWindowState::wsMinimized;
constexpr auto wsMaximized = TWindowState::wsMaximized;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// The buttons of the caption: the system menu (with the close box), minimize and maximize.
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = TSet<TBorderIcon>;
constexpr auto biSystemMenu = TBorderIcon::biSystemMenu;
constexpr auto biMinimize = TBorderIcon::biMinimize;
constexpr auto biMaximize = TBorderIcon::biMaximize;
enum class TPosition { poDesigned, poDefault, poScreenCenter, poOwnerFormCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
constexpr auto caNone = TCloseAction::caNone;
constexpr auto caHide = TCloseAction::caHide;
constexpr auto caFree = TCloseAction::caFree;
constexpr auto caMinimize = TCloseAction::caMinimize;

enum class TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Shows the form and runs the modal loop until ModalResult is set (and the form agrees to close);
    // returns the modal result. Closing the form gives mrCancel; so does the end of the program.
    virtual TModalResult ShowModal();
    // Shows the form without a loop and brings it to the front.
    void Show();
    void Hide();
    // Modal: sets ModalResult to mrCancel. Otherwise asks OnCloseQuery and OnClose and hides (or frees,
    // after the current message, for caFree) the form.
    void Close();
    bool CloseQuery();
    // Frees the form once the messages now queued are handled.
    void Release();

    TModalResult ModalResult = mrNone;
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState state);
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    // A caption button left out is not on the window; without the system menu there is none.
    TBorderIcons BorderIcons = {biSystemMenu, biMinimize, biMaximize};
    TPosition Position = TPosition::poDesigned;
    TFormState FormState() const { return FFormState; }
    bool Active() const;
    bool KeyPreview = false;
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Runs OnCreate once the constructors are done.
    void AfterConstruction() override;
    // Runs OnDestroy while the form and everything it owns still exist.
    void BeforeDestruction() override;

    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    bool Showing() const override;

    // Used by the controls on the form.
    void FocusChanged(TWinControl* control);
    void ControlDestroyed(TControl* control);
    // Enter and Escape go to the default and cancel buttons; true when one took the key.
    bool DialogKey(uint16_t key);
    void KeyDown(uint16_t& key, TShiftState shift) override { TWinControl::KeyDown(key, shift); }
    void KeyUp(uint16_t& key, TShiftState shift) override { TWinControl::KeyUp(key, shift); }
    void KeyPress(char& key) override { TWinControl::KeyPress(key); }

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
    void UpdateShowing() override;
    void VisibleChanging() override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    void CloseModal();
    DWORD FrameStyle() const;
    DWORD BorderStyleFrame() const;

    TWindowState FWindowState = wsNormal;
    TFormState FFormState;
    TWinControl* FActiveControl = nullptr;
    bool FReleasePending = false;

private:
    void ShowHandle(bool show);
    friend class TControl;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// An icon: the images of an icon file. The file is checked before anything is taken from it.
class TIcon : public TPersistent {
public:
    // Raises EInvalidGraphic for a file that is not an icon or whose directory points outside it.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(const std::string& bytes);
    bool Empty() const { return FImageCount == 0; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t ImageCount() const { return FImageCount; }
    const std::string& Bytes() const { return FBytes; }
    TNotifyEvent OnChange;

private:
    std::string FBytes;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FImageCount = 0;
};

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;

// The application: its hidden window (the owner of every form), the message loop with idle handling,
// the hint and the handling of exceptions that escape message handlers.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // The application's window; made on first use. A host that embeds the library may set its own window
    // instead, and set the old one back afterwards.
    HWND Handle();
    void SetHandle(HWND handle);
    TIcon* Icon() { return &FIcon; }
    std::string Title;
    TCustomForm* MainForm = nullptr;

    // Handles every message that is ready, without waiting.
    void ProcessMessages();
    // Handles one message, or goes idle (and waits) when there is none.
    void HandleMessage();
    // The main loop: handles messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Runs the idle work: OnIdle and the update of every action list.
    void Idle();

    // The long part of the hint of the control under the mouse; setting it raises OnHint.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& hint);
    bool ShowHint = true;
    TColor HintColor = clInfoBk;
    int32_t HintPause = 500;
    int32_t HintHidePause = 2500;
    void CancelHint();

    TNotifyEvent OnHint;
    TIdleEvent OnIdle;
    TExceptionEvent OnException;
    TMessageEvent OnMessage;

    // An exception escaped a message handler: OnException, or a message box with its text.
    void HandleException(TObject* sender, const Exception& e);
    void ShowException(const Exception& e);
    // A message box owned by the active form (or the application window).
    int32_t MessageBox(const std::string& text, const std::string& caption, UINT flags = MB_OK);

    // Used by the controls.
    void HintMouseMessage(TControl* control);
    void ControlDestroyed(TControl* control);

private:
    bool ProcessMessage(MSG& msg);

    HWND FHandle = nullptr;
    bool FOwnHandle = false;
    TIcon FIcon;
    bool FTerminated = false;
    std::string FHint;
    TControl* FHintControl = nullptr;
};

// The screen: its size, the cursors by number, the forms that exist and the active one.
class TScreen : public TComponent {
public:
    TScreen();

    int32_t Width() const;
    int32_t Height() const;
    int32_t PixelsPerInch() const { return ScreenPixelsPerInch; }

    // Overrides every control's cursor while it is not crDefault.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    // Standard cursors are the window system's; numbers an application registered give its cursors;
    // unknown numbers give the arrow.
    HCURSOR Cursors(TCursor index) const;
    void SetCursors(TCursor index, HCURSOR cursor);

    int32_t FormCount() const { return static_cast<int32_t>(FForms.size()); }
    TCustomForm* Forms(int32_t index) const;
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    TFont* HintFont() { return &FHintFont; }

    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);

private:
    TCursor FCursor = crDefault;
    std::map<TCursor, HCURSOR> FCursors;
    std::vector<TCustomForm*> FForms;
    TFont FHintFont;
};

extern TApplication* const Application;
extern TScreen* const Screen;

// The parent form of a control, or null.
TCustomForm* GetParentForm(const TControl* control);

// The first part of a hint ("short|long"), and the second (the whole hint when it has no bar).
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

} // namespace vcl
