// The window table: classes, creation and destruction, the tree, positions and the default procedure.
#include "platform/win32/Window.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/CodePage.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

namespace win32::detail {

namespace {

// Handle numbers keep counting across resets, so a handle from an earlier test never names a new window.
uintptr_t NextHandle = 0x10010;

// These start values are repeated in ResetTable, so a change here must be made there too.
// CreateDesktop reads both when the state is built, and SetDesktop overwrites them.
int DesktopWidth = 1280;
int DesktopHeight = 1024;

// The counter moves before the handle is made, so the first handle is 0x10014, the next 0x10018,
// and none is null.
HWND NewHandle() {
    NextHandle += 4;
    return reinterpret_cast<HWND>(NextHandle);
}

// Null until S() is first called. It is the single owner of the table, so references taken from
// S() die when ResetTable replaces it.
std::unique_ptr<State> TheState;

// The desktop is an ordinary table entry that gets neither a class nor a procedure here. CallProc
// therefore refuses it, and code that reads Class has to allow for null.
void CreateDesktop(State& s) {
    auto d = std::make_shared<Window>();
    d->Handle = NewHandle();
    d->IsDesktop = true;
    d->Style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->Rect = {0, 0, DesktopWidth, DesktopHeight};
    d->Client = d->Rect;
    d->Text = "Desktop";
    s.Desktop = d->Handle;
    s.Windows[reinterpret_cast<uintptr_t>(d->Handle)] = d;
}

} // namespace

// Builds the state on first use. TheState is assigned before CreateDesktop runs, so a call to S()
// from inside would find the new state instead of building a second one.
State& S() {
    if (!TheState) {
        TheState = std::make_unique<State>();
        CreateDesktop(*TheState);
    }
    return *TheState;
}

void ResetTable() {
    // Taken out of place before it is freed: nothing that runs while the old state dies can reach it.
    std::unique_ptr<State> old = std::move(TheState);
    old.reset();
    // Both sizes go back before S() runs, because CreateDesktop copies them into the new desktop's
    // rectangle. Calling S() here means a desktop handle exists again as soon as the reset is
    // over.
    DesktopWidth = 1280;
    DesktopHeight = 1024;
    S();
}

// Sizes below 1 are raised to 1, so the desktop is never empty. The live desktop is updated in
// place, without messages and without moving the windows on it.
void SetDesktop(int width, int height) {
    DesktopWidth = std::max(1, width);
    DesktopHeight = std::max(1, height);
    if (Window* d = Find(S().Desktop)) {
        d->Rect = {0, 0, DesktopWidth, DesktopHeight};
        d->Client = d->Rect;
    }
}

// Returns a borrowed pointer that is good only until the entry is erased. Sending a message can
// destroy the window, so look it up again afterwards or use Hold.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& table = S().Windows;
    auto it = table.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == table.end() ? nullptr : it->second.get();
}

// Shares ownership, so the Window object outlives its table entry. Holding it does not prove that
// the window still exists; callers that need to know still test Find after running a procedure.
std::shared_ptr<Window> Hold(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& table = S().Windows;
    auto it = table.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == table.end() ? nullptr : it->second;
}

// Makes the lookup key for class and property names, so "Button" and "BUTTON" share one entry.
// Bytes outside a to z stay as they are, whatever the locale.
std::string UpperAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Adds up offsets from the outermost window inward. With a parent at (100,50) whose client area
// starts at (4,23), its origin is (104,73); a child at (10,20) with a 1 pixel border then gets
// (115,94). A parent that cannot be found counts as (0,0).
POINT ClientOrigin(const Window& w) {
    if (w.IsDesktop) return {0, 0};
    POINT p{0, 0};
    if (const Window* parent = Find(w.Parent)) p = ClientOrigin(*parent);
    return {p.x + w.Rect.left + w.Client.left, p.y + w.Rect.top + w.Client.top};
}

// Client is stored relative to the window corner; callers want the same size with its corner at
// (0,0).
RECT ClientRectOf(const Window& w) {
    return {0, 0, w.Client.right - w.Client.left, w.Client.bottom - w.Client.top};
}

// Every window on the way up needs WS_VISIBLE, and the walk has to reach the desktop. A chain
// broken by a missing parent ends with a null pointer and counts as hidden.
bool Visible(const Window& w) {
    const Window* p = &w;
    while (p && !p->IsDesktop) {
        if (!(p->Style & WS_VISIBLE)) return false;
        p = Find(p->Parent);
    }
    return p != nullptr;
}

// Runs a window's procedure directly. The shared pointer keeps the Window alive even if the
// procedure destroys it, and an unknown handle or the desktop yields 0. A window with an empty
// procedure falls through to DefWindowProc.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Window> w = Hold(hwnd);
    if (!w || w->IsDesktop) return 0;
    // A copy: the procedure may replace itself (or destroy the window) while it runs.
    WNDPROC proc = w->Proc;
    // The count goes down in a destructor, so it stays balanced on every way out of the procedure,
    // including an exception.
    struct Depth {
        Depth() { ++S().SendDepth; }
        ~Depth() { --S().SendDepth; }
    } depth;
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace win32::detail

using namespace win32::detail;

namespace {

// Thickness of the frame the styles draw around the client area: left, top, right, bottom.
RECT FrameInsets(DWORD style, DWORD exStyle, bool withScrollBars) {
    // The frame styles exclude one another here and the thickest test comes first: a caption
    // window without WS_THICKFRAME carries both WS_BORDER and WS_DLGFRAME and takes the dialog
    // frame width. The extended edges are then added on top, and the same thickness is used on all
    // four sides.
    int b = 0;
    if (style & WS_THICKFRAME)
        b = GetSystemMetrics(SM_CXFRAME);
    else if (style & WS_DLGFRAME)
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        b = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
    RECT r{b, b, b, b};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits have to match. Testing for a
    // nonzero result would give a title bar to a window that only has a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : GetSystemMetrics(SM_CYCAPTION);
    // Only the client area calculation asks for scroll bars. AdjustWindowRectEx and the hit test
    // pass false and get the bare frame.
    if (withScrollBars) {
        if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    }
    return r;
}

// Accepts a name or an atom. An atom travels in the pointer value itself, so it must be recognised
// before anything reads it as a string; it is then found by scanning, while names use the
// upper-case key. The result is borrowed from the table.
WindowClass* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    auto& s = S();
    if (IS_INTRESOURCE(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& [key, cls] : s.Classes)
            if (cls->Atom == atom) return cls.get();
        return nullptr;
    }
    auto it = s.Classes.find(UpperAscii(name));
    return it == s.Classes.end() ? nullptr : it->second.get();
}

