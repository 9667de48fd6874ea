// Device contexts and drawing objects of the class library over the window system's GDI. A CDC owns the DC
// it was attached to (a memory DC is deleted with it); CPaintDC, CClientDC and CWindowDC take a window's DC
// for their scope and give it back. Drawing objects own their handle and delete it with themselves.
//
// Texts are UTF-8 and reach the drawing layer through its wide calls.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/RuntimeClass.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Printer.h"
#include "platform/win32/Text.h"

class CWnd;
class CPen;
class CBrush;
class CFont;
class CBitmap;
class CRgn;

// Holds one GDI handle, or null when empty. There is no ownership flag: a non-null handle is
// deleted by the destructor, so an object that must outlive its wrapper has to be detached. The
// derived classes add creation calls and typed handles but no state of their own.
class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    // A copy would hold the same handle and delete it a second time.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Writing this directly skips Attach, so an object already held is not deleted and a temporary
    // wrapper of the new handle stays in the map.
    HGDIOBJ m_hObject = nullptr;
    // Lets a wrapper stand in for its handle in GDI calls; an empty one passes null.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The wrapper of an object that nobody owns; it never deletes the object.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    // On success the wrapper owns the handle. On FALSE the handle stays with the caller.
    BOOL Attach(HGDIOBJ hObject);
    // Hands the handle and the duty to delete it to the caller; gives null when empty.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Returns what GDI returns: the number of bytes stored, or 0 on failure.
    int GetObject(int nCount, LPVOID lpObject) const;
    BOOL CreateStockObject(int nIndex);
};

namespace afx {
// A temporary wrapper of the given class for a drawing object.
template <class T> T* GdiFromHandle(HGDIOBJ hObject);
} // namespace afx

class CPen : public CGdiObject {
    DECLARE_DYNCREATE(CPen)
public:
    CPen() = default;
    // A constructor cannot report failure; test the handle for null afterwards.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // Hides the base version to return the typed wrapper. Use the pointer briefly and do not keep
    // it: a request for the same handle as another class, or an Attach of it, destroys the
    // wrapper.
    static CPen* FromHandle(HPEN hPen) { return afx::GdiFromHandle<CPen>(hPen); }
    // Needs an empty pen, as do the creation calls of the sibling classes: Attach takes no second
    // handle.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
};

class CBrush : public CGdiObject {
    DECLARE_DYNCREATE(CBrush)
public:
    CBrush() = default;
    // Explicit, so a plain colour number is not silently turned into a GDI brush where a CBrush is
    // expected.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH hBrush) { return afx::GdiFromHandle<CBrush>(hBrush); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
};

class CFont : public CGdiObject {
    DECLARE_DYNCREATE(CFont)
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT hFont) { return afx::GdiFromHandle<CFont>(hFont); }
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
    // The face name is UTF-8.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // A height in tenths of a point on the screen (or on pDC).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
    // Fills the caller's structure with the attributes the font was requested with, which may
    // differ from the face GDI really picked.
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNCREATE(CBitmap)
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP hBitmap) { return afx::GdiFromHandle<CBitmap>(hBitmap); }
    // From the module chain.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    // Fills in size and format; for a bitmap made by CreateBitmap the bits pointer in the
    // structure is null.
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
};

// A region used for clipping, filling and hit tests. The Create calls make a new handle, while
// CombineRgn and SetRectRgn change the region already held and so need one to exist.
class CRgn : public CGdiObject {
    DECLARE_DYNCREATE(CRgn)
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN hRgn) { return afx::GdiFromHandle<CRgn>(hRgn); }
    // The right and bottom edges lie outside: for 0,0,10,10 the point 9,9 is inside and 10,5 is
    // not.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) {
        return Attach(::CreateEllipticRgn(x1, y1, x2, y2));
    }
    // The result replaces this region's contents, so create it first, for instance as an empty
    // rectangle. This region may also be one of the sources. The second source may be null for
    // RGN_COPY, which reads only the first.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
        return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : nullptr,
                            pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr, nCombineMode);
    }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
    // Reshapes the region in place, which keeps the handle and spares a delete and create.
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(*this, x1, y1, x2, y2); }
};

