/*
 * Wraps GDI handles in objects that own them and forwards drawing calls to the DC a CDC holds.
 * Handles that come from elsewhere, such as the pen a selection replaces, get temporary wrappers
 * kept in two process-wide maps, one for drawing objects and one for DCs. Creation calls pass
 * their new handle to Attach, which first throws out a temporary wrapper of the same handle. Since
 * a drawing object's destructor deletes whatever it still holds, code that drops a wrapper but not
 * its handle must Detach first. The window DC classes follow the same order: detach, then give the
 * DC back to its window.
 */
#include "platform/mfc/Dc.h"

#include <map>
#include <memory>

#include "platform/mfc/Module.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/System.h"

namespace {

// Temporary wrappers never own their handle, not even when the program ends.
template <class H, class T> struct TemporaryMap : std::map<H, std::unique_ptr<T>> {
    // Runs before the base map destroys the wrappers, so their own destructors find them empty and
    // delete nothing.
    ~TemporaryMap() {
        for (auto& [handle, wrapper] : *this)
            wrapper->Detach();
    }
};

// A function-local static is built on first use, so constructors of static objects elsewhere can
// already call this.
TemporaryMap<HGDIOBJ, CGdiObject>& TemporaryObjects() {
    static TemporaryMap<HGDIOBJ, CGdiObject> map;
    return map;
}

TemporaryMap<HDC, CDC>& TemporaryDCs() {
    static TemporaryMap<HDC, CDC> map;
    return map;
}

// Forgets wrappers whose handle GDI no longer knows. Pointers handed out for those dead handles
// dangle afterwards; wrappers of live handles keep their address.
template <class Map> void Sweep(Map& map) {
    for (auto i = map.begin(); i != map.end();) {
        if (GetObjectType(i->first) == 0) {
            // Without this the wrapper's destructor would try to delete a handle that is already
            // gone.
            i->second->Detach();
            // erase returns the next position; advancing the erased iterator would be undefined.
            i = map.erase(i);
        } else {
            ++i;
        }
    }
}

} // namespace

namespace afx {

// Returns the cached wrapper of a live handle or makes one; null and dead handles give nullptr.
// The kind of the GDI object itself is not compared with T, so the caller must ask for the class
// that fits the handle.
template <class T> T* GdiFromHandle(HGDIOBJ hObject) {
    if (!hObject || GetObjectType(hObject) == 0) return nullptr;
    auto& temp = TemporaryObjects();
    auto it = temp.find(hObject);
    if (it != temp.end()) {
        CGdiObject* existing = it->second.get();
        // A request for CGdiObject accepts a cached wrapper of any kind. A request for CPen that
        // finds a plain CGdiObject fails the cast and replaces it, which ends the life of the
        // pointer returned earlier.
        if (T* typed = dynamic_cast<T*>(existing)) return typed;
        // A wrapper of another kind for the same handle gives way to one of the kind asked for.
        if (existing) existing->Detach();
        temp.erase(it);
    }
    // Sweeping only when a new wrapper is needed keeps repeated lookups cheap and still stops the
    // map from growing with dead handles.
    Sweep(temp);
    auto wrapper = std::make_unique<T>();
    wrapper->m_hObject = hObject;
    T* p = wrapper.get();
    temp[hObject] = std::move(wrapper);
    return p;
}

// The template's body is visible only here, while the inline FromHandle methods of the header call
// it. A new drawing class needs its own line in this list or it will not link.
template CGdiObject* GdiFromHandle<CGdiObject>(HGDIOBJ);
template CPen* GdiFromHandle<CPen>(HGDIOBJ);
template CBrush* GdiFromHandle<CBrush>(HGDIOBJ);
template CFont* GdiFromHandle<CFont>(HGDIOBJ);
template CBitmap* GdiFromHandle<CBitmap>(HGDIOBJ);
template CRgn* GdiFromHandle<CRgn>(HGDIOBJ);

CDC* DcOf(HDC hDC) {
    return CDC::FromHandle(hDC);
}

} // namespace afx

// ---- Drawing objects -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNCREATE(CPen, CGdiObject)
IMPLEMENT_DYNCREATE(CBrush, CGdiObject)
IMPLEMENT_DYNCREATE(CFont, CGdiObject)
IMPLEMENT_DYNCREATE(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CRgn, CGdiObject)

CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    return afx::GdiFromHandle<CGdiObject>(hObject);
}

// Refuses a null handle, so a failed creation call comes out as FALSE. Also refuses when an object
// is already held; that one must be deleted or detached first.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (m_hObject || !hObject) return FALSE;
    auto& temp = TemporaryObjects();
    auto it = temp.find(hObject);
    if (it != temp.end()) {
        // Emptied before the erase, because the temporary's destructor would otherwise delete the
        // very object being taken over.
        it->second->m_hObject = nullptr;
        temp.erase(it);
    }
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach runs before the GDI call, so the wrapper is empty even if GDI refuses the deletion,
    // and the destructor will not try again.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    return ::GetObject(m_hObject, nCount, lpObject);
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
    return Attach(::GetStockObject(nIndex));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    // The narrow GDI call wants the ANSI code page. The string is a local so that its c_str()
    // outlives the call; a null name is passed on as null, not as an empty one.
    const std::string face = lpszFacename ? win32::Utf8ToAnsi(lpszFacename) : std::string();
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                               cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                               lpszFacename ? face.c_str() : nullptr));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    // Only a DC borrowed here is released below; the caller's DC is just queried, through its
    // attribute handle.
    HDC screen = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    if (!pDC) ::ReleaseDC(nullptr, screen);
    LOGFONT lf;
    // 720 is 72 points per inch times ten. For 120 (12 points) at 96 dpi this gives 120 * 96 / 720
    // = 16, stored as -16: a negative height asks for the character height without internal
    // leading.
    lf.lfHeight = -MulDiv(nPointSize, dpi > 0 ? dpi : 96, 720);
    const std::string face = lpszFaceName ? win32::Utf8ToAnsi(lpszFaceName) : std::string();
    face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    // Integer resource names carry 16 bits, so higher bits of the ID are dropped.
    LPCSTR name = MAKEINTRESOURCE(static_cast<WORD>(nIDResource));
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    // The module's own bitmaps first, then the bitmaps every module of the process sees.
    HBITMAP h = win32::LoadModuleBitmap(module, name);
    if (!h) h = ::LoadBitmap(module, name);
    return h ? Attach(h) : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---- CDC -------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::~CDC() {
    // The flag keeps temporary wrappers and window DCs from being deleted here. Derived
    // destructors run first and have already detached theirs.
    if (m_hDC && m_bDeleteDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC) {
    if (!hDC || GetObjectType(hDC) == 0) return nullptr;
    auto& temp = TemporaryDCs();
    auto it = temp.find(hDC);
    // The cached wrapper comes back as it was left, including attributes such as its printing
    // flag.
    if (it != temp.end()) return it->second.get();
    Sweep(temp);
    auto wrapper = std::make_unique<CDC>();
    wrapper->m_hDC = wrapper->m_hAttribDC = hDC;
    // The DC belongs to someone else, so destroying this wrapper must not delete it.
    wrapper->m_bDeleteDC = false;
    CDC* p = wrapper.get();
    temp[hDC] = std::move(wrapper);
    return p;
}

// Ends the life of pointers that FromHandle gave out for this DC. Does nothing when the handle has
// no temporary wrapper.
void CDC::DropTemporary(HDC hDC) {
    auto& temp = TemporaryDCs();
    auto it = temp.find(hDC);
    if (it == temp.end()) return;
    it->second->Detach();
    temp.erase(it);
}

BOOL CDC::Attach(HDC hDC) {
    if (m_hDC || !hDC) return FALSE;
    // From here on this object stands for the handle; a later FromHandle makes a separate
    // temporary and does not find this one.
    DropTemporary(hDC);
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    // Restores ownership in case the flag was cleared, since a memory DC must be deleted and not
    // released. A null pDC asks for a DC compatible with the screen.
    m_bDeleteDC = true;
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Deletes whatever m_bDeleteDC says; detaching first leaves nothing for the destructor.
    return ::DeleteDC(Detach());
}

int CDC::SaveDC() {
    return ::SaveDC(m_hDC);
}
BOOL CDC::RestoreDC(int nSavedDC) {
    return ::RestoreDC(m_hDC, nSavedDC);
}
CWnd* CDC::GetWindow() const {
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
// Returns the pen that was selected before, as a temporary wrapper even if some CPen object owns
// it, so do not compare pointers. Pass it back here before deleting the new pen, since GDI wants
// an object out of the DC before it is deleted. A null argument selects nothing and gives nullptr.
CPen* CDC::SelectObject(CPen* pPen) {
    return pPen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
    return pBrush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject)))
                  : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont) {
    return pFont ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return pBitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->m_hObject)))
                   : nullptr;
}
int CDC::SelectObject(CRgn* pRgn) {
    return SelectClipRgn(pRgn);
}
// Works on bare handles and creates no temporary wrapper.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    return ::SelectObject(m_hDC, hObject);
}
int CDC::SelectClipRgn(CRgn* pRgn) {
    return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
}

CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old;
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}
// Reads the attribute DC while SetViewportOrg moves the output DC, so the two can differ while the
// handles are split.
CPoint CDC::GetViewportOrg() const {
    POINT p;
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return p;
}
CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old;
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CSize CDC::GetTextExtent(const CString& str) const {
    // Lengths must be counted after the conversion: "é" is two bytes in UTF-8 but one wide
    // character.
    const std::wstring w = str.Wide();
    SIZE s;
    ::GetTextExtentPoint32W(m_hAttribDC, w.c_str(), static_cast<int>(w.size()), &s);
    return s;
}
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    return GetTextExtent(CString(lpszString, nCount));
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old;
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    if (lpRect && pBrush) ::FillRect(m_hDC, lpRect, *pBrush);
}
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    if (lpRect && pBrush) ::FrameRect(m_hDC, lpRect, *pBrush);
}
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    if (!lpRect) return;
    HBRUSH brush = ::CreateSolidBrush(clr);
    ::FillRect(m_hDC, lpRect, brush);
    ::DeleteObject(brush);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // The right and bottom edges are exclusive: x = 10 with cx = 5 gives right = 15 and fills
    // columns 10 to 14.
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}
void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    if (!lpRect) return;
    const int x = lpRect->left, y = lpRect->top, cx = lpRect->right - x, cy = lpRect->bottom - y;
    // For a rectangle 0,0,10,6 the top line covers columns 0 to 8 and the left line rows 0 to 4.
    // The right column (9) and bottom row (5) run full length, so the top-right and bottom-left
    // corners take the second colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
    return pRgn && pBrush ? ::FillRgn(m_hDC, *pRgn, *pBrush) : FALSE;
}
// A null source suits raster operations that read no source, such as BLACKNESS.
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}
BOOL CDC::TextOut(int x, int y, const CString& str) {
    const std::wstring w = str.Wide();
    return ::TextOutW(m_hDC, x, y, w.c_str(), static_cast<int>(w.size()));
}
// lpDxWidths is matched to the wide characters of the converted text, not to its UTF-8 bytes.
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths) {
    const std::wstring w = str.Wide();
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, w.c_str(), static_cast<UINT>(w.size()), lpDxWidths);
}
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    const std::wstring w = str.Wide();
    return ::DrawTextW(m_hDC, w.c_str(), static_cast<int>(w.size()), lpRect, nFormat);
}
int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    // A negative count means the text runs to its terminator.
    return DrawText(nCount < 0 ? CString(lpszString) : CString(lpszString, nCount), lpRect, nFormat);
}

// ---- Window DCs ------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    // Cleared before Attach so that the base class never deletes a DC that belongs to the window.
    m_bDeleteDC = false;
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
    // Detaching empties the base before its destructor runs. If BeginPaint gave no DC, or the
    // caller detached it, EndPaint is not called.
    HDC hdc = Detach();
    if (hdc) ::EndPaint(m_hWnd, &m_ps);
}

// Without a window, GetDC receives null and yields the DC of the whole screen; the destructor
// releases it with the same null.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    m_bDeleteDC = false;
    Attach(::GetDC(m_hWnd));
}
CClientDC::~CClientDC() {
    HDC hdc = Detach();
    if (hdc) ::ReleaseDC(m_hWnd, hdc);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    m_bDeleteDC = false;
    Attach(::GetWindowDC(m_hWnd));
}
// Code that detaches the DC earlier takes over the duty to release it.
CWindowDC::~CWindowDC() {
    HDC hdc = Detach();
    if (hdc) ::ReleaseDC(m_hWnd, hdc);
}