// Finds the owning pointer for whatever FindClass matched, so a window can keep its class alive.
// Comparing addresses lets names and atoms share one path.
std::shared_ptr<WindowClass> HoldClass(LPCSTR name) {
    WindowClass* c = FindClass(name);
    if (!c) return nullptr;
    for (auto& [key, cls] : S().Classes)
        if (cls.get() == c) return cls;
    return nullptr;
}

// Asks the procedure for the client area (WM_NCCALCSIZE) and stores it relative to the window corner.
void RecalcClient(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    // The procedure receives the window rectangle in the parent's coordinates and shrinks it in
    // place to the client area.
    RECT r = w->Rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    // The procedure may have destroyed the window, so the earlier pointer cannot be used any more.
    w = Find(hwnd);
    if (!w) return;
    // A window smaller than its frame would come back inverted. With left 100, right 102 and a
    // frame of 4, the edges become 104 and 98; right is raised to 104 and the client width is 0.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    // For a window at {100,50,300,250} and a returned {104,73,296,246}, this stores
    // {4,23,196,196}. Being relative to the corner, it stays valid when the window only moves.
    w->Client = {r.left - w->Rect.left, r.top - w->Rect.top, r.right - w->Rect.left, r.bottom - w->Rect.top};
}

// Rect is relative to the parent's client area, not to the parent's outer corner, so the offset
// comes from ClientOrigin.
RECT ScreenRect(const Window& w) {
    POINT o{0, 0};
    if (const Window* p = Find(w.Parent)) o = ClientOrigin(*p);
    return {o.x + w.Rect.left, o.y + w.Rect.top, o.x + w.Rect.right, o.y + w.Rect.bottom};
}

// Right and bottom are exclusive: {0,0,10,10} holds (9,9) but not (10,9). Neighbouring windows
// therefore never both claim a point on their shared edge.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Invalidates a window and every descendant that has WS_VISIBLE (all of it becomes visible or moves).
void InvalidateTree(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Repaints what a window uncovers in its parent. If it moves from {0,0,100,100} to {50,0,150,100},
// passing the new place as the exception leaves only the strip {0,0,50,100}. Nothing is done when
// the parent is the desktop.
void InvalidateParentArea(const Window& w, const RECT& rectInParent, const RECT* except) {
    Window* parent = Find(w.Parent);
    if (!parent || parent->IsDesktop) return;
    // Child rectangles are kept in the parent's client coordinates, so they invalidate the parent as given.
    win32::Region area(rectInParent);
    if (except) area.Subtract(*except);
    for (const RECT& r : area.Rects())
        InvalidateRect(w.Parent, &r, TRUE);
}

// The root counts as part of its own subtree. The climb ends at the first window that is not a
// child, so owned top-level windows are not included.
bool InSubtree(HWND root, HWND h) {
    for (Window* w = Find(h); w; w = w->IsChild() ? Find(w->Parent) : nullptr)
        if (w->Handle == root) return true;
    return false;
}

// The desktop's Children run from top to bottom of the z-order, so this picks the uppermost window
// that can take activation. Windows being destroyed are passed over, and null means nobody
// qualifies.
HWND NextActivation(HWND leaving) {
    for (HWND h : Find(S().Desktop)->Children) {
        Window* w = Find(h);
        if (h != leaving && w && !w->Destroying && (w->Style & WS_VISIBLE) && !(w->Style & WS_DISABLED))
            return h;
    }
    return nullptr;
}

// WM_DESTROY goes to a parent before its children and WM_NCDESTROY after them, so a parent can
// still reach its children in the first and has outlived them in the second. The held pointer
// keeps the object usable until the function ends.
void DestroyTree(HWND hwnd) {
    auto w = Hold(hwnd);
    if (!w) return;
    w->Destroying = true;
    CallProc(hwnd, WM_DESTROY, 0, 0);
    if (!Find(hwnd)) return;
    // Each child removes itself from this window's list as it dies, so the loop needs a copy. A
    // child already being destroyed further up the call stack is left to that call.
    const std::vector<HWND> children = w->Children;
    for (HWND c : children)
        if (Window* cw = Find(c); cw && !cw->Destroying) DestroyTree(c);
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    DropWindowFromSystem(hwnd);
    if (Window* parent = Find(w->Parent)) {
        auto& list = parent->Children;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    }
    // Owner links are plain handles, so they are cleared here to keep any window from pointing at
    // a dead owner.
    for (auto& [key, other] : S().Windows)
        if (other->Owner == hwnd) other->Owner = nullptr;
    if (w->Class) --w->Class->WindowCount;
    // The entry goes last, because the procedures and the cleanup above look the window up by
    // handle.
    S().Windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

// The front of the list is the top of the z-order. The window is taken out first, so the position
// is searched in the final list: moving A after C in [A,B,C] gives [B,C] and then [B,C,A]. If the
// reference window is not a sibling, or is the window itself, it lands on top.
void Reorder(Window& w, HWND after) {
    Window* parent = Find(w.Parent);
    if (!parent) return;
    auto& list = parent->Children;
    list.erase(std::remove(list.begin(), list.end(), w.Handle), list.end());
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert(list.begin(), w.Handle);
    } else if (after == HWND_BOTTOM) {
        list.push_back(w.Handle);
    } else {
        auto it = std::find(list.begin(), list.end(), after);
        list.insert(it == list.end() ? list.begin() : it + 1, w.Handle);
    }
    if (after == HWND_TOPMOST) w.ExStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w.ExStyle &= ~WS_EX_TOPMOST;
}

RECT ParentClientRect(const Window& w) {
    if (const Window* p = Find(w.Parent)) return ClientRectOf(*p);
    return {};
}

// Searches from the top of the z-order down and from the outside in. The child list is copied
// because WM_NCHITTEST runs procedures that may change it.
HWND HitTest(HWND hwnd, POINT screen) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    const RECT client = [&] {
        const POINT o = ClientOrigin(*w);
        return RECT{o.x, o.y, o.x + ClientRectOf(*w).right, o.y + ClientRectOf(*w).bottom};
    }();
    if (Contains(client, screen)) {
        const std::vector<HWND> children = w->Children;
        for (HWND c : children) {
            Window* cw = Find(c);
            // A disabled child is skipped, so the point falls through to a sibling below or to
            // this window. Children are only tried inside the client area, which clips them.
            if (!cw || !(cw->Style & WS_VISIBLE) || (cw->Style & WS_DISABLED)) continue;
            if (!Contains(ScreenRect(*cw), screen)) continue;
            if (HWND hit = HitTest(c, screen)) return hit;
        }
    }
    // HTTRANSPARENT makes the window give up the point. The null result lets the calling loop go
    // on to the next window beneath.
    if (SendMessage(hwnd, WM_NCHITTEST, 0, MAKEPOINTLPARAM(screen.x, screen.y)) == HTTRANSPARENT)
        return nullptr;
    return hwnd;
}