// Holds an output DC and an attribute DC, which Attach sets to the same handle and Detach clears
// together. Drawing and setters go to the output DC; most queries read the attribute DC.
// m_bDeleteDC decides whether the destructor deletes the output DC, and derived classes that
// borrow a DC clear it.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override;
    // Two objects with one DC would both try to delete it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr; // where output goes
    HDC m_hAttribDC =
        nullptr; // what attribute queries read (the same DC unless a printer preview splits them)
    // Yields the output DC, so a direct GDI query through this conversion bypasses the attribute
    // DC.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    // The wrapper of a DC that nobody owns lives until that DC is released; it never deletes the DC.
    static CDC* FromHandle(HDC hDC);
    // Handle values can be used again. Dropping the wrapper when a DC goes away keeps its old
    // state from showing up under a new DC with the same value.
    static void DropTemporary(HDC hDC);
    BOOL Attach(HDC hDC);
    // Returns only the output DC; a different attribute DC is forgotten and must be kept by
    // whoever set it.
    HDC Detach();
    // Changes the query side only. Neither this nor SetOutputDC releases the handle it replaces.
    virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
    // The destructor acts on the handle set last, so with m_bDeleteDC set, the new DC is the one
    // deleted.
    virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    // Meant for DCs from CreateCompatibleDC; a DC got from a window has to be released instead.
    int SaveDC();
    // Takes the number SaveDC returned, or a negative one counted back from the latest save: -1
    // undoes the last SaveDC.
    BOOL RestoreDC(int nSavedDC);
    CWnd* GetWindow() const;

    // ---- Objects
    CGdiObject* SelectStockObject(int nIndex);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Unlike the other overloads this returns the kind of the resulting clip region, not the
    // previous object. GDI copies the region, so the CRgn may be changed or deleted afterwards.
    int SelectObject(CRgn* pRgn);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    // Null removes the clip region, so drawing is no longer limited by it.
    int SelectClipRgn(CRgn* pRgn);
    // Can only shrink the clip area. To widen it again, select another region or restore a saved
    // state.
    int IntersectClipRect(int x1, int y1, int x2, int y2) {
        return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
    }
    // The rectangle is dereferenced at once and must not be null.
    int IntersectClipRect(LPCRECT r) {
        return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
    }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    // Asks the output DC, unlike the colour and metrics queries.
    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

    // ---- Attributes
    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    // Returns the attribute DC's colour; while the handles are split, SetTextColor does not change
    // it.
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

    // ---- Printing (a printer DC, or a preview's image DC that answers like its printer)
    BOOL m_bPrinting = FALSE;
    // No method of CDC sets the flag, not even StartDoc, so it does not tell whether a document is
    // open.
    BOOL IsPrinting() const { return m_bPrinting; }
    int StartDoc(LPCTSTR lpszDocName) {
        DOCINFO info;
        info.lpszDocName = lpszDocName;
        return ::StartDoc(m_hDC, &info);
    }
    int StartDoc(const DOCINFO* lpDocInfo) { return ::StartDoc(m_hDC, lpDocInfo); }
    // Pages go between StartDoc and EndDoc, each with its own StartPage and EndPage. A result of
    // zero or less means failure.
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    // Ends the job and discards it, in place of EndDoc.
    int AbortDoc() { return ::AbortDoc(m_hDC); }
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const { return ::GetTextMetrics(m_hAttribDC, lpMetrics); }
    CSize GetTextExtent(const CString& str) const;
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;

    // ---- Drawing
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Starts at the current position and moves it to the end point, so successive calls join up.
    // The end pixel itself is not drawn.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Neither uses nor moves the current position and leaves the figure open; Polygon closes and
    // fills it.
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    // Outlines with the selected pen and fills with the selected brush; the right and bottom
    // coordinates lie outside the figure.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    // Needs a valid rectangle, whereas FillRect and FrameRect ignore a null one.
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    // Top and left edges in the first colour, bottom and right in the second, one pixel wide.
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // Inverting the same rectangle a second time restores the pixels.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    // Reads the pixel from the output DC, because that is where the image is.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
        return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
    }
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    // The source is a device-independent bitmap in memory, so no source DC or selected bitmap is
    // needed.
    int StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo,
                      UINT iUsage, DWORD dwRop) {
        return ::StretchDIBits(m_hDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth,
                               nSrcHeight, lpBits, lpBitsInfo, iUsage, dwRop);
    }
    BOOL TextOut(int x, int y, const CString& str);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str,
                    const int* lpDxWidths = nullptr);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);

protected:
    // Whether the DC goes with the object (a memory DC); window DCs are given back by their own classes.
    bool m_bDeleteDC = true;
};

// For use while handling a paint message: BeginPaint also marks the update region as done, which a
// CClientDC does not do.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by BeginPaint and handed back to EndPaint, so treat it as read-only; rcPaint bounds
    // the area to redraw.
    PAINTSTRUCT m_ps;

protected:
    // The handle is kept rather than the CWnd, so EndPaint does not depend on that object still
    // being there.
    HWND m_hWnd = nullptr;
};

// Draws in the client area outside paint handling, with the origin at its top-left corner. Keep it
// short-lived, as the DC is held until the destructor.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// Covers the whole window, title bar and borders included, with the origin at the window's
// top-left corner.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