// Lists each child followed directly by its own descendants, in z-order. The whole list is
// complete before a caller runs callbacks on it.
void Enumerate(HWND parent, std::vector<HWND>& out) {
    Window* w = Find(parent);
    if (!w) return;
    for (HWND c : w->Children) {
        out.push_back(c);
        Enumerate(c, out);
    }
}

} // namespace

// ---- Classes ---------------------------------------------------------------------------------------------

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    // The name has to be a real, non-empty string. An atom passed as a name is turned away before
    // the code reads through it.
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = S();
    const std::string key = UpperAscii(wc->lpszClassName);
    // The key is upper case, so names differing only in ASCII case collide here.
    if (s.Classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->Atom = s.NextAtom++;
    // The name keeps the caller's spelling, since this is what GetClassName reports; only the
    // table key is folded.
    c->Name = wc->lpszClassName;
    c->Style = wc->style;
    c->Proc = wc->lpfnWndProc;
    // Negative sizes become 0. CreateWindowEx casts WndExtra to an unsigned size, where a negative
    // value would turn into a huge allocation.
    c->ClsExtra = std::max(0, wc->cbClsExtra);
    c->WndExtra = std::max(0, wc->cbWndExtra);
    c->Instance = wc->hInstance;
    c->Icon = wc->hIcon;
    c->IconSm = wc->hIconSm;
    c->Cursor = wc->hCursor;
    c->Background = wc->hbrBackground;
    // A menu can be named by an integer resource, which is not a readable address and must not be
    // copied as a string.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->MenuName = wc->lpszMenuName;
    s.Classes[key] = c;
    return c->Atom;
}

// Copies the fields into the extended structure so that both forms share the checks in
// RegisterClassEx. The null test is repeated because the fields are read here first.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEX ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassEx(&ex);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // WindowCount goes up in CreateWindowEx and down when a window is destroyed, so a class cannot
    // be removed from the table while windows use it.
    if (c->WindowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The key is rebuilt from the stored name because the caller may have passed an atom.
    S().Classes.erase(UpperAscii(c->Name));
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, WNDCLASSEX* wc) {
    WindowClass* c = FindClass(className);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->Style;
    wc->lpfnWndProc = c->Proc;
    wc->cbClsExtra = c->ClsExtra;
    wc->cbWndExtra = c->WndExtra;
    wc->hInstance = c->Instance;
    wc->hIcon = c->Icon;
    wc->hIconSm = c->IconSm;
    wc->hCursor = c->Cursor;
    wc->hbrBackground = c->Background;
    // Both strings point into the class object, so they are valid only as long as the class stays
    // registered.
    wc->lpszMenuName = c->MenuName.empty() ? nullptr : c->MenuName.c_str();
    wc->lpszClassName = c->Name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
    Window* w = Find(hwnd);
    if (!w || !buffer || maxCount <= 0) return 0;
    // The desktop has no class object and reports the name Windows gives its desktop class.
    const std::string name = w->Class ? w->Class->Name : std::string("#32769");
    // One byte is kept for the terminator. "Button" with a maxCount of 4 becomes "But" and returns
    // 3.
    const int n = std::min(static_cast<int>(name.size()), maxCount - 1);
    std::memcpy(buffer, name.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// ---- Creation --------------------------------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = HoldClass(className);
    // The standard controls' classes are there for every program without being registered.
    if (!cls && win32::IsControlClassName(className)) {
        win32::RegisterControlClasses();
        cls = HoldClass(className);
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto& s = S();
    // A message-only window is treated as having no parent, so it ends up as a top-level window
    // under the desktop.
    if (parent == HWND_MESSAGE) parent = nullptr;
    Window* parentWindow = Find(parent);
    if (parent && !parentWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS; // overlapped windows
    // WS_VISIBLE is withheld until the creation messages are done, then ShowWindow applies it. The
    // window is thus neither shown nor activated before its procedure has handled WM_CREATE.
    const bool showAfter = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE;

    // A default x also replaces y, and a default width also replaces the height, whatever was
    // passed for them. Top-level windows get (40,40) and 640 by 480; children get zeros.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 40;
        y = child ? 0 : 40;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 640;
        height = child ? 0 : 480;
    }

    auto w = std::make_shared<Window>();
    w->Handle = NewHandle();
    w->Class = cls;
    w->Proc = cls->Proc;
    w->Style = style;
    w->ExStyle = exStyle;
    w->Instance = instance;
    w->Extra.assign(static_cast<size_t>(cls->WndExtra), 0);
    // A negative size gives an empty rectangle at (x, y). The CREATESTRUCT below still carries the
    // width and height as requested.
    w->Rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    w->RestoreRect = w->Rect;
    if (child) {
        w->Parent = parent;
        // For a child window the menu argument carries the control identifier, which GetDlgItem
        // later searches for.
        w->Id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menu));
        // New children go to the end of the list, so an earlier sibling stays above a later one.
        // Top-level windows are inserted at the front instead and start on top.
        parentWindow->Children.push_back(w->Handle);
    } else {
        w->Parent = s.Desktop;
        w->Menu = menu;
        if (parentWindow && !parentWindow->IsDesktop) {
            // Ownership is lifted to the top-level window, so naming a button as parent makes the
            // window holding that button the owner.
            HWND root = GetAncestor(parent, GA_ROOT);
            w->Owner = root ? root : parent;
        }
        Find(s.Desktop)->Children.insert(Find(s.Desktop)->Children.begin(), w->Handle);
    }
    const HWND hwnd = w->Handle;
    // The window enters the table before any message goes out, because the procedure and the
    // lookup functions must be able to find it by handle.
    s.Windows[reinterpret_cast<uintptr_t>(hwnd)] = w;
    ++cls->WindowCount;
    SyncSurface(*w);

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // A procedure that refuses WM_NCCREATE ends the creation. The window gets WM_NCDESTROY but no
    // WM_DESTROY, and the links and the class count are undone here because DestroyTree does not
    // run.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd)) {
            Find(hwnd)->Destroying = true;
            CallProc(hwnd, WM_NCDESTROY, 0, 0);
            DropWindowFromSystem(hwnd);
            if (Window* p = Find(Find(hwnd)->Parent)) {
                auto& list = p->Children;
                list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
            }
            --cls->WindowCount;
            S().Windows.erase(reinterpret_cast<uintptr_t>(hwnd));
        }
        return nullptr;
    }
    // The client area is worked out between WM_NCCREATE and WM_CREATE, so a WM_CREATE handler that
    // lays out children already sees its size.
    RecalcClient(hwnd);
    if (!IsWindow(hwnd)) return nullptr;
    // From here on a failure goes through DestroyWindow, so the procedure receives the full
    // destruction sequence for what it has set up.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (Window* cw = Find(hwnd)) {
        const RECT c = ClientRectOf(*cw);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    }
    if (Window* cw = Find(hwnd)) {
        // WM_MOVE reports the corner of the client area in the parent's coordinates: a window at x
        // 40 with a 4 pixel frame reports 44.
        const int mx = cw->Rect.left + cw->Client.left, my = cw->Rect.top + cw->Client.top;
        SendMessage(hwnd, WM_MOVE, 0, MAKEPOINTLPARAM(mx, my));
    }
    if (showAfter && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    // Any of the messages above may have destroyed the window, so the handle is checked once more
    // before it is handed out.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                          param);
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = Hold(hwnd);
    if (!w || w->IsDesktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Calling this again from a handler during destruction is harmless and reports success. The
    // flag also makes NextActivation pass the window over.
    if (w->Destroying) return TRUE;
    w->Destroying = true;
    auto& s = S();

    // Owned windows are gathered first, because destroying one erases it from the table being
    // walked. They go before their owner does.
    std::vector<HWND> owned;
    for (auto& [key, other] : s.Windows)
        if (other->Owner == hwnd && !other->IsChild()) owned.push_back(other->Handle);
    for (HWND o : owned)
        DestroyWindow(o);

    // Hiding first repaints the uncovered part of the parent and normally hands activation on,
    // while the window is still intact.
    if (w->Style & WS_VISIBLE)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (s.Capture && InSubtree(hwnd, s.Capture)) ReleaseCapture();
    if (s.Focus && InSubtree(hwnd, s.Focus)) {
        const HWND old = s.Focus;
        // The focus is cleared before the message, so a WM_KILLFOCUS handler that asks already
        // finds no focus inside the dying window.
        s.Focus = nullptr;
        CallProc(old, WM_KILLFOCUS, 0, 0);
    }
    // Catches a window that is still active after the hiding step, for instance one that was
    // active without WS_VISIBLE.
    if (s.Active == hwnd) {
        const HWND next = NextActivation(hwnd);
        s.Active = nullptr;
        CallProc(hwnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
        if (next) SetActiveWindow(next);
    }
    DestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) ? TRUE : FALSE;
}

// A top-level window reports its owner, or null without one. Its Parent field names the desktop,
// which is not revealed here.
HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->IsDesktop) return nullptr;
    return w->IsChild() ? w->Parent : w->Owner;
}

HWND SetParent(HWND child, HWND newParent) {
    auto w = Hold(child);
    if (!w || w->IsDesktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!newParent) newParent = S().Desktop;
    Window* np = Find(newParent);
    // Refuses the window itself and its own descendants. A loop in the parent chain would make
    // ClientOrigin recurse without end.
    if (!np || InSubtree(child, newParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HWND old = w->Parent;
    const bool wasVisible = Visible(*w);
    // The old place is invalidated while Parent still names the old parent. Rect is not converted,
    // so the same numbers afterwards count from the new parent's client area.
    if (wasVisible) InvalidateParentArea(*w, w->Rect, nullptr);
    if (Window* op = Find(old)) {
        auto& list = op->Children;
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
    }
    w->Parent = newParent;
    np->Children.insert(np->Children.begin(), child);
    SyncSurface(*w);
    if (Visible(*w)) InvalidateTree(child);
    return old;
}

// For a button in a dialog owned by a main window, GA_PARENT and GA_ROOT give the dialog and
// GA_ROOTOWNER gives the main window. GA_PARENT of a top-level window is the desktop, unlike
// GetParent.
HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = Find(hwnd);
    if (!w || w->IsDesktop) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->Parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
        while (w->IsChild()) {
            Window* p = Find(w->Parent);
            if (!p || p->IsDesktop) break;
            w = p;
        }
        if (flags == GA_ROOTOWNER)
            while (Window* o = Find(w->Owner))
                w = o;
        return w->Handle;
    }
    default:
        return nullptr;
    }
}

// Matches at any depth, but a window is not its own child. Owned windows do not count, because the
// climb follows parents only.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && w->IsChild()) {
        if (w->Parent == parent) return TRUE;
        w = Find(w->Parent);
    }
    return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    // These two need no sibling list and are answered first, so GW_CHILD also works on the
    // desktop.
    if (cmd == GW_CHILD) return w->Children.empty() ? nullptr : w->Children.front();
    if (cmd == GW_OWNER) return w->Owner;
    Window* p = Find(w->Parent);
    if (!p) return nullptr;
    const auto& list = p->Children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : S().Desktop, GW_CHILD);
}

HWND GetDesktopWindow() {
    return S().Desktop;
}

// Looks at direct children only. With duplicate identifiers, the child highest in the z-order
// wins.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w) return nullptr;
    for (HWND c : w->Children)
        if (Window* cw = Find(c); cw && cw->Id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->IsChild() ? static_cast<int>(w->Id) : 0;
}

// Walks a list taken before the first callback, so callbacks may create or destroy windows: new
// ones are not visited and dead ones are skipped. A callback returning zero stops the walk and
// makes the result FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    if (!proc) return FALSE;
    std::vector<HWND> all;
    Enumerate(parent ? parent : S().Desktop, all);
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, param)) return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc) return FALSE;
    const std::vector<HWND> top = Find(S().Desktop)->Children;
    for (HWND h : top)
        if (IsWindow(h) && !proc(h, param)) return FALSE;
    return TRUE;
}

// Searches top-level windows from the top down. A null argument matches everything, class names
// ignore ASCII case, and the title has to match the stored text exactly.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : Find(S().Desktop)->Children) {
        Window* w = Find(h);
        if (!w) continue;
        if (className && (!w->Class || UpperAscii(w->Class->Name) != UpperAscii(className))) continue;
        if (windowName && w->Text != windowName) continue;
        return h;
    }
    return nullptr;
}

// ---- State -----------------------------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
    // Each command only picks a target rectangle, the minimize and maximize bits and whether to
    // activate; one SetWindowPos call at the end applies them. The return value is the window's
    // own earlier WS_VISIBLE bit, not whether it could be seen.
    auto w = Hold(hwnd);
    if (!w || w->IsDesktop) return FALSE;
    const BOOL wasVisible = (w->Style & WS_VISIBLE) ? TRUE : FALSE;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    RECT target = w->Rect;
    bool resize = false;
    DWORD minMax = w->Style & (WS_MINIMIZE | WS_MAXIMIZE);
    bool activate = !w->IsChild();
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
        return wasVisible;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        // Saved only when coming from the normal state. A window at {40,40,680,520} that is
        // maximized, then minimized, then restored goes straight back to that rectangle.
        if (!minMax) w->RestoreRect = w->Rect;
        minMax = WS_MAXIMIZE;
        target = w->IsChild() ? ParentClientRect(*w) : Find(S().Desktop)->Rect;
        resize = true;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!minMax) w->RestoreRect = w->Rect;
        minMax = WS_MINIMIZE;
        // A minimized window is parked far off the screen at 160 by 28 instead of being hidden, so
        // it keeps WS_VISIBLE.
        target = {-32000, -32000, -32000 + 160, -32000 + 28};
        resize = true;
        activate = cmd == SW_SHOWMINIMIZED && activate;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        // Showing a window that is already normal leaves its place alone; RestoreRect may be out
        // of date by then.
        if (minMax) {
            target = w->RestoreRect;
            resize = true;
        }
        minMax = 0;
        break;
    default:
        break;
    }
    if (!wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!Find(hwnd)) return wasVisible;
    const DWORD oldMinMax = w->Style & (WS_MINIMIZE | WS_MAXIMIZE);
    // The bits have to be set before SetWindowPos: the default WM_NCCALCSIZE reads WS_MINIMIZE,
    // and the kind sent with WM_SIZE comes from both bits.
    w->Style = (w->Style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | minMax;
    if (resize || oldMinMax != minMax) {
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        // Forces the client area to be recalculated when the state changes, even if the rectangle
        // happens to stay the same size.
        flags |= SWP_FRAMECHANGED;
    }
    if (!activate) flags |= SWP_NOACTIVATE;
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, flags | SWP_SHOWWINDOW);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && Visible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = Hold(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->Style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing changes when the window is already in the requested state, so no messages go out.
    // The result says whether the window was disabled before the call.
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->Style &= ~WS_DISABLED;
    } else {
        // Sent while the window is still enabled, so it can drop what it is doing; the default
        // handling releases the mouse capture.
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        w->Style |= WS_DISABLED;
        if (S().Focus == hwnd) SetFocus(nullptr);
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->Style & WS_DISABLED) ? TRUE : FALSE;
}

namespace {

// Known negative indexes select fields, and other values are byte offsets into the extra bytes.
LONG_PTR GetLong(HWND hwnd, int index, bool pointerSized) {
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->Style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ExStyle);
    case GWLP_ID:
        return w->Id;
    case GWLP_USERDATA:
        return w->UserData;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->Parent : w->Owner);
    default:
        break;
    }
    const size_t width = pointerSized ? sizeof(LONG_PTR) : sizeof(LONG);
    // The whole value has to fit. With 8 extra bytes and a 4 byte LONG, index 4 works and index 5
    // fails. Negative indexes are rejected before the cast to an unsigned type.
    if (index < 0 || static_cast<size_t>(index) + width > w->Extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (pointerSized) {
        LONG_PTR v;
        // Offsets need not be aligned, so the value is copied bytewise and not read through a cast
        // pointer.
        std::memcpy(&v, w->Extra.data() + index, sizeof v);
        return v;
    }
    LONG v;
    std::memcpy(&v, w->Extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, bool pointerSized) {
    auto w = Hold(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read through GetLong, so both functions agree on which indexes hold which value.
    const LONG_PTR old = GetLong(hwnd, index, pointerSized);
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // The casts drop the sign extension that a style with its top bit set, such as WS_POPUP,
        // picks up in a wider LONG_PTR. The handler may edit styleNew, and the edited value is
        // what gets stored.
        STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
        SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        if (!Find(hwnd)) return 0;
        (index == GWL_STYLE ? w->Style : w->ExStyle) = ss.styleNew;
        // Storing a style does not recompute the client area. SetWindowPos with SWP_FRAMECHANGED
        // does that.
        SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    case GWLP_ID:
        w->Id = value;
        return old;
    case GWLP_USERDATA:
        w->UserData = value;
        return old;
    case GWLP_HINSTANCE:
        w->Instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (!w->IsChild()) w->Owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_WNDPROC:
        SetLastError(ERROR_INVALID_PARAMETER); // procedures are callables: win32::SetWindowProc
        return 0;
    default:
        break;
    }
    const size_t width = pointerSized ? sizeof(LONG_PTR) : sizeof(LONG);
    if (index < 0 || static_cast<size_t>(index) + width > w->Extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (pointerSized) {
        std::memcpy(w->Extra.data() + index, &value, sizeof value);
    } else {
        const LONG v = static_cast<LONG>(value);
        std::memcpy(w->Extra.data() + index, &v, sizeof v);
    }
    return old;
}

} // namespace

LONG GetWindowLong(HWND hwnd, int index) {
    return static_cast<LONG>(GetLong(hwnd, index, false));
}
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    // Styles are widened as unsigned values so the top bit does not spread; other values keep
    // their sign.
    return static_cast<LONG>(SetLong(
        hwnd, index,
        index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value,
        false));
}
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    return GetLong(hwnd, index, true);
}
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    return SetLong(hwnd, index, value, true);
}

// The text is fetched by message, so a control with its own text storage can answer. maxCount
// includes the terminator.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0 || !Find(hwnd)) return 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return Find(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// Replaces an earlier value of the same name, ignoring ASCII case. Only the handle is stored;
// nothing here frees it.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = Find(hwnd);
    if (!w || !name) return FALSE;
    w->Props[UpperAscii(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = Find(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->Props.find(UpperAscii(name));
    return it == w->Props.end() ? nullptr : it->second;
}

// Hands the stored handle back and forgets it. A null result can mean a missing name or a stored
// null.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = Find(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->Props.find(UpperAscii(name));
    if (it == w->Props.end()) return nullptr;
    HANDLE h = it->second;
    w->Props.erase(it);
    return h;
}

// ---- Geometry --------------------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->IsDesktop ? w->Rect : ScreenRect(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = ClientRectOf(*w);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = Hold(hwnd);
    if (!w || w->IsDesktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // Values the caller asked to ignore are filled with the current ones, so a
    // WM_WINDOWPOSCHANGING handler sees where the window really is.
    if (flags & SWP_NOMOVE) {
        wp.x = w->Rect.left;
        wp.y = w->Rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->Rect.right - w->Rect.left;
        wp.cy = w->Rect.bottom - w->Rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!Find(hwnd)) return FALSE;
    }
    // The handler may have changed the position, size, order or flags, so everything below works
    // from wp.
    flags = wp.flags;
    // Taken after the message, since the handler may itself have moved the window. Repainting
    // compares against these values.
    const RECT oldRect = w->Rect;
    const RECT oldClient = w->Client;
    const bool oldVisible = Visible(*w);

    if (!(flags & SWP_NOMOVE)) {
        // Moving keeps the size, and sizing then works from the new corner. {10,10,110,60} moved
        // to (30,40) becomes {30,40,130,90}; a size of 200 by 80 then makes it {30,40,230,120}.
        const int width = w->Rect.right - w->Rect.left, height = w->Rect.bottom - w->Rect.top;
        w->Rect = {wp.x, wp.y, wp.x + width, wp.y + height};
    }
    if (!(flags & SWP_NOSIZE)) {
        w->Rect.right = w->Rect.left + std::max(0, wp.cx);
        w->Rect.bottom = w->Rect.top + std::max(0, wp.cy);
    }
    const bool sized = (oldRect.right - oldRect.left) != (w->Rect.right - w->Rect.left) ||
                       (oldRect.bottom - oldRect.top) != (w->Rect.bottom - w->Rect.top);
    const bool moved = oldRect.left != w->Rect.left || oldRect.top != w->Rect.top;
    if (sized) SyncSurface(*w);
    if (sized || (flags & SWP_FRAMECHANGED)) RecalcClient(hwnd);
    if (!Find(hwnd)) return FALSE;
    if (!(flags & SWP_NOZORDER)) Reorder(*w, wp.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
    const bool visible = Visible(*w);
    // Compared separately from the window size, because a frame change can alter the client area
    // while the outer rectangle stays the same.
    const bool clientSized = (oldClient.right - oldClient.left) != (w->Client.right - w->Client.left) ||
                             (oldClient.bottom - oldClient.top) != (w->Client.bottom - w->Client.top);
    if (clientSized) ClientSizeChanged(hwnd);

    if (!(flags & SWP_NOREDRAW)) {
        if (oldVisible && (!visible || moved || sized))
            InvalidateParentArea(*w, oldRect, visible ? &w->Rect : nullptr);
        // A window that appears, gets a new frame or is a child that moved is repainted with its
        // descendants. A top-level window that only moved keeps its content.
        if (visible && (!oldVisible || (flags & SWP_FRAMECHANGED) || (moved && w->IsChild()))) {
            InvalidateTree(hwnd);
        } else if (visible && clientSized) {
            const UINT cs = w->Class ? w->Class->Style : 0;
            const bool widthChanged =
                (oldClient.right - oldClient.left) != (w->Client.right - w->Client.left);
            const bool heightChanged =
                (oldClient.bottom - oldClient.top) != (w->Client.bottom - w->Client.top);
            // CS_HREDRAW and CS_VREDRAW ask for a full repaint when that dimension changes, for
            // content that depends on the size.
            if ((widthChanged && (cs & CS_HREDRAW)) || (heightChanged && (cs & CS_VREDRAW))) {
                InvalidateRect(hwnd, nullptr, TRUE);
            } else {
                // Otherwise only the newly gained area is repainted: growing from 100 by 50 to 120
                // by 50 invalidates {100,0,120,50}, and shrinking invalidates nothing.
                win32::Region exposed(ClientRectOf(*w));
                exposed.Subtract(
                    RECT{0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top});
                for (const RECT& r : exposed.Rects())
                    InvalidateRect(hwnd, &r, TRUE);
            }
        }
    }

    // Activation waits until position, order and visibility are settled, because it runs handlers
    // that may look at them.
    if (!w->IsChild() && visible && !(flags & SWP_NOACTIVATE) && !(w->Style & WS_DISABLED))
        SetActiveWindow(hwnd);
    // Hiding the active window passes activation to the next candidate. With no candidate, Active
    // is cleared before the window is told, and focus inside it is dropped.
    if (!w->IsChild() && !visible && oldVisible && S().Active == hwnd) {
        const HWND next = NextActivation(hwnd);
        if (next)
            SetActiveWindow(next);
        else {
            S().Active = nullptr;
            CallProc(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            if (S().Focus && InSubtree(hwnd, S().Focus)) SetFocus(nullptr);
        }
    }

    WINDOWPOS done{hwnd,        wp.hwndInsertAfter,           w->Rect.left,
                   w->Rect.top, w->Rect.right - w->Rect.left, w->Rect.bottom - w->Rect.top,
                   flags};
    // The default handler turns this message into WM_MOVE and WM_SIZE, so these flags must
    // describe what really happened and not what was requested.
    if (!moved) done.flags |= SWP_NOMOVE;
    if (!clientSized && !(flags & SWP_FRAMECHANGED)) done.flags |= SWP_NOSIZE;
    // A new frame that moves the client edge resizes the client area, whatever the caller asked.
    if (clientSized) done.flags &= ~SWP_NOSIZE;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

// Leaves the z-order and activation untouched. Without repaint, nothing is invalidated in the
// window or its parent.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The reverse of the default client calculation, without scroll bars. A client area of
// {0,0,200,100} with a frame of 4 and a caption of 19 needs {-4,-23,204,104}. A menu adds one row
// at the top.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    const RECT in = FrameInsets(style, exStyle, false);
    rect->left -= in.left;
    rect->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ClientOrigin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ClientOrigin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null window stands for the screen, so one function converts in either direction. From a client
// origin of (115,94) to one of (104,73), each point moves by (11,21).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = Find(from);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        a = ClientOrigin(*w);
    }
    if (to) {
        Window* w = Find(to);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        b = ClientOrigin(*w);
    }
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Two windows with the same origin give an offset of 0, which is also the failure result.
    // Clearing the last error lets a caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(
        MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy))));
}

HWND WindowFromPoint(POINT point) {
    const std::vector<HWND> top = Find(S().Desktop)->Children;
    for (HWND h : top) {
        Window* w = Find(h);
        if (!w || !(w->Style & WS_VISIBLE) || !Contains(ScreenRect(*w), point)) continue;
        if (w->Style & WS_DISABLED) return nullptr; // a disabled window still covers what lies beneath
        // A null hit means the window let the point through, so the search goes on with the next
        // one below.
        if (HWND hit = HitTest(h, point)) return hit;
    }
    return nullptr;
}

// Takes client coordinates and looks at direct children only, including hidden and disabled ones.
// A point outside the client area gives null; one over no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = Find(parent);
    if (!w || !Contains(ClientRectOf(*w), point)) return nullptr;
    for (HWND c : w->Children) {
        Window* cw = Find(c);
        if (cw && Contains(cw->Rect, point)) return c;
    }
    return parent;
}

// ---- Procedures ------------------------------------------------------------------------------------------

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Lets a replaced procedure be called by its successor. It does not look the window up first
    // or touch SendDepth, unlike CallProc.
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {

LRESULT DefaultHitTest(Window& w, POINT p) {
    const RECT wr = ScreenRect(w);
    if (!Contains(wr, p)) return HTNOWHERE;
    const POINT o = ClientOrigin(w);
    const RECT cr = ClientRectOf(w);
    const RECT client{o.x, o.y, o.x + cr.right, o.y + cr.bottom};
    if (Contains(client, p)) return HTCLIENT;
    // Scroll bars lie just outside the client area, because the client calculation took their
    // width off. They are tested before the frame so that their own strip is not reported as
    // border.
    if ((w.Style & WS_VSCROLL) && p.x >= client.right &&
        p.x < client.right + GetSystemMetrics(SM_CXVSCROLL) && p.y >= client.top && p.y < client.bottom)
        return HTVSCROLL;
    if ((w.Style & WS_HSCROLL) && p.y >= client.bottom &&
        p.y < client.bottom + GetSystemMetrics(SM_CYHSCROLL) && p.x >= client.left && p.x < client.right)
        return HTHSCROLL;
    const RECT in = FrameInsets(w.Style, w.ExStyle, false);
    const int frame = in.left;
    if (w.Style & WS_THICKFRAME) {
        const bool left = p.x < wr.left + frame, right = p.x >= wr.right - frame;
        const bool top = p.y < wr.top + frame, bottom = p.y >= wr.bottom - frame;
        // A corner point satisfies two edge tests at once, so corners have to be tried before the
        // single edges.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // The caption is the band between the frame and the client side of it. For a window at y 100
    // with a frame of 4 and a top inset of 23, that is y 104 to 122.
    if ((w.Style & WS_CAPTION) == WS_CAPTION && p.y >= wr.top + frame && p.y < wr.top + in.top)
        return HTCAPTION;
    return HTBORDER;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Held because several cases send messages or destroy the window and then still use it.
    auto w = Hold(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The title is stored here, so a procedure that handles WM_NCCREATE without passing it on
        // leaves the text unset. The TRUE result is what lets creation continue.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->Text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        if (!wParam && lParam) {
            auto* r = reinterpret_cast<RECT*>(lParam);
            // A minimized window has no client area, so the rectangle collapses to its corner.
            if (w->Style & WS_MINIMIZE) {
                r->right = r->left;
                r->bottom = r->top;
                return 0;
            }
            const RECT in = FrameInsets(w->Style, w->ExStyle, true);
            r->left += in.left;
            r->top += in.top + (!w->IsChild() && w->Menu ? GetSystemMetrics(SM_CYMENU) : 0);
            r->right -= in.right;
            r->bottom -= in.bottom;
        }
        return 0;
    }
    case WM_NCHITTEST:
        return DefaultHitTest(*w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT:
        w->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0) return 0;
        // wParam counts the terminator, so at most wParam - 1 bytes of text fit.
        size_t n = std::min(w->Text.size(), static_cast<size_t>(wParam) - 1);
        // Never cut a double-byte character in half.
        if (n < w->Text.size()) {
            // Character boundaries can only be found from the start. For one single-byte character
            // followed by a double-byte one and n of 2, i goes 0, 1, 3; it passes n, so n drops to
            // 1 and the split character is left out.
            size_t i = 0;
            while (i < n)
                i += (IsDBCSLeadByte(static_cast<BYTE>(w->Text[i])) && i + 1 < w->Text.size()) ? 2 : 1;
            if (i > n) n -= 1;
        }
        std::memcpy(buf, w->Text.data(), n);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->Text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        // The empty begin and end pair validates the update region. Without it the window would
        // keep asking to be painted.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        if (!(wp->flags & SWP_NOMOVE))
            SendMessage(hwnd, WM_MOVE, 0,
                        MAKEPOINTLPARAM(w->Rect.left + w->Client.left, w->Rect.top + w->Client.top));
        // The WM_MOVE handler may have destroyed the window, so it is looked up before WM_SIZE
        // goes out.
        if (!(wp->flags & SWP_NOSIZE) && Find(hwnd)) {
            const RECT c = ClientRectOf(*w);
            const WPARAM kind = (w->Style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                                : (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                           : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, kind,
                        MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent may decide for its children; a window only sets its own cursor when it is the one
        // under the mouse, not when a child asks on its behalf.
        if (w->IsChild() && SendMessage(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (reinterpret_cast<HWND>(wParam) != hwnd) return FALSE;
        // Hit codes can be negative, so the low word is read as a signed value.
        const auto hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        if (hit == HTCLIENT) {
            // Without a class cursor the answer is FALSE and the current cursor stays, leaving the
            // choice to the program.
            if (!w->Class || !w->Class->Cursor) return FALSE;
            SetCursor(w->Class->Cursor);
            return TRUE;
        }
        LPCSTR shape = IDC_ARROW;
        if (hit == HTLEFT || hit == HTRIGHT) shape = IDC_SIZEWE;
        if (hit == HTTOP || hit == HTBOTTOM) shape = IDC_SIZENS;
        if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT) shape = IDC_SIZENWSE;
        if (hit == HTTOPRIGHT || hit == HTBOTTOMLEFT) shape = IDC_SIZENESW;
        SetCursor(LoadCursor(nullptr, shape));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (w->IsChild()) {
            // The parent is asked first, and any nonzero answer from it settles the matter for the
            // child.
            if (const LRESULT r = SendMessage(w->Parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // Focus follows activation, except into a minimized window, which has no client area to
        // type into.
        if (LOWORD(wParam) != WA_INACTIVE && !(w->Style & WS_MINIMIZE)) SetFocus(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Unhandled messages climb one parent at a time, until a procedure keeps them or a
        // top-level window is reached.
        if (w->IsChild()) return SendMessage(w->Parent, msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // The button message carries client coordinates while WM_CONTEXTMENU expects screen
        // coordinates.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKEPOINTLPARAM(p.x, p.y));
        return 0;
    }
    case WM_CANCELMODE:
        if (S().Capture == hwnd) ReleaseCapture();
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))
            StartScrollTrack(hwnd, wParam == static_cast<WPARAM>(HTVSCROLL),
                             {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    default:
        return 0;
    }
}

namespace win32 {

// Returns the previous procedure, so the new one can pass messages on through CallWindowProc.
// Setting an empty procedure leaves the window with the default handling.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    Window* w = Find(hwnd);
    if (!w || w->IsDesktop) return {};
    WNDPROC old = std::move(w->Proc);
    w->Proc = std::move(proc);
    return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->Proc : WNDPROC{};
}

std::string GetWindowText(HWND hwnd) {
    const int n = GetWindowTextLength(hwnd);
    if (n <= 0) return {};
    // One extra byte takes the terminator. The string is then cut to the count really copied,
    // since a procedure may return less than the length it announced.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

// Gives an empty string for the desktop, where the buffer version reports a name.
std::string GetClassName(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->Class ? w->Class->Name : std::string();
}

void SetDesktopSize(int width, int height) {
    detail::SetDesktop(width, height);
}

void ResetWindowSystem() {
    // The window table is replaced before the other services are reset, and the last error is
    // cleared at the very end so that no earlier step can leave one behind.
    detail::ResetTable();
    detail::ResetClock();
    detail::ResetResponder();
    detail::ResetSystemServices();
    detail::ResetPrinters();
    detail::ResetComClasses();
    SetLastError(ERROR_SUCCESS);
}

} // namespace win32
